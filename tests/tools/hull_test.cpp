/*
 * Checks the convex hull, the signed distance it measures by and the search for the farthest
 * point. THullRun turns coordinate pairs into points, runs ConvexHull on them and gives the hull
 * back as pairs, so that whole rings can be compared in order. Tests of identity and bounds read
 * its lists directly after Build. The hull tests create their TCapturedReports before the run,
 * since progress and error texts are read from it afterwards. Fixed sets pin the exact corners,
 * random clouds only the properties a hull must have.
 */
#include "plane/geometry.h"
#include "support/capture.h"
#include "support/coordinates.h"
#include "support/random.h"
#include "tools/hull.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace floodlib {

namespace {

// The input list owns the points; the hull borrows them.
struct THullRun {
    explicit THullRun(const TCoordinates& coordinates) {
        for (const auto& c : coordinates) {
            Points.push_back(new TXYZ(c.first, c.second, 0));
        }
    }
    // Drops the borrowed pointers before the members are destroyed, so that Hull's own destructor
    // never meets points that belong to Points.
    ~THullRun() { Hull.clear(); }

    // Copies the corners out by value, while Hull stays filled for tests that compare pointers or
    // bounds.
    TCoordinates Build() {
        ConvexHull(&Points, &Hull, 8);
        TCoordinates result;
        for (const TXYZ* p : Hull) {
            result.emplace_back(p->X, p->Y);
        }
        return result;
    }

