// The contouring and its rings: depths, limit crossings, the split of
// quadrilaterals, and rings that are closed, simple, and fit their
// neighbours exactly.

#include "extent/contour.h"
#include "extent/rings.h"
#include "extent_fixture.h"
#include "plane/geometry.h"
#include "support/reports.h"
#include "tri/tri.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>

namespace floodlib {

namespace {

// Wet nodes count their depth, dry ones at most 0 unless a line cuts them
// off, and nodes without level the water surface of their highest neighbour.
TEST(ContourDepths, DryAndLevellessNodesNeverReachIntoTheWater) {
    TTestMesh mesh;
    // Z, Wsp per node of a fan around node 0.
    const int z[5] = {100, 80, 300, 120, 90};
    const int wsp[5] = {250, 250, 260, kNoWsp, kNoWsp};
    const int xs[5] = {0, 1000, 0, -1000, 0};
    const int ys[5] = {0, 0, 1000, 0, -1000};
    for (int k = 0; k < 5; ++k) {
        mesh.Nodes.Add(new TNode(k + 1, xs[k], ys[k], z[k], kNoWsp));
    }
    const TNodeLevels levels(wsp, wsp + 5);
    TNode* const* n = mesh.Nodes.data();
    for (int k = 1; k <= 4; ++k) {
        mesh.Elements.Add(new TElement(n[0], n[k], n[k % 4 + 1]));
    }
    // Node 4 touches no node with a level but through node 0 and node 1.
    mesh.BuildGraphFromEdgeList();
    // Node 1 lies below its level but is dry.
    const std::vector<uint8_t> wet = {1, 0, 0, 0, 0};
    const std::vector<uint8_t> none(5, 0);
    // 250 - 100; min(170, 0); min(-40, 0); min(260 - 120, 0); min(250 - 90, 0).
    EXPECT_EQ(ContourDepths(mesh.Graph, levels, wet, none), (std::vector<int>{150, 0, -40, 0, 0}));
    // Cut off by a line (behind a dam): its own depth, wet or not, and a cut
    // node above its level stays below 0.
    EXPECT_EQ(ContourDepths(mesh.Graph, levels, wet, {0, 1, 1, 0, 0}),
              (std::vector<int>{150, 170, -40, 0, 0}));
    n[3]->Z = 275;
    n[4]->Z = 251;
    EXPECT_EQ(ContourDepths(mesh.Graph, levels, wet, none),
              (std::vector<int>{150, 0, -40, 15 - 30, -1}));
    EXPECT_EQ(LargestWetDepth(mesh.Graph, levels, wet), 150);
    EXPECT_EQ(LargestWetDepth(mesh.Graph, levels, {0, 1, 0, 0, 0}), 170);
    EXPECT_EQ(LargestWetDepth(mesh.Graph, levels, {0, 0, 0, 0, 0}), 0);
}

// Crossings of a limit with a side: whole cm rounded half away from zero,
// and the same point from both ends of the side, whatever the numbers.
TEST(LimitCrossing, IsRoundedAndTheSameFromBothEnds) {
    TDepthMesh mesh;
    mesh.Nodes.Add(new TNode(5, -1000, 0, 0, kNoWsp));
    mesh.Nodes.Add(new TNode(2, 0, 0, 0, kNoWsp));
    mesh.Nodes.Add(new TNode(9, 1000, 3, 0, kNoWsp));
    mesh.Elements.Add(new TElement(mesh.Nodes[0], mesh.Nodes[1], mesh.Nodes[2]));
    mesh.Finish({0, 3, 6});
    const auto at = [&](int a, int b, int limit) {
        const TXYZ p = LimitCrossing(mesh.Graph, mesh.Depth, a, b, limit);
        return std::make_pair(p.X, p.Y);
    };
    // 2/3 of 1000 cm: 666.67; on the negative side -333.33 and -666.67.
    EXPECT_EQ(at(1, 2, 5), std::make_pair(667, 2));
    EXPECT_EQ(at(0, 1, 1), std::make_pair(-667, 0));
    EXPECT_EQ(at(1, 0, 2), std::make_pair(-333, 0));

    // Random sides with coordinates up to ±10 km: both orders agree.
    uint32_t state = 99;
    const auto next = [&state](int range) {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 4) % static_cast<uint32_t>(range));
    };
    TDepthMesh random;
    for (int k = 0; k < 2000; ++k) {
        random.Nodes.Add(
            new TNode(next(3000), next(2000000) - 1000000, next(2000000) - 1000000, 0, kNoWsp));
    }
    random.Finish(std::vector<int>(2000, 0));
    int differing = 0;
    for (int k = 0; k < 200000; ++k) {
        const int a = next(2000), b = (a + 1 + next(1999)) % 2000;
        std::vector<int>& depth = random.Depth;
        depth[a] = next(1000) - 500;
        depth[b] = depth[a] + 1 + next(997);
        const int limit = depth[a] + 1 + next(depth[b] - depth[a]);
        const TXYZ p = LimitCrossing(random.Graph, depth, a, b, limit);
        const TXYZ q = LimitCrossing(random.Graph, depth, b, a, limit);
        differing += p.X != q.X || p.Y != q.Y;
    }
    EXPECT_EQ(differing, 0);
}

