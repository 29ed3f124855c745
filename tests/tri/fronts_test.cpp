#include "tri/fronts.h"

#include "support/capture.h"
#include "tri/delaunay.h"
#include "tri/made_triangles.h"
#include "tri/sites.h"
#include "xy/elements.h"
#include "xy/nodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

namespace floodlib {

namespace {

using TCornerNumbers = std::vector<std::array<int, 3>>;

struct TFrontCase {
    const char* Name;
    // The lattice of 20 x 15 nodes, at negative coordinates.
    int Spacing;
    // Every CompanionEvery-th node (none for 0) has a companion CompanionDx
    // cm to the right and 1 cm up, numbered like it or with a number of its
    // own.
    int CompanionEvery;
    int CompanionDx;
    bool CompanionSharesNumber;
    bool HandsOver;
};

void PrintTo(const TFrontCase& c, std::ostream* os) {
    *os << c.Name;
}

// The nodes of the case inside the four corner nodes as the triangulation
// places them, half the lattice's extent beyond it.
void FillLattice(TNodeList* nodes, const TFrontCase& c) {
    constexpr int kColumns = 20, kRows = 15;
    constexpr int kOtherNumbers = 10000;
    const int x0 = -1500, y0 = -800;
    nodes->Clear();
    int nr = 1;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column, ++nr) {
            const int x = x0 + c.Spacing * column, y = y0 + c.Spacing * row;
            nodes->Add(new TNode(nr, x, y, 0, kNoWsp));
            if (c.CompanionEvery > 0 && nr % c.CompanionEvery == 0) {
                const int companionNr = c.CompanionSharesNumber ? nr : kOtherNumbers + nr;
                nodes->Add(new TNode(companionNr, x + c.CompanionDx, y + 1, 0, kNoWsp));
            }
        }
    }
    const int width = c.Spacing * (kColumns - 1) + c.CompanionDx, height = c.Spacing * (kRows - 1);
    const int left = x0 - width / 2, right = x0 + width + width / 2;
    const int bottom = y0 - height / 2, top = y0 + height + height / 2;
    const int corners[4][2] = {{left, bottom}, {left, top}, {right, top}, {right, bottom}};
    for (const auto& corner : corners) {
        nodes->Add(new TNode(kOtherNumbers * 2 + nr++, corner[0], corner[1], kCornerNodeZ, kNoWsp));
    }
}

std::array<int, 4> CornerIds(const TTriangulationSites& sites, const TNodeList& nodes) {
    std::array<int, 4> corners{};
    for (int k = 0; k < 4; ++k) {
        corners[k] = sites.IdOf(nodes[nodes.size() - 4 + k]);
    }
    return corners;
}

// An element list with one earlier element and room for all new ones, and
// the store of triangles waiting as node list positions.
struct TTarget {
    explicit TTarget(const TNodeList& nodes) {
        Elements.Reserve(static_cast<unsigned>(nodes.size() * kElementsPerNode));
        Elements.Add(new TElement(nodes[0], nodes[1], nodes[20]));
    }

    TElementSink Sink(TElementSink::TMode mode) { return {&Elements, &Waiting, mode}; }

    // The node numbers of the elements after the earlier one, the waiting
    // triangles made elements first.
    TCornerNumbers NewNumbers(const TNodeList& nodes) {
        Waiting.CreateElements(nodes, &Elements);
        TCornerNumbers numbers;
        for (size_t i = 1; i < Elements.size(); ++i) {
            const TElement* e = Elements[i];
            numbers.push_back({e->Node1->Nr, e->Node2->Nr, e->Node3->Nr});
        }
        return numbers;
    }

    TElementList Elements;
    TMadeTriangles Waiting;
};

class FrontChoice : public testing::TestWithParam<TFrontCase> {};

// The mesh front hands over exactly where the search, asked for the third
// site of a mesh triangle whose third site it does not take, finds another
// one: here where that site is the twin of an end of the edge. Handing over,
// the mesh front leaves the list and the store as they were, and the search
// front makes every triangle. Either way the result is the search front's:
// the same elements in the same order, with the same corner flags.
TEST_P(FrontChoice, MeshFrontHandsOverToTheSearchFrontWhereTheSearchTakesAnotherSite) {
    const TFrontCase& c = GetParam();
    TCapturedReports reports;
    TNodeList nodes;
    FillLattice(&nodes, c);
    const TTriangulationSites sites(&nodes);
    const TFrontTask task{sites, CornerIds(sites, nodes), nodes.size(), 0};
    ASSERT_TRUE(MeshApplies(sites, task.Corners));
    const TDelaunayMesh mesh(sites.Sites, task.Corners.data());
    for (const auto mode : {TElementSink::TMode::AtOnce, TElementSink::TMode::ByNodePosition}) {
        TTarget meshOnly(nodes);
        const bool answered = RunMeshFront(task, mesh, meshOnly.Sink(mode)).has_value();
        EXPECT_EQ(answered, !c.HandsOver);
        if (c.HandsOver) {
            EXPECT_EQ(meshOnly.Elements.size(), 1u);
            EXPECT_EQ(meshOnly.Waiting.size(), 0u);
        }
    }

    TTarget search(nodes);
    const TFrontResult searched =
        RunSearchFront(task, search.Sink(TElementSink::TMode::ByNodePosition));
    TTarget chosen(nodes);
    const std::vector<uint8_t> withCorner =
        MakeFrontTriangles(task, chosen.Sink(TElementSink::TMode::ByNodePosition));
    const TCornerNumbers expected = search.NewNumbers(nodes);
    ASSERT_GT(expected.size(), 500u);
    EXPECT_TRUE(chosen.NewNumbers(nodes) == expected);
    EXPECT_EQ(withCorner, searched.WithCorner);
}

