/*
 * Writes small terrain models as four big-endian files in one folder, loads them through
 * LoadDgmTin and compares the nodes and elements that come out. Input is in metres with node
 * numbers counted from 1, results are in whole centimetres. A square of five nodes serves the
 * tests of single values and errors, a grid of 5 x 5 nodes those of hulls with holes and islands.
 * A test writes the files first, may then alter or remove one, and loads last; the fixture's
 * NodeList and Elements receive the result.
 */
#include "file/dgm.h"
#include "file/dgm_fixture.h"

#include <shapefil.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace floodlib {

namespace {

// A node does not carry its number: its place in the vector plus 1 is the number that triangles
// and hulls use.
struct TTinNode {
    double X; // m
    double Y; // m
    float Z;  // m
};

using TTinTriangle = std::array<int32_t, 3>;

// A square of 10 m with its centre, node 5, in four triangles around it.
const std::vector<TTinNode> kSquare = {
    {0, 0, 1.0f}, {10, 0, 2.0f}, {10, 10, 3.0f}, {0, 10, 4.0f}, {5, 5, 5.0f}};
const std::vector<TTinTriangle> kFan = {{1, 2, 5}, {2, 3, 5}, {3, 4, 5}, {4, 1, 5}};
// The preamble ends with the first value <= 0.
const std::vector<int32_t> kSquareHull = {4, 0, 1, 2, 3, 4};

class TTinTest : public TDgmFixture {
protected:
    // Writes all four files anew on each call, so changes to one of them must come afterwards.
    // Node numbers are not checked here, which lets the error tests pass 0 or 9.
    void WriteTin(const std::vector<TTinNode>& nodes, const std::vector<TTinTriangle>& triangles,
                  const std::vector<int32_t>& hull) const {
        std::filesystem::create_directories(PathOf("tin"));
        std::string xy, z, nod, hul;
        for (const TTinNode& node : nodes) {
            AppendBigEndian(&xy, node.X);
            AppendBigEndian(&xy, node.Y);
            AppendBigEndian(&z, node.Z);
        }
        for (const TTinTriangle& triangle : triangles)
            for (int32_t number : triangle)
                AppendBigEndian(&nod, number);
        for (int32_t value : hull)
            AppendBigEndian(&hul, value);
        WriteFile("tin/tnxy.adf", xy);
        WriteFile("tin/tnz.adf", z);
        WriteFile("tin/tnod.adf", nod);
        WriteFile("tin/thul.adf", hul);
    }

    void Load(TXYZList* boundary = nullptr, int debug = 0) {
        EXPECT_TRUE(LoadDgmTin(PathOf("tin/tnxy.adf"), &NodeList, &Elements, boundary, debug));
    }

