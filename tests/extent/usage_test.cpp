// The usage of the built floodextent: without arguments, with -h and with
// --help, its lines against the options the parameter set knows, and the
// exit codes.

#include "extent/usage.h"
#include "parameter/parameter.h"
#include "support/run_program.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace floodlib {

#ifndef FLOODEXTENT_PATH
#error "FLOODEXTENT_PATH must name the floodextent executable"
#endif

namespace {

TProgramRun RunFloodextent(const std::vector<std::string>& arguments) {
    const std::string folder = FreshTestFolder("extent_usage_");
    return RunProgram(FLOODEXTENT_PATH, arguments, folder, folder + "stdout.txt",
                      folder + "stderr.txt");
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The option that an option line of the usage names: "  -DGM=<Datei> ..."
// gives "-DGM"; empty for every other line.
std::string OptionOfLine(const std::string& line) {
    if (line.rfind("  -", 0) != 0) {
        return "";
    }
    return line.substr(2, line.find_first_of("= ,", 2) - 2);
}

TEST(Usage, ListsEveryOptionOfTheParameterSetOnOneLine) {
    std::vector<std::string> listed;
    for (const std::string& line : Lines(UsageText())) {
        const std::string option = OptionOfLine(line);
        if (!option.empty()) {
            listed.push_back(option);
        }
        EXPECT_LE(line.size(), 79u) << line;
    }
    std::vector<std::string> known = ParameterOptionNames();
    known.push_back("-h");
    std::sort(listed.begin(), listed.end());
    std::sort(known.begin(), known.end());
    // Every option once, and nothing the parameter set does not know.
    EXPECT_EQ(listed, known);
}

TEST(Usage, IsIso88591LikeTheLog) {
    const std::string usage = UsageText();
    EXPECT_NE(usage.find("  -ACHSE=<Datei>             Gew\xe4sserachse"), std::string::npos);
    EXPECT_NE(usage.find("diese \xdc"
                         "bersicht\n"),
              std::string::npos);
    // No byte of a UTF-8 sequence for a letter of Latin-1.
    EXPECT_EQ(usage.find('\xc3'), std::string::npos);
}

struct TUsageCase {
    const char* Name;
    std::vector<std::string> Arguments;
    int ExitCode;
    bool UsageOnOutput;
    bool UsageOnErrors;
    // What the parameter set reports, or empty when it is not asked.
    const char* Report;
};

void PrintTo(const TUsageCase& c, std::ostream* os) {
    *os << c.Name;
}

class UsageOfTheProgram : public ::testing::TestWithParam<TUsageCase> {};

TEST_P(UsageOfTheProgram, IsWrittenAsAskedWithTheExitCode) {
    const TUsageCase& c = GetParam();
    const TProgramRun run = RunFloodextent(c.Arguments);
    EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Err;
    EXPECT_EQ(run.Out, c.UsageOnOutput ? UsageText() : "");
    EXPECT_EQ(run.Err.rfind(UsageText(), 0) == 0, c.UsageOnErrors) << run.Err;
    if (c.Report[0] == '\0') {
        EXPECT_EQ(run.Err, c.UsageOnErrors ? UsageText() : "");
    } else {
        EXPECT_NE(run.Err.find(c.Report), std::string::npos) << run.Err;
    }
}

const char* const kMissingDgm = "->Fehler (1202)\nDer Parameter -DGM wurde nicht angegeben.\n";

INSTANTIATE_TEST_SUITE_P(
    Program, UsageOfTheProgram,
    ::testing::Values(
        // The usage first, then the parameter set's report and its return code.
        TUsageCase{"NoArgument", {}, 2, false, true, kMissingDgm},
        TUsageCase{"ShortHelp", {"-h"}, 0, true, false, ""},
        TUsageCase{"LongHelp", {"--help"}, 0, true, false, ""},
        // A request for help wins over the options beside it.
        TUsageCase{"HelpAfterAnOption", {"-DGM=gelaende.xyz", "--help"}, 0, true, false, ""},
        // Only the exact words ask for help; others are the parameter set's.
        TUsageCase{"OtherWord",
                   {"-help"},
                   2,
                   false,
                   false,
                   "->Warnung (1124)\nEine unbekannte Zeichenkette '-help'"}),
    [](const auto& test) { return std::string(test.param.Name); });

} // namespace

} // namespace floodlib
