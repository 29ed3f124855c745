/*
 * Writes small grid files, loads them with LoadDgmGrd and compares the resulting nodes, in cm,
 * with hand-computed ones. Header supplies a valid 2 by 2 header whose third and fourth lines
 * vary, since they decide whether the origin is a cell's corner or its centre. Values follow row
 * by row from the north, and each kept cell becomes a node. Malformed files go through ErrorOf,
 * which expects an exception, and the complete error text is compared with the numbered message of
 * the case.
 */
#include "file/dgm.h"
#include "file/dgm_fixture.h"

#include <string>

namespace floodlib {

namespace {

using TGrdTest = TDgmFixture;

// Takes west and south as whole lines, keyword included, so that a caller can mix corner and
// centre forms. Four values must follow.
std::string Header(const std::string& west, const std::string& south) {
    return "ncols 2\nnrows 2\n" + west + "\n" + south + "\ncellsize 10\nnodata_value -9999\n";
}

TEST_F(TGrdTest, CornerFormGivesTheCellCentresRowsFromTheNorth) {
    WriteFile("a.grd", Header("xllcorner 0", "yllcorner 0") + "1 2\n3 4\n");
    EXPECT_TRUE(LoadDgmGrd(PathOf("a.grd"), &NodeList, nullptr, 0));
    // With the corner at 0 and 10 m cells, the first column's centre is at 5 m and the northern
    // row's at 10 + 5 = 15 m, so value 1 lands at (500, 1500).
    const std::vector<TExpectedNode> expected = {
        {1, 500, 1500, 100}, {2, 1500, 1500, 200}, {3, 500, 500, 300}, {4, 1500, 500, 400}};
    EXPECT_EQ(Nodes(), expected);
}

TEST_F(TGrdTest, CentreFormTakesTheCoordinatesAsCentres) {
    // Keywords in capitals must be accepted. All four values share one line with a tab among them,
    // so the rows follow from ncols and not from line breaks.
    WriteFile("a.grd",
              "NCOLS 2\nNROWS 2\nXLLCENTER 0\nYLLCENTER 0\nCELLSIZE 10\nNODATA_VALUE -9999\n"
              "1 2 3\t4\n");
    LoadDgmGrd(PathOf("a.grd"), &NodeList, nullptr, 0);
    // No half cell is added here: the northern row is at 0 + 10 m = 1000, the southern one at 0.
    const std::vector<TExpectedNode> expected = {
        {1, 0, 1000, 100}, {2, 1000, 1000, 200}, {3, 0, 0, 300}, {4, 1000, 0, 400}};
    EXPECT_EQ(Nodes(), expected);
}

TEST_F(TGrdTest, NoDataCellsAreSkippedAndNumbersStayGapless) {
    // "2,5" must be read as 2.5 m, "-9999.0" must match the nodata value -9999 although it is
    // written differently, and text after the fourth value is ignored.
    WriteFile("a.grd", Header("xllcorner 0", "yllcorner 0") + "-9999 2,5\n3 -9999.0\nrest\n");
    LoadDgmGrd(PathOf("a.grd"), &NodeList, nullptr, 0);
    const std::vector<TExpectedNode> expected = {{1, 1500, 1500, 250}, {2, 500, 500, 300}};
    EXPECT_EQ(Nodes(), expected);
    // Skipped cells still count as values read, which is why 4 values give only 2 nodes.
    EXPECT_NE(Reports.ProgressText().find("4 von 4 Werten gelesen, 2 von 2 Knoten im Speicher\n"),
              std::string::npos);
}

TEST_F(TGrdTest, BoundaryDropsCellsOutsideIt) {
    // Covers the western column only: centres at x = 500 are inside, those at x = 1500 outside.
    // Values 1 and 3 remain and are numbered 1 and 2 without a gap.
    SetBoundary({{0, 0}, {1000, 0}, {1000, 2000}, {0, 2000}});
    WriteFile("a.grd", Header("xllcorner 0", "yllcorner 0") + "1 2 3 4\n");
    LoadDgmGrd(PathOf("a.grd"), &NodeList, &Boundary, 0);
    const std::vector<TExpectedNode> expected = {{1, 500, 1500, 100}, {2, 500, 500, 300}};
    EXPECT_EQ(Nodes(), expected);
}

class TGrdErrors : public TDgmFixture, public ::testing::WithParamInterface<TDgmError> {};

// No boundary is passed, so the outcome depends on the file's content alone.
TEST_P(TGrdErrors, ReportTheirNumberedError) {
    WriteFile("a.grd", GetParam().Content);
    EXPECT_EQ(ErrorOf([&] { LoadDgmGrd(PathOf("a.grd"), &NodeList, nullptr, 0); }),
              ExpectedBlock(GetParam(), PathOf("a.grd")));
}

// A valid header for the cases whose fault lies in the values.
const std::string kCorner = Header("xllcorner 0", "yllcorner 0");

// Each header line is checked as soon as it is read, so a file may end at its faulty line: "ncols
// 0" alone gives 3209, not a missing second line. The third line fixes the form, and the fourth
// must use the same one. 65536 * 32768 = 2147483648 is just one more than an int holds, and it is
// reported before any value is read.
INSTANTIATE_TEST_SUITE_P(
    Files, TGrdErrors,
    ::testing::Values(
        TDgmError{
            "BlankBeforeKeyword", " ncols 2\n", 2215,
            "Konnte in der 1. Kopfzeile der Datei '%s'\nnicht das Schlüsselwort 'ncols' gefolgt "
            "von einer Zahl lesen\n"},
        TDgmError{
            "NoNumberOfRows", "ncols 2\nnrows x\n", 2215,
            "Konnte in der 2. Kopfzeile der Datei '%s'\nnicht das Schlüsselwort 'nrows' gefolgt "
            "von einer Zahl lesen\n"},
        TDgmError{"NeitherCornerNorCentre", "ncols 2\nnrows 2\nxll 0\n", 2215,
                  "Konnte in der 3. Kopfzeile der Datei '%s'\nweder das Schlüsselwort "
                  "'xllcorner'\nnoch das Schlüsselwort 'xllcenter' gefolgt von einer Zahl lesen\n"},
        TDgmError{"CentreThenCorner", Header("xllcenter 0", "yllcorner 0"), 2215,
                  "Konnte in der 4. Kopfzeile der Datei '%s'\nnicht das Schlüsselwort 'yllcenter' "
                  "gefolgt von einer Zahl lesen\n"},
        TDgmError{"CornerThenCentre", Header("xllcorner 0", "yllcenter 0"), 2215,
                  "Konnte in der 4. Kopfzeile der Datei '%s'\nnicht das Schlüsselwort 'yllcorner' "
                  "gefolgt von einer Zahl lesen\n"},
        TDgmError{"NoCellSize", "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncell 1\n", 2215,
                  "Konnte in der 5. Kopfzeile der Datei '%s'\nnicht das Schlüsselwort 'cellsize' "
                  "gefolgt von einer Zahl lesen\n"},
        TDgmError{
            "NoNoData", "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\nnodata\n", 2215,
            "Konnte in der 6. Kopfzeile der Datei '%s'\nnicht das Schlüsselwort 'nodata_value' "
            "gefolgt von einer Zahl lesen\n"},
        TDgmError{"EmptyFile", "", 2298, "Konnte die 1. Kopfzeile in der Datei '%s' nicht lesen\n"},
        TDgmError{"HeaderEndsEarly", "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\n", 2298,
                  "Konnte die 5. Kopfzeile in der Datei '%s' nicht lesen\n"},
        TDgmError{"ZeroColumns", "ncols 0\n", 3209,
                  "In der Datei '%s' ist NCols (0) kleiner gleich Null.\nNCols muss immer positiv "
                  "sein.\n"},
        TDgmError{"NegativeRows", "ncols 2\nnrows -3\n", 3209,
                  "In der Datei '%s' ist NRows (-3) kleiner gleich Null.\nNRows muss immer positiv "
                  "sein.\n"},
        TDgmError{"ZeroCellSize", "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 0\n", 3211,
                  "In der Datei '%s' ist CellSize (0.00) kleiner gleich Null.\nCellSize muss immer "
                  "positiv sein.\n"},
        TDgmError{
            "MoreCellsThanAnIntCounts",
            "ncols 65536\nnrows 32768\nxllcorner 0\nyllcorner 0\ncellsize 1\nnodata_value 0\n",
            3209,
            "In der Datei '%s' sind NCols (65536) mal NRows (32768) zu viele Werte.\nEs sind "
            "höchstens 2147483647 Werte möglich.\n"},
        TDgmError{"TooFewValues", kCorner + "1 2\n", 2298,
                  "Konnte den 3. Wert in der Datei '%s' nicht lesen\n"},
        TDgmError{"ValueNoNumber", kCorner + "1 x 3 4\n", 2298,
                  "Konnte den 2. Wert in der Datei '%s' nicht lesen\n"},
        TDgmError{"TokenLongerThanItsBuffer", kCorner + "1 " + std::string(1200, '7') + " 3 4\n",
                  2298, "Konnte den 2. Wert in der Datei '%s' nicht lesen\n"}),
    [](const ::testing::TestParamInfo<TDgmError>& testInfo) { return testInfo.param.Name; });

TEST_F(TGrdTest, TokenFillingItsBufferExactlyIsRead) {
    // 996 zeros and "1.5" make a token of 999 characters, which must still be read as 1.5, unlike
    // the 1200 digits among the error cases. The single 2 m cell has its centre at 1 m, hence
    // (100, 100) and height 150.
    WriteFile("a.grd", "ncols 1\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 2\nnodata_value -9\n" +
                           std::string(996, '0') + "1.5\n");
    LoadDgmGrd(PathOf("a.grd"), &NodeList, nullptr, 0);
    const std::vector<TExpectedNode> expected = {{1, 100, 100, 150}};
    EXPECT_EQ(Nodes(), expected);
}

} // namespace

} // namespace floodlib
