// Runs the built floodcheck in the build directory, as a user would: without
// arguments it checks the whole report, with arguments which suites they pick.

#include "support/run_program.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace floodlib {

#ifndef FLOODCHECK_PATH
#error "FLOODCHECK_PATH must name the floodcheck executable"
#endif
#ifndef FLOODCHECK_WORKDIR
#error "FLOODCHECK_WORKDIR must name the build directory holding test_daten"
#endif

namespace {

const char* const kFrameLine =
    "*************************************************************************";

struct TSuiteRun {
    const char* Heading;
    int Cases;
};

// The suites of a full run in their order, with their numbers of cases.
const TSuiteRun kSuites[] = {
    {"Test Tools", 11},           {"Test Punktverwaltung", 9},  {"Test Profilverwaltung", 3},
    {"Test Knotenverwaltung", 3}, {"Test QuadTree", 6},         {"Test Datei Ein- und Ausgabe", 24},
    {"Test Triangulierung", 8},   {"Test Konvexe H\xfclle", 4},
};

// Runs floodcheck with arguments in FLOODCHECK_WORKDIR, its two streams sent
// to files named after label (runs may go on in parallel).
TProgramRun RunFloodcheck(const std::string& label, const std::vector<std::string>& arguments) {
    const std::string prefix = std::string(FLOODCHECK_WORKDIR) + "/" + label;
    return RunProgram(FLOODCHECK_PATH, arguments, FLOODCHECK_WORKDIR, prefix + "_stdout.txt",
                      prefix + "_stderr.txt");
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    EXPECT_EQ(start, text.size()) << "the report ends without a line end";
    return lines;
}

// A case line: a title ending in ':' padded with blanks to 69 characters,
// then the verdict.
void ExpectPassedCase(const std::string& line) {
    ASSERT_EQ(line.size(), 69u + 4u) << line;
    EXPECT_EQ(line.substr(69), "Pass") << line;
    const std::string title = line.substr(0, 69);
    EXPECT_EQ(title.rfind("Test ", 0), 0u) << line;
    size_t last = title.find_last_not_of(' ');
    ASSERT_NE(last, std::string::npos) << line;
    EXPECT_EQ(title[last], ':') << line;
}

// The report on standard output holds exactly these suites, each framed,
// with its heading and every case passed.
void ExpectSuitesPassed(const std::string& out, const std::vector<TSuiteRun>& suites) {
    const std::vector<std::string> lines = Lines(out);
    size_t next = 0;
    int cases = 0;
    for (const TSuiteRun& suite : suites) {
        ASSERT_LE(next + suite.Cases + 2, lines.size()) << suite.Heading;
        EXPECT_EQ(lines[next++], kFrameLine) << suite.Heading;
        ASSERT_EQ(lines[next++], suite.Heading);
        for (int i = 0; i < suite.Cases; ++i) {
            ExpectPassedCase(lines[next++]);
        }
        EXPECT_EQ(lines[next++], kFrameLine) << suite.Heading;
        cases += suite.Cases;
    }
    EXPECT_EQ(next, lines.size());
    EXPECT_EQ(Occurrences(out, "Pass\n"), static_cast<size_t>(cases));
    EXPECT_EQ(Occurrences(out, "Failed\n"), 0u);
}

// Nothing reported on standard error but progress.
void ExpectNoReports(const std::string& err) {
    EXPECT_EQ(Occurrences(err, "->Fehler ("), 0u);
    EXPECT_EQ(Occurrences(err, "->Kritischer Fehler"), 0u);
    EXPECT_EQ(Occurrences(err, "Programmabbruch"), 0u);
    // The samples are made to cause no warning, so nothing is reported.
    EXPECT_EQ(Occurrences(err, "->Warnung ("), 0u);
}

class FullRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Result = new TProgramRun(RunFloodcheck("full_run", {})); }
    static void TearDownTestSuite() {
        delete Result;
        Result = nullptr;
    }
    static TProgramRun* Result;
};

TProgramRun* FullRun::Result = nullptr;

TEST_F(FullRun, EverySuiteRunsInOrderAndEveryCasePasses) {
    ExpectSuitesPassed(Result->Out, std::vector<TSuiteRun>(std::begin(kSuites), std::end(kSuites)));
    EXPECT_EQ(Occurrences(Result->Out, "Pass\n"), 68u);
}

TEST_F(FullRun, EndsWithoutAnyReportAndExitCodeZero) {
    ExpectNoReports(Result->Err);
    EXPECT_EQ(Result->ExitCode, 0);
}

struct TSelection {
    const char* Label;
    std::vector<std::string> Arguments;
    std::vector<TSuiteRun> Suites;
};

// Names the case in test listings by its label instead of its bytes.
void PrintTo(const TSelection& selection, std::ostream* out) {
    *out << selection.Label;
}

class Selection : public ::testing::TestWithParam<TSelection> {};

// Only the first argument counts, and it selects the suite whose whole
// selector it begins with.
TEST_P(Selection, RunsOnlyTheSuiteTheFirstArgumentBeginsWith) {
    const TSelection& selection = GetParam();
    const TProgramRun result = RunFloodcheck(selection.Label, selection.Arguments);
    ExpectSuitesPassed(result.Out, selection.Suites);
    ExpectNoReports(result.Err);
    if (selection.Suites.empty()) {
        EXPECT_EQ(result.Err, "");
    }
    EXPECT_EQ(result.ExitCode, 0);
}

const TSuiteRun& kTools = kSuites[0];
const TSuiteRun& kXY = kSuites[1];
const TSuiteRun& kQuadTree = kSuites[4];

INSTANTIATE_TEST_SUITE_P(Floodcheck, Selection,
                         ::testing::Values(TSelection{"quad", {"quad"}, {}},
                                           TSelection{"quadtree", {"quadtree"}, {kQuadTree}},
                                           TSelection{"toolsX", {"toolsX"}, {kTools}},
                                           TSelection{"xyz", {"xyz"}, {kXY}},
                                           TSelection{"xy_nodes", {"xy", "nodes"}, {kXY}}),
                         [](const ::testing::TestParamInfo<TSelection>& testInfo) {
                             return testInfo.param.Label;
                         });

} // namespace

} // namespace floodlib
