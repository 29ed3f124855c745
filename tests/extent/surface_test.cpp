// The water surface: blended levels, distances to the traces, and which
// traces a node reaches across dams and other traces.

#include "extent/surface.h"
#include "extent_fixture.h"
#include "support/reports.h"
#include "tri/tri.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <queue>
#include <string>

namespace floodlib {

namespace {

// Distance from (x, y) to the polyline of the line's vertices, in double and
// apart from the code under test.
double PlaneDistance(const TProfil* line, int x, int y) {
    double best = 1e300;
    const TPoint* previous = nullptr;
    for (const TPoint* point : *line->PointList) {
        const double ax = previous ? previous->X : point->X, ay = previous ? previous->Y : point->Y;
        const double dx = point->X - ax, dy = point->Y - ay;
        const double length2 = dx * dx + dy * dy;
        const double t =
            length2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / length2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(ax + t * dx - x, ay + t * dy - y));
        previous = point;
    }
    return best;
}

TEST(BlendLevel, WeightsByTheOtherDistanceAndRoundsHalfAwayFromZero) {
    struct TCase {
        int WspI;
        long double DI;
        int WspJ;
        long double DJ;
        int Level;
    };
    const TCase cases[] = {
        // (23537 * 700 + 23012 * 300) / 1000 = 23379.5
        {23537, 300, 23012, 700, 23380},
        {23012, 700, 23537, 300, 23380},
        {-101, 1, -102, 1, -102},
        {250, 0, 300, 50, 250},
        // On both traces at once: the mean.
        {100, 0, 103, 0, 102},
        {-100, 0, -103, 0, -102},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(BlendLevel(c.WspI, c.DI, c.WspJ, c.DJ), c.Level) << c.WspI << " " << c.DI;
    }
    EXPECT_EQ(RoundLevel(-0.5L), -1);
    EXPECT_EQ(RoundLevel(0.49L), 0);
}

TEST(DistanceToLine, TakesTheNearestPointOfThePolyline) {
    std::unique_ptr<TProfil> line(MakeLine(1, 0, {{0, 0}, {300, 400}, {300, 1400}}));
    // Projected into the first segment at 0.8 of it.
    EXPECT_NEAR(static_cast<double>(DistanceToLine(line.get(), 0, 500)), 300.0, 1e-9);
    // Beyond the first segment's end: the vertex.
    EXPECT_NEAR(static_cast<double>(DistanceToLine(line.get(), 1000, 0)), std::hypot(700.0, 400.0),
                1e-9);
    // Beside the second segment; negative coordinates.
    EXPECT_NEAR(static_cast<double>(DistanceToLine(line.get(), -250, 900)), 550.0, 1e-9);
    EXPECT_NEAR(static_cast<double>(DistanceToLine(line.get(), 300, 400)), 0.0, 1e-12);
}

// A strip 100 m long (x) and 20 m wide, nodes every 10 m, and traces across
// it at x = 0 (level 300.00 m), 37.5 m (290.00 m) and 100 m (285.37 m).
class Strip : public ::testing::Test, protected TTestMesh {
protected:
    void SetUp() override {
        const TGrid grid{0, 0, 11, 3, 1000};
        AddGridNodes(&Nodes, grid, [](int, int) { return 0; });
        AddGridQuads(&Elements, Nodes, grid);
        // A node without any element.
        Nodes.Add(new TNode(100, 5000, 5000, 0, kNoWsp));
        BuildGraphFromEdgeList();
        Levels.assign(Graph.NodeCount(), kNoWsp);
        Traces.insert(MakeLine(0, 30000, {{0, -100}, {0, 2100}}));
        Traces.insert(MakeLine(1, 29000, {{3750, -100}, {3750, 2100}}));
        Traces.insert(MakeLine(2, 28537, {{10000, -100}, {10000, 2100}}));
    }
    int LevelAt(int x, int y) const {
        for (int v = 0; v < Graph.NodeCount(); ++v) {
            if (Graph.X[v] == x && Graph.Y[v] == y) {
                return Levels[v];
            }
        }
        return -1;
    }
    std::vector<uint8_t> DamAt(int x) {
        Dams.insert(MakeLine(1, kNoWsp, {{x, -100}, {x, 2100}}));
        return CrossedEdges(Graph, FindCrossings(Graph, LinesOf(&Dams)));
    }

