#include "support/reports.h"
#include "support/threads.h"
#include "tri/made_triangles.h"
#include "xy/elements.h"
#include "xy/nodes.h"

#include <gtest/gtest.h>

#include <utility>

namespace floodlib {

namespace {

// Enough triangles to fill several blocks, and a last block only partly
// filled.
constexpr unsigned kTriangles = 250000;
constexpr unsigned kNodes = 7;

unsigned CornerOf(unsigned t, int k) {
    return k == 0 ? t % kNodes : k == 1 ? (t / kNodes) % kNodes : (t / 3) % kNodes;
}

// The elements come out in the order added, each with its three nodes in
// their order, also across the ends of blocks, and the store is empty
// afterwards: one by one where the list grows, built on the threads where it
// has room for all.
TEST(MadeTriangles, BecomeElementsInTheOrderAddedAcrossBlocks) {
    for (const auto& [threadCount, room] :
         {std::pair{1, false}, std::pair{1, true}, std::pair{2, true}, std::pair{8, true}}) {
        SCOPED_TRACE(testing::Message() << threadCount << " threads, room " << room);
        const TThreads threads(threadCount);
        TCapturedReports reports;
        TNodeList nodes;
        nodes.Clear();
        for (unsigned i = 0; i < kNodes; ++i) {
            nodes.Add(new TNode(int(i) + 1, int(10 * i), -int(20 * i), 0, kNoWsp));
        }
        TMadeTriangles made;
        for (unsigned t = 0; t < kTriangles; ++t) {
            made.Add(CornerOf(t, 0), CornerOf(t, 1), CornerOf(t, 2));
        }
        ASSERT_EQ(made.size(), kTriangles);
        TElementList elements;
        if (room) {
            elements.Reserve(kTriangles + 1);
        }
        TElement* earlier = new TElement(nodes[1], nodes[2], nodes[3]);
        elements.Add(earlier);
        made.CreateElements(nodes, &elements);
        EXPECT_EQ(made.size(), 0u);
        ASSERT_EQ(elements.size(), kTriangles + 1);
        EXPECT_EQ(elements[0], earlier);
        for (unsigned t = 0; t < kTriangles; ++t) {
            const TElement* element = elements[t + 1];
            ASSERT_EQ(element->Type, 1) << t;
            ASSERT_EQ(element->Node1, nodes[CornerOf(t, 0)]) << t;
            ASSERT_EQ(element->Node2, nodes[CornerOf(t, 1)]) << t;
            ASSERT_EQ(element->Node3, nodes[CornerOf(t, 2)]) << t;
            ASSERT_EQ(element->Node4, nullptr) << t;
        }
        // The list grew only where it had no room.
        EXPECT_EQ(Contains(reports.ProgressText(), "Elementliste"), !room);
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