// A parallelogram whose diagonal from Node2 to Node4 is the shorter one,
// wet at Node1 and Node3: split along it, the part of depth >= 0 is the two
// corners at Node1 and Node3, a quarter of the area; along the other
// diagonal it would be three quarters.
TEST(Contouring, SplitsAQuadrilateralAlongItsShorterDiagonal) {
    for (bool reversed : {false, true}) {
        TDepthMesh mesh;
        const int xs[4] = {0, 1000, 1300, 300};
        const int ys[4] = {0, 0, 1000, 1000};
        for (int k = 0; k < 4; ++k) {
            mesh.Nodes.Add(new TNode(k + 1, xs[k], ys[k], 0, kNoWsp));
        }
        TNode* const* n = mesh.Nodes.data();
        // The corners clockwise, or counter-clockwise starting elsewhere.
        if (reversed) {
            mesh.Elements.Add(new TElement(n[1], n[0], n[3], n[2]));
        } else {
            mesh.Elements.Add(new TElement(n[0], n[1], n[2], n[3]));
        }
        mesh.Finish({100, -100, 100, -100});
        const std::vector<long double> area = mesh.Contour({0});
        EXPECT_NEAR(static_cast<double>(area[0]), 25.0, 1e-9) << reversed;
        EXPECT_EQ(mesh.Rings.size(), 2u);
    }
}

// Depth along x: 20, 35, 50, 65, 80 cm at the node columns 0, 10, ..., 40 m,
// three rows 10 m apart. The limit 50 runs exactly through the middle
// column; the limit 65 through the fourth.
TEST(Contouring, ALimitThroughANodeColumnGivesClosedRingsOnBothSides) {
    for (bool quads : {false, true}) {
        TDepthMesh mesh;
        const TGrid grid{0, 0, 5, 3, 1000};
        AddGridNodes(&mesh.Nodes, grid, [](int, int) { return 0; });
        std::vector<int> depth;
        for (const TNode* node : mesh.Nodes) {
            depth.push_back(20 + 15 * node->X / 1000);
        }
        if (quads) {
            AddGridQuads(&mesh.Elements, mesh.Nodes, grid);
        } else {
            Triangulate(&mesh.Nodes, &mesh.Elements, nullptr, 0);
            depth.resize(mesh.Nodes.size(), -1000);
        }
        mesh.Finish(depth);
        const std::vector<long double> area = mesh.Contour({0, 50, 65});
        EXPECT_NEAR(static_cast<double>(area[0]), 400.0, 1e-9);
        EXPECT_NEAR(static_cast<double>(area[1]), 200.0, 1e-9);
        EXPECT_NEAR(static_cast<double>(area[2]), 200.0, 1e-9);
        EXPECT_EQ(mesh.Rings.size(), 3u);
        for (const TErgebnisPolygon* ring : mesh.Rings) {
            EXPECT_EQ(ring->size(), 4u) << "a rectangle of four corners";
        }
        EXPECT_EQ(mesh.Reports.ErrorText(), "");
    }
}

