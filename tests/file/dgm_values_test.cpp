// Values that do not fit the int units and counts a small file merely
// claims, in the text terrain formats and the point shapefile.
#include "file/dgm.h"
#include "file/dgm_fixture.h"

#include <shapefil.h>

#include <array>
#include <chrono>
#include <string>

namespace floodlib {

namespace {

// The text of error 3250 for value, read at place.
std::string NotInCm(const std::string& value, const std::string& place) {
    // The lower limit looks one centimetre too low for an int, but -21474836.49 times 100 plus 0.5
    // is -2147483648.5, which is cut toward zero to the smallest int, -2147483648.
    return "Der Wert " + value + " " + place +
           " lässt sich nicht in ganze Zentimeter umrechnen.\nEs sind nur Zahlen von "
           "-21474836.49 bis 21474836.47 m möglich.\n";
}

// A terrain file, the error its reader must raise (%s in Message: the path)
// and how many nodes the list holds afterwards.
struct TValueCase {
    const char* Name;
    // All cases go through LoadDgm, which gets nothing but the path and has to find the reader for
    // .xyz, .txt, .2dm, .asc or .grd itself.
    const char* File;
    std::string Content;
    int Code;
    std::string Message;
    size_t Kept;
};

void PrintTo(const TValueCase& c, std::ostream* out) {
    *out << c.Name;
}

class TDgmValues : public TDgmFixture, public ::testing::WithParamInterface<TValueCase> {};

TEST_P(TDgmValues, EndInANumberedErrorNamingFilePlaceAndValue) {
    const TValueCase& c = GetParam();
    WriteFile(c.File, c.Content);
    const auto start = std::chrono::steady_clock::now();
    const std::string errors =
        ErrorOf([&] { LoadDgm(PathOf(c.File), &NodeList, &Elements, nullptr, 0); });
    EXPECT_EQ(errors, ExpectedBlock({c.Name, c.Content, c.Code, c.Message}, PathOf(c.File)));
    // The nodes read before the bad value stay, nothing of its line or cell.
    EXPECT_EQ(NodeList.size(), c.Kept);
    // The mesh cases fail at a node or at their first element, so no element may be left, not even
    // a partly built one.
    EXPECT_TRUE(Elements.empty());
    // A count claimed by a small file is never looped through.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// The numbers are passed as text so that a header can hold nan, inf or counts that no int could
// carry. The lower edge is fixed at -20, and the caller appends the cell values.
std::string Grid(const std::string& cols, const std::string& rows, const std::string& west,
                 const std::string& cell, const std::string& noData) {
    return "ncols " + cols + "\nnrows " + rows + "\nxllcorner " + west +
           "\nyllcorner -20\ncellsize " + cell + "\nnodata_value " + noData + "\n";
}

// Numbers past 32 bits are chosen so that a wrapped value would look valid: 4294967298 would
// become 2 columns, which the two heights would fill, and 4294967297 would become node 1. 46340 x
// 46340 is 2147395600 and still fits an int, so reading has to stop at the missing fourth value.
// Cell centres count for the range: from 21474816.47 with cells of 10 m the third lies at
// 21474841.47, so two nodes stay. 1.7e308 plus half of 1e308 exceeds the largest double and
// becomes inf.
INSTANTIATE_TEST_SUITE_P(
    Readers, TDgmValues,
    ::testing::Values(
        TValueCase{"XyzXBeyondEveryDouble", "a.xyz", "h\n1 2 3\n1e308 0 0\n", 3250,
                   NotInCm("1e+308", "in der Datei '%s' in der Zeile 3"), 1},
        TValueCase{"XyzYNotANumber", "a.xyz", "h\n0 nan 1\n", 3250,
                   NotInCm("nan", "in der Datei '%s' in der Zeile 2"), 0},
        TValueCase{"XyzHeightMinusInfinity", "a.xyz", "h\n\n1 2 3\n0 0 -inf\n", 3250,
                   NotInCm("-inf", "in der Datei '%s' in der Zeile 4"), 1},
        TValueCase{"XyzOneCentimetreAboveTheLimit", "a.xyz", "h\n21474836.48 0 0\n", 3250,
                   NotInCm("21474836.48", "in der Datei '%s' in der Zeile 2"), 0},
        TValueCase{"XyzOneCentimetreBelowTheLimit", "a.xyz", "h\n0 -21474836.5 0\n", 3250,
                   NotInCm("-21474836.5", "in der Datei '%s' in der Zeile 2"), 0},
        TValueCase{"XyzHeightAboveTheLimit", "a.txt", "h\n0 0 21474836.475\n", 3250,
                   NotInCm("21474836.475", "in der Datei '%s' in der Zeile 2"), 0},
        TValueCase{"MeshNodeAtOneBillionMetres", "a.2dm",
                   "MESH2D\nND 1 0 0 0\nND 2 1e9 0 0\nE3T 1 1 2 1 1\n", 3250,
                   NotInCm("1000000000", "in der Datei '%s' in der Zeile 3"), 1},
        TValueCase{"MeshNodeNumberBeyondTheIntRange", "a.2dm", "MESH2D\nND 4294967297 0 0 0\n",
                   3258,
                   "Die Zahl 4294967297 in der Datei '%s' in der Zeile 2 ist keine ganze Zahl von "
                   "-2147483648 bis 2147483647.\n",
                   0},
        TValueCase{"MeshCornerBelowTheIntRange", "a.2dm",
                   "MESH2D\nND 1 0 0 0\nND 2 1 0 0\nND 3 0 1 0\nE3T 1 1 2 -2147483649 1\n", 3258,
                   "Die Zahl -2147483649 in der Datei '%s' in der Zeile 5 ist keine ganze Zahl von "
                   "-2147483648 bis 2147483647.\n",
                   3},
        TValueCase{"MeshHeightNotANumber", "a.2dm", "MESH2D\nND 1 0 0 NaN\n", 3250,
                   NotInCm("nan", "in der Datei '%s' in der Zeile 2"), 0},
        TValueCase{"GridCellSizeInfinite", "a.asc",
                   Grid("2", "2", "0", "inf", "-9999") + "1 2 3 4\n", 3254,
                   "In der Datei '%s' ist CellSize (inf) keine endliche Zahl.\nCellSize muss immer "
                   "eine endliche Zahl sein.\n",
                   0},
        TValueCase{"GridCellHeightNotANumber", "a.grd",
                   Grid("2", "1", "0", "10", "-9999") + "1.25 nan\n", 3250,
                   NotInCm("nan", "in der Datei '%s' beim 2. Wert"), 1},
        TValueCase{"GridCellBeyondTheLimit", "a.grd",
                   Grid("3", "1", "21474816.47", "10", "-9999") + "1 2 3\n", 3250,
                   NotInCm("21474841.47", "in der Datei '%s' beim 3. Wert"), 2},
        TValueCase{"GridCornerBeyondEveryDouble", "a.grd",
                   Grid("1", "1", "1.7e308", "1e308", "-9999") + "1\n", 3250,
                   NotInCm("inf", "in der Datei '%s' beim 1. Wert"), 0},
        TValueCase{"GridColumnsBeyondTheIntRange", "a.grd",
                   Grid("4294967298", "1", "0", "1", "-9999") + "1 2\n", 3257,
                   "In der Datei '%s' ist NCols (4294967298) keine ganze Zahl von -2147483648 bis "
                   "2147483647.\n",
                   0},
        TValueCase{"GridRowsBelowTheIntRange", "a.grd",
                   Grid("1", "-2147483649", "0", "1", "-9999") + "1 2\n", 3257,
                   "In der Datei '%s' ist NRows (-2147483649) keine ganze Zahl von -2147483648 "
                   "bis 2147483647.\n",
                   0},
        TValueCase{"GridColumnsOnTheIntLimit", "a.grd",
                   Grid("2147483647", "1", "0", "1", "-9999") + "1\n", 2298,
                   "Konnte den 2. Wert in der Datei '%s' nicht lesen\n", 1},
        TValueCase{"GridClaimingTwoBillionCells", "a.grd",
                   Grid("46340", "46340", "0", "1", "-9999") + "1 2 3\n", 2298,
                   "Konnte den 4. Wert in der Datei '%s' nicht lesen\n", 3}),
    [](const ::testing::TestParamInfo<TValueCase>& param) { return param.param.Name; });

// Values exactly on the limits of the int range of centimetres load.
using TDgmLimits = TDgmFixture;

TEST_F(TDgmLimits, ValuesOnTheLimitsLoad) {
    // These values pin the conversion down as times 100, plus 0.5, then cut toward zero.
    // 21474836.474 gives 2147483647.9 and still fits, while 21474836.475 would reach 2147483648.
    // -21474836.494 gives -2147483648.9, cut to the smallest int. -0.004 gives 0.1 and 0.0049
    // gives 0.99, so both become 0.
    WriteFile("a.xyz", "h\n21474836.47 -21474836.49 -21474836.494\n-0.004 0.0049 21474836.474\n");
    LoadDgmXyz(PathOf("a.xyz"), &NodeList, nullptr, 0);
    const std::vector<TExpectedNode> expected = {{1, 2147483647, -2147483648, -2147483648},
                                                 {2, 0, 0, 2147483647}};
    EXPECT_EQ(Nodes(), expected);
}

TEST_F(TDgmLimits, MeshNumbersOnTheLimitsLoad) {
    // The largest number comes first and the smallest second, yet the nodes are expected in
    // ascending order, so numbers must be compared without subtracting: 2147483647 minus
    // -2147483648 does not fit an int.
    WriteFile("a.2dm", "MESH2D\nND 2147483647 0 0 1\nND -2147483648 1 0 2\nND 5 0 1 3\n"
                       "E3T 2147483647 2147483647 -2147483648 5 -2147483648\n");
    LoadDgm2dm(PathOf("a.2dm"), &NodeList, &Elements, nullptr, 0);
    const std::vector<TExpectedNode> expected = {
        {-2147483647 - 1, 100, 0, 200}, {5, 0, 100, 300}, {2147483647, 0, 0, 100}};
    EXPECT_EQ(Nodes(), expected);
    // Stops the test when the list is empty, since front() on an empty list is undefined.
    ASSERT_EQ(Elements.size(), 1u);
    EXPECT_EQ(Elements.front()->Node1->Nr, 2147483647);
}

// A header NODATA_value nan marks the NaN cells, whatever their spelling.
TEST_F(TDgmLimits, GridNoDataNanSkipsTheNanCells) {
    // The first row is the northern one: above the edge at -20, cells of 10 m put its centres at y
    // -5 and those of the second row at -15. Both left cells are skipped, so the right ones at x
    // 15 get the numbers 1 and 2. With -9999 in the header a nan cell is error 3250 instead.
    WriteFile("a.grd", Grid("2", "2", "0", "10", "nan") + "nan 2.35\nNaN -4.05\n");
    LoadDgmGrd(PathOf("a.grd"), &NodeList, nullptr, 0);
    // Negative values show the cut toward zero: y -5 m gives -500 + 0.5 = -499.5, so -499, and the
    // height -4.05 gives -404.
    const std::vector<TExpectedNode> expected = {{1, 1500, -499, 235}, {2, 1500, -1499, -404}};
    EXPECT_EQ(Nodes(), expected);
}

class TShpValues : public TDgmFixture {
protected:
    // a.shp with points and a.dbf: POINTZ points and a column ID when
    // heights is empty, else POINT points and a column Z holding heights.
    void WritePoints(const std::vector<std::array<double, 3>>& points,
                     const std::vector<double>& heights) const {
        // This choice decides where the loader has to take the height from: the shape's own Z, or
        // the column Z of the table because a POINT shape stores none.
        const int type = heights.empty() ? SHPT_POINTZ : SHPT_POINT;
        std::vector<TFixtureShape> shapes;
        for (const std::array<double, 3>& p : points)
            shapes.push_back({{{p[0], p[1], p[2]}}});
        ASSERT_TRUE(WriteFixtureShapes(PathOf("a.shp"), type, shapes));
        DBFHandle dbf =
            CreateFixtureTable(PathOf("a.dbf"), {{heights.empty() ? "ID" : "Z", FTDouble, 19, 2}});
        ASSERT_NE(dbf, nullptr);
        // Record i of the table belongs to shape i, so heights, unless empty, needs at least as
        // many values as there are points.
        for (size_t i = 0; i < points.size(); ++i)
            DBFWriteDoubleAttribute(dbf, static_cast<int>(i), 0,
                                    heights.empty() ? 1.0 : heights[i]);
        // Closing writes the table out, so it must happen before the loader opens a.dbf.
        DBFClose(dbf);
    }

    std::string Error() {
        return ErrorOf([&] { LoadDgmShp(PathOf("a.shp"), &NodeList, nullptr, 0); });
    }
};

TEST_F(TShpValues, CoordinateBeyondTheLimitNamesTheShapeRecord) {
    WritePoints({{1, 2, 3}, {-1e9, 2, 3}}, {});
    // Objects are counted from 1 in the message, so index 1 of the points is object 2. The point
    // before it has been added already and stays.
    EXPECT_EQ(Error(), ErrorBlock(3250, NotInCm("-1000000000", "in der Datei '" + PathOf("a.shp") +
                                                                   "' im Objekt 2")));
    EXPECT_EQ(NodeList.size(), 1u);
}

TEST_F(TShpValues, HeightAttributeBeyondTheLimitNamesTheTableRecord) {
    // The coordinates are in range; only the height is not, as 30000000.25 m is 3000000025 cm. The
    // error must therefore name a.dbf and not a.shp, and the point must not be added without its
    // height.
    WritePoints({{1, 2, 3}}, {30000000.25});
    EXPECT_EQ(Error(), ErrorBlock(3250, NotInCm("30000000.25", "in der Datei '" + PathOf("a.dbf") +
                                                                   "' im Objekt 1")));
    EXPECT_TRUE(NodeList.empty());
}

} // namespace

} // namespace floodlib
