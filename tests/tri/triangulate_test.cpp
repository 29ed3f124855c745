#include "tri/tri.h"

#include "support/capture.h"
#include "support/lattice_circle.h"
#include "support/random.h"
#include "support/reports.h"
#include "support/threads.h"
#include "tri/mesh_check.h"
#include "tri/reference_triangulation.h"
#include "xy/elements.h"
#include "xy/nodes.h"
#include "xy/points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace floodlib {

namespace {

using TPlaces = std::vector<std::pair<int, int>>;

// Terrain-sized coordinates need a cleared list: a new one keeps (0, 0) in its box.
void FillNodes(TNodeList* nodes, const TPlaces& places) {
    nodes->Clear();
    int nr = 1;
    for (const auto& place : places) {
        nodes->Add(new TNode(nr++, place.first, place.second, 0, kNoWsp));
    }
}

TPlaces RandomPlaces(int count, int width, int height, int x0, int y0, uint64_t seed) {
    TSampleRandom random(seed);
    std::set<std::pair<int, int>> seen;
    TPlaces places;
    while (static_cast<int>(places.size()) < count) {
        std::pair<int, int> place{x0 + random.Between(0, width - 1),
                                  y0 + random.Between(0, height - 1)};
        if (seen.insert(place).second) {
            places.push_back(place);
        }
    }
    return places;
}

TPlaces GridPlaces(int columns, int rows, int spacing, int keepPercent, uint64_t seed) {
    TSampleRandom random(seed);
    TPlaces places;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (random.Between(0, 99) < keepPercent) {
                places.push_back({column * spacing, row * spacing});
            }
        }
    }
    return places;
}

// Runs of collinear nodes along rows, columns and a diagonal, irregularly spaced.
TPlaces CollinearRuns() {
    TPlaces places;
    for (int row = 0; row < 5; ++row) {
        for (int x = 0; x < 400; x += 7 + (x % 3) * 5) {
            places.push_back({x, row * 90});
        }
    }
    for (int y = 13; y < 360; y += 11) {
        places.push_back({205, y});
    }
    for (int k = 1; k < 40; ++k) {
        places.push_back({400 + 9 * k, 9 * k});
    }
    return places;
}

// The lattice points of circles of radius 5^k (the parts of (2 + i)^j
// (2 - i)^(2k - j)), around a few centres, with their mirror images, inside
// a sparse lattice: many empty circles hold five or more nodes.
TPlaces CocircularRings() {
    std::set<std::pair<int, int>> seen;
    TPlaces places;
    const auto add = [&](int x, int y) {
        if (seen.insert({x, y}).second) {
            places.push_back({x, y});
        }
    };
    const int centres[3][2] = {{0, 0}, {700, 300}, {260, -410}};
    for (int k = 1; k <= 4; ++k) {
        for (int j = 0; j <= 2 * k; ++j) {
            const auto [re, im] = LatticeCirclePoint(k, j);
            for (const auto& centre : centres) {
                for (int mirror = 0; mirror < 4; ++mirror) {
                    add(centre[0] + int(mirror % 2 == 0 ? re : -re),
                        centre[1] + int(mirror < 2 ? im : -im));
                }
            }
        }
    }
    for (const auto& place : GridPlaces(30, 30, 50, 30, 5)) {
        add(place.first - 600, place.second - 700);
    }
    return places;
}

using TCornerNumbers = std::vector<std::array<int, 3>>;

// The node numbers of the elements from first on.
TCornerNumbers CornerNumbers(const TElementList& elements, size_t first) {
    TCornerNumbers numbers;
    for (size_t i = first; i < elements.size(); ++i) {
        const TElement* e = elements[i];
        numbers.push_back({e->Node1->Nr, e->Node2->Nr, e->Node3->Nr});
    }
    return numbers;
}