    // The TIN numbers of every element's nodes.
    std::vector<TTinTriangle> Triangles() const {
        std::vector<TTinTriangle> result;
        for (const TElement* e : Elements)
            result.push_back({e->Node1->Nr, e->Node2->Nr, e->Node3->Nr});
        return result;
    }
};

TEST_F(TTinTest, SharedNodesAreCreatedOnceWithTheirTinNumbers) {
    WriteTin(kSquare, kFan, kSquareHull);
    Load();
    // Nodes enter the list when a triangle first needs them: 1-2-5 brings three, 2-3-5 adds 3 and
    // 3-4-5 adds 4. So node 5 comes third but keeps its TIN number.
    const std::vector<TExpectedNode> expected = {{1, 0, 0, 100},
                                                 {2, 1000, 0, 200},
                                                 {5, 500, 500, 500},
                                                 {3, 1000, 1000, 300},
                                                 {4, 0, 1000, 400}};
    EXPECT_EQ(Nodes(), expected);
    EXPECT_EQ(Triangles(), kFan);
    // This compares pointers: both triangles must hold the same node object, not two with equal
    // values.
    EXPECT_EQ(Elements[0]->Node3, Elements[3]->Node3);
}

TEST_F(TTinTest, HeightsAreWidenedBeforeRounding) {
    // As a float, 100.004997 × 100 + 0.5 would round up to 10001.
    std::vector<TTinNode> nodes = kSquare;
    // Index 4 is node 5. In double the product is about 10000.4997; with 0.5 added it stays below
    // 10001, so cutting the fraction gives 10000.
    nodes[4].Z = 100.004997f;
    WriteTin(nodes, kFan, kSquareHull);
    Load();
    EXPECT_EQ(NodeList[2]->Z, 10000);
}

class TTinMarker : public TTinTest, public ::testing::WithParamInterface<float> {};

TEST_P(TTinMarker, NodeWithoutHeightSkipsItsTriangles) {
    std::vector<TTinNode> nodes = kSquare;
    // Index 2 is node 3, a corner of 2-3-5 and 3-4-5. No other triangle uses it, so it must not
    // enter the list, which leaves 4 nodes.
    nodes[2].Z = GetParam();
    WriteTin(nodes, kFan, kSquareHull);
    Load();
    const std::vector<TTinTriangle> expected = {{1, 2, 5}, {4, 1, 5}};
    EXPECT_EQ(Triangles(), expected);
    EXPECT_EQ(NodeList.size(), 4u);
}

// Huge values of either sign and NaN all count as no height. NaN makes a comparison such as Z >
// limit false, so a plain size test would let it through.
INSTANTIATE_TEST_SUITE_P(Markers, TTinMarker,
                         ::testing::Values(3.4e38f, -3.4e38f,
                                           std::numeric_limits<float>::quiet_NaN()));

TEST_F(TTinTest, TrianglesWithTheirCentroidOutsideTheHullAreSkipped) {
    // The zero alone is the preamble. The outline 1-2-3-5-4 dips to the centre, so the centroid of
    // 3-4-5, about (5, 8.33) m, falls outside. Nodes 3 and 4 stay because other triangles use
    // them.
    WriteTin(kSquare, kFan, {0, 1, 2, 3, 5, 4});
    Load();
    const std::vector<TTinTriangle> expected = {{1, 2, 5}, {2, 3, 5}, {4, 1, 5}};
    EXPECT_EQ(Triangles(), expected);
    EXPECT_EQ(NodeList.size(), 5u);
}

// A point on the edge counts as inside. The centroid's y is (0 + 0 + 500) / 3 = 166.67, cut to
// 166, exactly the notch's floor between x 100 and 900; rounded up to 167 it would lie in the
// notch and be dropped.
TEST_F(TTinTest, CentroidOnTheOutlineOfTheAreaIsKept) {
    WriteTin(kSquare, kFan, kSquareHull);
    // The centroid of 1-2-5, (500, 166), lies on the notch's floor; the other
    // triangles reach beyond the boundary's box.
    SetBoundary(
        {{0, 0}, {1000, 0}, {1000, 500}, {900, 500}, {900, 166}, {100, 166}, {100, 500}, {0, 500}});
    Load(&Boundary);
    const std::vector<TTinTriangle> expected = {{1, 2, 5}};
    EXPECT_EQ(Triangles(), expected);
}

// A 40 m square of 5 x 5 nodes, 10 m apart, numbered row by row from the
// south-west corner; each of its 16 cells split into two triangles.
std::vector<TTinNode> GridNodes() {
    std::vector<TTinNode> nodes;
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 5; ++column)
            nodes.push_back({10.0 * column, 10.0 * row, 1.25f});
    return nodes;
}

// Matches the row-by-row order of GridNodes, so both must change together; (1, 1) gives 1 * 5 + 1
// + 1 = 7.
int GridNode(int column, int row) {
    return row * 5 + column + 1;
}

std::vector<TTinTriangle> GridTriangles() {
    std::vector<TTinTriangle> triangles;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            // The corners run counter-clockwise from the south-west: cell (0, 0) gives 1, 2, 7, 6.
            // Its two triangles share the diagonal a-c and are pushed one after the other, which
            // GridWithout relies on.
            const int a = GridNode(column, row), b = GridNode(column + 1, row),
                      c = GridNode(column + 1, row + 1), d = GridNode(column, row + 1);
            triangles.push_back({a, b, c});
            triangles.push_back({a, c, d});
        }
    return triangles;
}

