/*
 * Checks triangles, quads and directed edges, the two lists that hold them, and the chains of edge
 * entries that hang on the nodes. An edge can enter its list through Add, which leaves the nodes
 * alone, or through AddEdge, which also links it into the chains of both its nodes; BuildEdgeIndex
 * makes those chains afterwards from the edges already listed. FindEdge relies on the chains, so
 * their state matters as much as the list's. Progress and error output is captured and compared as
 * text, because the lists announce growth and clearing and report critical errors before throwing.
 */
#include "xy/elements.h"

#include "support/capture.h"
#include "support/reports.h"
#include "xy/nodes.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace floodlib {

namespace {

// The edges of a node's index, head first.
std::vector<TEdge*> IndexedEdges(const TNode& node) {
    std::vector<TEdge*> edges;
    // Repeated entries are kept, so a chain that was built twice shows up as such.
    for (TEdgeIndex* entry = node.EdgeIndex; entry != nullptr; entry = entry->Next) {
        edges.push_back(entry->Edge);
    }
    return edges;
}

// The number of corners decides Type: three nodes give 1 and leave Node4 null, four give 2.
TEST(TElement, ConstructorsSetTypeAndCorners) {
    TNode a(1, 0, 0, 0, kNoWsp), b(2, 1, 0, 0, kNoWsp), c(3, 0, 1, 0, kNoWsp),
        d(4, 1, 1, 0, kNoWsp);
    const TElement triangle(&a, &b, &c);
    // The corners go round the unit square, (0,0), (1,0), (1,1), (0,1), and are stored in the
    // order given, which is why d is Node3 and c is Node4.
    const TElement quad(&a, &b, &d, &c);
    EXPECT_EQ(triangle.Type, 1);
    EXPECT_EQ(triangle.Node1, &a);
    EXPECT_EQ(triangle.Node2, &b);
    EXPECT_EQ(triangle.Node3, &c);
    EXPECT_EQ(triangle.Node4, nullptr);
    EXPECT_EQ(quad.Type, 2);
    EXPECT_EQ(quad.Node3, &d);
    EXPECT_EQ(quad.Node4, &c);
}

// Angle is in degrees, counterclockwise from the positive x axis, looking from the first node to
// the second. From (3,4) to (0,0) the differences are -3 and -4, so the length is 5 and the angle
// 180 + 53.13 = 233.13.
struct TEdgeGeometryCase {
    int Ax, Ay, Bx, By;
    double Length, Angle;
};

TEST(TEdge, LengthAndAngle) {
    const TEdgeGeometryCase cases[] = {
        {0, 0, 3, 4, 5, 53.130102354155979},
        {0, 0, 1, 0, 1, 0},
        {0, 0, 0, 1, 1, 90},
        {0, 0, -1, 0, 1, 180},
        {0, 0, 0, -2, 2, 270},
        {0, 0, -3, -4, 5, 233.13010235415598},
        {3, 4, 0, 0, 5, 233.13010235415598},
        {800000000, 800000000, 800000300, 799999600, 500, 306.86989764584402},
        // Differences beyond the 32-bit range.
        {-2000000000, 5, 2000000000, 5, 4e9, 0},
        {2000000000, 5, -2000000000, 5, 4e9, 180},
        {7, -2100000000, 7, 2100000000, 4.2e9, 90},
    };
    for (const TEdgeGeometryCase& c : cases) {
        TNode a(1, c.Ax, c.Ay, 0, kNoWsp), b(2, c.Bx, c.By, 0, kNoWsp);
        const TEdge edge(&a, &b);
        EXPECT_EQ(edge.Node1, &a);
        EXPECT_EQ(edge.Node2, &b);
        EXPECT_DOUBLE_EQ(edge.Length, c.Length) << c.Bx << "," << c.By;
        EXPECT_NEAR(edge.Angle, c.Angle, 1e-9) << c.Bx << "," << c.By;
        EXPECT_FALSE(edge.IsBoundary);
    }
}

// The true angle is about 7e-8 degrees short of 360. With the cosine rounded to 1 the angle
// collapses to 0, and subtracting that from 360 for a southward edge would give 360 itself,
// outside the half-open range from 0 to 360. The result has to come out next to 0 instead.
TEST(TEdge, LongEdgeJustBelowTheAxisKeepsAngleBelow360) {
    // 8e8 cm east and 1 cm south: dx / Length rounds to exactly 1.
    TNode a(1, -400000000, 0, 0, kNoWsp), b(2, 400000000, -1, 0, kNoWsp);
    const TEdge edge(&a, &b);
    EXPECT_GE(edge.Angle, 0.0);
    EXPECT_LT(edge.Angle, 360.0);
    EXPECT_LT(edge.Angle, 1e-6);
}

struct TBadEdgeCase {
    int Nr1, X1, Y1, Nr2, X2, Y2;
    int Line;
    const char* Message;
};

// The numbers are checked before the distance, and node 1 before node 2: with -3 and -4 only node
// 1 is reported. Different numbers do not help two nodes at the same place, since the length would
// be 0. The exception must leave the list and both node chains as they were.
TEST(TEdge, InvalidNodesAreCriticalAndAddNothing) {
    const TBadEdgeCase cases[] = {
        {-1, 0, 0, 2, 5, 5, 2109,
         "Beim Erzeugen einer Kante ist die Knotennummer\t1 negativ (-1)\n"},
        {-3, 0, 0, -4, 5, 5, 2109,
         "Beim Erzeugen einer Kante ist die Knotennummer\t1 negativ (-3)\n"},
        {1, 0, 0, -7, 5, 5, 2114,
         "Beim Erzeugen einer Kante ist die Knotennummer\t2 negativ (-7)\n"},
        {1, 10, 20, 2, 10, 20, 2126,
         "Beim Erzeugen einer Kante ist der Abstand der Knoten zu dicht\nAbstand: 0.000000\n"
         "Knoten 1: (1,10,20)\nKnoten 2: (2,10,20)\n"},
    };
    for (const TBadEdgeCase& c : cases) {
        TCapturedReports reports;
        TNode a(c.Nr1, c.X1, c.Y1, 0, kNoWsp), b(c.Nr2, c.X2, c.Y2, 0, kNoWsp);
        TEdgeList edges;
        EXPECT_THROW(edges.AddEdge(&a, &b), std::runtime_error);
        // The whole error text is compared, so a second report would fail the test too.
        EXPECT_EQ(reports.ErrorText(), CriticalBlock("xy.cpp", c.Line, c.Message));
        EXPECT_EQ(ReturnCode, 2);
        EXPECT_EQ(edges.Count, 0);
        EXPECT_TRUE(edges.Edges.empty());
        EXPECT_EQ(a.EdgeIndex, nullptr);
        EXPECT_EQ(b.EdgeIndex, nullptr);
    }
}

struct TMeanCase {
    std::vector<int> Lengths;
    double Mean;
};

// The new mean comes from the previous rounded mean, not from a stored sum: (mean * count +
// length) / (count + 1), rounded. For 100 and 201 that is 150.5, giving 151; for 3, 3, 3, 4 it is
// 13 / 4 = 3.25, giving 3. The result therefore depends on the order of the edges.
TEST(TEdgeList, MeanLengthIsRoundedAfterEveryAdd) {
    const TMeanCase cases[] = {
        {{100}, 100},
        {{100, 201}, 151},
        // 1 and 2 round up to 2, and the third builds on that: (2 * 2 + 1) / 3
        // rounds to 2 where the true mean 4/3 would give 1.
        {{1, 2, 1}, 2},
        {{3, 3, 3, 4}, 3},
    };
    for (const TMeanCase& c : cases) {
        TCapturedReports reports;
        TNode origin(0, 0, 0, 0, kNoWsp);
        // Declared before the edge list, so the nodes outlive the edges that point to them.
        // Holding them by pointer keeps their addresses fixed while the vector grows.
        std::vector<std::unique_ptr<TNode>> ends;
        TEdgeList edges;
        for (int length : c.Lengths) {
            // The end node lies straight above the origin, so its y coordinate is the edge length.
            ends.push_back(std::make_unique<TNode>(1, 0, length, 0, kNoWsp));
            edges.Add(new TEdge(&origin, ends.back().get()));
        }
        EXPECT_EQ(edges.MeanLength, c.Mean);
        EXPECT_EQ(edges.Count, static_cast<int>(c.Lengths.size()));
        // Add alone indexes nothing.
        EXPECT_EQ(origin.EdgeIndex, nullptr);
        edges.Clear();
        EXPECT_EQ(edges.MeanLength, 0);
        EXPECT_EQ(edges.Count, 0);
    }
}

// A full list grows to its capacity plus a tenth of it plus 200000, with the tenth cut to a whole
// number: 0 gives 200000, and 3 gives 3 + 0 + 200000 = 200003. Reserve sets the capacity without a
// message.
TEST(TElementList, GrowsByTenPercentPlus200000AndSaysSo) {
    TCapturedReports reports;
    TElementList elements;
    elements.Add(new TElement(nullptr, nullptr, nullptr));
    elements.Add(new TElement(nullptr, nullptr, nullptr));
    EXPECT_EQ(elements.capacity(), 200000u);

    TElementList reserved;
    reserved.Reserve(3);
    // A smaller request does not shrink the list.
    reserved.Reserve(1);
    EXPECT_EQ(reserved.capacity(), 3u);
    for (int i = 0; i < 4; ++i) {
        reserved.Add(new TElement(nullptr, nullptr, nullptr));
    }
    EXPECT_EQ(reserved.capacity(), 200003u);
    EXPECT_EQ(ProgressLines(reports.ProgressText()),
              (std::vector<std::string>{"Kapazität der Elementliste wurde auf 200000 erhöht",
                                        "Kapazität der Elementliste wurde auf 200003 erhöht"}));
}

// The third edge exceeds the reserved 2, giving 2 + 0 + 200000. It repeats a to b, which the list
// accepts.
TEST(TEdgeList, GrowsLikeTheElementList) {
    TCapturedReports reports;
    TNode a(1, 0, 0, 0, kNoWsp), b(2, 1, 0, 0, kNoWsp);
    TEdgeList edges;
    edges.Reserve(2);
    edges.AddEdge(&a, &b);
    edges.AddEdge(&b, &a);
    EXPECT_EQ(ProgressLines(reports.ProgressText()), std::vector<std::string>{});
    edges.AddEdge(&a, &b);
    EXPECT_EQ(edges.Edges.capacity(), 200002u);
    EXPECT_EQ(ProgressLines(reports.ProgressText()),
              std::vector<std::string>{"Kapazität der Kantenliste wurde auf 200002 erhöht"});
}

// An empty list is cleared without any message, not even a total of 0.
TEST(TElementList, ClearReportsEvery100000thAndTheTotal) {
    struct TClearCase {
        int Count;
        std::vector<std::string> Lines;
    };
    const TClearCase cases[] = {
        {0, {}},
        {3, {"3 Objekte freigegeben"}},
        {100001, {"100000 von 100001 Objekte freigegeben", "100001 Objekte freigegeben"}},
    };
    for (const TClearCase& c : cases) {
        TElementList elements;
        elements.Reserve(static_cast<unsigned>(c.Count));
        for (int i = 0; i < c.Count; ++i) {
            elements.Add(new TElement(nullptr, nullptr, nullptr));
        }
        // Capturing starts only after filling, so the text holds nothing but what Clear writes.
        TCapturedReports reports;
        elements.Clear();
        EXPECT_TRUE(elements.empty());
        EXPECT_EQ(ProgressLines(reports.ProgressText()), c.Lines) << c.Count;
    }
}

// Setting Type to 0 marks an element as deleted but leaves it in its place; it still counts in the
// size and in the total that Clear reports.
TEST(TElementList, KeepsDeletedElements) {
    TCapturedReports reports;
    TElementList elements;
    elements.Add(new TElement(nullptr, nullptr, nullptr));
    elements.Add(new TElement(nullptr, nullptr, nullptr));
    elements[0]->Type = 0;
    EXPECT_EQ(elements.size(), 2u);
    elements.Clear();
    EXPECT_EQ(ProgressLines(reports.ProgressText()).back(), "2 Objekte freigegeben");
    // A cleared list accepts new elements without growing again.
    elements.Add(new TElement(nullptr, nullptr, nullptr));
    EXPECT_EQ(elements.size(), 1u);
}

// Three nodes of a triangle with an edge list around them.
class EdgeIndexTest : public testing::Test {
protected:
    // Members are destroyed in reverse order: Edges goes first, while its nodes and the capture
    // still exist.
    TCapturedReports Reports;
    TNode A{1, 0, 0, 0, kNoWsp};
    TNode B{2, 10, 0, 0, kNoWsp};
    TNode C{3, 0, 10, 0, kNoWsp};
    TEdgeList Edges;
};

// An edge hangs in the chains of both its nodes, yet it is found only from its Node1 to its Node2.
TEST_F(EdgeIndexTest, FindEdgeIsDirected) {
    TEdge* ab = Edges.AddEdge(&A, &B);
    TEdge* ca = Edges.AddEdge(&C, &A);
    EXPECT_EQ(Edges.FindEdge(&A, &B), ab);
    EXPECT_EQ(Edges.FindEdge(&C, &A), ca);
    EXPECT_EQ(Edges.FindEdge(&B, &A), nullptr);
    EXPECT_EQ(Edges.FindEdge(&A, &C), nullptr);
    EXPECT_EQ(Edges.FindEdge(&B, &C), nullptr);
    // An edge added without index entries is never found.
    Edges.Add(new TEdge(&B, &C));
    EXPECT_EQ(Edges.FindEdge(&B, &C), nullptr);
}

// The chains belong to the nodes, not to a list, so ab is reachable from A whichever list is
// asked. An empty list answers null before following them.
TEST_F(EdgeIndexTest, EmptyListDoesNotLookAtTheIndex) {
    TEdge* ab = Edges.AddEdge(&A, &B);
    TEdgeList other;
    EXPECT_EQ(other.FindEdge(&A, &B), nullptr);
    EXPECT_EQ(Edges.FindEdge(&A, &B), ab);
}

// New entries go to the head of both chains. A receives ab and later ca, so it reads ca, ab.
TEST_F(EdgeIndexTest, AddEdgePutsNewestEntriesFirst) {
    TEdge* ab = Edges.AddEdge(&A, &B);
    TEdge* bc = Edges.AddEdge(&B, &C);
    TEdge* ca = Edges.AddEdge(&C, &A);
    EXPECT_EQ(IndexedEdges(A), (std::vector<TEdge*>{ca, ab}));
    EXPECT_EQ(IndexedEdges(B), (std::vector<TEdge*>{bc, ab}));
    EXPECT_EQ(IndexedEdges(C), (std::vector<TEdge*>{ca, bc}));
}

// BuildEdgeIndex takes the edges in list order and also inserts at the head, which reproduces the
// chains AddEdge made, provided they were cleared first.
TEST_F(EdgeIndexTest, BuildEdgeIndexRebuildsOrAddsToTheChains) {
    TEdge* ab = Edges.AddEdge(&A, &B);
    TEdge* bc = Edges.AddEdge(&B, &C);
    TEdge* ca = Edges.AddEdge(&C, &A);
    const std::vector<TEdge*> chainA = IndexedEdges(A);
    const std::vector<TEdge*> chainB = IndexedEdges(B);
    const std::vector<TEdge*> chainC = IndexedEdges(C);
    for (TNode* node : {&A, &B, &C}) {
        node->ClearEdgeIndex();
    }
    Edges.BuildEdgeIndex();
    EXPECT_EQ(IndexedEdges(A), chainA);
    EXPECT_EQ(IndexedEdges(B), chainB);
    EXPECT_EQ(IndexedEdges(C), chainC);
    // Without clearing first, a second build puts every edge in again.
    Edges.BuildEdgeIndex();
    EXPECT_EQ(IndexedEdges(A), (std::vector<TEdge*>{ca, ab, ca, ab}));
    EXPECT_EQ(IndexedEdges(B), (std::vector<TEdge*>{bc, ab, bc, ab}));
    EXPECT_EQ(Edges.FindEdge(&B, &C), bc);
}

TEST_F(EdgeIndexTest, ClearDeletesAndCountsEdges) {
    Edges.AddEdge(&A, &B);
    Edges.AddEdge(&B, &C);
    Edges.AddEdge(&C, &A);
    Edges.Clear();
    EXPECT_TRUE(Edges.Edges.empty());
    EXPECT_EQ(Edges.Count, 0);
    EXPECT_EQ(ProgressLines(Reports.ProgressText()),
              (std::vector<std::string>{"Kapazität der Kantenliste wurde auf 200000 erhöht",
                                        "3 Objekte freigegeben"}));
    // The chains still point to the deleted edges. They must be emptied before the list holds an
    // edge again, because from then on FindEdge follows them.
    for (TNode* node : {&A, &B, &C}) {
        node->ClearEdgeIndex();
    }
    EXPECT_EQ(Edges.FindEdge(&A, &B), nullptr);
    TEdge* ab = Edges.AddEdge(&A, &B);
    EXPECT_EQ(Edges.FindEdge(&A, &B), ab);
    // The mean restarts from nothing; carrying on from the old edges would give 11.
    EXPECT_EQ(Edges.MeanLength, 10);
}

// Count is 1 while two edges are held. Clear still frees both and resets the list before the
// exception leaves it.
TEST_F(EdgeIndexTest, ClearWithCountOutOfStepIsCriticalOnce) {
    Edges.Add(new TEdge(&A, &B));
    // An edge appended past Add leaves Count one short.
    Edges.Edges.push_back(new TEdge(&B, &C));
    EXPECT_THROW(Edges.Clear(), std::runtime_error);
    EXPECT_EQ(Reports.ErrorText(), CriticalBlock("xy.cpp", 2206, "Anz der\tKanten ist nicht 0\n"));
    EXPECT_TRUE(Edges.Edges.empty());
    EXPECT_EQ(Edges.Count, 0);
    EXPECT_EQ(Edges.MeanLength, 0);
    // The list is consistent again: clearing it (and destroying it) is quiet.
    Edges.Clear();
    // The same single block as before shows that the second Clear reported no error.
    EXPECT_EQ(Reports.ErrorText(), CriticalBlock("xy.cpp", 2206, "Anz der\tKanten ist nicht 0\n"));
}

} // namespace

} // namespace floodlib