// The same triangles, in the same order and with the same first corners.
testing::AssertionResult SameNumbers(const TCornerNumbers& expected,
                                     const TCornerNumbers& numbers) {
    if (expected.size() != numbers.size()) {
        return testing::AssertionFailure()
               << expected.size() << " elements expected, " << numbers.size() << " made";
    }
    const auto differs = std::mismatch(expected.begin(), expected.end(), numbers.begin());
    if (differs.first != expected.end()) {
        return testing::AssertionFailure()
               << "element " << (differs.first - expected.begin()) << " differs";
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult SameElements(const TElementList& expected, const TElementList& elements) {
    return SameNumbers(CornerNumbers(expected, 0), CornerNumbers(elements, 0));
}

// The elements of the plain front on a copy of the nodes taken before the
// triangulation.
testing::AssertionResult MatchesPlainFront(TNodeList* copy, const TElementList& elements) {
    TElementList expected;
    reference::Triangulate(copy, &expected);
    return SameElements(expected, elements);
}

// A dense cluster inside sparse surroundings, and one node far away.
TPlaces ClusterInSparseLand() {
    TPlaces places = RandomPlaces(1500, 2000, 2000, 50000, 50000, 21);
    const TPlaces sparse = RandomPlaces(300, 200000, 200000, 0, 0, 22);
    places.insert(places.end(), sparse.begin(), sparse.end());
    places.push_back({10000000, 3000000});
    return places;
}

struct TCountCase {
    const char* Name;
    TPlaces Places;
    size_t Elements;
    size_t Nodes;
};

void PrintTo(const TCountCase& c, std::ostream* os) {
    *os << c.Name;
}

class TriangulateCounts : public testing::TestWithParam<TCountCase> {};

TEST_P(TriangulateCounts, GiveTheExpectedMeshOfTheCornerSquare) {
    const TCountCase& c = GetParam();
    TCapturedReports reports;
    TNodeList nodes;
    TElementList elements;
    for (size_t i = 0; i < c.Places.size(); ++i) {
        nodes.Add(new TNode(int(i) + 1, c.Places[i].first, c.Places[i].second, 0, kNoWsp));
    }
    std::unique_ptr<TNodeList> copy(nodes.Copy());
    EXPECT_TRUE(Triangulate(&nodes, &elements, nullptr, 8));
    EXPECT_TRUE(MatchesPlainFront(copy.get(), elements));
    EXPECT_EQ(elements.size(), c.Elements);
    EXPECT_EQ(nodes.size(), c.Nodes);
    EXPECT_TRUE(TilesCornerSquare(nodes, elements, 0));
    EXPECT_TRUE(IsLocallyDelaunay(elements, 0));
    EXPECT_TRUE(KeepsExactlyTheTrianglesWithoutCorner(elements, 0));
    EXPECT_EQ(ReturnCode, 0);
}

INSTANTIATE_TEST_SUITE_P(
    SmallSets, TriangulateCounts,
    testing::Values(TCountCase{"ThreeNodes", {{1, 1}, {9, 1}, {9, 9}}, 8, 7},
                    TCountCase{"TwelveNodesWithCollinearAndCocircularOnes",
                               {{1, 1},
                                {9, 1},
                                {9, 9},
                                {1, 9},
                                {4, 9},
                                {7, 9},
                                {7, 7},
                                {3, 4},
                                {7, 4},
                                {7, 6},
                                {3, 6},
                                {4, 5}},
                               26,
                               16},
                    // Nodes 1 to 5 lie on one empty circle.
                    TCountCase{"FiveCocircularNodes",
                               {{1, 4}, {4, 4}, {1, 3}, {4, 3}, {2, 2}, {0, 1}},
                               14,
                               10}),
    [](const testing::TestParamInfo<TCountCase>& testInfo) { return testInfo.param.Name; });

struct TLayoutCase {
    const char* Name;
    TPlaces Places;
};

void PrintTo(const TLayoutCase& c, std::ostream* os) {
    *os << c.Name;
}

class TriangulateLayouts : public testing::TestWithParam<TLayoutCase> {};

// Degenerate layouts (many nodes on one circle or one line) at debug level 8,
// where a side made twice raises a critical error.
TEST_P(TriangulateLayouts, GiveTwoTrianglesPerNodeWithoutOverlaps) {
    const TLayoutCase& c = GetParam();
    TCapturedReports reports;
    TNodeList nodes;
    TElementList elements;
    FillNodes(&nodes, c.Places);
    const size_t n = c.Places.size();
    std::unique_ptr<TNodeList> copy(nodes.Copy());
    ASSERT_NO_THROW(Triangulate(&nodes, &elements, nullptr, 8)) << reports.ErrorText();
    EXPECT_TRUE(MatchesPlainFront(copy.get(), elements));
    EXPECT_EQ(elements.size(), 2 * n + 2);
    EXPECT_EQ(nodes.size(), n + 4);
    EXPECT_TRUE(TilesCornerSquare(nodes, elements, 0));
    EXPECT_TRUE(IsLocallyDelaunay(elements, 0));
    EXPECT_TRUE(KeepsExactlyTheTrianglesWithoutCorner(elements, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Degenerate, TriangulateLayouts,
    testing::Values(TLayoutCase{"FullGrid", GridPlaces(20, 17, 100, 100, 1)},
                    TLayoutCase{"CollinearRuns", CollinearRuns()},
                    TLayoutCase{"SparseSmallLattice", GridPlaces(12, 12, 3, 55, 7)},
                    TLayoutCase{"ClusterInSparseLand", ClusterInSparseLand()},
                    TLayoutCase{"GridWithHalfTheCellsMissing", GridPlaces(285, 250, 100, 50, 11)},
                    TLayoutCase{"CocircularRings", CocircularRings()},
                    TLayoutCase{"DenseLatticeSubset", GridPlaces(70, 60, 2, 70, 12)},
                    TLayoutCase{"SparseLatticeSubset", GridPlaces(90, 80, 5, 20, 13)},
                    TLayoutCase{"RandomSmallBox", RandomPlaces(3000, 120, 90, -40, -30, 14)},
                    TLayoutCase{"RandomTerrain",
                                RandomPlaces(6000, 150000, 240000, 350000000, 587160000, 15)}),
    [](const testing::TestParamInfo<TLayoutCase>& testInfo) { return testInfo.param.Name; });

TEST(Triangulate, RandomNodesGiveEmptyCircumcirclesAndKeepTheirCoordinates) {
    for (uint64_t seed : {3u, 17u, 99u}) {
        TCapturedReports reports;
        TNodeList nodes;
        TElementList elements;
        // Centimetre coordinates of real terrain, far from the origin.
        const TPlaces places = RandomPlaces(300, 150000, 240000, 350000000, 587160000, seed);
        FillNodes(&nodes, places);
        std::unique_ptr<TNodeList> copy(nodes.Copy());
        Triangulate(&nodes, &elements, nullptr, 0);
        EXPECT_TRUE(MatchesPlainFront(copy.get(), elements));
        EXPECT_EQ(elements.size(), 2 * places.size() + 2);
        EXPECT_TRUE(TilesCornerSquare(nodes, elements, 0));
        EXPECT_TRUE(KeptCirclesAreEmpty(nodes, elements));
        EXPECT_TRUE(KeepsExactlyTheTrianglesWithoutCorner(elements, 0));
        for (size_t i = 0; i < places.size(); ++i) {
            EXPECT_EQ(std::make_pair(nodes[i]->X, nodes[i]->Y), places[i]);
        }
        EXPECT_EQ(nodes.ShiftX, 0);
    }
}

// Nodes that share their number never join an edge of one of them, whatever
// the empty circles say: a few nodes here have a twin of their number 3 cm
// away. The triangles follow the same rule.
TEST(Triangulate, NodesSharingANumberGiveTheSameTriangles) {
    for (uint64_t seed : {41u, 42u}) {
        TCapturedReports reports;
        TNodeList nodes;
        TElementList elements;
        const TPlaces places = RandomPlaces(300, 400, 300, 0, 0, seed);
        nodes.Clear();
        int nr = 1;
        for (const auto& place : places) {
            nodes.Add(new TNode(nr, place.first * 10, place.second * 10, 0, kNoWsp));
            if (nr % 60 == 0) {
                nodes.Add(new TNode(nr, place.first * 10 + 3, place.second * 10 + 1, 0, kNoWsp));
            }
            ++nr;
        }
        std::unique_ptr<TNodeList> copy(nodes.Copy());
        Triangulate(&nodes, &elements, nullptr, 0);
        EXPECT_TRUE(MatchesPlainFront(copy.get(), elements));
        for (const TElement* e : elements) {
            EXPECT_TRUE(e->Node1->Nr != e->Node2->Nr && e->Node2->Nr != e->Node3->Nr &&
                        e->Node3->Nr != e->Node1->Nr);
        }
    }
}

// A node moved after it was added leaves the list's box stale; one moved
// exactly onto the left side of the corner square gets the same triangles.
TEST(Triangulate, NodeOnTheSideOfTheCornerSquareGivesTheSameTriangles) {
    TCapturedReports reports;
    TNodeList nodes;
    TElementList elements;
    FillNodes(&nodes, RandomPlaces(200, 1000, 1000, -500, -300, 43));
    TNode* moved = nodes[0];
    moved->X = nodes.MinX - (nodes.MaxX - nodes.MinX) / 2;
    moved->Y = (nodes.MinY + nodes.MaxY) / 2 + 1;
    std::unique_ptr<TNodeList> copy(nodes.Copy());
    Triangulate(&nodes, &elements, nullptr, 0);
    EXPECT_TRUE(MatchesPlainFront(copy.get(), elements));
}

TEST(Triangulate, NodesOnOneLineLeaveOnlyTrianglesWithACorner) {
    TCapturedReports reports;
    TNodeList nodes;
    TElementList elements;
    FillNodes(&nodes, {{100, 50}, {400, 200}, {200, 100}, {700, 350}, {300, 150}});
    Triangulate(&nodes, &elements, nullptr, 8);
    EXPECT_EQ(elements.size(), 12u);
    EXPECT_TRUE(TilesCornerSquare(nodes, elements, 0));
    EXPECT_TRUE(KeepsExactlyTheTrianglesWithoutCorner(elements, 0));
    EXPECT_TRUE(std::all_of(elements.begin(), elements.end(),
                            [](const TElement* e) { return e->Type == 0; }));
}

TEST(Triangulate, CornerNodesSurroundTheDataWithHalfItsExtent) {
    TCapturedReports reports;
    TNodeList nodes;
    TElementList elements;
    FillNodes(&nodes, {{1000, 2000}, {1400, 2000}, {1000, 2030}, {1400, 2030}});
    Triangulate(&nodes, &elements, nullptr, 0);
    ASSERT_EQ(nodes.size(), 8u);
    // Half the width is 200; half the height 15, raised to at least 10.
    const TPlaces corners = {{800, 1985}, {800, 2045}, {1600, 2045}, {1600, 1985}};
    for (int i = 0; i < 4; ++i) {
        const TNode* corner = nodes[4 + i];
        EXPECT_EQ(std::make_pair(corner->X, corner->Y), corners[i]);
        EXPECT_EQ(corner->Nr, 5 + i);
        EXPECT_EQ(corner->Z, kCornerNodeZ);
        EXPECT_EQ(corner->Wsp, kNoWsp);
    }
}

TEST(Triangulate, NodesAtThePlaceOfAnEarlierNodeStayOutsideTheMesh) {
    TCapturedReports reports;
    TNodeList nodes;
    TElementList elements;
    TPlaces places = RandomPlaces(40, 500, 500, 0, 0, 5);
    places.push_back(places[3]);
    places.push_back(places[17]);
    FillNodes(&nodes, places);
    TNode* firstTwin = nodes[40];
    Triangulate(&nodes, &elements, nullptr, 0);
    EXPECT_EQ(elements.size(), 2u * 40 + 2);
    EXPECT_EQ(nodes.size(), 42u + 4);
    EXPECT_TRUE(TilesCornerSquare(nodes, elements, 0));
    for (const TElement* e : elements) {
        EXPECT_TRUE(e->Node1 != firstTwin && e->Node2 != firstTwin && e->Node3 != firstTwin);
    }
}

// A 5 x 5 grid with 10 cm spacing; the boundary's outline runs along grid
// lines, so the triangles of the cells inside stay (their outer sides have
// midpoints on the outline) and those of the cells outside have a side
// midpoint outside.
TEST(Triangulate, BoundaryPolygonDeletesTrianglesWithASideMidpointOutside) {
    struct TCase {
        TPlaces Outline;
        int CellsInside;
    };
    const TCase cases[] = {
        {{{0, 0}, {20, 0}, {20, 30}, {0, 30}}, 6},
        // An L shape, clockwise.
        {{{0, 0}, {0, 40}, {10, 40}, {10, 10}, {40, 10}, {40, 0}}, 7},
    };
    for (const TCase& c : cases) {
        TCapturedReports reports;
        TNodeList nodes;
        TElementList elements;
        TXYZList boundary;
        for (const auto& point : c.Outline) {
            boundary.AddPoint(point.first, point.second, 0);
        }
        FillNodes(&nodes, GridPlaces(5, 5, 10, 100, 1));
        Triangulate(&nodes, &elements, &boundary, 0);
        ASSERT_EQ(elements.size(), 52u);
        int kept = 0;
        for (const TElement* e : elements) {
            if (e->Type != 1) {
                continue;
            }
            ++kept;
            for (const TNode* node : {e->Node1, e->Node2, e->Node3}) {
                EXPECT_NE(boundary.LocatePoint(node->X, node->Y), 0);
            }
        }
        EXPECT_EQ(kept, 2 * c.CellsInside);
    }
}

// Enough elements for the deletion pass to share them among threads: the
// same elements go, and the same lines are written, on every thread count.
TEST(Triangulate, BoundaryDeletesTheSameElementsOnEveryThreadCount) {
    const TPlaces places = RandomPlaces(120000, 400000, 300000, -250000, -170000, 23);
    std::vector<uint8_t> firstTypes;
    std::string firstLines;
    for (const int count : {1, 2, 8}) {
        const TThreads threads(count);
        TCapturedReports reports;
        TNodeList nodes;
        TElementList elements;
        TXYZList boundary;
        // An L shape around the origin, clockwise.
        for (const auto& [x, y] : TPlaces{{-200005, -150005},
                                          {-200005, 120003},
                                          {-10001, 120003},
                                          {-10001, -20007},
                                          {140009, -20007},
                                          {140009, -150005}}) {
            boundary.AddPoint(x, y, 0);
        }
        FillNodes(&nodes, places);
        Triangulate(&nodes, &elements, &boundary, 1);
        std::vector<uint8_t> types;
        for (const TElement* e : elements) {
            types.push_back(e->Type);
        }
        const auto kept = std::count(types.begin(), types.end(), 1);
        EXPECT_GT(kept, 50000);
        EXPECT_LT(kept, 150000);
        if (count == 1) {
            firstTypes = types;
            firstLines = WithoutTimeStamps(reports.ProgressText());
            continue;
        }
        EXPECT_EQ(types, firstTypes) << count;
        EXPECT_EQ(WithoutTimeStamps(reports.ProgressText()), firstLines) << count;
    }
}

TEST(Triangulate, BoundaryWithoutPointsDeletesOnlyCornerTriangles) {
    TCapturedReports reports;
    TNodeList nodes;
    TElementList elements;
    TXYZList boundary;
    FillNodes(&nodes, GridPlaces(5, 5, 10, 100, 1));
    Triangulate(&nodes, &elements, &boundary, 0);
    EXPECT_TRUE(KeepsExactlyTheTrianglesWithoutCorner(elements, 0));
}

TEST(Triangulate, TooFewNodesRaiseError1234BeforeAnyChange) {
    for (const TPlaces& places : {TPlaces{}, TPlaces{{500, 700}, {900, 800}}}) {
        TCapturedReports reports;
        TNodeList nodes;
        TElementList elements;
        FillNodes(&nodes, places);
        EXPECT_THROW(Triangulate(&nodes, &elements, nullptr, 0), std::runtime_error);
        EXPECT_EQ(ReturnCode, 2);
        EXPECT_NE(reports.ErrorText().find("Es sind im DGM nur " + std::to_string(places.size()) +
                                           " Knoten vorhanden.\nEs werden aber mindestens 3 "
                                           "Knoten ben\xf6tigt\n"),
                  std::string::npos);
        ASSERT_EQ(nodes.size(), places.size());
        for (size_t i = 0; i < places.size(); ++i) {
            EXPECT_EQ(std::make_pair(nodes[i]->X, nodes[i]->Y), places[i]);
        }
        EXPECT_EQ(nodes.QuadTree, nullptr);
        EXPECT_TRUE(elements.empty());
    }
}

TEST(Triangulate, NegativeNodeNumbersFailAsTheEdgeConstructorReportsThem) {
    TCapturedReports reports;
    TNodeList nodes;
    TElementList elements;
    nodes.Clear();
    nodes.Add(new TNode(4, 0, 0, 0, kNoWsp));
    nodes.Add(new TNode(-7, 50, 0, 0, kNoWsp));
    nodes.Add(new TNode(5, 20, 40, 0, kNoWsp));
    EXPECT_THROW(Triangulate(&nodes, &elements, nullptr, 0), std::runtime_error);
    const std::string errors = reports.ErrorText();
    EXPECT_NE(errors.find("Datei: xy.cpp\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("negativ (-7)"), std::string::npos) << errors;
}

// The error of an edge at a negative number comes in the middle of the
// front: the elements made before it are in the list, as the plain front
// makes them up to the same edge.
TEST(Triangulate, ElementsMadeBeforeAFailingEdgeStayInTheList) {
    TCapturedReports reports;
    TNodeList nodes;
    TElementList elements;
    FillNodes(&nodes, GridPlaces(12, 12, 100, 100, 1));
    nodes[100]->Nr = -3;
    std::unique_ptr<TNodeList> copy(nodes.Copy());
    TElementList expected;
    EXPECT_THROW(reference::Triangulate(copy.get(), &expected), std::runtime_error);
    EXPECT_THROW(Triangulate(&nodes, &elements, nullptr, 0), std::runtime_error);
    ASSERT_GT(expected.size(), 20u);
    EXPECT_TRUE(SameElements(expected, elements));
}

// A jittered square grid of side x side nodes around the origin, in an order
// that has nothing to do with their places.
TPlaces ShuffledJitteredGrid(int side, uint64_t seed) {
    TSampleRandom random(seed);
    TPlaces places;
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            places.push_back({(column - side / 2) * 100 + random.Between(-35, 35),
                              (row - side / 2) * 100 + random.Between(-35, 35)});
        }
    }
    std::shuffle(places.begin(), places.end(), random);
    return places;
}

// Triangulates the places after `earlier` elements, which leave the list
// too little room for the new ones when there are more than a fifth as many
// as nodes, and answers the node numbers of the new elements. The node
// numbered failing, if any, gets a negative number; the error it raises is
// caught.
TCornerNumbers NewElementNumbers(const TPlaces& places, size_t earlier, int failing) {
    TNodeList nodes;
    FillNodes(&nodes, places);
    if (failing > 0) {
        nodes[size_t(failing) - 1]->Nr = -failing;
    }
    TElementList elements;
    for (size_t i = 0; i < earlier; ++i) {
        elements.Add(new TElement(nodes[0], nodes[1], nodes[2]));
    }
    try {
        Triangulate(&nodes, &elements, nullptr, 0);
    } catch (const std::runtime_error&) {
        EXPECT_GT(failing, 0);
    }
    return CornerNumbers(elements, earlier);
}

// Over a million nodes in no order of place: the triangles wait as site ids
// and take their nodes from a table by site, while an element list without
// room for them gets each element at once from the node list. Both give the
// same elements, also up to an edge that fails at the node nearest the
// middle.
TEST(Triangulate, LargeNodeListsGiveTheSameElementsWithAndWithoutRoomInTheList) {
    TCapturedReports reports;
    const TPlaces places = ShuffledJitteredGrid(1024, 77);
    const auto distance = [](const std::pair<int, int>& place) {
        return int64_t(place.first) * place.first + int64_t(place.second) * place.second;
    };
    const auto middle = std::min_element(
        places.begin(), places.end(), [&](auto& p, auto& q) { return distance(p) < distance(q); });
    const int middleNr = int(middle - places.begin()) + 1;
    const size_t crowding = places.size() / 4;
    for (const int failing : {0, middleNr}) {
        const TCornerNumbers waiting = NewElementNumbers(places, 0, failing);
        ASSERT_GT(waiting.size(), failing == 0 ? 2 * places.size() : 1000);
        EXPECT_TRUE(SameNumbers(NewElementNumbers(places, crowding, failing), waiting));
    }
}

TEST(Triangulate, AppendsToEarlierElements) {
    TCapturedReports reports;
    TNodeList nodes;
    TElementList elements;
    FillNodes(&nodes, {{1, 1}, {9, 1}, {9, 9}});
    TElement* earlier = new TElement(nodes[0], nodes[1], nodes[2]);
    elements.Add(earlier);
    Triangulate(&nodes, &elements, nullptr, 0);
    ASSERT_EQ(elements.size(), 9u);
    EXPECT_EQ(elements[0], earlier);
    EXPECT_EQ(earlier->Type, 1);
    EXPECT_TRUE(TilesCornerSquare(nodes, elements, 1));
}

// Elements in the list before the call go through the deletion pass too: an
// earlier element with a side midpoint outside the boundary is deleted, one
// inside stays.
TEST(Triangulate, BoundaryDeletesEarlierElementsToo) {
    TCapturedReports reports;
    TNodeList nodes;
    TElementList elements;
    TXYZList boundary;
    for (const auto& point : TPlaces{{0, 0}, {20, 0}, {20, 20}, {0, 20}})
        boundary.AddPoint(point.first, point.second, 0);
    FillNodes(&nodes, GridPlaces(5, 5, 10, 100, 1));
    TElement* inside = new TElement(nodes[0], nodes[1], nodes[5]);
    TElement* outside = new TElement(nodes[2], nodes[3], nodes[7]);
    elements.Add(inside);
    elements.Add(outside);
    Triangulate(&nodes, &elements, &boundary, 0);
    EXPECT_EQ(elements[0], inside);
    EXPECT_EQ(inside->Type, 1);
    EXPECT_EQ(outside->Type, 0);
}

// Half the extent, raised to 10 cm where it is 10 or less; the corners lie
// that far beyond the data's box.
TEST(Triangulate, CornerMarginsOfTenCentimetresOrLessBecomeTen) {
    struct TMarginCase {
        int Width;
        int Height;
        int MarginX;
        int MarginY;
    };
    const TMarginCase cases[] = {{400, 0, 200, 10},  {400, 18, 200, 10}, {400, 20, 200, 10},
                                 {400, 21, 200, 10}, {400, 22, 200, 11}, {19, 400, 10, 200},
                                 {22, 400, 11, 200}};
    for (const TMarginCase& c : cases) {
        TCapturedReports reports;
        TNodeList nodes;
        TElementList elements;
        FillNodes(&nodes, {{-500, -300},
                           {-500 + c.Width, -300 + c.Height},
                           {-500 + c.Width / 2, -300 + c.Height / 2}});
        Triangulate(&nodes, &elements, nullptr, 0);
        ASSERT_EQ(nodes.size(), 7u);
        EXPECT_EQ(std::make_pair(nodes[3]->X, nodes[3]->Y),
                  std::make_pair(-500 - c.MarginX, -300 - c.MarginY))
            << c.Width << " x " << c.Height;
        EXPECT_EQ(std::make_pair(nodes[5]->X, nodes[5]->Y),
                  std::make_pair(-500 + c.Width + c.MarginX, -300 + c.Height + c.MarginY))
            << c.Width << " x " << c.Height;
    }
}

// A notch in the boundary takes the places left of x = -1 (or below
// y = -1) between 4 and 6. The side from (-3, 0) to (0, 10) has its midpoint
// (-1, 5) on the notch's outline, as the integer division truncates toward
// zero; rounded down it would be (-2, 5), outside.
TEST(Triangulate, SideMidpointsOfNegativeCoordinatesTruncateTowardZero) {
    struct TNotchCase {
        TPlaces Nodes;
        TPlaces Outline;
    };
    const TNotchCase cases[] = {
        {{{-3, 0}, {0, 10}, {100, 0}},
         {{-10, -10}, {100, -10}, {100, 100}, {-10, 100}, {-10, 6}, {-1, 6}, {-1, 4}, {-10, 4}}},
        {{{0, -3}, {10, 0}, {0, 100}},
         {{-10, -10}, {4, -10}, {4, -1}, {6, -1}, {6, -10}, {100, -10}, {100, 100}, {-10, 100}}},
    };
    for (const TNotchCase& c : cases) {
        TCapturedReports reports;
        TNodeList nodes;
        TElementList elements;
        TXYZList boundary;
        for (const auto& point : c.Outline)
            boundary.AddPoint(point.first, point.second, 0);
        FillNodes(&nodes, c.Nodes);
        Triangulate(&nodes, &elements, &boundary, 0);
        EXPECT_EQ(std::count_if(elements.begin(), elements.end(),
                                [](const TElement* e) { return e->Type == 1; }),
                  1);
    }
}

TEST(Triangulate, ReportsItsSteps) {
    TCapturedReports reports;
    TNodeList nodes;
    TElementList elements;
    FillNodes(&nodes, {{1, 1}, {9, 1}, {9, 9}});
    Triangulate(&nodes, &elements, nullptr, 0);
    const std::string log = reports.ProgressText();
    size_t at = 0;
    // 7 nodes: 15 elements and 33 front edges reserved; the front held 18 edges.
    for (const char* step :
         {"->Triangulierung der Knoten gestartet\n",
          "->Verschiebung des Koordinatensystems gestartet\n", "->Sortieren der Knoten gestartet\n",
          "Kapazit\xe4t der Elementliste wurde auf 15 erh\xf6ht\n",
          "Kapazit\xe4t der Kantenliste wurde auf 33 erh\xf6ht\n",
          "->Freigeben des Speichers der Kanten gestartet\n", "18 Objekte freigegeben\n",
          "<-Freigeben des Speichers der Kanten beendet\n",
          "->Zur\xfc"
          "ckverschiebung des Koordinatensystems gestartet\n",
          "->L\xf6schen der \xfc"
          "bersch\xfcssigen Elemente gestartet\n",
          "<-L\xf6schen der \xfc"
          "bersch\xfcssigen Elemente beendet\n",
          "<-Triangulierung der Knoten beendet\n"}) {
        at = log.find(step, at);
        ASSERT_NE(at, std::string::npos) << step << "\nin\n" << log;
    }
}

// An element list without room for the new elements grows while the front
// runs: the line of its growth comes before the front's release.
TEST(Triangulate, AFullElementListGrowsWhileTheFrontRuns) {
    TCapturedReports reports;
    TNodeList nodes;
    TElementList elements;
    FillNodes(&nodes, RandomPlaces(20, 500, 500, -300, -200, 7));
    while (elements.size() + 10 < 200000) {
        elements.Add(new TElement(nodes[0], nodes[1], nodes[2]));
    }
    ASSERT_EQ(elements.capacity(), 200000u);
    Triangulate(&nodes, &elements, nullptr, 0);
    EXPECT_EQ(elements.size(), 200000u - 10 + 2 * 20 + 2);
    const std::string log = reports.ProgressText();
    const size_t growth = log.find("Kapazit\xe4t der Elementliste wurde auf 420000 erh\xf6ht\n");
    ASSERT_NE(growth, std::string::npos) << log;
    EXPECT_LT(growth, log.find("->Freigeben des Speichers der Kanten gestartet\n")) << log;
}

// Where the mesh does not apply (a node moved onto the left side of the
// corner square) and where the mesh front hands over (nodes sharing their
// number), the search front makes each element at once: the line of a full
// list's growth comes before the front's release there too.
TEST(Triangulate, AFullElementListGrowsWhileTheSearchFrontRuns) {
    for (const bool movedOntoTheSide : {true, false}) {
        SCOPED_TRACE(movedOntoTheSide ? "node on the side" : "nodes sharing their number");
        TCapturedReports reports;
        TNodeList nodes;
        TElementList elements;
        FillNodes(&nodes, RandomPlaces(20, 500, 500, -300, -200, 7));
        if (movedOntoTheSide) {
            TNode* moved = nodes[0];
            moved->X = nodes.MinX - (nodes.MaxX - nodes.MinX) / 2;
            moved->Y = (nodes.MinY + nodes.MaxY) / 2 + 1;
        } else {
            for (size_t i = 0; i < 20; i += 4) {
                nodes.Add(new TNode(nodes[i]->Nr, nodes[i]->X + 3, nodes[i]->Y + 1, 0, kNoWsp));
            }
        }
        while (elements.size() + 10 < 200000) {
            elements.Add(new TElement(nodes[0], nodes[1], nodes[2]));
        }
        Triangulate(&nodes, &elements, nullptr, 0);
        const std::string log = reports.ProgressText();
        const size_t growth =
            log.find("Kapazit\xe4t der Elementliste wurde auf 420000 erh\xf6ht\n");
        ASSERT_NE(growth, std::string::npos) << log;
        EXPECT_LT(growth, log.find("->Freigeben des Speichers der Kanten gestartet\n")) << log;
    }
}

TEST(Triangulate, DeletionPassCountsTheKeptElementsAtLevel9) {
    TCapturedReports reports;
    TNodeList nodes;
    TElementList elements;
    FillNodes(&nodes, {{1, 1}, {9, 1}, {9, 9}, {1, 9}});
    Triangulate(&nodes, &elements, nullptr, 9);
    const std::string log = reports.ProgressText();
    EXPECT_NE(log.find("1 von 10 Elementen \xfc"
                       "berpr\xfc"
                       "ft\n"),
              std::string::npos);
    EXPECT_NE(log.find("2 von 10 Elementen \xfc"
                       "berpr\xfc"
                       "ft\n"),
              std::string::npos);
    EXPECT_EQ(log.find("3 von 10 Elementen"), std::string::npos);
}

} // namespace

} // namespace floodlib
