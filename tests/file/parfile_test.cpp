/*
 * Checks how LoadParameterFile splits a text file into arguments, which it appends to the caller's
 * vector without their line breaks. Lines are read in pieces of at most 998 characters, so a
 * longer line yields several arguments. A table of contents and expected arguments covers the
 * splitting; single tests cover appending, closing the file, backslash names and a file that is
 * missing.
 */
#include "file/parfile.h"
#include "support/capture.h"
#include "support/test_files.h"

#include <stdexcept>

namespace floodlib {

namespace {

struct TParfileCase {
    const char* Name;
    std::string Content;
    std::vector<std::string> Expected;
};

void PrintTo(const TParfileCase& c, std::ostream* os) {
    *os << c.Name;
}

class LoadParameterFileLines : public TTextFixture,
                               public ::testing::WithParamInterface<TParfileCase> {};

TEST_P(LoadParameterFileLines, GivesOneArgumentPerLine) {
    TCapturedReports reports;
    WriteFile("p.par", GetParam().Content);
    std::vector<std::string> arguments;
    EXPECT_TRUE(LoadParameterFile(PathOf("p.par"), &arguments));
    EXPECT_EQ(arguments, GetParam().Expected);
    // Zero means that none of these contents, not even an empty file, counts as a warning or an
    // error.
    EXPECT_EQ(ReturnCode, 0);
}

// The two lengths lie on either side of the limit: with its line feed the first line has 998
// characters, the second 999.
const std::string k997(997, 'x');
const std::string k998(998, 'y');

// A line break ends a line and does not begin another, so a final one adds no empty argument,
// while a blank line in between gives one. A carriage return is dropped in front of a line feed
// and kept elsewhere; blanks are not trimmed.
INSTANTIATE_TEST_SUITE_P(
    Contents, LoadParameterFileLines,
    ::testing::Values(
        TParfileCase{"UnixWithFinalBreak", "-DGM=a\n\n-PRO=c\n", {"-DGM=a", "", "-PRO=c"}},
        TParfileCase{"UnixWithoutFinalBreak", "-DGM=a\n\n-PRO=c", {"-DGM=a", "", "-PRO=c"}},
        TParfileCase{"Windows", "-DGM=a\r\n\r\n-PRO=c\r\n", {"-DGM=a", "", "-PRO=c"}},
        TParfileCase{"InnerCarriageReturnStays", "a\rb\n", {"a\rb"}},
        TParfileCase{"BlanksStay", "  -DGM = a \n", {"  -DGM = a "}},
        TParfileCase{"EmptyFile", "", {}}, TParfileCase{"OnlyLineBreak", "\n", {""}},
        // 997 characters and the line feed fill one piece exactly.
        TParfileCase{"LongestSinglePiece", k997 + "\nz\n", {k997, "z"}},
        // 998 characters leave the line feed for a piece of its own.
        TParfileCase{"LineFeedInNextPiece", k998 + "\nz\n", {k998, "", "z"}},
        TParfileCase{"LongLineInPieces", k998 + "ab\n", {k998, "ab"}}),
    [](const ::testing::TestParamInfo<TParfileCase>& testInfo) { return testInfo.param.Name; });

using LoadParameterFileTest = TTextFixture;

TEST_F(LoadParameterFileTest, AppendsToArgumentsAlreadyThere) {
    TCapturedReports reports;
    WriteFile("p.par", "b\n");
    std::vector<std::string> arguments = {"a"};
    LoadParameterFile(PathOf("p.par"), &arguments);
    EXPECT_EQ(arguments, (std::vector<std::string>{"a", "b"}));
}

TEST_F(LoadParameterFileTest, ClosesTheFileAfterReading) {
    TCapturedReports reports;
    WriteFile("p.par", "-DGM=a\n");
    // Counted after WriteFile, so that a difference can come from LoadParameterFile alone.
    const size_t before = OpenFileCount();
    std::vector<std::string> arguments;
    LoadParameterFile(PathOf("p.par"), &arguments);
    EXPECT_EQ(OpenFileCount(), before);
}

TEST_F(LoadParameterFileTest, OpensBackslashNamesAndBracketsItsWork) {
    TCapturedReports reports;
    WriteFile("p.par", "x\n");
    std::vector<std::string> arguments;
    // The backslash must work as a separator when the file is opened, while the messages below
    // repeat the name just as it was passed.
    const std::string name = Folder + "\\p.par";
    LoadParameterFile(name, &arguments);
    EXPECT_EQ(arguments, std::vector<std::string>{"x"});
    const std::string progress = reports.ProgressText();
    EXPECT_NE(progress.find("->Laden der Parameterdatei '" + name + "' gestartet\n"),
              std::string::npos);
    EXPECT_NE(progress.find("<-Laden der Parameterdatei '" + name + "' beendet\n"),
              std::string::npos);
}

TEST_F(LoadParameterFileTest, MissingFileIsError2201) {
    TCapturedReports reports;
    std::vector<std::string> arguments;
    const std::string name = PathOf("fehlt.par");
    // The failure is both reported and thrown, so the report text can still be compared after the
    // exception.
    EXPECT_THROW(LoadParameterFile(name, &arguments), std::runtime_error);
    EXPECT_EQ(reports.ErrorText(), "->Fehler (2201)\nKonnte '" + name +
                                       "' nicht zum Lesen \xf6"
                                       "ffnen\n<-Fehler (2201)\n");
    // An error leaves 2 here, where the warnings of the projection tests leave 1.
    EXPECT_EQ(ReturnCode, 2);
    EXPECT_TRUE(arguments.empty());
}

} // namespace

} // namespace floodlib