// The triangles of the grid except those of the cells given as (column, row).
std::vector<TTinTriangle> GridWithout(const std::vector<std::pair<int, int>>& cells) {
    std::vector<TTinTriangle> result;
    const std::vector<TTinTriangle> all = GridTriangles();
    for (size_t t = 0; t < all.size(); ++t) {
        // Two triangles per cell and four cells per row turn an index back into a cell: t = 11
        // gives cell 5, which is column 1, row 1.
        const int cell = static_cast<int>(t / 2);
        if (std::find(cells.begin(), cells.end(), std::make_pair(cell % 4, cell / 4)) ==
            cells.end())
            result.push_back(all[t]);
    }
    return result;
}

std::vector<int32_t> Ring(const std::vector<std::pair<int, int>>& corners) {
    std::vector<int32_t> ring;
    for (const auto& corner : corners)
        ring.push_back(GridNode(corner.first, corner.second));
    return ring;
}

// Adds no separators by itself, so a call must pass the preamble and each 0 between rings.
std::vector<int32_t> Joined(std::initializer_list<std::vector<int32_t>> parts) {
    std::vector<int32_t> values;
    for (const std::vector<int32_t>& part : parts)
        values.insert(values.end(), part.begin(), part.end());
    return values;
}

// All 16 border nodes, counter-clockwise from the south-west corner. The rings of the hole and the
// island run the same way, so direction cannot tell a hole from an outer ring.
const std::vector<int32_t> kOuterHull = Ring({{0, 0},
                                              {1, 0},
                                              {2, 0},
                                              {3, 0},
                                              {4, 0},
                                              {4, 1},
                                              {4, 2},
                                              {4, 3},
                                              {4, 4},
                                              {3, 4},
                                              {2, 4},
                                              {1, 4},
                                              {0, 4},
                                              {0, 3},
                                              {0, 2},
                                              {0, 1}});
// Around the four middle cells, and around the south-west one of them.
const std::vector<int32_t> kHole = Ring({{1, 1}, {3, 1}, {3, 3}, {1, 3}});
const std::vector<int32_t> kIsland = Ring({{1, 1}, {2, 1}, {2, 2}, {1, 2}});
const std::vector<std::pair<int, int>> kHoleCells = {{1, 1}, {2, 1}, {1, 2}, {2, 2}};

struct TTinRings {
    const char* Name;
    std::vector<int32_t> Hull;
    std::vector<TTinTriangle> Kept;
};

void PrintTo(const TTinRings& c, std::ostream* os) {
    *os << c.Name;
}

class TTinHullRings : public TTinTest, public ::testing::WithParamInterface<TTinRings> {};

// The expected lists follow from counting the rings around a centroid: in one ring it is kept, in
// two it lies in the hole, in three on the island and is kept again.
TEST_P(TTinHullRings, TrianglesInHolesAreLeftOutAndIslandsKept) {
    WriteTin(GridNodes(), GridTriangles(), GetParam().Hull);
    Load();
    EXPECT_EQ(Triangles(), GetParam().Kept);
    EXPECT_EQ(Reports.ErrorText(), "");
}

// The 7 belongs to the preamble, which its 0 ends; later zeros separate rings. Of the grid's 32
// triangles the hole takes 8 and the island gives 2 back. The last case has a preamble of just 0,
// an empty ring between two zeros, a ring of only nodes 7 and 14, and a closing 0 with nothing
// behind it.
INSTANTIATE_TEST_SUITE_P(
    Rings, TTinHullRings,
    ::testing::Values(
        TTinRings{"OuterHullAlone", Joined({{7, 0}, kOuterHull}), GridTriangles()},
        TTinRings{"Hole", Joined({{7, 0}, kOuterHull, {0}, kHole}), GridWithout(kHoleCells)},
        TTinRings{"IslandInTheHole", Joined({{7, 0}, kOuterHull, {0}, kHole, {0}, kIsland}),
                  GridWithout({{2, 1}, {1, 2}, {2, 2}})},
        TTinRings{"HoleBeforeTheOuterHull", Joined({{7, 0}, kHole, {0}, kOuterHull}),
                  GridWithout(kHoleCells)},
        TTinRings{
            "EmptyAndShortRingsAreDropped",
            Joined({{0}, kOuterHull, {0, 0}, {GridNode(1, 1), GridNode(3, 2)}, {0}, kHole, {0}}),
            GridWithout(kHoleCells)}),
    [](const ::testing::TestParamInfo<TTinRings>& c) { return c.param.Name; });

