// Runs the built floodcheck without arguments in the build directory, as a
// user would, and checks the whole report it prints.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

struct TRunResult {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs floodcheck in FLOODCHECK_WORKDIR with its two streams sent to files.
TRunResult RunFloodcheck() {
    const std::string outName = std::string(FLOODCHECK_WORKDIR) + "/full_run_stdout.txt";
    const std::string errName = std::string(FLOODCHECK_WORKDIR) + "/full_run_stderr.txt";
    TRunResult result;
    pid_t child = fork();
    if (child == 0) {
        int out = open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || chdir(FLOODCHECK_WORKDIR) != 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0) {
            _exit(127);
        }
        execl(FLOODCHECK_PATH, FLOODCHECK_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        result.ExitCode = WEXITSTATUS(status);
    }
    result.Out = ReadFile(outName);
    result.Err = ReadFile(errName);
    return result;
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

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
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

class FullRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Result = new TRunResult(RunFloodcheck()); }
    static void TearDownTestSuite() {
        delete Result;
        Result = nullptr;
    }
    static TRunResult* Result;
};

TRunResult* FullRun::Result = nullptr;

TEST_F(FullRun, EverySuiteRunsInOrderAndEveryCasePasses) {
    const std::vector<std::string> lines = Lines(Result->Out);
    size_t next = 0;
    for (const TSuiteRun& suite : kSuites) {
        ASSERT_LE(next + suite.Cases + 2, lines.size()) << suite.Heading;
        EXPECT_EQ(lines[next++], kFrameLine) << suite.Heading;
        ASSERT_EQ(lines[next++], suite.Heading);
        for (int i = 0; i < suite.Cases; ++i) {
            ExpectPassedCase(lines[next++]);
        }
        EXPECT_EQ(lines[next++], kFrameLine) << suite.Heading;
    }
    EXPECT_EQ(next, lines.size());
    EXPECT_EQ(Occurrences(Result->Out, "Pass\n"), 68u);
    EXPECT_EQ(Occurrences(Result->Out, "Failed\n"), 0u);
}

TEST_F(FullRun, EndsWithoutAnyReportAndExitCodeZero) {
    EXPECT_EQ(Occurrences(Result->Err, "->Fehler ("), 0u);
    EXPECT_EQ(Occurrences(Result->Err, "->Kritischer Fehler"), 0u);
    EXPECT_EQ(Occurrences(Result->Err, "Programmabbruch"), 0u);
    // The samples are made to cause no warning, so nothing is reported.
    EXPECT_EQ(Occurrences(Result->Err, "->Warnung ("), 0u);
    EXPECT_EQ(Result->ExitCode, 0);
}

} // namespace
