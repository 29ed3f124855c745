/*
 * Exercises the point list TXYZList and the function IsInside with small hand-made rings. Lists
 * are filled by AddPoint, which also widens the bounds, or by push_back, which leaves them alone,
 * so that a test can tell what rests on the bounds from what rests on the points. Sort builds the
 * index that FindPoint reads, and Clear and Copy are checked for what they do to bounds and index.
 * LocatePoint goes by the bounds as well as the ring, IsInside by the ring alone.
 */
#include "support/capture.h"
#include "support/coordinates.h"
#include "support/reports.h"
#include "xy/points.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace floodlib {

namespace {

// Appends through AddPoint or through the array's own push_back.
struct TAppend {
    bool WithAddPoint;
    int X, Y;
};

void Fill(TXYZList* list, const std::vector<TAppend>& appends) {
    for (const TAppend& a : appends) {
        if (a.WithAddPoint) {
            list->AddPoint(a.X, a.Y, 0);
        } else {
            list->push_back(new TXYZ(a.X, a.Y, 0));
        }
    }
}

// In the first case (1, 9) sets the box to 1..1 x 9..9, (9, 9) moves the largest X to 9 and (9, 1)
// the smallest Y to 1.
TEST(TXYZList, AddPointWidensTheBounds) {
    struct TCase {
        const char* Name;
        std::vector<TAppend> Appends;
        // Two X bounds first, then two Y bounds, smallest before largest.
        TBox Expected;
    } cases[] = {
        {"three corners", {{true, 1, 9}, {true, 9, 9}, {true, 9, 1}}, {1, 9, 1, 9}},
        {"first point replaces the zero bounds", {{true, -5, -7}}, {-5, -5, -7, -7}},
        {"first point far out",
         {{true, 999999999, 999999999}},
         {999999999, 999999999, 999999999, 999999999}},
        // A point appended without AddPoint leaves the bounds at 0; the next
        // AddPoint is no longer the only point and so only widens them.
        {"after a plain append", {{false, 5, 5}, {true, 7, 8}}, {0, 7, 0, 8}},
    };
    for (const TCase& c : cases) {
        TXYZList list;
        Fill(&list, c.Appends);
        EXPECT_EQ(BoxOf(list), c.Expected) << c.Name;
        EXPECT_EQ(list.size(), c.Appends.size()) << c.Name;
    }
}

TEST(TXYZList, AddPointWithCoordinatesKeepsTheHeight) {
    TXYZList list;
    list.AddPoint(3, 4, -125);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->X, 3);
    EXPECT_EQ(list[0]->Y, 4);
    EXPECT_EQ(list[0]->Z, -125);
}

TEST(TXYZList, ClearResetsBoundsAndIndex) {
    TXYZList list;
    Fill(&list, {{true, 1, 9}, {true, 9, 1}});
    list.Sort();
    list.Clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(BoxOf(list), (TBox{0, 0, 0, 0}));
    EXPECT_EQ(list.QuadTree, nullptr);
    EXPECT_EQ(list.FindPoint(1, 9), nullptr);
    // The first point after Clear must replace the zero bounds; widening them would give 0, 4, 0,
    // 6.
    list.AddPoint(4, 6, 0);
    EXPECT_EQ(BoxOf(list), (TBox{4, 4, 6, 6}));
}

TEST(TXYZList, CopyIsDeepAndHasNoIndex) {
    TXYZList source;
    Fill(&source, {{true, 1, 9}, {true, 9, 9}, {true, 9, 1}});
    source.push_back(new TXYZ(20, 30, 7)); // outside the bounds: Copy keeps them as they are
    source.Sort();
    {
        // The copy dies at the end of this block, before source is read again, so a point shared
        // by the two would show up below as a damaged source.
        std::unique_ptr<TXYZList> copy(source.Copy());
        ASSERT_EQ(copy->size(), source.size());
        for (size_t i = 0; i < source.size(); ++i) {
            EXPECT_NE((*copy)[i], source[i]);
            EXPECT_EQ((*copy)[i]->X, source[i]->X);
            EXPECT_EQ((*copy)[i]->Y, source[i]->Y);
            EXPECT_EQ((*copy)[i]->Z, source[i]->Z);
        }
        // Bounds worked out anew from the points would be 1, 20, 1, 30 because of the plain
        // append.
        EXPECT_EQ(BoxOf(*copy), (TBox{1, 9, 1, 9}));
        EXPECT_EQ(copy->QuadTree, nullptr);
    }
    ASSERT_EQ(source.size(), 4u);
    EXPECT_EQ(source[3]->Z, 7);
    EXPECT_EQ(source.FindPoint(9, 9), source[1]);
}

