// The area's helpers: which points lie in it, how far the terrain reaches
// beyond it, the grown outline, and the dry pieces of elements cut by a dam.

#include "extent/area.h"
#include "extent/overlay.h"
#include "extent_fixture.h"
#include "plane/geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace floodlib {

namespace {

TXYZList* Polygon(TXYZList* list, std::initializer_list<std::pair<int, int>> points) {
    for (const auto& [x, y] : points) {
        list->AddPoint(x, y, 0);
    }
    return list;
}

// An L with negative coordinates: the notch at (-100..0, -100..0) is out.
TEST(InsidePolygon, CountsTheOutlineAsInside) {
    TXYZList area;
    Polygon(&area, {{-300, -300}, {0, -300}, {0, -100}, {-100, -100}, {-100, 0}, {-300, 0}});
    struct TCase {
        int X, Y;
        bool Inside;
    };
    const TCase cases[] = {
        {-250, -250, true},
        {-50, -50, false},
        {-150, -50, true},
        {-50, -150, true},
        // On a side, on a vertex, on the reflex vertex, just beyond.
        {0, -200, true},
        {-300, 0, true},
        {-100, -100, true},
        {1, -200, false},
        {-301, -150, false},
        {-150, 1, false},
        {-99, -99, false},
    };
    std::vector<int> xs, ys;
    for (const TCase& c : cases) {
        xs.push_back(c.X);
        ys.push_back(c.Y);
    }
    const std::vector<uint8_t> inside = InsidePolygon(area, xs, ys);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(inside[i] != 0, cases[i].Inside) << cases[i].X << " " << cases[i].Y;
    }
}

TEST(TerrainMargin, IsThreeSpacingsOfTheLoadedNodes) {
    TXYZList loaded;
    // 200 m x 50 m with 2 500 nodes: 2 m per node, a 6 m margin.
    Polygon(&loaded, {{-10000, -2000}, {10000, -2000}, {10000, 3000}, {-10000, 3000}});
    EXPECT_NEAR(TerrainMarginCm(loaded, 2500), 600.0, 1e-9);
    EXPECT_EQ(TerrainMarginCm(loaded, 0), 0.0);
    // A hundredth of the square root of 10^4 m²: 1 m.
    EXPECT_NEAR(FirstMarginCm(loaded), 100.0, 1e-9);
}

TEST(GrowArea, MovesEverySideOutByTheMargin) {
    TXYZList area, grown;
    Polygon(&area, {{-1000, -1000}, {1000, -1000}, {1000, 1000}, {-1000, 1000}});
    GrowArea(area, 250, &grown);
    // The square's corners moved out by 2.5 m both ways.
    ASSERT_EQ(grown.size(), 4u);
    for (const TXYZ* p : grown) {
        EXPECT_EQ(std::abs(p->X), 1250) << p->X << " " << p->Y;
        EXPECT_EQ(std::abs(p->Y), 1250) << p->X << " " << p->Y;
    }
    // A sharp corner is cut off at twice the margin from the area.
    TXYZList wedge, grownWedge;
    Polygon(&wedge, {{0, 0}, {10000, 500}, {0, 1000}});
    GrowArea(wedge, 100, &grownWedge);
    EXPECT_GT(grownWedge.size(), 3u);
    for (const TXYZ* p : grownWedge) {
        EXPECT_LE(p->X, 10000 + 200 + 1) << p->X << " " << p->Y;
    }
    const std::vector<uint8_t> inside = InsidePolygon(grown, {1240, -1240, 0}, {0, 0, 1260});
    EXPECT_EQ(inside, (std::vector<uint8_t>{1, 1, 0}));
}

// A triangle with one wet corner and a dam across its other two sides: the
// piece beyond the dam, with both dry corners, is dry; a dam that only
// touches the dry side's corner leaves nothing dry.
TEST(DryPiecesBehindDams, AreThePiecesWithoutAWetCorner) {
    TDepthMesh mesh;
    mesh.Nodes.Add(new TNode(1, -1000, 0, 0, 100));
    mesh.Nodes.Add(new TNode(2, 1000, -1000, 0, 100));
    mesh.Nodes.Add(new TNode(3, 1000, 1000, 0, 100));
    mesh.Elements.Add(new TElement(mesh.Nodes[0], mesh.Nodes[1], mesh.Nodes[2]));
    mesh.Finish({100, 100, 100});
    TProfilList dams;
    dams.insert(MakeLine(1, kNoWsp, {{300, -2000}, {300, 2000}}));
    const std::vector<const TProfil*> lines = LinesOf(&dams);
    const std::vector<TLineCrossing> crossings = FindCrossings(mesh.Graph, lines);
    const std::vector<TRing> dry = DryPiecesBehindDams(mesh.Graph, {1, 0, 0}, crossings, lines);
    ASSERT_EQ(dry.size(), 1u);
    // The trapezoid from x = 3 m to 10 m: (6.5 + 10) / 2 * ... = 11.55 m².
    EXPECT_NEAR(std::fabs(static_cast<double>(SignedArea(dry[0]))), (1300.0 + 2000.0) / 2 * 700,
                1.0);
    for (const TRingPoint& p : dry[0]) {
        EXPECT_GE(p.X, 300);
    }
    EXPECT_TRUE(DryPiecesBehindDams(mesh.Graph, {0, 0, 0}, crossings, lines).empty());
}

