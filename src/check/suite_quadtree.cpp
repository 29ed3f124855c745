/*
 * Exercises the node quadtree: insertion, exact search, circle search and the node count that Dump
 * returns. The tree is given its bounding rectangle with every insertion and search, so TTreeCase
 * keeps one rectangle and passes it on each time. Small cases use hand-made nodes, the last one a
 * loaded terrain. Nodes belong to the case or to the loaded list, while search results merely
 * point to them and must be emptied before they are destroyed.
 */
#include "check/check.h"
#include "check/suites.h"
#include "file/dgm.h"
#include "xy/elements.h"
#include "xy/nodes.h"
#include "xy/quadtree.h"

#include <vector>

namespace floodlib {

namespace {

// Both X limits come first, then both Y limits: {0, 3, 0, 5} spans X 0 to 3 and Y 0 to 5.
struct TRectangle {
    int MinX;
    int MaxX;
    int MinY;
    int MaxY;
};

struct TPlace {
    int Nr;
    int X;
    int Y;
};

// The nodes of one case with the tree's answers to their insertion.
struct TTreeCase {
    explicit TTreeCase(const TRectangle& rect) : Rect(rect) {}
    // Also frees nodes that the tree refused, since Nodes keeps every one. The Tree member is
    // destroyed after this body, so its destructor must not look at the nodes.
    ~TTreeCase() {
        for (TNode* node : Nodes)
            delete node;
    }
    // A copy would hold the same node pointers and delete them a second time.
    TTreeCase(const TTreeCase&) = delete;
    TTreeCase& operator=(const TTreeCase&) = delete;

    // Records one answer per place, in the order of the places.
    void Insert(std::initializer_list<TPlace> places) {
        for (const TPlace& p : places) {
            Nodes.push_back(new TNode(p.Nr, p.X, p.Y, 0, kNoWsp));
            Answers.push_back(
                Tree.Insert(Rect.MinX, Rect.MaxX, Rect.MinY, Rect.MaxY, Nodes.back()));
        }
    }
    bool Finds(int x, int y) const {
        return Tree.Find(x, y, Rect.MinX, Rect.MaxX, Rect.MinY, Rect.MaxY) != nullptr;
    }
    int FindInCircle(double x, double y, double r, TNodeList* result) const {
        return Tree.FindInCircle(x, y, r, result, Rect.MinX, Rect.MaxX, Rect.MinY, Rect.MaxY);
    }

    TRectangle Rect;
    TNodeQuadTree Tree;
    std::vector<TNode*> Nodes;
    std::vector<bool> Answers;
};

// A result list only borrows the nodes it holds.
struct TBorrowedNodes : TNodeList {
    // Runs before the base class destructor, which then finds an empty list.
    ~TBorrowedNodes() { clear(); }
};

} // namespace

void TestQuadTree() {
    BeginSuite("Test QuadTree\n");

    RunCase("Test QuadTree 1 Knoten:", [] {
        TNode node(1, 1, 1, 0, kNoWsp);
        TNodeQuadTree tree(&node);
        const bool r1 = tree.Find(1, 1, 0, 2, 0, 2) != nullptr;
        // (2, 2) lies within the limits but holds no node, so this must be a miss.
        const bool r2 = tree.Find(2, 2, 0, 2, 0, 2) != nullptr;
        return tree.Dump() == 1 && r1 && !r2;
    });

    RunCase("Test QuadTree 4 Knoten:", [] {
        TTreeCase c({0, 3, 0, 5});
        c.Insert({{1, 1, 1}, {1, 1, 2}, {1, 2, 1}, {1, 2, 2}});
        return c.Tree.Dump() == 4 && c.Finds(1, 1) && c.Finds(1, 2) && c.Finds(2, 1) &&
               c.Finds(2, 2);
    });

    RunCase("Test QuadTree 7 Knoten:", [] {
        TTreeCase c({0, 3, 0, 5});
        c.Insert({{1, 1, 1}, {1, 1, 2}, {1, 2, 1}, {1, 2, 2}, {1, 2, 2}, {1, 1, 2}, {1, 2, 1}});
        // The last three places repeat positions already taken and are refused, which keeps the
        // count at 4. The number plays no part: all seven nodes are number 1.
        const std::vector<bool> expected = {true, true, true, true, false, false, false};
        return c.Tree.Dump() == 4 && c.Answers == expected;
    });

    RunCase("Test QuadTree 9 Knoten:", [] {
        TTreeCase c({1, 3, 1, 3});
        c.Insert({{1, 1, 1},
                  {2, 1, 2},
                  {3, 1, 3},
                  {4, 2, 1},
                  {5, 2, 2},
                  {6, 2, 3},
                  {7, 3, 1},
                  {8, 3, 2},
                  {9, 3, 3}});
        TBorrowedNodes result;
        // The grid corners are farthest from the centre, about 1.41 away, so radius 2 takes in all
        // nine nodes, including those on the limits.
        const int count = c.FindInCircle(2.0, 2.0, 2.0, &result);
        return c.Tree.Dump() == 9 && count == 9;
    });

    RunCase("Test QuadTree 12 Knoten:", [] {
        TTreeCase c({1, 9, 1, 9});
        c.Insert({{1, 1, 1},
                  {2, 9, 1},
                  {3, 9, 9},
                  {4, 1, 9},
                  {5, 4, 9},
                  {6, 7, 9},
                  {7, 7, 7},
                  {8, 3, 4},
                  {9, 7, 4},
                  {10, 7, 6},
                  {11, 3, 6},
                  {12, 4, 5}});
        TBorrowedNodes result;
        // Only (1, 1) and (1, 9) fall outside: their squared distance is 49 + 16 = 65, just above
        // 8 * 8 = 64. That leaves 10 of 12.
        const int count = c.FindInCircle(8.0, 5.0, 8.0, &result);
        return c.Tree.Dump() == 12 && count == 10;
    });

    RunCase("Test QuadTree 1126 Knoten:", [] {
        TNodeList nodes;
        TElementList elements;
        LoadDgm("test_daten\\dgm_gross.xyz", &nodes, &elements, nullptr, 1);
        const TRectangle rect{350000000, 350150000, 587160000, 587400000};
        // Declared after nodes, so the tree is gone before the nodes it was filled with.
        TNodeQuadTree tree;
        for (TNode* node : nodes)
            tree.Insert(rect.MinX, rect.MaxX, rect.MinY, rect.MaxY, node);
        const auto finds = [&](int x, int y) {
            return tree.Find(x, y, rect.MinX, rect.MaxX, rect.MinY, rect.MaxY) != nullptr;
        };
        const bool r1 = finds(350051407, 587273750), r2 = finds(350039678, 587216726);
        const bool r3 = finds(350122901, 587269463), r4 = finds(350117145, 587279638);
        TBorrowedNodes result;
        // All three searches share one result list, yet the expected counts run 4, 15, 1, so each
        // call must return the hits of its own search and not a running total.
        const auto count = [&](double x, double y, double r) {
            return tree.FindInCircle(x, y, r, &result, rect.MinX, rect.MaxX, rect.MinY, rect.MaxY);
        };
        const int c1 = count(350121497.0, 587287087.0, 2000.0);
        const int c2 = count(350121497.0, 587287087.0, 4000.0);
        const int c3 = count(350111497.0, 587277087.0, 1500.0);
        return tree.Dump() == 1126 && r1 && r2 && r3 && r4 && c1 == 4 && c2 == 15 && c3 == 1;
    });

    EndSuite();
}

} // namespace floodlib