TEST_F(TTinTest, BoundaryReplacesTheHullFile) {
    WriteTin(kSquare, kFan, kSquareHull);
    std::filesystem::remove(PathOf("tin/thul.adf"));
    // The centroid of 2-3-5, (833, 500), lies on the upper edge, yet the triangle is left out
    // because node 3 at y 1000 is beyond the boundary's box.
    SetBoundary({{0, 0}, {1000, 0}, {1000, 500}, {0, 500}});
    Load(&Boundary);
    const std::vector<TTinTriangle> expected = {{1, 2, 5}};
    EXPECT_EQ(Triangles(), expected);
}

TEST_F(TTinTest, CentroidOfFarCoordinatesIsSummedWithoutOverflow) {
    std::vector<TTinNode> nodes = kSquare;
    for (TTinNode& node : nodes) {
        // Node 1 lands at x 810000000 cm. Three such values add up to about 2430000000, above the
        // int limit of 2147483647, so the sum needs a wider type before it is divided by 3.
        node.X += 8100000.0;
        node.Y += 2600000.0;
    }
    WriteTin(nodes, kFan, kSquareHull);
    Load();
    EXPECT_EQ(Elements.size(), 4u);
    EXPECT_EQ(NodeList[0]->X, 810000000);
}

TEST_F(TTinTest, CutOffTriangleRecordIsNotRead) {
    WriteTin(kSquare, kFan, kSquareHull);
    // Four records of 12 bytes are there already; five more bytes are less than a fifth record.
    // The temporary stream closes at the end of this statement, so they are on disk before Load.
    std::ofstream(PathOf("tin/tnod.adf"), std::ios::binary | std::ios::app) << "abcde";
    Load();
    EXPECT_EQ(Elements.size(), 4u);
}

TEST_F(TTinTest, DebugNineWritesTheHullAsPolygon) {
    WriteTin(kSquare, kFan, kSquareHull);
    Load(nullptr, 9);
    SHPHandle hull = SHPOpen(PathOf("tin/tnxy_huelle.shp").c_str(), "rb");
    ASSERT_NE(hull, nullptr);
    int count = 0, type = 0;
    SHPGetInfo(hull, &count, &type, nullptr, nullptr);
    SHPObject* polygon = SHPReadObject(hull, 0);
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(type, SHPT_POLYGON);
    // Four hull nodes plus the first one again to close the ring. Vertex 2 is node 3 whichever way
    // the ring runs, and its 10.0 shows that the shapefile is in metres.
    EXPECT_EQ(polygon->nVertices, 5);
    EXPECT_EQ(polygon->padfX[2], 10.0);
    SHPDestroyObject(polygon);
    SHPClose(hull);
}

struct TTinError {
    const char* Name;
    std::vector<TTinTriangle> Triangles;
    std::vector<int32_t> Hull;
    int HeightCount; // heights written
    int Code;
    std::string Message;
};

void PrintTo(const TTinError& c, std::ostream* os) {
    *os << c.Name;
}

class TTinErrors : public TTinTest, public ::testing::WithParamInterface<TTinError> {};

TEST_P(TTinErrors, NeverReadOutsideTheFiles) {
    WriteTin(kSquare, GetParam().Triangles, GetParam().Hull);
    std::string heights;
    for (int i = 0; i < GetParam().HeightCount; ++i)
        AppendBigEndian(&heights, kSquare[i].Z);
    // Replaces the full height file that WriteTin has just made, so it must come after that call.
    WriteFile("tin/tnz.adf", heights);
    EXPECT_EQ(ErrorOf([&] { Load(); }), ErrorBlock(GetParam().Code, GetParam().Message));
}