    TXYZList Points;
    TXYZList Hull;
};

struct THullCase {
    TCoordinates Points;
    TCoordinates Hull;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// THullCase.
void PrintTo(const THullCase& c, std::ostream* os) {
    *os << c.Points.size() << " points, " << c.Hull.size() << " on the hull";
}

class ConvexHullOrder : public ::testing::TestWithParam<THullCase> {};

// The comparison covers the order, so a ring with the right corners but another start or direction
// fails. The square must begin at (1, 1) and go up to (1, 3) first.
TEST_P(ConvexHullOrder, LeftmostFirstThenClockwise) {
    TCapturedReports reports;
    THullRun run(GetParam().Points);
    EXPECT_EQ(run.Build(), GetParam().Hull);
}

// The start is the leftmost point, not the lowest: (0, 3) comes before (1, 1) in the fourth set.
// In the set with (0, 5) and (0, 3) the later of the two still appears, as the last corner.
INSTANTIATE_TEST_SUITE_P(
    Sets, ConvexHullOrder,
    ::testing::Values(
        THullCase{{{1, 1}, {2, 9}, {3, 5}}, {{1, 1}, {2, 9}, {3, 5}}},
        THullCase{{{1, 1}, {2, 9}, {3, 5}, {2, 4}, {5, 3}}, {{1, 1}, {2, 9}, {5, 3}}},
        THullCase{{{1, 1}, {3, 1}, {3, 3}, {1, 3}, {2, 2}}, {{1, 1}, {1, 3}, {3, 3}, {3, 1}}},
        THullCase{{{1, 1}, {3, 1}, {2, 3}, {0, 3}, {2, 2}}, {{0, 3}, {2, 3}, {3, 1}, {1, 1}}},
        // Collinear, not vertical: only the two ends.
        THullCase{{{0, 0}, {5, 5}, {10, 10}, {-5, -5}}, {{-5, -5}, {10, 10}}},
        // Two points with the smallest X: the earlier one starts the hull,
        // the other lies on the vertical hull edge and is left out.
        THullCase{{{0, 5}, {4, 1}, {0, 3}, {4, 7}}, {{0, 5}, {4, 7}, {4, 1}, {0, 3}}},
        // Points on hull edges are no hull points.
        THullCase{{{0, 0}, {2, 0}, {4, 0}, {4, 2}, {4, 4}, {2, 4}, {0, 4}, {0, 2}},
                  {{0, 0}, {0, 4}, {4, 4}, {4, 0}}}));

TEST(ConvexHull, SharesThePointsAndWidensTheHullBounds) {
    TCapturedReports reports;
    THullRun run({{-3, 2}, {5, -7}, {1, 1}, {8, 9}});
    run.Build();
    ASSERT_EQ(run.Hull.size(), 3u);
    // Compares addresses: a copy with equal coordinates would fail. (1, 1) lies inside the
    // triangle and is missing.
    EXPECT_EQ(run.Hull[0], run.Points[0]);
    EXPECT_EQ(run.Hull[1], run.Points[3]);
    EXPECT_EQ(run.Hull[2], run.Points[1]);
    EXPECT_EQ(run.Hull.MinX, -3);
    EXPECT_EQ(run.Hull.MaxX, 8);
    EXPECT_EQ(run.Hull.MinY, -7);
    EXPECT_EQ(run.Hull.MaxY, 9);
}

TEST(ConvexHull, ReportsItsStep) {
    TCapturedReports reports;
    THullRun run({{1, 1}, {2, 9}, {3, 5}});
    run.Build();
    EXPECT_NE(reports.ProgressText().find("->Erzeugen des Begrenzungspolygons gestartet\n"),
              std::string::npos);
    // The search compares bytes, so the umlaut must be encoded here as in the reporting code.
    EXPECT_NE(reports.ProgressText().find("Oberen Teil der Umhüllung bilden.\n"),
              std::string::npos);
    EXPECT_NE(reports.ProgressText().find("<-Erzeugen des Begrenzungspolygons beendet\n"),
              std::string::npos);
}

// The last two sets have a single X for all points, which is refused even with three points. A
// sloped line is accepted and gives its two ends.
TEST(ConvexHull, RefusesTooFewPointsAndAVerticalLine) {
    struct TErrorCase {
        TCoordinates Points;
        std::string Block;
    };
    const std::string tooClose = "->Fehler (3221)\nDie Punkte liegen zu dicht zusammen<-Fehler";
    const std::vector<TErrorCase> cases = {
        {{},
         "->Fehler (3222)\nEs sind in der Punktliste nur 0 Stützstellen vorhanden.\nEs "
         "werden aber mindestens 3 Knoten benötigt\n"},
        {{{1, 1}, {2, 2}},
         "->Fehler (3222)\nEs sind in der Punktliste nur 2 Stützstellen vorhanden.\n"},
        {{{4, 1}, {4, 9}, {4, 5}}, tooClose},
        {{{4, 1}, {4, 1}, {4, 1}}, tooClose},
    };
    for (const TErrorCase& c : cases) {
        TCapturedReports reports;
        THullRun run(c.Points);
        // The exception is caught here, so the run is still destroyed normally and clears whatever
        // the refused hull already held.
        EXPECT_THROW(run.Build(), std::runtime_error);
        EXPECT_NE(reports.ErrorText().find(c.Block), std::string::npos) << reports.ErrorText();
    }
}

// The sign depends on the direction from A to B, hence the pairs with swapped or mirrored ends.
// For B = (3, 4) and C = (-4, 3) the cross product is 3 * 3 - 4 * (-4) = 25, divided by the length
// 5 gives 5.
TEST(SignedDistance, PositiveOnTheLeftInEveryBranch) {
    struct TDistanceCase {
        TXYZ A, B, C;
        double Distance;
    };
    const std::vector<TDistanceCase> cases = {
        {{0, 0, 0}, {0, 10, 0}, {-3, 4, 0}, 3},   // vertical, upwards
        {{0, 10, 0}, {0, 0, 0}, {-3, 4, 0}, -3},  // vertical, downwards
        {{0, 0, 0}, {10, 0, 0}, {4, 2, 0}, 2},    // horizontal, eastwards
        {{10, 0, 0}, {0, 0, 0}, {4, 2, 0}, -2},   // horizontal, westwards
        {{0, 0, 0}, {3, 4, 0}, {-4, 3, 0}, 5},    // first quadrant
        {{0, 0, 0}, {-3, -4, 0}, {-4, 3, 0}, -5}, // third quadrant
        {{0, 0, 0}, {3, -4, 0}, {4, 3, 0}, 5},    // fourth quadrant
        {{1, 1, 0}, {5, 5, 0}, {3, 3, 0}, 0},     // on the line
    };
    for (const TDistanceCase& c : cases) {
        EXPECT_NEAR(SignedDistance(&c.A, &c.B, &c.C), c.Distance, 1e-9)
            << c.B.X << "," << c.B.Y << " " << c.C.X << "," << c.C.Y;
    }
}

TEST(FindFarthestPoint, EarliestOfEqualsAndNullOnTheLine) {
    TXYZList points;
    points.push_back(new TXYZ(0, 0, 0));
    points.push_back(new TXYZ(3, 3, 0));
    points.push_back(new TXYZ(1, 3, 0));
    points.push_back(new TXYZ(2, -5, 0));
    const TXYZ a(0, 0, 0);
    const TXYZ b(4, 0, 0);
    // (3, 3) and (1, 3) are both 3 to the left, and the first in the list wins. (2, -5) is farther
    // away but on the right, so it does not count.
    EXPECT_EQ(FindFarthestPoint(&points, &a, &b), points[1]);
    const TXYZ c(0, 3, 0);
    const TXYZ d(3, 3, 0);
    const TXYZ e(4, 4, 0);
    // (1, 3) and (3, 3) lie on the line, nothing lies left of it.
    EXPECT_EQ(FindFarthestPoint(&points, &c, &d), nullptr);
    // Seen along the diagonal, (3, 3) has distance 0 and (1, 3) about 1.41, so the choice follows
    // the line and not the list order.
    EXPECT_EQ(FindFarthestPoint(&points, &a, &e), points[2]);
}

TEST(ConvexHull, RandomCloudsAreEnclosedByAClockwiseConvexRing) {
    TSampleRandom random(0x2545F4914F6CDD1DULL);
    for (int round = 0; round < 20; ++round) {
        TCapturedReports reports;
        TCoordinates coordinates;
        const int count = random.Between(3, 302);
        // Terrain-sized coordinates, where differences need care.
        for (int i = 0; i < count; ++i) {
            // Products of such coordinates reach about 2e17, more than a double holds exactly
            // (2^53 is about 9e15). Differences stay below 100000 and their products below 1e10,
            // which still exceeds 32 bits.
            coordinates.emplace_back(random.Between(350000000, 350099999),
                                     random.Between(560000000, 560099999));
        }
        THullRun run(coordinates);
        run.Build();
        const TXYZList& hull = run.Hull;
        ASSERT_GE(hull.size(), 3u);
        for (size_t i = 0; i < hull.size(); ++i) {
            const TXYZ* p = hull[i];
            // The modulo closes the ring, so the turns at the last and the first corner are tested
            // too.
            const TXYZ* q = hull[(i + 1) % hull.size()];
            const TXYZ* r = hull[(i + 2) % hull.size()];
            // Strictly negative means a right turn at each corner; 0 would be a point left on a
            // hull edge.
            EXPECT_LT(CrossProduct(p->X, p->Y, q->X, q->Y, r->X, r->Y), 0) << round;
        }
        for (const TXYZ* p : run.Points) {
            // The corners are among these points, so LocatePoint must not return 0 for points on
            // the boundary either.
            EXPECT_NE(hull.LocatePoint(p->X, p->Y), 0) << round << ": " << p->X << "," << p->Y;
        }
    }
}

} // namespace

} // namespace floodlib