// Triangles of every shape with negative coordinates, one wet corner, and a
// dam cutting across the two sides at that corner at odd points: the piece
// beyond the dam is dry, and it is all of the triangle but the corner's
// small triangle, to the rounding of its points to whole cm.
TEST(DryPiecesBehindDams, FollowADamAcrossAnElementAtAnyAngle) {
    uint32_t state = 2357;
    const auto next = [&state](int range) {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % static_cast<uint32_t>(range));
    };
    for (int k = 0; k < 200; ++k) {
        TDepthMesh mesh;
        const int x0 = -next(100000), y0 = -next(100000);
        mesh.Nodes.Add(new TNode(1, x0, y0, 0, 100));
        mesh.Nodes.Add(new TNode(2, x0 + 200 + next(3000), y0 - next(1500), 0, 100));
        mesh.Nodes.Add(new TNode(3, x0 + next(1500), y0 + 200 + next(3000), 0, 100));
        const TNode *a = mesh.Nodes[0], *b = mesh.Nodes[1], *c = mesh.Nodes[2];
        mesh.Elements.Add(new TElement(mesh.Nodes[0], mesh.Nodes[1], mesh.Nodes[2]));
        mesh.Finish({100, 100, 100});
        const double t1 = 0.2 + next(600) / 1000.0, t2 = 0.2 + next(600) / 1000.0;
        const double px = a->X + t1 * (b->X - a->X), py = a->Y + t1 * (b->Y - a->Y);
        const double qx = a->X + t2 * (c->X - a->X), qy = a->Y + t2 * (c->Y - a->Y);
        // The dam runs on beyond both sides.
        const auto along = [&](double s, bool x) {
            return static_cast<int>(std::lround(x ? px + s * (qx - px) : py + s * (qy - py)));
        };
        TProfilList dams;
        dams.insert(MakeLine(
            1, kNoWsp, {{along(-3, true), along(-3, false)}, {along(4, true), along(4, false)}}));
        const std::vector<const TProfil*> lines = LinesOf(&dams);
        const std::vector<TRing> dry =
            DryPiecesBehindDams(mesh.Graph, {1, 0, 0}, FindCrossings(mesh.Graph, lines), lines);
        ASSERT_EQ(dry.size(), 1u) << k;
        const double whole =
            std::fabs(static_cast<double>(CrossProduct(a->X, a->Y, b->X, b->Y, c->X, c->Y))) / 2;
        const double perimeter = std::hypot(b->X - a->X, b->Y - a->Y) +
                                 std::hypot(c->X - b->X, c->Y - b->Y) +
                                 std::hypot(a->X - c->X, a->Y - c->Y);
        EXPECT_NEAR(std::fabs(static_cast<double>(SignedArea(dry[0]))), whole * (1 - t1 * t2),
                    perimeter * 2)
            << k;
    }
}

// One class of three rings: a square with a hole, and a thin L around it
// whose box holds the hole's first side: the hole belongs to the square.
// The area cuts the square's right half off.
TEST(CutClassRings, GivesEachHoleItsRingAndCutsToTheArea) {
    TCapturedReports reports;
    TDepthClasses classes;
    classes.Lower = {0, 50};
    TErgebnisPolygonList rings;
    const auto ring = [&](int diff, std::initializer_list<std::pair<int, int>> points) {
        TErgebnisPolygon* polygon = new TErgebnisPolygon(diff);
        Polygon(polygon, points);
        rings.push_back(polygon);
    };
    ring(0, {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}});
    ring(0, {{2000, 2000}, {2000, 4000}, {4000, 4000}, {4000, 2000}});
    ring(0, {{-3000, -3000},
             {13000, -3000},
             {13000, -2000},
             {-2000, -2000},
             {-2000, 13000},
             {-3000, 13000}});
    ring(50, {{-2500, 5000}, {-2500, 6000}, {-2600, 5000}});
    TXYZList area;
    Polygon(&area, {{-5000, -5000}, {5000, -5000}, {5000, 20000}, {-5000, 20000}});
    const std::vector<long double> areas =
        CutClassRings(&rings, classes, area, {}, nullptr, nullptr, nullptr);
    ASSERT_EQ(areas.size(), 2u);
    // Half the square less the hole, and the L up to x = 50 m (m²); the
    // triangle of the second class whole.
    EXPECT_NEAR(static_cast<double>(areas[0]), 5000.0 - 400.0 + 800.0 + 1500.0, 1e-6);
    EXPECT_NEAR(static_cast<double>(areas[1]), 100.0 * 1000 / 2 / 1e4, 1e-6);
    long double signedSum = 0;
    for (const TErgebnisPolygon* r : rings) {
        if (r->Diff == 0) {
            signedSum += r->Area();
        }
    }
    // Outer rings anticlockwise, holes clockwise.
    EXPECT_NEAR(static_cast<double>(signedSum / 1e4), static_cast<double>(areas[0]), 1e-6);
}

} // namespace

} // namespace floodlib