// At debug 9 the contouring lists every ring with its class's lower limit
// in metres: the grid above, limits through the second and fourth columns.
TEST(Contouring, DebugNineListsEveryRingWithItsDepthInMetres) {
    TDepthMesh mesh;
    const TGrid grid{0, 0, 5, 3, 1000};
    AddGridNodes(&mesh.Nodes, grid, [](int, int) { return 0; });
    AddGridQuads(&mesh.Elements, mesh.Nodes, grid);
    std::vector<int> depth;
    for (const TNode* node : mesh.Nodes) {
        depth.push_back(20 + 15 * node->X / 1000);
    }
    mesh.Finish(depth);
    TDepthClasses classes;
    classes.Lower = {0, 35, 65};
    for (int debug : {8, 9}) {
        mesh.Rings.Clear();
        const size_t before = mesh.Reports.ProgressText().size();
        ContourClasses(mesh.Graph, mesh.Depth, mesh.Levels, mesh.Wet, classes, &mesh.Rings, debug);
        std::vector<std::string> listed;
        for (const std::string& line : ProgressLines(mesh.Reports.ProgressText().substr(before))) {
            if (line.rfind("Ring ", 0) == 0) {
                listed.push_back(line);
            }
        }
        const std::vector<std::string> expected = {"Ring 1: Tiefe 0.00, 4 Punkte",
                                                   "Ring 2: Tiefe 0.35, 4 Punkte",
                                                   "Ring 3: Tiefe 0.65, 4 Punkte"};
        EXPECT_EQ(listed, debug == 9 ? expected : std::vector<std::string>{}) << debug;
    }
}

// A single node exactly on the limit amid shallower nodes: the upper class
// has no area and no ring; the lower one covers everything.
TEST(Contouring, APeakExactlyOnALimitLeavesTheUpperClassEmpty) {
    TDepthMesh mesh;
    const TGrid grid{-1000, -1000, 3, 3, 1000};
    AddGridNodes(&mesh.Nodes, grid, [](int, int) { return 0; });
    AddGridQuads(&mesh.Elements, mesh.Nodes, grid);
    mesh.Finish({20, 20, 20, 20, 50, 20, 20, 20, 20});
    const std::vector<long double> area = mesh.Contour({0, 50});
    EXPECT_NEAR(static_cast<double>(area[0]), 400.0, 1e-9);
    EXPECT_EQ(area[1], 0);
    ASSERT_EQ(mesh.Rings.size(), 1u);
    EXPECT_EQ(mesh.Rings[0]->Diff, 0);
    EXPECT_EQ(mesh.Reports.ErrorText(), "");
}

// Reference: the exact area (m²) of depth >= limit over the triangles of the
// contoured elements, clipping each triangle in double precision.
double ReferenceArea(const TDepthMesh& mesh, int limit) {
    double total = 0;
    for (const TElement* element : mesh.Elements) {
        if (element->Type != 1) {
            continue;
        }
        const TNode* corners[3] = {element->Node1, element->Node2, element->Node3};
        int v[3];
        bool anyWet = false;
        for (int k = 0; k < 3; ++k) {
            v[k] = mesh.Graph.IndexOf(corners[k]);
            anyWet = anyWet || mesh.Wet[v[k]];
        }
        if (!anyWet) {
            continue;
        }
        std::vector<std::pair<double, double>> piece;
        for (int k = 0; k < 3; ++k) {
            const int a = v[k], b = v[(k + 1) % 3];
            const double da = mesh.Depth[a] - limit, db = mesh.Depth[b] - limit;
            const TNode* p = mesh.Graph.Node[a];
            const TNode* q = mesh.Graph.Node[b];
            if (da >= 0) {
                piece.emplace_back(p->X, p->Y);
            }
            if ((da >= 0) != (db >= 0)) {
                const double t = da / (da - db);
                piece.emplace_back(p->X + t * (q->X - p->X), p->Y + t * (q->Y - p->Y));
            }
        }
        double twice = 0;
        for (size_t i = 0; i < piece.size(); ++i) {
            const auto& s = piece[i];
            const auto& e = piece[(i + 1) % piece.size()];
            twice += s.first * e.second - e.first * s.second;
        }
        total += std::fabs(twice) / 2 / 10000;
    }
    return total;
}

using TSegment = std::pair<std::pair<int, int>, std::pair<int, int>>;

bool ProperlyCross(const TSegment& s, const TSegment& t) {
    double x = 0, y = 0;
    if (!Calc2Schnitt(s.first.first, s.first.second, s.second.first, s.second.second, t.first.first,
                      t.first.second, t.second.first, t.second.second, &x, &y)) {
        return false;
    }
    // Segments that only share an end point touch; a shared end point with
    // the segments on one line means they overlap.
    for (const auto& a : {s.first, s.second}) {
        for (const auto& b : {t.first, t.second}) {
            if (a == b) {
                const auto& a2 = a == s.first ? s.second : s.first;
                const auto& b2 = b == t.first ? t.second : t.first;
                const long double turn =
                    CrossProduct(a.first, a.second, a2.first, a2.second, b2.first, b2.second);
                const bool sameWay = (static_cast<long long>(a2.first) - a.first) *
                                             (static_cast<long long>(b2.first) - a.first) +
                                         (static_cast<long long>(a2.second) - a.second) *
                                             (static_cast<long long>(b2.second) - a.second) >
                                     0;
                return turn == 0 && sameWay;
            }
        }
    }
    return true;
}

