/*
 * Writes small 2dm meshes, loads them with LoadDgm2dm and compares the nodes, element corners and
 * element types that come back. Load hands the fixture's NodeList and Elements to the reader, and
 * Corners, Types and Nodes turn these lists into plain values that can be compared. A test that
 * loads more than once clears the lists before each load, so that one result can't mix with the
 * next. Malformed files bypass Load and go through ErrorOf, which expects an exception and returns
 * the error text. Coordinates are metres in the files but cm in the lists and the boundary.
 */
#include "file/dgm.h"
#include "file/dgm_fixture.h"

#include <algorithm>
#include <array>
#include <string>

namespace floodlib {

namespace {

using TCorners = std::array<int, 4>; // node numbers, 0 for the missing fourth of a triangle

class T2dmTest : public TDgmFixture {
protected:
    // The reader must return true even when it leaves out or deletes elements; only a thrown error
    // counts as failure here.
    void Load(const std::string& content, TXYZList* boundary = nullptr) {
        WriteFile("a.2dm", content);
        EXPECT_TRUE(LoadDgm2dm(PathOf("a.2dm"), &NodeList, &Elements, boundary, 0));
    }

    // Needs Node1 to Node3 set on each element. Only Node4 may be null, which gives 0, so
    // triangles and quadrilaterals compare in one form.
    std::vector<TCorners> Corners() const {
        std::vector<TCorners> result;
        for (const TElement* e : Elements)
            result.push_back(
                {e->Node1->Nr, e->Node2->Nr, e->Node3->Nr, e->Node4 != nullptr ? e->Node4->Nr : 0});
        return result;
    }

