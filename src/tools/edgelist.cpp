/*
 * Builds the undirected edges of a mesh from its elements, and removes nodes that share a place.
 * Two marks carry the state between the steps: node number 0 means due for deletion, element Type
 * 0 means switched off, and such elements stay in their list. With elements, duplicates are marked
 * and the elements redirected before any node is freed; without them the nodes are compacted in
 * one walk. Edges point at nodes and the removal touches no edge list, so edges have to be built
 * after it.
 */
#include "tools/edgelist.h"
#include "base/parallel.h"

#include "base/radix_sort.h"
#include "report/progress.h"
#include "report/report.h"
#include "report/source_files.h"
#include "xy/elements.h"
#include "xy/nodes.h"
#include "xy/units.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace floodlib {

namespace {

constexpr int kReverseEdgeLine = 1556;
constexpr int kFullCheckLevel = 9;

// Lower node number first; of equal numbers the second node of the pair.
void AddUndirectedSide(TEdgeList* edges, TNode* p, TNode* q) {
    TNode* first = p->Nr < q->Nr ? p : q;
    TNode* second = first == p ? q : p;
    // The first element at a side creates the edge as a boundary, the second finds it and clears
    // the flag. Triangles 1-2-3 and 2-4-3 share side 2-3: the second brings it as 3 to 2, which
    // the swap above turns into the same pair 2, 3.
    TEdge* edge = edges->FindEdge(first, second);
    if (edge != nullptr) {
        edge->IsBoundary = false;
        return;
    }
    edges->AddEdge(first, second)->IsBoundary = true;
}

void AddElementSides(TEdgeList* edges, TElement* element) {
    AddUndirectedSide(edges, element->Node1, element->Node2);
    AddUndirectedSide(edges, element->Node2, element->Node3);
    // Any type other than 2 is closed as a triangle, Type 0 included, so the caller has to filter
    // with GivesEdges first.
    if (element->Type == 2) {
        AddUndirectedSide(edges, element->Node3, element->Node4);
        AddUndirectedSide(edges, element->Node4, element->Node1);
    } else {
        AddUndirectedSide(edges, element->Node3, element->Node1);
    }
}

void CheckNoReverseEdges(const TEdgeList* edges) {
    const int total = static_cast<int>(edges->Edges.size());
    int tested = 0;
    for (const TEdge* edge : edges->Edges) {
        WriteProgress("%d von %d Kanten getestet\n", tested, total);
        // Ordering by number leaves one direction per pair, unless both nodes have the same
        // number: with P and Q both 5, the side P to Q is stored as Q-P and the neighbour's Q to P
        // as P-Q.
        if (edges->FindEdge(edge->Node2, edge->Node1) != nullptr) {
            WriteCriticalError(kToolsFile, kReverseEdgeLine,
                               "Die Kante %d - %d dürfte es nicht geben", edge->Node2->Nr,
                               edge->Node1->Nr);
        }
        ++tested;
    }
    WriteProgress("%d von %d Kanten getestet\n", tested, total);
}

// Redirects all four slots, though only the first three are searched for duplicates, so that no
// element keeps pointing at a node due for deletion. Each duplicate costs a walk over the whole
// element list.
void ReplaceNodeInElements(TElementList* elements, const TNode* duplicate, TNode* survivor) {
    for (TElement* element : *elements) {
        for (TNode** slot : {&element->Node1, &element->Node2, &element->Node3, &element->Node4}) {
            if (*slot == duplicate) {
                *slot = survivor;
            }
        }
    }
}

// Marks the duplicates among the first three nodes of every element (Nr 0)
// and points the elements at the node that stays; answers how many it found.
int MarkDuplicatesOfElements(TNodeList* nodes, TElementList* elements, int debug) {
    const int total = static_cast<int>(elements->size());
    int found = 0;
    int counter = 0;
    for (TElement* element : *elements) {
        TNode* TElement::*const slots[3] = {&TElement::Node1, &TElement::Node2, &TElement::Node3};
        for (int position = 0; position < 3; ++position) {
            TNode* node = element->*slots[position];
            if (node->Nr == 0) {
                continue;
            }
            // The index answers with the node it holds at this place. An equal number means that
            // node is itself the survivor; one numbered 0 may be deleted, so nothing is redirected
            // to it.
            TNode* survivor = nodes->FindNode(node->X, node->Y);
            if (survivor == nullptr || survivor->Nr == 0 || survivor->Nr == node->Nr) {
                continue;
            }
            if (debug >= kFullCheckLevel) {
                WriteProgress(
                    position == 0
                        ? "Lösche Knoten %d (%.3f, %.3f) ident mit Knoten %d (%.3f, %.3f)\n"
                        : "Lösche Knoten %d (%.2f, %.2f) ident mit Knoten %d (%.2f, %.2f)\n",
                    node->Nr, CmToMetres(node->X), CmToMetres(node->Y), survivor->Nr,
                    CmToMetres(survivor->X), CmToMetres(survivor->Y));
            }
            ReplaceNodeInElements(elements, node, survivor);
            // Only marked here, freed in DeleteMarkedNodes. As no element refers to the node any
            // more, it is not met again and found counts it once.
            node->Nr = 0;
            ++found;
        }
        ++counter;
        if (CounterDue(debug, counter, 10000, 100000)) {
            WriteProgress("%d von %d Elementen, %d doppelte Knoten gefunden\n", counter, total,
                          found);
        }
    }
    return found;
}

// The nodes that the elements use; only needed when nodes were numbered 0
// before the call, as the duplicates marked 0 are used by none.
std::unordered_set<const TNode*> NodesInUse(const TNodeList* nodes, const TElementList* elements,
                                            int found) {
    std::unordered_set<const TNode*> used;
    const auto zero = [](const TNode* node) { return node->Nr == 0; };
    // More zeros than this pass marked mean that some nodes came in with number 0: with found 3
    // and five zeros, two did. Otherwise the set stays empty and the walk over the elements is
    // saved.
    if (std::count_if(nodes->begin(), nodes->end(), zero) > found) {
        for (const TElement* element : *elements) {
            used.insert({element->Node1, element->Node2, element->Node3, element->Node4});
        }
    }
    return used;
}

// Deletes the nodes numbered 0 in one compaction; the progress counter counts
// as if each removal made the walk examine the last kept node once more. A
// node numbered 0 before the call that an element uses stays: deleting it
// would leave the element pointing at freed memory. Answers whether it
// deleted any.
bool DeleteMarkedNodes(TNodeList* nodes, const TElementList* elements, int found, int* deletedNodes,
                       int debug) {
    const std::unordered_set<const TNode*> used = NodesInUse(nodes, elements, found);
    const int total = static_cast<int>(nodes->size());
    int counter = 0;
    bool deletedAny = false;
    size_t kept = 0;
    auto examined = [&] {
        ++counter;
        if (CounterDue(debug, counter, 10000, 100000)) {
            WriteProgress("%d von %d Knoten, %d von %d Knoten gelöscht\n", counter, total,
                          *deletedNodes, found);
        }
    };
    // kept never runs ahead of position, so survivors move down over slots already examined and
    // keep their order. Of the numbers 7, 0, 9 the 9 moves to slot 1, the list shrinks to 2 and
    // the counter ends at 4.
    for (size_t position = 0; position < nodes->size(); ++position) {
        TNode* node = (*nodes)[position];
        examined();
        if (node->Nr != 0 || used.count(node) != 0) {
            (*nodes)[kept++] = node;
            continue;
        }
        ++*deletedNodes;
        deletedAny = true;
        delete node;
        if (kept > 0) {
            examined();
        }
    }
    nodes->resize(kept);
    return deletedAny;
}

int DeleteDegenerateElements(TElementList* elements, int debug) {
    const int total = static_cast<int>(elements->size());
    int deleted = 0;
    int counter = 0;
    for (TElement* element : *elements) {
        ++counter;
        if (CounterDue(debug, counter, 10000, 100000)) {
            WriteProgress("%d von %d Elementen, %d Elemente gelöscht\n", counter, total, deleted);
        }
        // Redirected elements hold the same pointer twice, so comparing pointers is enough: nodes
        // 4, 7, 9 with 7 replaced by 4 become 4, 4, 9. Elements that had Type 0 before are counted
        // too when they match.
        if (element->Node1 == element->Node2 || element->Node2 == element->Node3 ||
            element->Node3 == element->Node1) {
            element->Type = 0;
            ++deleted;
        }
    }
    return deleted;
}

void RemoveDuplicatesOfElements(TNodeList* nodes, TElementList* elements, int* deletedNodes,
                                int* deletedElements, int debug) {
    WriteProgress("%d Knoten und %d Elemente vorhanden\n", static_cast<int>(nodes->size()),
                  static_cast<int>(elements->size()));
    bool repeat = true;
    // Each deletion is followed by another Sort, so the index matches the list at the end. A
    // further pass can find more: where the index held a node numbered 0, nodes 5 and 8 at that
    // place were both skipped; once it is deleted, 8 is found as a duplicate of 5.
    while (repeat) {
        nodes->Sort();
        const int found = MarkDuplicatesOfElements(nodes, elements, debug);
        repeat = found > 0 && DeleteMarkedNodes(nodes, elements, found, deletedNodes, debug);
    }
    *deletedElements = DeleteDegenerateElements(elements, debug);
}

// A node at the place of an earlier node, and that earlier node.
struct TLaterAtPlace {
    size_t Position;
    TNode* First;
};

// Every node that lies at the place of a node before it in the list, in list
// order, with the first node at that place: the nodes that Sort left out of
// the index (leftOut), each with the node the index holds at its place.
std::vector<TLaterAtPlace>
LaterNodesAtTheirPlace(const TNodeList* nodes,
                       const std::vector<TNodeQuadTree::TLeftOut>& leftOut) {
    std::vector<TLaterAtPlace> later;
    if (leftOut.empty())
        return later;
    // Nothing relies on the order of leftOut: the walk over the list puts the result in list
    // order, which lets the caller follow it with a single iterator.
    std::unordered_map<const TNode*, TNode*> holderOf;
    for (const TNodeQuadTree::TLeftOut& out : leftOut) {
        holderOf.emplace(out.Item, out.Holder);
    }
    for (size_t position = 0; position < nodes->size(); ++position) {
        const auto found = holderOf.find((*nodes)[position]);
        if (found != holderOf.end())
            later.push_back({position, found->second});
    }
    return later;
}

void RemoveDuplicatesOfNodes(TNodeList* nodes, int* deletedNodes, int debug) {
    WriteProgress("%d Knoten und keine Elemente vorhanden\n", static_cast<int>(nodes->size()));
    std::vector<TNodeQuadTree::TLeftOut> leftOut;
    nodes->Sort(&leftOut, ForItems);
    const std::vector<TLaterAtPlace> later = LaterNodesAtTheirPlace(nodes, leftOut);
    auto next = later.begin();
    const size_t total = nodes->size();
    size_t kept = 0;
    for (size_t position = 0; position < total; ++position) {
        TNode* node = (*nodes)[position];
        const int counter = static_cast<int>(position) + 1;
        if (CounterDue(debug, counter, 10000, 100000)) {
            WriteProgress("%d von %d Knoten, %d Knoten gelöscht\n", counter,
                          static_cast<int>(total) - *deletedNodes, *deletedNodes);
        }
        const bool isLater = next != later.end() && next->Position == position;
        const TNode* first = isLater ? (next++)->First : node;
        // A node that is not later is compared with itself and stays; a later one goes when its
        // number differs from the first one's. First is still alive here, because the holder of a
        // place is never itself a later node.
        if (first->Nr != node->Nr) {
            delete node;
            ++*deletedNodes;
            continue;
        }
        (*nodes)[kept++] = node;
    }
    // The deleted nodes were among those left out of the index, so no second Sort is needed.
    nodes->resize(kept);
}

} // namespace

