#include "support/random.h"
#include "support/reports.h"
#include "support/threads.h"
#include "tri/sites.h"
#include "xy/nodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace floodlib {

namespace {

struct TPlace {
    int X;
    int Y;
};

// The candidate rule worked out in long double: left of a -> b by an exact
// turn of at least 1, and within the circle through a, b and the point 256
// edge lengths to the left of the integer midpoint, radius + 0.001 cm.
// Answers -1 where c lies too close to the circle for a clear answer.
int ProbeCandidate(TPlace a, TPlace b, TPlace c) {
    const int64_t dx = int64_t(b.X) - a.X, dy = int64_t(b.Y) - a.Y;
    if (dx * (int64_t(c.Y) - a.Y) - dy * (int64_t(c.X) - a.X) < 1) {
        return 0;
    }
    const int64_t mx = (int64_t(a.X) + b.X) / 2, my = (int64_t(a.Y) + b.Y) / 2;
    const long double px = mx - 256.0L * dy - a.X, py = my + 256.0L * dx - a.Y;
    const long double twiceArea = 2 * (dx * py - dy * px);
    const long double bb = dx * dx + dy * dy, pp = px * px + py * py;
    const long double ux = (py * bb - dy * pp) / twiceArea, uy = (dx * pp - px * bb) / twiceArea;
    const long double radius = std::sqrt(ux * ux + uy * uy) + 0.001L;
    const long double ex = c.X - (a.X + ux), ey = c.Y - (a.Y + uy);
    const long double power = ex * ex + ey * ey - radius * radius;
    if (std::fabs(power) < 1e-6L * radius * radius) {
        return -1;
    }
    return power <= 0 ? 1 : 0;
}

// Edges from 1 cm to beyond 2^14 cm in every direction, third points at
// every angle over them, near the ends of the edge as well as far out,
// at negative coordinates too: IsCandidate agrees with the rule.
TEST(TriangulationSites, IsCandidateFollowsTheProbeCircle) {
    TCapturedReports reports;
    TSampleRandom random(14);
    int inside = 0, outside = 0;
    for (int round = 0; round < 30000; ++round) {
        const double length = std::exp2(random.Uniform() * 16);
        const double angle = random.Uniform() * 6.283185307179586;
        const TPlace a{random.Between(-60000, 60000), random.Between(-60000, 60000)};
        const TPlace b{a.X + int(std::lround(length * std::cos(angle))),
                       a.Y + int(std::lround(length * std::sin(angle)))};
        const double along = random.Uniform() * 3 - 1;
        const double across = std::exp2(random.Uniform() * 20 - 12) * length;
        const double ex = b.X - a.X, ey = b.Y - a.Y;
        const TPlace c{int(std::lround(a.X + along * ex - across * ey / length)),
                       int(std::lround(a.Y + along * ey + across * ex / length))};
        if ((b.X == a.X && b.Y == a.Y) || (c.X == a.X && c.Y == a.Y) ||
            (c.X == b.X && c.Y == b.Y)) {
            continue;
        }
        const int expected = ProbeCandidate(a, b, c);
        if (expected < 0) {
            continue;
        }
        TNodeList nodes;
        nodes.Clear();
        nodes.Add(new TNode(1, a.X, a.Y, 0, kNoWsp));
        nodes.Add(new TNode(2, b.X, b.Y, 0, kNoWsp));
        nodes.Add(new TNode(3, c.X, c.Y, 0, kNoWsp));
        const TTriangulationSites sites(&nodes);
        const bool candidate =
            sites.IsCandidate(sites.IdOf(nodes[0]), sites.IdOf(nodes[1]), sites.IdOf(nodes[2]));
        ASSERT_EQ(candidate, expected == 1)
            << a.X << " " << a.Y << " / " << b.X << " " << b.Y << " / " << c.X << " " << c.Y;
        ++(candidate ? inside : outside);
    }
    EXPECT_GT(inside, 5000);
    EXPECT_GT(outside, 3000);
}

// A site numbered like an end of the edge is never a candidate, however well
// it sees the edge.
TEST(TriangulationSites, ASiteNumberedLikeAnEndIsNoCandidate) {
    TCapturedReports reports;
    for (const int nr : {1, 2}) {
        TNodeList nodes;
        nodes.Clear();
        nodes.Add(new TNode(1, -300, -200, 0, kNoWsp));
        nodes.Add(new TNode(2, -100, -200, 0, kNoWsp));
        nodes.Add(new TNode(nr, -200, -150, 0, kNoWsp));
        nodes.Add(new TNode(4, -200, -140, 0, kNoWsp));
        const TTriangulationSites sites(&nodes);
        const int a = sites.IdOf(nodes[0]), b = sites.IdOf(nodes[1]);
        EXPECT_FALSE(sites.IsCandidate(a, b, sites.IdOf(nodes[2]))) << nr;
        EXPECT_TRUE(sites.IsCandidate(a, b, sites.IdOf(nodes[3]))) << nr;
    }
}

// Enough nodes for the threads to share them, clustered, with repeated
// places later in the list and the corner nodes last: every place once, as
// its first node in the list, and the same sites in the same order on every
// number of threads.
TEST(TriangulationSites, KeepTheFirstNodeOfEachPlaceOnEveryThreadCount) {
    TCapturedReports reports;
    TNodeList nodes;
    nodes.Clear();
    TSampleRandom random(61);
    constexpr int kCount = 150000;
    for (int k = 0; k < kCount; ++k) {
        const int cluster = int(random.Below(7));
        nodes.Add(new TNode(k + 1, -90000 + cluster * 23000 + int(random.Below(4001)),
                            -70000 + cluster * 11000 + int(random.Below(3001)), 0, kNoWsp));
    }
    for (int k = 0; k < 5000; ++k) {
        const TNode* earlier = nodes[size_t(random.Below(kCount))];
        nodes.Add(new TNode(kCount + k + 1, earlier->X, earlier->Y, 7, kNoWsp));
    }
    for (const auto& [x, y] : {std::pair{-200000, -200000}, std::pair{-200000, 200000},
                               std::pair{200000, 200000}, std::pair{200000, -200000}}) {
        nodes.Add(new TNode(int(nodes.size()) + 1, x, y, kCornerNodeZ, kNoWsp));
    }
    std::vector<std::vector<int>> firstSites;
    for (const int count : {1, 2, 8}) {
        const TThreads threads(count);
        const TTriangulationSites sites(&nodes);
        std::map<std::pair<int, int>, unsigned> firstAt;
        for (size_t i = nodes.size(); i-- > 0;) {
            firstAt[{nodes[i]->X, nodes[i]->Y}] = unsigned(i);
        }
        ASSERT_EQ(sites.Sites.size(), firstAt.size()) << count;
        std::vector<int> flat;
        for (const TSite& site : sites.Sites) {
            EXPECT_EQ(site.NodeIndex, firstAt.at({site.X, site.Y}));
            EXPECT_EQ(site.Corner, nodes[site.NodeIndex]->Z == kCornerNodeZ ? 1u : 0u);
            flat.insert(flat.end(), {site.X, site.Y, site.Nr, int(site.NodeIndex)});
        }
        EXPECT_EQ(sites.NodeOf(sites.IdOf(nodes.back())), nodes.back());
        if (!firstSites.empty()) {
            EXPECT_EQ(flat, firstSites.front()) << count;
        }
        firstSites.push_back(flat);
    }
}

} // namespace

} // namespace floodlib