// Every class of a bumpy depth field (pseudo-random, many nodes exactly on
// a limit): rings closed and simple, no two sides of a class crossing or
// overlapping, holes inside outer rings, areas as the exact clipping gives,
// and the classes adding up exactly to the one class of all wet ground
// (their shared limits are the identical points on both sides).
TEST(Contouring, RingsOfABumpyFieldAreClosedSimpleAndFitTogether) {
    for (bool quads : {false, true}) {
        TDepthMesh mesh;
        const TGrid grid{-1500, -1700, 31, 29, 137};
        AddGridNodes(&mesh.Nodes, grid, [](int, int) { return 0; });
        uint32_t state = 12345;
        std::vector<int> depth;
        for (size_t k = 0; k < mesh.Nodes.size(); ++k) {
            state = state * 1103515245u + 12345u;
            const int r = static_cast<int>((state >> 16) % 9);
            // Values on the limits 0, 50, 100 and between them.
            depth.push_back(r * 25 - 60 + ((state >> 8) % 2 ? 0 : 10));
        }
        if (quads) {
            AddGridQuads(&mesh.Elements, mesh.Nodes, grid);
        } else {
            Triangulate(&mesh.Nodes, &mesh.Elements, nullptr, 0);
            depth.resize(mesh.Nodes.size(), -1000);
        }
        mesh.Finish(depth);
        const std::vector<long double> one = mesh.Contour({0});
        const double wetArea = static_cast<double>(one[0]);
        const std::vector<long double> area = mesh.Contour({0, 50, 100});
        EXPECT_NEAR(static_cast<double>(area[0] + area[1] + area[2]), wetArea, 1e-6);
        if (!quads) {
            for (int k = 0; k < 3; ++k) {
                const int limit = k * 50;
                long double above = 0;
                for (int j = k; j < 3; ++j) {
                    above += area[j];
                }
                // Whole-cm points move each boundary by at most 0.71 cm.
                EXPECT_NEAR(static_cast<double>(above), ReferenceArea(mesh, limit), wetArea * 0.002)
                    << "limit " << limit;
            }
        }
        EXPECT_EQ(mesh.Reports.ErrorText(), "");

        std::vector<std::vector<TSegment>> sides(3);
        std::vector<std::vector<const TErgebnisPolygon*>> outer(3), holes(3);
        for (const TErgebnisPolygon* ring : mesh.Rings) {
            const int k = ring->Diff == 0 ? 0 : (ring->Diff == 50 ? 1 : 2);
            ASSERT_GE(ring->size(), 3u);
            std::set<std::pair<int, int>> seen;
            for (size_t i = 0; i < ring->size(); ++i) {
                const TXYZ* a = (*ring)[i];
                const TXYZ* b = (*ring)[(i + 1) % ring->size()];
                const TXYZ* c = (*ring)[(i + 2) % ring->size()];
                EXPECT_TRUE(seen.insert({a->X, a->Y}).second) << "a ring visits a point twice";
                EXPECT_NE(CrossProduct(a->X, a->Y, b->X, b->Y, c->X, c->Y), 0) << "collinear";
                sides[k].push_back({{a->X, a->Y}, {b->X, b->Y}});
            }
            (ring->Area() > 0 ? outer : holes)[k].push_back(ring);
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_FALSE(outer[k].empty());
            for (size_t i = 0; i < sides[k].size(); ++i) {
                for (size_t j = i + 1; j < sides[k].size(); ++j) {
                    const TSegment& s = sides[k][i];
                    const TSegment& t = sides[k][j];
                    const bool neighbours = s.second == t.first || t.second == s.first;
                    if (!neighbours) {
                        EXPECT_FALSE(ProperlyCross(s, t)) << "class " << k;
                    }
                }
            }
            for (const TErgebnisPolygon* hole : holes[k]) {
                bool inside = false;
                for (const TErgebnisPolygon* shell : outer[k]) {
                    int in = 0, out = 0;
                    for (const TXYZ* p : *hole) {
                        const int w = IsInside(shell, p->X, p->Y);
                        in += w != 0 && w != -1;
                        out += w == 0;
                    }
                    inside = inside || (in > 0 && out == 0);
                }
                EXPECT_TRUE(inside) << "a hole outside every outer ring of class " << k;
            }
        }
    }
}

} // namespace

} // namespace floodlib