    TProfilList Traces;
    TProfilList Dams;
};

TEST_F(Strip, EveryNodeTakesTheLevelOfItsTwoNeighbouringTraces) {
    // A seed on a trace keeps its level, one beside it follows the blend.
    Levels[10] = 28541; // (100 m, 0)
    Levels[6] = 12345;  // (60 m, 0)
    const std::vector<uint8_t> open(Graph.EdgeCount(), 0);
    EXPECT_EQ(ComputeWaterSurface(Graph, SearchTraces(Graph, LinesOf(&Traces), open), &Levels, 0),
              32);
    // On a trace: its level.
    EXPECT_EQ(LevelAt(0, 1000), 30000);
    EXPECT_EQ(LevelAt(10000, 2000), 28537);
    EXPECT_EQ(LevelAt(10000, 0), 28541);
    // (30000 * 1750 + 29000 * 2000) / 3750 = 29466.67
    EXPECT_EQ(LevelAt(2000, 0), 29467);
    // (29000 * 6000 + 28537 * 250) / 6250 = 28981.48
    EXPECT_EQ(LevelAt(4000, 2000), 28981);
    // (29000 * 4000 + 28537 * 2250) / 6250 = 28833.32
    EXPECT_EQ(LevelAt(6000, 0), 28833);
    EXPECT_EQ(LevelAt(5000, 5000), kNoWsp);
}

// At debug 9 a line per node counts the levels given to the nodes before
// it: node 10 (100 m, 0) keeps its seed on the trace, the node without
// element (the last) gets none.
TEST_F(Strip, ProgressLinesCountTheLevelsGivenBeforeEachNode) {
    Levels[10] = 28541;
    const std::vector<uint8_t> open(Graph.EdgeCount(), 0);
    EXPECT_EQ(ComputeWaterSurface(Graph, SearchTraces(Graph, LinesOf(&Traces), open), &Levels, 9),
              32);
    std::vector<std::string> counts;
    for (const std::string& line : ProgressLines(Reports.ProgressText())) {
        if (line.find("Knoten bearbeitet") != std::string::npos) {
            counts.push_back(line);
        }
    }
    ASSERT_EQ(counts.size(), 35u);
    for (int v = 0; v <= 34; ++v) {
        const int given = v <= 10 ? v : v - 1;
        EXPECT_EQ(counts[v], std::to_string(v) + " von 34 Knoten bearbeitet, " +
                                 std::to_string(v == 34 ? 32 : given) + " Wasserstände berechnet")
            << v;
    }
}

// A trace without a level is no source and separates nothing: the nodes
// around it keep the blend of the traces at 37.5 m and 100 m.
TEST_F(Strip, ATraceWithoutLevelTakesNoPart) {
    Traces.insert(MakeLine(3, kNoWsp, {{6500, -100}, {6500, 2100}}));
    ComputeWaterSurface(
        Graph, SearchTraces(Graph, LinesOf(&Traces), std::vector<uint8_t>(Graph.EdgeCount(), 0)),
        &Levels, 0);
    EXPECT_EQ(LevelAt(6000, 0), 28833);
    EXPECT_EQ(LevelAt(7000, 1000), 28759);
}

TEST_F(Strip, ADamCutsTheNodesBehindItOffFromTheTracesBeforeIt) {
    const std::vector<uint8_t> closed = DamAt(7500);
    ComputeWaterSurface(Graph, SearchTraces(Graph, LinesOf(&Traces), closed), &Levels, 0);
    EXPECT_EQ(LevelAt(8000, 1000), 28537);
    EXPECT_EQ(LevelAt(9000, 0), 28537);
    // In front of the dam only the trace at 37.5 m is reached.
    EXPECT_EQ(LevelAt(7000, 1000), 29000);
    EXPECT_EQ(LevelAt(5000, 0), 29000);
}

TEST_F(Strip, NearestTracesAreTheTwoDistinctOnesReachedFirst) {
    const std::vector<TLineCrossing> crossings = FindCrossings(Graph, LinesOf(&Traces));
    const TNearestTraces nearest = FindNearestTraces(Graph, LinesOf(&Traces), crossings,
                                                     std::vector<uint8_t>(Graph.EdgeCount(), 0));
    // The two traces of a node, the lower position first.
    const auto at = [&](int x, int y) {
        for (int v = 0; v < Graph.NodeCount(); ++v) {
            if (Graph.Node[v]->X == x && Graph.Node[v]->Y == y) {
                const int a = nearest.First(v), b = nearest.Second(v);
                return b >= 0 && b < a ? std::make_pair(b, a) : std::make_pair(a, b);
            }
        }
        return std::make_pair(-9, -9);
    };
    // The trace at 37.5 m separates: nodes before it never see the third.
    EXPECT_EQ(at(1000, 1000), std::make_pair(0, 1));
    EXPECT_EQ(at(3000, 0), std::make_pair(0, 1));
    EXPECT_EQ(at(4000, 0), std::make_pair(1, 2));
    EXPECT_EQ(at(9000, 2000), std::make_pair(1, 2));
    EXPECT_EQ(at(5000, 5000), std::make_pair(-1, -1));
}

// Traces that end inside a scattered mesh (so nodes reach three and more)
// and a dam: every node's two traces are the two nearest that a separate
// shortest-path search per trace finds, each crossing's nodes starting at
// their plane distance to the trace.
// The reaches of a mesh large enough for the edges to be joined on several
// threads: the same numbers on one thread and on eight, numbered in the
// order of their first node, and every edge that does not cross a trace or
// a dam joins two nodes of one reach.
TEST(NearestTraces, ReachesAreTheSameOnAnyNumberOfThreads) {
    TTestMesh mesh;
    const TGrid grid{-200000, -150000, 401, 401, 750};
    AddGridNodes(&mesh.Nodes, grid, [](int, int) { return 0; });
    AddGridQuads(&mesh.Elements, mesh.Nodes, grid);
    mesh.BuildGraphFromEdgeList();
    const TMeshGraph& graph = mesh.Graph;
    TProfilList traces;
    for (int k = 0; k < 5; ++k) {
        traces.insert(
            MakeLine(k + 1, 0, {{-199500 + 60250 * k, -151000}, {-150500 + 60250 * k, 151000}}));
    }
    TProfilList dams;
    dams.insert(MakeLine(1, kNoWsp, {{-201000, 500}, {101000, 700}}));
    const std::vector<const TProfil*> lines = LinesOf(&traces);
    const std::vector<TLineCrossing> crossings = FindCrossings(graph, lines);
    const std::vector<uint8_t> closed = CrossedEdges(graph, FindCrossings(graph, LinesOf(&dams)));
    ASSERT_GT(graph.EdgeCount(), 4 * 65536);
    std::vector<std::vector<int>> reaches;
    for (int count : {1, 8}) {
        const TThreads threads(count);
        reaches.push_back(FindNearestTraces(graph, lines, crossings, closed).Reach);
    }
    EXPECT_EQ(reaches[1], reaches[0]);
    const std::vector<uint8_t> crossed = CrossedEdges(graph, crossings);
    for (int e = 0; e < graph.EdgeCount(); ++e) {
        if (!crossed[e] && !closed[e]) {
            ASSERT_EQ(reaches[1][graph.From[e]], reaches[1][graph.To[e]]) << e;
        }
    }
    int next = 0;
    for (int reach : reaches[1]) {
        ASSERT_LE(reach, next);
        next = std::max(next, reach + 1);
    }
    // At least the six strips between and beside the traces, each cut by
    // the dam (nodes on a trace are reaches of their own).
    EXPECT_GE(next, 12);
}

TEST(NearestTraces, AreTheTwoNearestOfASearchPerTrace) {
    TTestMesh mesh;
    uint32_t state = 4242;
    const auto next = [&state](int range) {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % static_cast<uint32_t>(range));
    };
    for (int k = 0; k < 600; ++k) {
        mesh.Nodes.Add(new TNode(k + 1, next(60000) - 30000, next(40000) - 20000, 0, kNoWsp));
    }
    Triangulate(&mesh.Nodes, &mesh.Elements, nullptr, 0);
    mesh.BuildGraphFromEdgeList();
    const TMeshGraph& graph = mesh.Graph;
    TProfilList traces;
    traces.insert(MakeLine(1, 0, {{-20000, -25000}, {-20000, 12000}}));
    traces.insert(MakeLine(2, 0, {{-5000, 25000}, {-4000, -9000}}));
    traces.insert(MakeLine(3, 0, {{9000, -25000}, {10000, 0}, {12000, 11000}}));
    traces.insert(MakeLine(4, 0, {{20000, 8000}, {26000, -14000}}));
    TProfilList dams;
    dams.insert(MakeLine(1, kNoWsp, {{-30000, 15000}, {0, 14000}}));
    const std::vector<const TProfil*> lines = LinesOf(&traces);
    const std::vector<TLineCrossing> crossings = FindCrossings(graph, lines);
    const std::vector<uint8_t> closed = CrossedEdges(graph, FindCrossings(graph, LinesOf(&dams)));
    const std::vector<uint8_t> separates = CrossedEdges(graph, crossings);
    const TNearestTraces nearest = FindNearestTraces(graph, lines, crossings, closed);

