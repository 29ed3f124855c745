#pragma once
// The progress log as a list of messages, without time stamps and indentation.

#include <regex>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> ProgressLines(const std::string& text) {
    static const std::regex stamp("^[0-2][0-9]:[0-5][0-9]:[0-5][0-9]: *");
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(std::regex_replace(line, stamp, ""));
    }
    return lines;
}
