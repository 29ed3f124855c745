// Wet nodes on a small mesh: seeds, closed edges, nodes on a dam, pipes.

#include "extent/wetting.h"
#include "extent_fixture.h"
#include "support/threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace floodlib {

namespace {

// A row of four nodes under water (0-1-2-3, 10 m apart, in two triangles
// with a fifth node above water), and a node without edges.
class Row : public ::testing::Test, protected TTestMesh {
protected:
    void SetUp() override {
        for (int k = 0; k < 4; ++k) {
            Nodes.Add(new TNode(k + 1, 1000 * k, 0, 100, 200));
        }
        Nodes.Add(new TNode(5, 1500, 1000, 300, 200));
        Nodes.Add(new TNode(6, 3100, 0, 100, 200));
        TNode* const* n = Nodes.data();
        Elements.Add(new TElement(n[0], n[1], n[4]));
        Elements.Add(new TElement(n[1], n[2], n[4]));
        Elements.Add(new TElement(n[2], n[3], n[4]));
        BuildGraphFromEdgeList();
        None.assign(Graph.EdgeCount(), 0);
        NoNode.assign(Graph.NodeCount(), 0);
        for (const TNode* node : Nodes) {
            Levels.push_back(node->Wsp);
        }
    }
    // Closes every edge between nodes i and j.
    std::vector<uint8_t> Closed(int i, int j) const {
        std::vector<uint8_t> closed(Graph.EdgeCount(), 0);
        for (int e = 0; e < Graph.EdgeCount(); ++e) {
            closed[e] = (Graph.From[e] == i && Graph.To[e] == j) ||
                        (Graph.From[e] == j && Graph.To[e] == i);
        }
        return closed;
    }
    std::vector<uint8_t> None;
    std::vector<uint8_t> NoNode;
};

using TFlags = std::vector<uint8_t>;

TEST_F(Row, WaterSpreadsFromTheSeedsThroughNodesUnderWater) {
    const TFlags seed = {1, 0, 0, 0, 0, 0};
    EXPECT_EQ(FindWetNodes(Graph, Levels, seed, None, NoNode, {}, TBarrierMode::TerrainBarrier),
              (TFlags{1, 1, 1, 1, 0, 0}));
    // Without the terrain as barrier the seeds do not matter.
    EXPECT_EQ(FindWetNodes(Graph, Levels, TFlags(6, 0), None, NoNode, {}, TBarrierMode::NoBarrier),
              (TFlags{1, 1, 1, 1, 0, 1}));
    // No seed, no water.
    EXPECT_EQ(
        FindWetNodes(Graph, Levels, TFlags(6, 0), None, NoNode, {}, TBarrierMode::TerrainBarrier),
        TFlags(6, 0));
}

TEST_F(Row, AClosedEdgeStopsTheWaterAndAPipeCarriesItOn) {
    const TFlags seed = {1, 0, 0, 0, 0, 0};
    const TFlags closed = Closed(1, 2);
    EXPECT_EQ(FindWetNodes(Graph, Levels, seed, closed, NoNode, {}, TBarrierMode::TerrainBarrier),
              (TFlags{1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(
        FindWetNodes(Graph, Levels, seed, closed, NoNode, {{0, 3}}, TBarrierMode::TerrainBarrier),
        (TFlags{1, 1, 1, 1, 0, 0}));
    // A pipe into a node above water carries nothing, also not on through a
    // second pipe from there.
    EXPECT_EQ(
        FindWetNodes(Graph, Levels, seed, closed, NoNode, {{0, 4}}, TBarrierMode::TerrainBarrier),
        (TFlags{1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(FindWetNodes(Graph, Levels, seed, closed, NoNode, {{0, 4}, {3, 4}},
                           TBarrierMode::TerrainBarrier),
              (TFlags{1, 1, 0, 0, 0, 0}));
}

// Across the closed edge 1-2, the pipe between nodes 0 and 3 carries the
// water from the seed at either end, whichever end it names first.
TEST_F(Row, APipeCarriesTheWaterBothWays) {
    const TFlags closed = Closed(1, 2);
    for (const std::pair<int, int>& link : {std::pair{0, 3}, std::pair{3, 0}}) {
        for (const TFlags& seed : {TFlags{1, 0, 0, 0, 0, 0}, TFlags{0, 0, 0, 1, 0, 0}}) {
            EXPECT_EQ(FindWetNodes(Graph, Levels, seed, closed, NoNode, {link},
                                   TBarrierMode::TerrainBarrier),
                      (TFlags{1, 1, 1, 1, 0, 0}))
                << link.first << "-" << link.second << (seed[0] ? " from 0" : " from 3");
        }
    }
}

TEST_F(Row, ANodeOnADamStaysDryEvenAsASeed) {
    const TFlags blocked = {1, 0, 0, 0, 0, 0};
    EXPECT_EQ(FindWetNodes(Graph, Levels, TFlags{1, 0, 0, 0, 0, 0}, None, blocked, {},
                           TBarrierMode::TerrainBarrier),
              TFlags(6, 0));
    EXPECT_EQ(FindWetNodes(Graph, Levels, TFlags{1, 0, 0, 1, 0, 0}, None, TFlags{0, 0, 1, 0, 0, 0},
                           {}, TBarrierMode::TerrainBarrier),
              (TFlags{1, 1, 0, 1, 0, 0}));
}

TEST_F(Row, PipesJoinTheNodesWithEdgesNearestToTheirEnds) {
    TProfilList pipes;
    // The far end lies nearer to the node without edges (31 m) than to
    // node 3 (30 m away by 1.2 m more).
    pipes.insert(MakeLine(1, kNoWsp, {{-300, 200}, {3090, 0}}));
    // Both ends at the same node: no link.
    pipes.insert(MakeLine(2, kNoWsp, {{1010, 10}, {990, -10}}));
    EXPECT_EQ(PipeLinks(Graph, LinesOf(&pipes)), (std::vector<std::pair<int, int>>{{0, 3}}));
}

// The wet nodes by their definition: from the seeds that can be wet, over
// open edges and pipes to nodes that can be wet, one node after another.
TFlags WetByWalking(const TMeshGraph& graph, const TNodeLevels& levels, const TFlags& seed,
                    const TFlags& closed, const TFlags& blocked,
                    const std::vector<std::pair<int, int>>& links) {
    const int n = graph.NodeCount();
    const auto canBe = [&](int v) {
        return !blocked[v] && levels[v] != kNoWsp && levels[v] > graph.Node[v]->Z;
    };
    std::vector<std::vector<int>> next(n);
    for (int e = 0; e < graph.EdgeCount(); ++e) {
        if (!closed[e]) {
            next[graph.From[e]].push_back(graph.To[e]);
            next[graph.To[e]].push_back(graph.From[e]);
        }
    }
    for (const auto& [a, b] : links) {
        next[a].push_back(b);
        next[b].push_back(a);
    }
    TFlags wet(n, 0);
    std::vector<int> stack;
    for (int v = 0; v < n; ++v) {
        if (seed[v] && canBe(v)) {
            wet[v] = 1;
            stack.push_back(v);
        }
    }
    while (!stack.empty()) {
        const int v = stack.back();
        stack.pop_back();
        for (int u : next[v]) {
            if (!wet[u] && canBe(u)) {
                wet[u] = 1;
                stack.push_back(u);
            }
        }
    }
    return wet;
}

// A grid of basins and ridges large enough for the threads to share it, a
// wall of closed edges with a pipe across, nodes on a dam and seeds in some
// basins: the same wet nodes as the walk on every number of threads.
TEST(WetNodes, SpreadOnThreadsAsTheWalkFromTheSeeds) {
    TTestMesh mesh;
    const TGrid grid{-200000, -150000, 401, 301, 100};
    AddGridNodes(&mesh.Nodes, grid, [](int x, int y) {
        return int(120 * std::sin(x / 1700.0) * std::cos(y / 2300.0));
    });
    AddGridQuads(&mesh.Elements, mesh.Nodes, grid);
    mesh.Graph.BuildFromElements(&mesh.Nodes, &mesh.Elements, 0);
    const TMeshGraph& graph = mesh.Graph;
    const int n = graph.NodeCount();
    TNodeLevels levels(n, -40);
    // Along the bottom of a row of basins (x = -1842.54 m, where the sine is
    // -1).
    constexpr int kWall = -184254;
    TFlags seed(n, 0), blocked(n, 0);
    // Seeds left of the wall only.
    for (int v = 0; v < n; v += 2999) {
        seed[v] = graph.X[v] < kWall;
    }
    for (int v = 0; v < n; v += 1013) {
        blocked[v] = 1;
        levels[v + 1] = kNoWsp;
    }
    // Every edge whose nodes lie on both sides of the wall is closed.
    TFlags closed(graph.EdgeCount(), 0);
    for (int e = 0; e < graph.EdgeCount(); ++e) {
        closed[e] = (graph.X[graph.From[e]] < kWall) != (graph.X[graph.To[e]] < kWall);
    }
    const std::vector<std::pair<int, int>> links = {{grid.Index(10, 10), grid.Index(390, 290)},
                                                    {grid.Index(200, 150), grid.Index(201, 150)}};
    const TFlags expected = WetByWalking(graph, levels, seed, closed, blocked, links);
    // Some basins are wet, others under water stay dry without a seed.
    int wetCount = 0, dryUnderWater = 0;
    for (int v = 0; v < n; ++v) {
        wetCount += expected[v];
        dryUnderWater += !expected[v] && !blocked[v] && levels[v] > graph.Node[v]->Z;
    }
    ASSERT_GT(wetCount, n / 100);
    ASSERT_GT(dryUnderWater, n / 20);
    for (int threads : {1, 2, 8}) {
        const TThreads count(threads);
        EXPECT_EQ(
            FindWetNodes(graph, levels, seed, closed, blocked, links, TBarrierMode::TerrainBarrier),
            expected)
            << threads;
    }
}

} // namespace

} // namespace floodlib
