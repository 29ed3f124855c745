#include "file/dgm.h"
#include "file/dgm_fixture.h"
#include "report/source_files.h"
#include "support/reports.h"
#include "support/threads.h"

#include <cstdio>
#include <string>
#include <vector>

namespace floodlib {

namespace {

using TXyzTest = TDgmFixture;

struct TXyzCase {
    const char* Name;
    std::string Content;
    std::vector<TExpectedNode> Expected;
};

void PrintTo(const TXyzCase& c, std::ostream* os) {
    *os << c.Name;
}

class TXyzContent : public TDgmFixture, public ::testing::WithParamInterface<TXyzCase> {};

TEST_P(TXyzContent, LoadsTheNodesOfEveryLine) {
    WriteFile("a.xyz", GetParam().Content);
    EXPECT_TRUE(LoadDgmXyz(PathOf("a.xyz"), &NodeList, nullptr, 0));
    EXPECT_EQ(Nodes(), GetParam().Expected);
    for (const TNode* node : NodeList)
        EXPECT_EQ(node->Wsp, kNoWsp);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TXyzContent,
    ::testing::Values(
        TXyzCase{"HeaderOnly", "X Y Z\n", {}},
        TXyzCase{"DecimalCommas", "x y z\n2,5 7,25 1,5\n", {{1, 250, 725, 150}}},
        TXyzCase{"RoundsHalfUpToCentimetres", "h\n12.375 -1.25 0.004\n", {{1, 1238, -124, 0}}},
        TXyzCase{"TabsCarriageReturnsAndBlankLines",
                 "h\r\n1\t2\t3\r\n\r\n \t \n4 5 6",
                 {{1, 100, 200, 300}, {2, 400, 500, 600}}},
        // fgets hands a line of more than 998 characters over in pieces: the
        // first 998 characters, then the rest as a line of its own.
        TXyzCase{"LongLineContinuesAsNextLine",
                 "h\n1 2 3" + std::string(993, ' ') + "4 5 6\n",
                 {{1, 100, 200, 300}, {2, 400, 500, 600}}},
        // A zero byte ends what is read of its piece, as it ends fgets' string.
        TXyzCase{"ZeroByteEndsThePiece",
                 std::string("h\n1 2 3\0 x\n4 5 6", 16),
                 {{1, 100, 200, 300}, {2, 400, 500, 600}}}),
    [](const ::testing::TestParamInfo<TXyzCase>& testInfo) { return testInfo.param.Name; });

TEST_F(TXyzTest, HeaderOnlyWritesAnEmptyCounter) {
    WriteFile("a.xyz", "X Y Z\n");
    LoadDgmXyz(PathOf("a.xyz"), &NodeList, nullptr, 0);
    EXPECT_NE(Reports.ProgressText().find("0 Werte gelesen, 0 von 0 Knoten im Speicher\n"),
              std::string::npos);
}

class TXyzErrors : public TDgmFixture, public ::testing::WithParamInterface<TDgmError> {};

TEST_P(TXyzErrors, ReportTheirNumberedError) {
    WriteFile("a.xyz", GetParam().Content);
    EXPECT_EQ(ErrorOf([&] { LoadDgmXyz(PathOf("a.xyz"), &NodeList, nullptr, 0); }),
              ExpectedBlock(GetParam(), PathOf("a.xyz")));
}

INSTANTIATE_TEST_SUITE_P(
    Files, TXyzErrors,
    ::testing::Values(
        TDgmError{"EmptyFile", "", 2298, "Konnte die Kopfzeile in der Datei '%s' nicht lesen\n"},
        TDgmError{"CommasOnly", "h\n1,2,3\n", 2297,
                  "Konnte keine 3 Werte in der Datei '%s' in der Zeile 2 lesen\n"},
        TDgmError{"BlankLinesAreCounted", "h\n1 2 3\n\n1 2\n", 2297,
                  "Konnte keine 3 Werte in der Datei '%s' in der Zeile 4 lesen\n"},
        TDgmError{"NumbersCutByTheLineBuffer", "h\n" + std::string(996, ' ') + "12 34 56\n", 2297,
                  "Konnte keine 3 Werte in der Datei '%s' in der Zeile 2 lesen\n"}),
    [](const ::testing::TestParamInfo<TDgmError>& testInfo) { return testInfo.param.Name; });

TEST_F(TXyzTest, MissingFileIsError2201) {
    // The literal is split after \xf6 because a hex escape takes in all hex digits that follow,
    // and the next letters are f.
    EXPECT_EQ(ErrorOf([&] { LoadDgmXyz(PathOf("none.xyz"), &NodeList, nullptr, 0); }),
              ErrorBlock(2201, "Konnte '" + PathOf("none.xyz") +
                                   "' nicht zum Lesen \xf6"
                                   "ffnen\n"));
}

// A file of several read blocks: lines of every length, long lines cut into
// pieces across the blocks' ends, a last line without line feed; the same
// nodes and the same line of an error on every number of threads.
class TXyzBlocks : public TDgmFixture {
protected:
    // Lines of node k at (k cm, 3k cm, k mod 1000 cm), padded to lengths
    // that shift against every block; each 9973rd line longer than two
    // pieces, its rest blank; each 7919th line blank.
    std::string Content(int count, std::vector<TExpectedNode>* expected) const {
        std::string text = "X Y Z\n";
        for (int k = 1; k <= count; ++k) {
            if (k % 7919 == 0) {
                text += " \r\n";
            }
            char line[64];
            std::snprintf(line, sizeof line, "%.2f %.2f %.2f", k / 100.0, 3 * k / 100.0,
                          (k % 1000) / 100.0);
            text += line;
            text += std::string(k % 9973 == 0 ? 2500 : k % 37, ' ');
            text += k == count ? "" : "\n";
            expected->push_back({k, k, 3 * k, k % 1000});
        }
        return text;
    }
};

TEST_F(TXyzBlocks, GiveEveryLineInOrderOnAnyNumberOfThreads) {
    std::vector<TExpectedNode> expected;
    WriteFile("a.xyz", Content(400000, &expected));
    for (int count : {1, 2, 8}) {
        const TThreads threads(count);
        NodeList.Clear();
        EXPECT_TRUE(LoadDgmXyz(PathOf("a.xyz"), &NodeList, nullptr, 0));
        EXPECT_EQ(Nodes(), expected) << count;
    }
}

// Within a boundary the kept points are numbered without gaps across the
// blocks, with the same counter lines and the same box on every number of
// threads.
TEST_F(TXyzBlocks, KeepTheSameNodesAndLinesWithinABoundaryOnAnyNumberOfThreads) {
    std::vector<TExpectedNode> all;
    WriteFile("a.xyz", Content(400000, &all));
    SetBoundary({{-100, -100}, {300007, -100}, {-100, 1300000}});
    std::vector<TExpectedNode> expected;
    // The nodes in the list when the counter line of value 390000 comes,
    // before that value's node.
    size_t keptBefore = 0;
    for (const TExpectedNode& node : all) {
        if (node.Nr == 390000) {
            keptBefore = expected.size();
        }
        if (Boundary.LocatePoint(node.X, node.Y) != 0) {
            expected.push_back({int(expected.size()) + 1, node.X, node.Y, node.Z});
        }
    }
    const std::string kept = std::to_string(keptBefore);
    ASSERT_GT(expected.size(), 100000u);
    ASSERT_LT(expected.size(), 390000u);
    std::string firstLines;
    for (int count : {1, 2, 8}) {
        const TThreads threads(count);
        // Each load grows the list from nothing, with the same lines.
        NodeList.Clear();
        NodeList.shrink_to_fit();
        TCapturedReports reports;
        EXPECT_TRUE(LoadDgmXyz(PathOf("a.xyz"), &NodeList, &Boundary, 1));
        EXPECT_EQ(Nodes(), expected) << count;
        EXPECT_EQ(NodeList.MinX, expected.front().X);
        EXPECT_EQ(NodeList.MaxY, expected.back().Y);
        EXPECT_EQ(NodeList.MaxNr, int(expected.size()));
        const std::string lines = WithoutTimeStamps(reports.ProgressText());
        EXPECT_TRUE(Contains(lines, "390000 Werte gelesen, " + kept + " von " + kept +
                                        " Knoten im Speicher\n"))
            << count;
        if (count == 1) {
            firstLines = lines;
        }
        EXPECT_EQ(lines, firstLines) << count;
    }
}

TEST_F(TXyzBlocks, ReportTheLineOfABadLineBehindTheFirstBlock) {
    std::vector<TExpectedNode> expected;
    // The header, 400000 lines, 50 blank ones and two more pieces of each of
    // the 40 long ones: line 400132.
    WriteFile("a.xyz", Content(400000, &expected) + "\n1 2\n");
    const TThreads threads(8);
    EXPECT_EQ(ErrorOf([&] { LoadDgmXyz(PathOf("a.xyz"), &NodeList, nullptr, 0); }),
              ErrorBlock(2297, "Konnte keine 3 Werte in der Datei '" + PathOf("a.xyz") +
                                   "' in der Zeile 400132 lesen\n"));
    // The nodes of the lines before it are in the list.
    EXPECT_EQ(Nodes(), expected);
}

TEST_F(TXyzTest, BoundaryKeepsInsideAndOutlinePointsNumberedWithoutGaps) {
    // The corners are in centimetres, so this is a square of 10 m. (10, 5) lies on its edge and
    // stays; (20, 20) and (-1, 5) are dropped without using up a number.
    SetBoundary({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    WriteFile("a.xyz", "h\n20 20 1\n5 5 2\n10 5 3\n-1 5 4\n7 3 5\n");
    LoadDgmXyz(PathOf("a.xyz"), &NodeList, &Boundary, 0);
    const std::vector<TExpectedNode> expected = {
        {1, 500, 500, 200}, {2, 1000, 500, 300}, {3, 700, 300, 500}};
    EXPECT_EQ(Nodes(), expected);
}

TEST_F(TXyzTest, ReadersAppendToWhatTheListHolds) {
    // The loaded node gets number 1: numbering does not go on from the 7 already in the list.
    NodeList.Add(new TNode(7, 1, 1, 1, kNoWsp));
    WriteFile("a.xyz", "h\n1 2 3\n");
    LoadDgmXyz(PathOf("a.xyz"), &NodeList, nullptr, 0);
    const std::vector<TExpectedNode> expected = {{7, 1, 1, 1}, {1, 100, 200, 300}};
    EXPECT_EQ(Nodes(), expected);
}

// ---------------------------------------------------------------- LoadDgm

using TLoadDgmTest = TDgmFixture;

TEST_F(TLoadDgmTest, EmptiesTheListsAndRemovesDuplicateNodes) {
    NodeList.Add(new TNode(9, 1, 1, 1, kNoWsp));
    // Only x and y decide what is a duplicate: 1 2 7 repeats the first position with another
    // height, and the earlier node stays. The numbers are not closed up after the removal, so 4
    // remains 4 and 3 is missing.
    WriteFile("a.xyz", "h\n1 2 3\n4 5 6\n1 2 7\n7 8 9\n4 5 0\n");
    EXPECT_TRUE(LoadDgm(PathOf("a.xyz"), &NodeList, &Elements, nullptr, 0));
    const std::vector<TExpectedNode> expected = {
        {1, 100, 200, 300}, {2, 400, 500, 600}, {4, 700, 800, 900}};
    EXPECT_EQ(Nodes(), expected);
    EXPECT_TRUE(Elements.empty());
}

TEST_F(TLoadDgmTest, ChoosesTheReaderByExtensionInAnyCase) {
    WriteFile("a.Txt", "h\n1 2 3\n");
    LoadDgm(PathOf("a.Txt"), &NodeList, &Elements, nullptr, 0);
    EXPECT_EQ(NodeList.size(), 1u);
    WriteFile("b.asc",
              "ncols 1\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 2\nnodata_value -9\n5\n");
    LoadDgm(PathOf("b.asc"), &NodeList, &Elements, nullptr, 0);
    const std::vector<TExpectedNode> expected = {{1, 100, 100, 500}};
    EXPECT_EQ(Nodes(), expected);
}

TEST_F(TLoadDgmTest, UnknownExtensionIsError1222InCapitals) {
    const std::string message = "Ungültige Dateinamenserweiterung '%s' beim Dateinamen '%s' für "
                                "den Parameter -DGM\nErlaubt sind nur ADF, GRD, ASC, 2DM, XYZ, TXT "
                                "oder SHP\n";
    for (const char* name : {"dgm.dat", "dgm"}) {
        // A capture per name keeps the two texts apart. No file is written for either name, so the
        // extension has to be refused before anything is opened.
        TCapturedReports reports;
        EXPECT_THROW(LoadDgm(name, &NodeList, &Elements, nullptr, 0), std::runtime_error);
        std::string expected = message;
        // The first %s takes the extension, the second the name, so the order of these two
        // replacements matters. Only the extension is put in capitals.
        expected.replace(expected.find("%s"), 2, std::string(name) == "dgm" ? "" : ".DAT");
        expected.replace(expected.find("%s"), 2, name);
        EXPECT_EQ(reports.ErrorText(), ErrorBlock(1222, expected));
    }
}

TEST_F(TLoadDgmTest, MissingListsAreCriticalErrors) {
    // a.xyz is not written here, so the missing list has to be found before the file is opened.
    EXPECT_THROW(LoadDgm("a.xyz", nullptr, &Elements, nullptr, 0), std::runtime_error);
    EXPECT_EQ(Reports.ErrorText(),
              CriticalBlock(kFileFile, 123, "Die Knotenliste ist nicht definiert\n"));
    TCapturedReports second;
    EXPECT_THROW(LoadDgm("a.xyz", &NodeList, nullptr, nullptr, 0), std::runtime_error);
    EXPECT_EQ(second.ErrorText(),
              CriticalBlock(kFileFile, 124, "Die Elementliste ist nicht definiert\n"));
}

} // namespace

} // namespace floodlib
