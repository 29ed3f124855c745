#include "check/check.h"
#include "check/runner.h"
#include "report/report.h"

#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>
#include <string>

namespace floodlib {

namespace {

// Holds the letters of the suites in the order they ran, so one comparison shows both selection
// and order.
std::string Ran;

void SuiteA() {
    Ran += "a";
}
void SuiteB() {
    Ran += "b";
}
void FailingSuite() {
    WriteError(2201, "kaputt\n");
}
void LengthSuite() {
    throw std::length_error("zu lang");
}
void AllocSuite() {
    throw std::bad_alloc();
}
void OddSuite() {
    throw 42;
}
void WarningSuite() {
    WriteWarning(3115, "anders\n");
}

// The report globals outlive a test, so they are reset at both ends. The RunCase test has no
// fixture and expects ReturnCode to be 0, so a code left behind here could make it fail.
class Runner : public ::testing::Test {
protected:
    void SetUp() override {
        Ran.clear();
        ReturnCode = 0;
    }
    void TearDown() override {
        ProgressStream = nullptr;
        ErrorStream = nullptr;
        ReturnCode = 0;
    }
    // Runs the table with stderr captured; returns the exit code.
    int Run(const std::vector<TSuite>& table, const char* argument) {
        ::testing::internal::CaptureStderr();
        int code = RunSuites(table, argument);
        Log = ::testing::internal::GetCapturedStderr();
        return code;
    }
    std::string Log;
};

struct TSelectCase {
    const char* Argument;
    const char* Expected;
};

// Writing a null char pointer to a stream is undefined, so the case without an argument gets a
// text of its own.
void PrintTo(const TSelectCase& c, std::ostream* out) {
    *out << (c.Argument != nullptr ? c.Argument : "(no argument)");
}

// Runner is already a test class, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class RunnerSelection : public Runner, public ::testing::WithParamInterface<TSelectCase> {};

// The argument may be longer than the selector but not shorter: "trial" begins with "tri" and runs
// SuiteB, while "tool" lacks the s of "tools" and runs nothing. An argument that matches no suite
// still gives exit code 0.
TEST_P(RunnerSelection, ArgumentMustBeginWithTheWholeSelector) {
    const std::vector<TSuite> table = {{"tools", SuiteA}, {"tri", SuiteB}};
    EXPECT_EQ(Run(table, GetParam().Argument), 0);
    EXPECT_EQ(Ran, GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Arguments, RunnerSelection,
                         ::testing::Values(TSelectCase{nullptr, "ab"}, TSelectCase{"tools", "a"},
                                           TSelectCase{"toolsX", "a"}, TSelectCase{"tool", ""},
                                           TSelectCase{"trial", "b"}, TSelectCase{"x", ""}));

TEST_F(Runner, ErrorEndsTheRunAndKeepsReturnCodeTwo) {
    const std::vector<TSuite> table = {{"a", SuiteA}, {"f", FailingSuite}, {"b", SuiteB}};
    EXPECT_EQ(Run(table, nullptr), 2);
    EXPECT_EQ(Ran, "a");
    // The later searches start from this position, so both closing lines must come after the error
    // report.
    size_t block = Log.find("<-Fehler (2201)\n");
    ASSERT_NE(block, std::string::npos);
    EXPECT_NE(Log.find(": Fehler wurde korrekt abgefangen\n", block), std::string::npos);
    EXPECT_NE(Log.find(": Programmabbruch\n", block), std::string::npos);
}

struct TGuardCase {
    void (*Suite)();
    const char* Lines;
    int Code;
};

// Prints the first expected line alone, which keeps the name of a case in test listings on one
// line.
void PrintTo(const TGuardCase& c, std::ostream* out) {
    const std::string lines = c.Lines;
    *out << lines.substr(0, lines.find('\n'));
}

class RunnerGuard : public Runner, public ::testing::WithParamInterface<TGuardCase> {};

TEST_P(RunnerGuard, WritesTheLinesOfTheMatchingClause) {
    EXPECT_EQ(Run({{"s", GetParam().Suite}}, nullptr), GetParam().Code);
    std::string lines;
    for (size_t start = 0; start < Log.size();) {
        size_t end = Log.find('\n', start);
        // The length is end + 1 - (start + 10), so the line feed is kept: with start 0 and end 12,
        // three characters are taken, two of text and the line feed.
        lines += Log.substr(start + 10, end - start - 9); // drop "hh:mm:ss: "
        start = end + 1;
    }
    EXPECT_EQ(lines, GetParam().Lines);
}

INSTANTIATE_TEST_SUITE_P(
    Clauses, RunnerGuard,
    ::testing::Values(
        TGuardCase{LengthSuite,
                   "Es steht leider nicht genug Speicher zur Verfügung\nFehler wurde korrekt "
                   "abgefangen\nProgrammabbruch\n",
                   0},
        TGuardCase{AllocSuite,
                   "std::bad_alloc\nFehler wurde korrekt abgefangen\nBitte informieren sie den "
                   "Programmierer\nProgrammabbruch\n",
                   0},
        TGuardCase{OddSuite,
                   "Unbekannter Fehler wurde korrekt abgefangen\nBitte informieren sie den "
                   "Programmierer\nProgrammabbruch\n",
                   2}));

// Unlike an error, a warning does not end the run: the next suite still runs, and only the exit
// code tells of it.
TEST_F(Runner, WarningGivesExitCodeOne) {
    EXPECT_EQ(Run({{"w", WarningSuite}, {"a", SuiteA}}, nullptr), 1);
    EXPECT_EQ(Ran, "a");
}

// "Test Eins:" has 10 characters, so 59 blanks fill it up to 69. With the four letters of "Pass"
// the line is as wide as the frame of 73 stars.
TEST(RunCase, PadsTitleToSixtyNineCharactersAndPrintsVerdict) {
    ::testing::internal::CaptureStdout();
    BeginSuite("Test Tools\n");
    RunCase("Test Eins:", [] { return true; });
    RunCase("Test Zwei:", [] { return false; });
    EndSuite();
    const std::string frame(73, '*');
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              frame + "\nTest Tools\n" + "Test Eins:" + std::string(59, ' ') + "Pass\n" +
                  "Test Zwei:" + std::string(59, ' ') + "Failed\n" + frame + "\n");
    // A failed case shows in the printed verdict alone and leaves the return code at 0.
    EXPECT_EQ(ReturnCode, 0);
}

} // namespace

} // namespace floodlib