// With five nodes in the file, 0 and -3 are refused just like 9. In the hull a 0 separates rings,
// but -2 behind the preamble is taken for a node and refused. Four heights leave node 5 without
// one, which the first triangle already needs.
INSTANTIATE_TEST_SUITE_P(
    Numbers, TTinErrors,
    ::testing::Values(TTinError{"NodeZero",
                                {{1, 2, 0}},
                                kSquareHull,
                                5,
                                2226,
                                "Konnte keine X/Y-Werte für den Knoten 0 lesen\n"},
                      TTinError{"NegativeNode",
                                {{-3, 2, 5}},
                                kSquareHull,
                                5,
                                2226,
                                "Konnte keine X/Y-Werte für den Knoten -3 lesen\n"},
                      TTinError{"NodeBeyondTheFile",
                                {{1, 9, 5}},
                                kSquareHull,
                                5,
                                2226,
                                "Konnte keine X/Y-Werte für den Knoten 9 lesen\n"},
                      TTinError{"HeightFileTooShort", kFan, kSquareHull, 4, 2227,
                                "Konnte keinen Z-Wert für den Knoten 5 lesen\n"},
                      TTinError{"HullNodeBeyondTheFile",
                                kFan,
                                {0, 1, 7},
                                5,
                                2226,
                                "Konnte keine 2 Werte für den Knoten 7 lesen\n"},
                      TTinError{"HullNodeNotPositive",
                                kFan,
                                {0, 1, -2},
                                5,
                                2226,
                                "Konnte keine 2 Werte für den Knoten -2 lesen\n"}),
    [](const ::testing::TestParamInfo<TTinError>& c) { return c.param.Name; });

// A coordinate or height that does not fit in centimetres names its file
// and node; no node or element of its triangle is kept.
TEST_F(TTinTest, ValuesBeyondTheCentimetreRangeNameFileAndNode) {
    struct TCase {
        int Node;
        TTinNode Value;
        const char* File;
        const char* Text;
    };
    // 0x1p80 is huge but far below the 3.4e38 that marks a missing height, so it must raise an
    // error and not skip triangles. -21474836.5 times 100 plus 0.5 is -2147483649.5, cut to one
    // below the smallest int.
    for (const TCase& c : {TCase{2, {1e9, 0, 2.0f}, "tnxy.adf", "1000000000"},
                           TCase{5, {5, 5, 0x1p80f}, "tnz.adf", "1.2089258196146292e+24"},
                           TCase{5, {5, -21474836.5, 5.0f}, "tnxy.adf", "-21474836.5"}}) {
        SCOPED_TRACE(c.Text);
        std::vector<TTinNode> nodes = kSquare;
        nodes[c.Node - 1] = c.Value;
        // The hull starts at node 3, so a node's number is not its place in the hull.
        WriteTin(nodes, kFan, {0, 3, 4, 1, 2});
        NodeList.Clear();
        Elements.Clear();
        // Reports still holds the text of earlier rounds, so only what this load adds is compared.
        const size_t before = Reports.ErrorText().size();
        EXPECT_EQ(ErrorOf([&] { Load(); }).substr(before),
                  ErrorBlock(3250, "Der Wert " + std::string(c.Text) + " in der Datei '" +
                                       PathOf(std::string("tin/") + c.File) + "' beim Knoten " +
                                       std::to_string(c.Node) +
                                       " lässt sich nicht in ganze Zentimeter umrechnen.\nEs "
                                       "sind nur Zahlen von -21474836.49 bis 21474836.47 m "
                                       "möglich.\n"));
        // When the height of node 5 is bad, nodes 1 and 2 of the same triangle are valid and still
        // must not stay.
        EXPECT_TRUE(NodeList.empty());
        EXPECT_TRUE(Elements.empty());
        ReturnCode = 0;
    }
}

TEST_F(TTinTest, MissingFilesAreError2201NamingThePath) {
    for (const char* file : {"tnxy.adf", "tnod.adf", "tnz.adf", "thul.adf"}) {
        // Writing all four again restores the file removed in the round before, so exactly one is
        // missing each time.
        WriteTin(kSquare, kFan, kSquareHull);
        std::filesystem::remove(PathOf(std::string("tin/") + file));
        TCapturedReports reports;
        // The loader is given only the path of tnxy.adf and has to find the other three files
        // beside it.
        EXPECT_THROW(LoadDgmTin(PathOf("tin/tnxy.adf"), &NodeList, &Elements, nullptr, 0),
                     std::runtime_error);
        EXPECT_EQ(reports.ErrorText(), ErrorBlock(2201, "Konnte '" + PathOf("tin/") + file +
                                                            "' nicht zum Lesen öffnen\n"));
    }
}

} // namespace

} // namespace floodlib