    const int n = graph.NodeCount();
    const double kFar = 1e300;
    std::vector<std::vector<double>> distance(lines.size(), std::vector<double>(n, kFar));
    for (int t = 0; t < static_cast<int>(lines.size()); ++t) {
        std::vector<double>& d = distance[t];
        using TEntry = std::pair<double, int>;
        std::priority_queue<TEntry, std::vector<TEntry>, std::greater<>> heap;
        for (const TLineCrossing& c : crossings) {
            if (c.Line == t) {
                for (int v : {graph.From[c.Edge], graph.To[c.Edge]}) {
                    const double start = PlaneDistance(lines[t], graph.X[v], graph.Y[v]);
                    if (start < d[v]) {
                        d[v] = start;
                        heap.push({start, v});
                    }
                }
            }
        }
        while (!heap.empty()) {
            const auto [dv, v] = heap.top();
            heap.pop();
            if (dv > d[v]) {
                continue;
            }
            for (int k = graph.First[v]; k < graph.First[v + 1]; ++k) {
                const int e = graph.Around[k];
                const int u = graph.Across(e, v);
                if (!separates[e] && !closed[e] && dv + graph.Length(e) < d[u]) {
                    d[u] = dv + graph.Length(e);
                    heap.push({d[u], u});
                }
            }
        }
    }
    int threeOrMore = 0;
    for (int v = 0; v < n; ++v) {
        std::vector<double> reached;
        for (const auto& d : distance) {
            if (d[v] < kFar) {
                reached.push_back(d[v]);
            }
        }
        std::sort(reached.begin(), reached.end());
        threeOrMore += reached.size() >= 3;
        const int first = nearest.First(v), second = nearest.Second(v);
        ASSERT_EQ(first >= 0, !reached.empty()) << v;
        ASSERT_EQ(second >= 0, reached.size() >= 2) << v;
        // The two found are the two nearest (in either order where only
        // two reach the node).
        if (second >= 0) {
            EXPECT_NE(first, second);
            const double near = std::min(distance[first][v], distance[second][v]);
            const double far = std::max(distance[first][v], distance[second][v]);
            EXPECT_NEAR(near, reached[0], 1e-3 * (1 + reached[0])) << v;
            EXPECT_NEAR(far, reached[1], 1e-3 * (1 + reached[1])) << v;
            if (reached.size() >= 3) {
                EXPECT_LE(distance[first][v], distance[second][v]) << "nearest first at " << v;
            }
        } else if (first >= 0) {
            EXPECT_EQ(distance[first][v], reached[0]) << v;
        }
    }
    EXPECT_GT(threeOrMore, 50);
}

} // namespace

} // namespace floodlib
