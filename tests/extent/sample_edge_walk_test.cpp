// The edge building and the level transfer of the meandering sample valley
// of test_daten, both ways: the library's edge list with the nodes' edge
// index, and the flat graph built from the elements.

#include "edge_walk_fixture.h"
#include "extent_fixture.h"

#include <gtest/gtest.h>

namespace floodlib {

#ifndef FLOODEXTENT_WORKDIR
#error "FLOODEXTENT_WORKDIR must name the build directory holding test_daten"
#endif

namespace {

// The sample's triangulated terrain with its traces, levels and dike.
class SampleEdgeWalk : public ::testing::Test, protected TSampleRun {
protected:
    SampleEdgeWalk() : TSampleRun(FLOODEXTENT_WORKDIR) {}
    // The run, not the test's Run().
    using TSampleRun::Run;

    void SetUp() override { MeshSample(); }
};

TEST_F(SampleEdgeWalk, GraphFromTheElementsHasTheEdgesOfTheEdgeList) {
    ASSERT_FALSE(Run.Dams.empty());
    const TEdgeComparison c = CompareEdgeBuilding(&Run);
    EXPECT_GT(c.FromElements.EdgeCount(), 100000);
    EXPECT_EQ(c.FromElements.From, c.FromEdgeList.From);
    EXPECT_EQ(c.FromElements.To, c.FromEdgeList.To);
    EXPECT_EQ(c.FromElements.Around, c.FromEdgeList.Around);
    EXPECT_EQ(c.TypesFromElements, c.TypesFromEdgeList);
    EXPECT_EQ(c.LogFromElements, c.LogFromEdgeList);
}

TEST_F(SampleEdgeWalk, TransferOverTheGraphGivesTheLevelsAndLinesOfTheEdgeIndex) {
    for (const bool wetOnly : {true, false}) {
        const TTransferComparison c = CompareTransfer(&Run, wetOnly);
        EXPECT_GT(c.OverGraph.WetNrs.size(), 1000u) << wetOnly;
        EXPECT_EQ(c.OverGraph.Wsp, c.OverIndex.Wsp) << wetOnly;
        EXPECT_EQ(c.OverGraph.WetNrs, c.OverIndex.WetNrs) << wetOnly;
        EXPECT_EQ(c.OverGraph.Log, c.OverIndex.Log) << wetOnly;
    }
}

} // namespace

} // namespace floodlib
