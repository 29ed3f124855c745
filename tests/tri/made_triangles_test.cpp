#include "support/reports.h"
#include "tri/made_triangles.h"
#include "xy/elements.h"
#include "xy/nodes.h"

#include <gtest/gtest.h>

namespace floodlib {

namespace {

// Enough triangles to fill several blocks: the elements come out in the
// order added, each with its three nodes in their order, also across the
// ends of blocks, and the store is empty afterwards.
TEST(MadeTriangles, BecomeElementsInTheOrderAddedAcrossBlocks) {
    TCapturedReports reports;
    TNodeList nodes;
    nodes.Clear();
    constexpr unsigned kNodes = 7;
    for (unsigned i = 0; i < kNodes; ++i) {
        nodes.Add(new TNode(int(i) + 1, int(10 * i), -int(20 * i), 0, kNoWsp));
    }
    constexpr unsigned kTriangles = 250000;
    TMadeTriangles made;
    for (unsigned t = 0; t < kTriangles; ++t) {
        made.Add(t % kNodes, (t / kNodes) % kNodes, (t / 3) % kNodes);
    }
    ASSERT_EQ(made.size(), kTriangles);
    TElementList elements;
    TElement* earlier = new TElement(nodes[1], nodes[2], nodes[3]);
    elements.Add(earlier);
    made.CreateElements(nodes, &elements);
    EXPECT_EQ(made.size(), 0u);
    ASSERT_EQ(elements.size(), kTriangles + 1);
    EXPECT_EQ(elements[0], earlier);
    for (unsigned t = 0; t < kTriangles; ++t) {
        const TElement* element = elements[t + 1];
        ASSERT_EQ(element->Node1, nodes[t % kNodes]) << t;
        ASSERT_EQ(element->Node2, nodes[(t / kNodes) % kNodes]) << t;
        ASSERT_EQ(element->Node3, nodes[(t / 3) % kNodes]) << t;
        ASSERT_EQ(element->Node4, nullptr) << t;
    }
}

TEST(MadeTriangles, ClearDropsTheTrianglesWithoutElements) {
    TCapturedReports reports;
    TNodeList nodes;
    nodes.Clear();
    nodes.Add(new TNode(1, 0, 0, 0, kNoWsp));
    TMadeTriangles made;
    made.Add(0, 0, 0);
    made.Clear();
    TElementList elements;
    made.CreateElements(nodes, &elements);
    EXPECT_TRUE(elements.empty());
    made.Add(0, 0, 0);
    made.CreateElements(nodes, &elements);
    EXPECT_EQ(elements.size(), 1u);
}

} // namespace

} // namespace floodlib
