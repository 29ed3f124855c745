#pragma once
// Reading what the library reported: the progress log without time stamps,
// the warning, error and critical-error blocks as the reporting functions
// write them, and searching the error stream for them.

#include "support/capture.h"

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace floodlib {

// text with the "hh:mm:ss: " time stamp at the start of each line replaced
// by mark; the indentation after it stays.
inline std::string WithoutTimeStamps(const std::string& text, const std::string& mark = "") {
    static const std::regex stamp("^[0-2][0-9]:[0-5][0-9]:[0-5][0-9]: ");
    std::string result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        result += std::regex_replace(line, stamp, mark, std::regex_constants::format_first_only);
        if (!stream.eof()) {
            result += '\n';
        }
    }
    return result;
}

// The lines of the progress log, each without time stamp and indentation.
inline std::vector<std::string> ProgressLines(const std::string& text) {
    static const std::regex stamp("^[0-2][0-9]:[0-5][0-9]:[0-5][0-9]: *");
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(std::regex_replace(line, stamp, ""));
    }
    return lines;
}

// The progress log without time stamps and indentation.
inline std::string PlainProgress(const std::string& text) {
    std::string result;
    for (const std::string& line : ProgressLines(text)) {
        result += line + '\n';
    }
    return result;
}

// The block WriteError writes for code.
inline std::string ErrorBlock(int code, const std::string& message) {
    const std::string number = std::to_string(code);
    return "->Fehler (" + number + ")\n" + message + "<-Fehler (" + number + ")\n";
}

// The block WriteWarning writes for code.
inline std::string WarningBlock(int code, const std::string& message) {
    const std::string number = std::to_string(code);
    return "->Warnung (" + number + ")\n" + message + "<-Warnung (" + number + ")\n";
}

// The block WriteCriticalError writes.
inline std::string CriticalBlock(const std::string& file, int line, const std::string& message) {
    return "->Kritischer Fehler\nDatei: " + file + "\nZeile: " + std::to_string(line) + "\n" +
           message + "<-Kritischer Fehler\n";
}

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Whether the error stream holds an error or warning block of code.
inline bool HasError(const TCapturedReports& reports, int code) {
    return Contains(reports.ErrorText(), "->Fehler (" + std::to_string(code) + ")\n");
}
inline bool HasWarning(const TCapturedReports& reports, int code) {
    return Contains(reports.ErrorText(), "->Warnung (" + std::to_string(code) + ")\n");
}

// The numbers of the warning and error blocks, in the order written.
inline std::vector<int> ReportedCodes(const std::string& errorText) {
    static const std::regex block("->(Warnung|Fehler) \\(([0-9]+)\\)\n");
    std::vector<int> codes;
    for (std::sregex_iterator it(errorText.begin(), errorText.end(), block), end; it != end; ++it) {
        codes.push_back(std::stoi((*it)[2]));
    }
    return codes;
}

} // namespace floodlib