INSTANTIATE_TEST_SUITE_P(
    Lattices, FrontChoice,
    testing::Values(TFrontCase{"EveryThirteenthNodeTwinned", 100, 13, 3, true, true},
                    TFrontCase{"NoCompanions", 100, 0, 0, false, false},
                    // The triangles at the 1 cm sides have their third node
                    // beyond the probe circles of those sides: neither the
                    // mesh nor the search closes them from there.
                    TFrontCase{"CompanionsOneCentimetreBesideSparseNodes", 400, 37, 1, false,
                               false}),
    [](const testing::TestParamInfo<TFrontCase>& testInfo) { return testInfo.param.Name; });

struct TApplyCase {
    const char* Name;
    // The sides of the corner square: left, bottom, right, top.
    int Sides[4];
    // A node beside the nodes (0, 0) and (100, 50).
    int ProbeX;
    int ProbeY;
    bool Applies;
};

void PrintTo(const TApplyCase& c, std::ostream* os) {
    *os << c.Name;
}

class MeshApplication : public testing::TestWithParam<TApplyCase> {};

// The mesh needs spans below 2^30 cm, where its predicates are exact, and
// every node that is no corner strictly inside the corner square.
TEST_P(MeshApplication, NeedsExactPredicatesAndTheNodesStrictlyInsideTheCornerSquare) {
    const TApplyCase& c = GetParam();
    TCapturedReports reports;
    TNodeList nodes;
    nodes.Clear();
    nodes.Add(new TNode(1, 0, 0, 0, kNoWsp));
    nodes.Add(new TNode(2, 100, 50, 0, kNoWsp));
    nodes.Add(new TNode(3, c.ProbeX, c.ProbeY, 0, kNoWsp));
    const int left = c.Sides[0], bottom = c.Sides[1], right = c.Sides[2], top = c.Sides[3];
    const int corners[4][2] = {{left, bottom}, {left, top}, {right, top}, {right, bottom}};
    for (int k = 0; k < 4; ++k) {
        nodes.Add(new TNode(4 + k, corners[k][0], corners[k][1], kCornerNodeZ, kNoWsp));
    }
    const TTriangulationSites sites(&nodes);
    EXPECT_EQ(MeshApplies(sites, CornerIds(sites, nodes)), c.Applies);
}

constexpr int kHalfExactSpan = 1 << 29;

INSTANTIATE_TEST_SUITE_P(
    CornerSquares, MeshApplication,
    testing::Values(
        TApplyCase{"WidthJustBelowTheExactSpan",
                   {-kHalfExactSpan + 1, -300, kHalfExactSpan, 400},
                   -7,
                   23,
                   true},
        TApplyCase{
            "WidthOfTheExactSpan", {-kHalfExactSpan, -300, kHalfExactSpan, 400}, -7, 23, false},
        TApplyCase{
            "HeightOfTheExactSpan", {-300, -kHalfExactSpan, 400, kHalfExactSpan}, -7, 23, false},
        TApplyCase{"NodeOneCentimetreInsideEachSide", {-301, -201, 401, 251}, -300, 250, true},
        TApplyCase{"NodeOneCentimetreInsideTheOtherSides", {-301, -201, 401, 251}, 400, -200, true},
        TApplyCase{"NodeOnTheLeftSide", {-301, -201, 401, 251}, -301, 17, false},
        TApplyCase{"NodeOnTheBottomSide", {-301, -201, 401, 251}, 17, -201, false},
        TApplyCase{"NodeOnTheRightSide", {-301, -201, 401, 251}, 401, 17, false},
        TApplyCase{"NodeOnTheTopSide", {-301, -201, 401, 251}, 17, 251, false},
        // The corner node at the place of an earlier node has no site.
        TApplyCase{"NodeAtTheLowerLeftCorner", {-301, -201, 401, 251}, -301, -201, false}),
    [](const testing::TestParamInfo<TApplyCase>& testInfo) { return testInfo.param.Name; });

} // namespace

} // namespace floodlib