bool HasCornerNode(const TElement* element) {
    const bool corner = element->Node1->Z == kCornerNodeZ || element->Node2->Z == kCornerNodeZ ||
                        element->Node3->Z == kCornerNodeZ;
    return corner || (element->Type == 2 && element->Node4->Z == kCornerNodeZ);
}

bool GivesEdges(TElement* element) {
    if (element->Type == 0) {
        return false;
    }
    if (HasCornerNode(element)) {
        // Changes the element for good: later calls already stop at the Type test.
        element->Type = 0;
        return false;
    }
    return true;
}

void BuildEdgeList(TNodeList* nodes, TElementList* elements, TEdgeList* edges, int debug) {
    WriteProgress("->Erzeugung der Kanten gestartet\n");
    nodes->ClearEdgeIndex();
    edges->Clear();
    // An estimate: 1000 elements reserve 2001. In a large mesh inner sides are shared, which gives
    // about 1.5 edges per triangle and 2 per quadrilateral.
    edges->Reserve(static_cast<unsigned>(elements->size() * 2.0 + 1.0));
    WriteProgress("Kapazität der Kantenliste wurde auf %d erhöht\n",
                  static_cast<int>(edges->Edges.capacity()));
    const int total = static_cast<int>(elements->size());
    int counter = 0;
    for (TElement* element : *elements) {
        if (!GivesEdges(element)) {
            continue;
        }
        AddElementSides(edges, element);
        // Counts only elements that gave edges, so the last report can stay below total.
        ++counter;
        if (CounterDue(debug, counter, 5000, 50000)) {
            WriteProgress("%d von %d Elementen, %d Kanten erzeugt\n", counter, total, edges->Count);
        }
    }
    WriteProgress("%d von %d Elementen, %d Kanten erzeugt\n", counter, total, edges->Count);
    if (debug >= kFullCheckLevel) {
        CheckNoReverseEdges(edges);
    }
    WriteProgress("<-Erzeugung der Kanten beendet\n");
}

void RemoveDuplicateNodes(TNodeList* nodes, TElementList* elements, int debug) {
    WriteProgress("->Suche nach doppelten Knoten gestartet\n");
    int deletedNodes = 0;
    int deletedElements = 0;
    if (elements != nullptr && !elements->empty()) {
        RemoveDuplicatesOfElements(nodes, elements, &deletedNodes, &deletedElements, debug);
    } else {
        RemoveDuplicatesOfNodes(nodes, &deletedNodes, debug);
    }
    WriteProgress("%d Knoten gelöscht, %d Elemente gelöscht\n", deletedNodes, deletedElements);
    WriteProgress("<-Suche nach doppelten Knoten beendet\n");
}

} // namespace floodlib
