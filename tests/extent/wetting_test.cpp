// Wet nodes on a small mesh: seeds, closed edges, nodes on a dam, pipes.

#include "extent/wetting.h"
#include "extent_fixture.h"

#include <gtest/gtest.h>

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
    // A pipe into a node above water carries nothing.
    EXPECT_EQ(
        FindWetNodes(Graph, Levels, seed, closed, NoNode, {{0, 4}}, TBarrierMode::TerrainBarrier),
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

} // namespace

} // namespace floodlib
