/*
 * Exercises the node list: filling and copying it, sorting it by number, and finding nodes by
 * position in a loaded terrain. The first two cases build small lists by hand and compare sizes,
 * sums or end nodes. The last one loads a sample terrain, sorts it and then searches for a point
 * and a circle. TestNodes declares the terrain lists outside that lambda, so they outlive the
 * case.
 */
#include "check/check.h"
#include "check/suites.h"
#include "file/dgm.h"
#include "xy/elements.h"
#include "xy/nodes.h"

#include <initializer_list>

namespace floodlib {

namespace {

// Totals over one or more lists; Add can be called repeatedly and keeps accumulating.
struct TNodeSums {
    long long Nr = 0;
    long long X = 0;
    long long Y = 0;
    long long Z = 0;
    long long Wsp = 0;

    void Add(const TNodeList& list) {
        for (const TNode* node : list) {
            Nr += node->Nr;
            X += node->X;
            Y += node->Y;
            Z += node->Z;
            Wsp += node->Wsp;
        }
    }
};

struct TNodeValues {
    int Nr;
    int X;
    int Y;
    int Z;
    int Wsp;
};

void AddNodes(TNodeList* list, std::initializer_list<TNodeValues> nodes) {
    for (const TNodeValues& n : nodes)
        list->Add(new TNode(n.Nr, n.X, n.Y, n.Z, n.Wsp));
}

// A null node counts as a mismatch, so failed searches can be passed in directly.
bool HasNr(const TNode* node, int nr) {
    return node != nullptr && node->Nr == nr;
}

} // namespace

void TestNodes() {
    BeginSuite("Test Knotenverwaltung\n");

    RunCase("Test Knoten:", [] {
        TNodeList a, b;
        AddNodes(&a, {{1, 1, 1, 0, kNoWsp},
                      {2, 9, 1, 0, kNoWsp},
                      {3, 9, 9, 0, kNoWsp},
                      {4, 1, 9, 0, kNoWsp},
                      {5, 4, 9, 0, kNoWsp},
                      {6, 7, 9, 0, kNoWsp},
                      {7, 7, 7, 0, kNoWsp}});
        AddNodes(&b, {{1, 3, 4, 1, kNoWsp},
                      {2, 7, 4, 2, kNoWsp},
                      {3, 7, 6, 3, kNoWsp},
                      {4, 3, 6, 4, kNoWsp},
                      {5, 4, 5, 5, kNoWsp}});
        TNodeList* c = b.Copy();
        // Adds a new node made from b[0], not the pointer itself, so b and its copy do not share
        // this node.
        c->Add(new TNode(*b[0]));
        c->Add(new TNode(2, 7, 7, 7, 7));
        TNodeSums sums;
        sums.Add(a);
        sums.Add(b);
        sums.Add(*c);
        // The copy has 5 + 2 = 7 nodes, although the numbers 1 and 2 now occur twice. Numbers add
        // up to 28 + 15 + 18 = 61. For Wsp, 18 nodes carry kNoWsp and one carries 7: 18 * -999999
        // + 7 = -17999975.
        const bool pass = a.size() == 7 && b.size() == 5 && c->size() == 7 && sums.Nr == 61 &&
                          sums.X == 96 && sums.Y == 106 && sums.Z == 38 && sums.Wsp == -17999975;
        delete c;
        return pass;
    });

    RunCase("Test Knoten Sortieren:", [] {
        TNodeList list;
        AddNodes(&list, {{3, 1, 1, 0, kNoWsp},
                         {2, 9, 1, 0, kNoWsp},
                         {1, 9, 9, 0, kNoWsp},
                         {4, 1, 9, 0, kNoWsp},
                         {7, 4, 9, 0, kNoWsp},
                         {6, 7, 9, 0, kNoWsp},
                         {5, 7, 7, 0, kNoWsp}});
        // The end numbers are read before sorting, because SortByNumber reorders this very list.
        const int firstBefore = list.front()->Nr, lastBefore = list.back()->Nr;
        list.SortByNumber();
        return firstBefore == 3 && lastBefore == 5 && list.front()->Nr == 1 && list.back()->Nr == 7;
    });

    // The loaded model lives until the suite ends.
    TNodeList nodes;
    // Declared after nodes and therefore destroyed before them.
    TElementList elements;
    RunCase("Test Knoten Suchen:", [&] {
        LoadDgm("test_daten\\dgm.shp", &nodes, &elements, nullptr, 8);
        nodes.Sort();
        const TNode* found = nodes.FindNode(808089533, 262365914);
        const TNodeList* circle = nodes.FindInCircle(808089533.0, 262365914.0, 3000000.0);
        // front() and back() are undefined on an empty list, so an empty circle becomes null and
        // fails in HasNr.
        const TNode* first = circle->empty() ? nullptr : circle->front();
        const TNode* last = circle->empty() ? nullptr : circle->back();
        return HasNr(found, 46) && HasNr(first, 54) && HasNr(last, 35) && circle->size() == 4;
    });

    EndSuite();
}

} // namespace floodlib