TEST(TXYZList, SortIndexesThePointsForFindPoint) {
    TCapturedReports reports;
    TXYZList list;
    Fill(&list, {{true, 1, 1}, {true, 9, 1}, {true, 9, 9}, {true, 1, 9}});
    list.AddPoint(9, 9, 5); // same X and Y as the third point
    EXPECT_EQ(list.FindPoint(9, 9), nullptr) << "never sorted";
    list.Sort();
    EXPECT_EQ(ProgressLines(reports.ProgressText()),
              (std::vector<std::string>{"->Sortieren der Punkte gestartet",
                                        "<-Sortieren der Punkte beendet"}));
    EXPECT_EQ(list.FindPoint(1, 1), list[0]);
    EXPECT_EQ(list.FindPoint(1, 9), list[3]);
    EXPECT_EQ(list.FindPoint(9, 9), list[2]) << "the first of equal points";
    EXPECT_EQ(list.FindPoint(4, 7), nullptr);
    // The index is a snapshot until the next Sort.
    list.AddPoint(4, 7, 0);
    EXPECT_EQ(list.FindPoint(4, 7), nullptr);
    list.Sort();
    EXPECT_EQ(list.FindPoint(4, 7), list[5]);
}

TEST(TXYZList, FindPointOnAnEmptyListIsNull) {
    TXYZList list;
    EXPECT_EQ(list.FindPoint(0, 0), nullptr);
    list.Sort();
    EXPECT_EQ(list.FindPoint(0, 0), nullptr);
}

// Points appended with push_back leave the bounds at 0: the index is built
// over the rectangle 0..0 x 0..0 and must still find every point.
TEST(TXYZList, FindPointWorksOverTheZeroRectangle) {
    TXYZList list;
    // All places differ: for a repeated one FindPoint would answer the first and not list[i]. (-3,
    // -8) lies west and south of the zero rectangle, the others east and north of it.
    const std::pair<int, int> points[] = {{1, 1}, {9, 1}, {9, 9}, {1, 9},
                                          {4, 9}, {7, 9}, {7, 7}, {-3, -8}};
    for (auto [x, y] : points) {
        list.push_back(new TXYZ(x, y, 0));
    }
    list.Sort();
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list.FindPoint(points[i].first, points[i].second), list[i]) << i;
    }
    // 4 occurs as an X and 7 as a Y, but not in the same point.
    EXPECT_EQ(list.FindPoint(4, 7), nullptr);
}

// Goes through AddPoint because LocatePoint needs the bounds. The ring closes by itself from the
// last point to the first, so the start need not be repeated at the end. The caller owns the list.
TXYZList* Ring(const std::vector<std::pair<int, int>>& points) {
    auto list = new TXYZList();
    for (auto [x, y] : points) {
        list->AddPoint(x, y, 0);
    }
    return list;
}

TEST(TXYZList, LocatePointTellsOutsideInsideAndOutline) {
    const std::vector<std::pair<int, int>> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<std::pair<int, int>> clockwise = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    // The notch covers X 4..10 and Y 4..10, so (7, 7) passes the test against the bounds 0..10 and
    // has to be turned down by the ring itself.
    const std::vector<std::pair<int, int>> lShape = {{0, 0}, {10, 0}, {10, 4},
                                                     {4, 4}, {4, 10}, {0, 10}};
    std::vector<std::pair<int, int>> twice = square;
    twice.insert(twice.end(), square.begin(), square.end());
    struct TCase {
        const char* Name;
        const std::vector<std::pair<int, int>>* Points;
        int X, Y;
        int Expected;
    } cases[] = {
        {"centre, counter-clockwise", &square, 5, 5, 1},
        {"centre, clockwise", &clockwise, 5, 5, 1},
        {"vertex", &square, 10, 10, 2},
        {"first vertex", &clockwise, 0, 0, 2},
        {"edge", &square, 5, 0, 2},
        {"edge on the largest bound", &clockwise, 10, 5, 2},
        {"closing edge", &square, 0, 5, 2},
        {"left of the box", &square, -1, 5, 0},
        {"above the box", &square, 5, 11, 0},
        {"inside the box, outside the ring", &lShape, 7, 7, 0},
        {"inside the L", &lShape, 2, 8, 1},
        {"reflex vertex", &lShape, 4, 4, 2},
        {"inner edge", &lShape, 4, 7, 2},
        {"ring wound twice", &twice, 5, 5, 1},
    };
    for (const TCase& c : cases) {
        std::unique_ptr<TXYZList> ring(Ring(*c.Points));
        EXPECT_EQ(ring->LocatePoint(c.X, c.Y), c.Expected) << c.Name;
    }
}

