#pragma once
// Mesh elements, mesh edges and the per-node chain of edges (the edge index).
// Elements and edges refer to the nodes of a TNodeList and never own them.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace floodlib {

class TNode;
class TEdge;

// One mesh element: a triangle (Type 1) or a quadrilateral (Type 2). Type 0
// marks a deleted element that stays in its list and that consumers skip.
class TElement {
public:
    // A triangle with the corners in the given order; Node4 is null.
    TElement(TNode* a, TNode* b, TNode* c);
    // A quadrilateral with the corners in the given order.
    TElement(TNode* a, TNode* b, TNode* c, TNode* d);

    // Elements are cut from blocks of a pool (xy/object_pool.h).
    static void* operator new(size_t size);
    static void operator delete(void* element, size_t size);
    // Storage for count elements, in the order that count news would give
    // it, for elements built in place on several threads (::new).
    static void AllocateMany(size_t count, void** storage);

    uint8_t Type;
    TNode* Node1;
    TNode* Node2;
    TNode* Node3;
    TNode* Node4;
};

// Owning list of elements: Clear and the destructor delete them. Size and
// iteration count deleted elements (Type 0) as well.
class TElementList : public std::vector<TElement*> {
public:
    TElementList() = default;
    ~TElementList();
    TElementList(const TElementList&) = delete;
    TElementList& operator=(const TElementList&) = delete;

    // Appends the element and takes ownership. A full array grows to
    // capacity x 1.1 + 200000 and reports its new capacity as progress.
    void Add(TElement* element);
    // Raises the capacity to at least n; a smaller n changes nothing.
    void Reserve(unsigned n);
    // Deletes every element and empties the list; reports the count freed.
    void Clear();
};

// One straight edge from Node1 to Node2.
class TEdge {
public:
    // Sets the nodes, Length (cm) and Angle (degrees counter-clockwise from
    // the positive x axis, 0 <= Angle < 360); IsBoundary is false. Throws the
    // critical error of the xy module when a node number is negative (lines
    // 2109, 2114) or the nodes are less than 1 cm apart (line 2126).
    TEdge(TNode* a, TNode* b);

    TNode* Node1;
    TNode* Node2;
    double Length;
    double Angle;
    bool IsBoundary;
};

// One entry of a node's edge index. The node owns its entries (its
// destructor and TNodeList::ClearEdgeIndex delete them); an entry never owns
// its edge.
class TEdgeIndex {
public:
    TEdgeIndex(TEdge* edge, TEdgeIndex* next) : Edge(edge), Next(next) {}

    TEdge* Edge;
    TEdgeIndex* Next;
};

// Growable array of edge pointers; owns nothing by itself.
class TEdgeVector : public std::vector<TEdge*> {};

// The edges of one mesh, owned by the list. Deleting the edges leaves the
// nodes' index entries dangling: clear the index (TNodeList::ClearEdgeIndex)
// before walking it again.
class TEdgeList {
public:
    TEdgeList();
    // Clear. Destructors cannot throw: a Count out of step first found here
    // ends the process after its critical block.
    ~TEdgeList();
    TEdgeList(const TEdgeList&) = delete;
    TEdgeList& operator=(const TEdgeList&) = delete;

    // Appends the edge, takes ownership and updates Count and MeanLength;
    // touches no edge index. Grows like TElementList::Add.
    void Add(TEdge* edge);
    // Creates the edge a -> b, adds it and puts an index entry for it at the
    // head of a's and of b's edge index. Throws like the TEdge constructor,
    // leaving the list unchanged.
    TEdge* AddEdge(TNode* a, TNode* b);
    // The directed edge a -> b from a's edge index, or null (b -> a is not
    // found under (a, b)); null at once while Count is 0.
    TEdge* FindEdge(TNode* a, TNode* b) const;
    // Puts index entries for every edge on Node1 and then Node2, in list
    // order, in front of what the nodes' indexes already hold.
    void BuildEdgeIndex();
    // Raises the capacity of Edges to at least n.
    void Reserve(unsigned n);
    // Deletes every edge, empties the list and sets MeanLength to 0. Throws
    // the critical error of the xy module (line 2206) when Count is not 0
    // afterwards, i.e. Edges was changed past Add.
    void Clear();

    // The edges in the order they were added.
    TEdgeVector Edges;
    // Edges added through Add minus edges deleted by Clear.
    int32_t Count;
    // Running mean of the added lengths, rounded to whole cm after each Add.
    double MeanLength;
};

} // namespace floodlib