    // Keeps one entry per listed element; a 0 shows an element that is deleted but still in the
    // list.
    std::vector<int> Types() const {
        std::vector<int> result;
        for (const TElement* e : Elements)
            result.push_back(e->Type);
        return result;
    }
};

// Node 4 stands first so that file order and number order differ. "ND 4 0 10 1" holds number, x, y
// and height and becomes {4, 0, 1000, 100}.
const std::string kNodes = "ND 4 0 10 1\nND 1 0 0 2\nND 2 10 0 3\nND 3 10 10 4\nND 5 20 0 5\n";
// No node 9 exists, so the third element must be left out without an error. The first two both end
// in 1, so their expected types 1 and 2 can't come from that last column.
const std::string kElements = "E3T 1 1 2 3 1\nE4Q 2 2 5 3 4 1\nE3T 3 1 3 9 1\n";

TEST_F(T2dmTest, ElementsBeforeOrAfterTheirNodesGiveTheSameMesh) {
    const std::vector<TCorners> expected = {{1, 2, 3, 0}, {2, 5, 3, 4}};
    // In the second order the elements name nodes whose lines come later, so corners can't be
    // resolved while an element line is being read.
    for (const std::string& body : {kNodes + kElements, kElements + kNodes}) {
        NodeList.Clear();
        Elements.Clear();
        Load("MESH2D\n" + body);
        EXPECT_EQ(Corners(), expected);
        EXPECT_EQ(Types(), (std::vector<int>{1, 2}));
    }
}

TEST_F(T2dmTest, NodesKeepTheirNumbersSortedByNumber) {
    // Text after MESH2D and a line starting with # must both be accepted.
    Load("MESH2D with a name\n# comment\n" + kNodes);
    const std::vector<TExpectedNode> expected = {{1, 0, 0, 200},
                                                 {2, 1000, 0, 300},
                                                 {3, 1000, 1000, 400},
                                                 {4, 0, 1000, 100},
                                                 {5, 2000, 0, 500}};
    EXPECT_EQ(Nodes(), expected);
    EXPECT_TRUE(Elements.empty());
}

TEST_F(T2dmTest, BoundaryDropsNodesAndTheElementsThatUseThem) {
    // Only node 5 at x = 2000 is outside. Nodes 1 to 4 lie on the outline, which counts as inside.
    SetBoundary({{0, 0}, {1200, 0}, {1200, 1000}, {0, 1000}});
    Load("MESH2D\n" + kNodes + kElements, &Boundary);
    EXPECT_EQ(NodeList.size(), 4u);
    // The quadrilateral uses node 5, so it leaves the list altogether instead of staying with type
    // 0.
    EXPECT_EQ(Corners(), (std::vector<TCorners>{{1, 2, 3, 0}}));
}

TEST_F(T2dmTest, ElementWithAMidpointOutsideTheBoundaryIsDeletedButKept) {
    // The notch from the top reaches down to 8 m: side 3-4 has its midpoint in it.
    SetBoundary({{0, 0}, {1000, 0}, {1000, 1000}, {500, 800}, {0, 1000}});
    // Nodes 3, 4 and 1 are all kept, so only the midpoint (500, 1000) above the notch's tip (500,
    // 800) can rule out the second triangle. The first one's side 3-1 has its midpoint at (500,
    // 500), below the tip.
    Load("MESH2D\n" + kNodes + "E3T 1 1 2 3 1\nE3T 2 3 4 1 1\n", &Boundary);
    EXPECT_EQ(Types(), (std::vector<int>{1, 0}));
}

// The same triangle with each corner first: whichever of its sides (1-2,
// 2-3 or the closing 3-1) runs through the notch, the element is deleted.
TEST_F(T2dmTest, EverySideOfATriangleIsChecked) {
    SetBoundary({{0, 0}, {1000, 0}, {1000, 1000}, {500, 800}, {0, 1000}});
    for (const char* triangle : {"E3T 2 3 4 1 1\n", "E3T 2 1 3 4 1\n", "E3T 2 4 1 3 1\n"}) {
        NodeList.Clear();
        Elements.Clear();
        Load("MESH2D\n" + kNodes + "E3T 1 1 2 3 1\n" + triangle, &Boundary);
        EXPECT_EQ(Types(), (std::vector<int>{1, 0})) << triangle;
    }
}

// The boundary's notch takes the places left of x = -1 cm (below y = -1 cm)
// between 4 and 6 cm. The side from (-3, 0) to (0, 10) has its midpoint
// (-1, 5) on the notch's outline, as the integer division truncates toward
// zero; rounded down it would be (-2, 5), outside.
TEST_F(T2dmTest, SideMidpointsOfNegativeCoordinatesTruncateTowardZero) {
    struct TNotchCase {
        std::string Nodes;
        std::vector<std::pair<int, int>> Outline;
    };
    // The second case is the first with x and y swapped, so both coordinates are tested for
    // truncation.
    const TNotchCase cases[] = {
        {"ND 1 -0.04 0 0\nND 2 0 0.1 0\nND 3 1 0 0\n",
         {{-10, -10}, {100, -10}, {100, 100}, {-10, 100}, {-10, 6}, {-1, 6}, {-1, 4}, {-10, 4}}},
        {"ND 1 0 -0.04 0\nND 2 0.1 0 0\nND 3 0 1 0\n",
         {{-10, -10}, {4, -10}, {4, -1}, {6, -1}, {6, -10}, {100, -10}, {100, 100}, {-10, 100}}},
    };
    for (const TNotchCase& c : cases) {
        NodeList.Clear();
        Elements.Clear();
        Boundary.Clear();
        for (const auto& point : c.Outline)
            Boundary.AddPoint(point.first, point.second, 0);
        Load("MESH2D\n" + c.Nodes + "E3T 1 1 2 3 1\n", &Boundary);
        ASSERT_EQ(NodeList.size(), 3u);
        // The smaller coordinate is the negative one, x in the first case and y in the second. It
        // has to be odd: (-3 + 0) / 2 truncates to -1, whereas -4 would give -2 with either
        // rounding and put the midpoint in the notch.
        EXPECT_EQ(std::min(NodeList[0]->X, NodeList[0]->Y), -3);
        EXPECT_EQ(Types(), (std::vector<int>{1}));
    }
}

TEST_F(T2dmTest, MidpointsOfFarCoordinatesAreSummedWithoutOverflow) {
    // Each x fits an int, but the sum for side 1-2, 1500000000 + 1500001000 = 3000001000, exceeds
    // 2147483647. Its midpoint 1500000500 must still be found inside.
    SetBoundary({{1500000000, 0}, {1500002000, 0}, {1500002000, 2000}, {1500000000, 2000}});
    Load("MESH2D\nND 1 15000000 0 0\nND 2 15000010 0 0\nND 3 15000010 10 0\nE3T 1 1 2 3 1\n",
         &Boundary);
    EXPECT_EQ(Types(), (std::vector<int>{1}));
}

class T2dmErrors : public T2dmTest, public ::testing::WithParamInterface<TDgmError> {};

TEST_P(T2dmErrors, ReportTheirNumberedError) {
    WriteFile("a.2dm", GetParam().Content);
    // The whole error text is compared, so additional output fails the test as well.
    EXPECT_EQ(ErrorOf([&] { LoadDgm2dm(PathOf("a.2dm"), &NodeList, &Elements, nullptr, 0); }),
              ExpectedBlock(GetParam(), PathOf("a.2dm")));
}

INSTANTIATE_TEST_SUITE_P(
    Files, T2dmErrors,
    ::testing::Values(
        TDgmError{"EmptyFile", "", 2298, "Konnte die Kopfzeile in der Datei '%s' nicht lesen\n"},
        TDgmError{"LowerCaseHeader", "mesh2d\n", 2298,
                  "Die Kopfzeile in der Datei '%s' war nicht korrekt\n"},
        TDgmError{"NodeWithoutHeight", "MESH2D\nND 1 0 0 1\n\nND 2 0 0\n", 2297,
                  "Konnte keine 3 Werte in der Datei '%s' in der Zeile 4 lesen\n"},
        TDgmError{"TriangleWithoutMaterial", "MESH2D\nND 1 0 0 1\nE3T 1 1 1 1\n", 2297,
                  "Konnte keine 5 Werte in der Datei '%s' in der Zeile 3 lesen\n"},
        TDgmError{"QuadrilateralTooShort", "MESH2D\nE4Q 1 1 1 1 1\nND 1 0 0 1\n", 2297,
                  "Konnte keine 6 Werte in der Datei '%s' in der Zeile 2 lesen\n"},
        TDgmError{"QuadrilateralTooShortAfterItsNodes",
                  "MESH2D\nND 1 0 0 1\nE4Q 1 1 1 1 1 1\nE4Q 2 1 1 1\n", 2297,
                  "Konnte keine 6 Werte in der Datei '%s' in der Zeile 4 lesen\n"}),
    [](const ::testing::TestParamInfo<TDgmError>& testInfo) { return testInfo.param.Name; });

TEST_F(T2dmTest, MissingFileIsError2201) {
    EXPECT_EQ(ErrorOf([&] { LoadDgm2dm(PathOf("none.2dm"), &NodeList, &Elements, nullptr, 0); }),
              ErrorBlock(2201, "Konnte '" + PathOf("none.2dm") + "' nicht zum Lesen öffnen\n"));
}

} // namespace

} // namespace floodlib