TEST(TXYZList, LocatePointWithoutBoundsSeesOnlyTheOrigin) {
    TXYZList ring;
    for (auto [x, y] : {std::pair{0, 0}, {10, 0}, {10, 10}, {0, 10}}) {
        ring.push_back(new TXYZ(x, y, 0));
    }
    // Inside the ring, but outside the bounds 0..0. The origin below lies within them and is a
    // vertex, hence 2.
    EXPECT_EQ(ring.LocatePoint(5, 5), 0);
    EXPECT_EQ(ring.LocatePoint(0, 0), 2);
}

struct TInsideCase {
    const char* Name;
    std::vector<std::pair<int, int>> Ring;
    double X, Y;
    // 4 for each counter-clockwise turn round the place, -4 for a clockwise one, 0 outside and -1
    // on the outline. Whole turns give multiples of 4, so -1 can't be mistaken for a winding.
    int Expected;
};

TEST(IsInside, WindingInQuarterTurns) {
    const std::vector<std::pair<int, int>> ccwSquare = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    // Not quite a square: the top runs from (0, 2) up to (2, 3), so (2, 2) lies within the edge X
    // = 2 and not on a vertex.
    const std::vector<std::pair<int, int>> cwSquare = {{2, 3}, {2, 0}, {0, 0}, {0, 2}};
    // The upper right edge is X + Y = 2. At Y = 0.998 it passes X = 1.002, which is 0.004 from
    // 0.998 and within the band; at Y = 0.996 it passes X = 1.004, which is 0.008 away and beyond
    // it.
    const std::vector<std::pair<int, int>> diamond = {{0, -2}, {2, 0}, {0, 2}, {-2, 0}};
    const std::vector<std::pair<int, int>> twice = {{0, 0}, {2, 0}, {2, 2}, {0, 2},
                                                    {0, 0}, {2, 0}, {2, 2}, {0, 2}};
    // An empty ring encloses nothing and answers 0. The closing repeat adds an edge of no length,
    // which must leave the winding at 4.
    const TInsideCase cases[] = {
        {"empty", {}, 1, 1, 0},
        {"on single vertex", {{2, 3}}, 2, 3, -1},
        {"off single vertex", {{2, 3}}, 1, 1, 0},
        {"on two-point ring", {{2, 3}, {2, 0}}, 2, 1, -1},
        {"ccw inside", ccwSquare, 1, 1, 4},
        {"ccw outside", ccwSquare, 3, 3, 0},
        {"ccw vertex", ccwSquare, 2, 2, -1},
        {"ccw vertical edge", ccwSquare, 2, 1, -1},
        {"ccw horizontal edge", ccwSquare, 1, 0, -1},
        {"ccw closing repeat", {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, 1, 1, 4},
        {"cw inside", cwSquare, 1, 1, -4},
        {"cw outside", cwSquare, 3, 3, 0},
        {"cw on edge", cwSquare, 2, 2, -1},
        {"wound twice", twice, 1, 1, 8},
        // The 0.005 cm band, measured along x, on an edge passed diagonally.
        {"band inside", diamond, 0.998, 0.998, -1},
        {"band outside", diamond, 1.002, 1.002, -1},
        {"beyond band inside", diamond, 0.996, 0.996, 4},
        {"beyond band outside", diamond, 1.004, 1.004, 0},
        {"diamond centre", diamond, 0, 0.5, 4},
    };
    for (const TInsideCase& c : cases) {
        // Appended past AddPoint: IsInside reads the ring, not the bounds.
        TXYZList polygon;
        for (const auto& v : c.Ring) {
            polygon.push_back(new TXYZ(v.first, v.second, 0));
        }
        EXPECT_EQ(IsInside(&polygon, c.X, c.Y), c.Expected) << c.Name;
    }
}

TEST(IsInside, NullPolygonIsCritical) {
    TCapturedReports reports;
    EXPECT_THROW(IsInside(nullptr, 0, 0), std::runtime_error);
    EXPECT_EQ(reports.ErrorText(),
              CriticalBlock("tools.h", 99, "IsInside wurde ohne Polygon aufgerufen.\n"));
    EXPECT_EQ(ReturnCode, 2);
}

} // namespace

} // namespace floodlib
