#pragma once
// Builds a TParameter from a list of arguments and reads back what it reported.

#include "parameter/parameter.h"
#include "support/capture.h"
#include "support/reports.h"

#include <memory>
#include <string>
#include <vector>

namespace floodlib {

// The four options without which construction fails.
inline std::vector<std::string> RequiredOptions() {
    return {"-DGM=d.xyz", "-PRO=p.shp", "-WSP=w.dbf", "-ACHSE=a.shp"};
}

// Constructs the set from "floodlib" followed by arguments.
inline std::unique_ptr<TParameter> Construct(const std::vector<std::string>& arguments) {
    std::vector<const char*> argv = {"floodlib"};
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    return std::make_unique<TParameter>(static_cast<int>(argv.size()), argv.data());
}

// Constructs the set from the required options followed by arguments.
inline std::unique_ptr<TParameter> ConstructWith(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = RequiredOptions();
    all.insert(all.end(), arguments.begin(), arguments.end());
    return Construct(all);
}

// The warnings every command line of only the required options gets.
inline std::vector<int> DefaultWarnings() {
    return {1117, 1118, 1119, 1120, 1121};
}

} // namespace floodlib
