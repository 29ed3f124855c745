// The graph built straight from the elements against the library's edge
// list, and the level transfer over the graph against the one over the
// nodes' edge index: the same edges, levels and lines.

#include "edge_walk_fixture.h"
#include "extent_fixture.h"
#include "tri/tri.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace floodlib {

namespace {

// Heights of a V valley falling 1 cm per metre along y; level of the traces
// 150 cm + 1 cm per metre (AddValleyRiver), so the banks stay dry.
int ValleyHeight(int x, int y) {
    return (x < 0 ? -x : x) / 20 + y / 100;
}

struct TMeshCase {
    const char* Name;
    bool Quads;
    bool Dam;
    bool WetOnly;
    int Debug;
};

// The valley as a jittered triangulated scatter or as a quad grid, with
// one element switched off and, on the quads, one corner node.
class EdgeWalk : public ::testing::TestWithParam<TMeshCase>, protected TMemoryCase {
protected:
    EdgeWalk() : TMemoryCase({}) {}
    // The run, not the test's Run().
    using TMemoryCase::Run;

    void SetUp() override {
        const TMeshCase& c = GetParam();
        Run.Debug = c.Debug;
        const TGrid grid{-4000, -300, 41, 54, 200};
        AddGridNodes(&Run.Nodes, grid, ValleyHeight);
        if (c.Quads) {
            AddGridQuads(&Run.Elements, Run.Nodes, grid);
            Run.Nodes[grid.Index(30, 20)]->Z = kCornerNodeZ;
        } else {
            uint32_t state = 4711;
            for (TNode* node : Run.Nodes) {
                state = state * 1664525u + 1013904223u;
                node->X += static_cast<int>((state >> 8) % 121) - 60;
                node->Y += static_cast<int>((state >> 16) % 121) - 60;
            }
            Triangulate(&Run.Nodes, &Run.Elements, nullptr, 0);
        }
        Run.Elements[Run.Elements.size() / 3]->Type = 0;
        Run.Nodes.Sort();
        AddValleyRiver(&Run, 150, 1);
        if (c.Dam) {
            Run.Dams.insert(MakeLine(1, kNoWsp, {{1500, -500}, {1500, 10500}}));
        }
    }
};

TEST_P(EdgeWalk, GraphFromTheElementsHasTheEdgesOfTheEdgeList) {
    const TEdgeComparison c = CompareEdgeBuilding(&Run);
    EXPECT_GT(c.FromElements.EdgeCount(), 2000);
    EXPECT_EQ(c.FromElements.From, c.FromEdgeList.From);
    EXPECT_EQ(c.FromElements.To, c.FromEdgeList.To);
    EXPECT_EQ(c.FromElements.First, c.FromEdgeList.First);
    EXPECT_EQ(c.FromElements.Around, c.FromEdgeList.Around);
    EXPECT_EQ(c.TypesFromElements, c.TypesFromEdgeList);
    EXPECT_EQ(c.LogFromElements, c.LogFromEdgeList);
    EXPECT_NE(c.LogFromElements.find("Kanten erzeugt"), std::string::npos);
    if (GetParam().Quads) {
        // The four quads around the corner node and the one switched off.
        int off = 0;
        for (int type : c.TypesFromElements) {
            off += type == 0;
        }
        EXPECT_EQ(off, 5);
    }
}

TEST_P(EdgeWalk, TransferOverTheGraphGivesTheLevelsAndLinesOfTheEdgeIndex) {
    // Debug 9 would write the work lists as shapefiles into the folder.
    Run.Debug = std::min(Run.Debug, 8);
    const TTransferComparison c = CompareTransfer(&Run, GetParam().WetOnly);
    EXPECT_EQ(c.OverGraph.Wsp, c.OverIndex.Wsp);
    EXPECT_EQ(c.OverGraph.WetNrs, c.OverIndex.WetNrs);
    EXPECT_EQ(c.OverGraph.Log, c.OverIndex.Log);
    EXPECT_GT(c.OverGraph.WetNrs.size(), 20u);
    int levelled = 0;
    for (int wsp : c.OverGraph.Wsp) {
        levelled += wsp != kNoWsp;
    }
    EXPECT_GT(levelled, 20);
    if (GetParam().Debug >= 8) {
        EXPECT_NE(c.OverGraph.Log.find("möglicher nasser Knoten"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(MeshesDamsAndWetOnly, EdgeWalk,
                         ::testing::Values(TMeshCase{"Triangles", false, false, false, 0},
                                           TMeshCase{"TrianglesDamWetOnly", false, true, true, 0},
                                           TMeshCase{"TrianglesDamDebug8", false, true, false, 8},
                                           TMeshCase{"QuadsWetOnlyDebug8", true, false, true, 8},
                                           TMeshCase{"QuadsDam", true, true, false, 0},
                                           TMeshCase{"QuadsDamWetOnlyDebug9", true, true, true, 9}),
                         [](const ::testing::TestParamInfo<TMeshCase>& test) {
                             return std::string(test.param.Name);
                         });

// Two neighbours with one number: the side they share is added once per
// direction in which the two quads walk it, as the edge list does.
TEST(EdgeWalkNumbers, RepeatedNodeNumberGivesTheEdgeListsEdgesInBothDirections) {
    TMemoryCase memory({});
    TExtentRun& run = memory.Run;
    const TGrid grid{-1000, -700, 4, 3, 200};
    AddGridNodes(&run.Nodes, grid, ValleyHeight);
    AddGridQuads(&run.Elements, run.Nodes, grid);
    run.Nodes[grid.Index(2, 1)]->Nr = run.Nodes[grid.Index(1, 1)]->Nr;
    const TEdgeComparison c = CompareEdgeBuilding(&run);
    // 9 horizontal and 8 vertical sides, the shared one twice.
    EXPECT_EQ(c.FromElements.EdgeCount(), 18);
    EXPECT_EQ(c.FromElements.From, c.FromEdgeList.From);
    EXPECT_EQ(c.FromElements.To, c.FromEdgeList.To);
    EXPECT_EQ(c.LogFromElements, c.LogFromEdgeList);
}

} // namespace

} // namespace floodlib
