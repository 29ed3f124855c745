#pragma once
// Terrain nodes and the owning node list with its bounding box, largest node
// number, quadtree index, sorting by number and the coordinate shift used
// around the triangulation.

#include "xy/points.h"
#include "xy/quadtree.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace floodlib {

class TEdgeIndex;

// Water level of a node that has none (cm).
constexpr int kNoWsp = -999999;
// Height (cm) that marks the four auxiliary corner nodes of the triangulation.
constexpr int kCornerNodeZ = -1000000;

// One terrain node: a point (cm) with node number, water level and the head
// of its edge index.
class TNode : public TXYZ {
public:
    // A node without edge index; wsp in cm, kNoWsp for none.
    TNode(int nr, int x, int y, int z, int wsp) : TXYZ(x, y, z), Nr(nr), Wsp(wsp) {}
    // Copies X, Y, Z, Nr and Wsp; the copy has no edge index.
    TNode(const TNode& other) : TXYZ(other), Nr(other.Nr), Wsp(other.Wsp) {}
    TNode& operator=(const TNode&) = delete;
    // Deletes the node's edge-index entries (not the edges they point to).
    ~TNode();

    // Deletes the edge-index entries; EdgeIndex becomes null.
    void ClearEdgeIndex();

    // Nodes are cut from blocks of a pool (xy/object_pool.h).
    static void* operator new(size_t size);
    static void operator delete(void* node, size_t size);
    // Storage for count nodes, in the order that count news would give it,
    // for nodes built in place on several threads (::new).
    static void AllocateMany(size_t count, void** storage);

    int Nr;
    // Water level in cm; kNoWsp means none.
    int Wsp;
    // Head of the singly linked chain of the edges touching this node; owned.
    TEdgeIndex* EdgeIndex = nullptr;
};

class TNodeList;
using TNodeQuadTree = TQuadTree<TNodeList, TNode>;

// Owning list of nodes in insertion order (unless sorted by number): Clear
// and the destructor delete the nodes and the index. A box with MinX > MaxX
// or MinY > MaxY is empty; a new list starts with the non-empty box
// 0..0 x 0..0, a cleared one with the empty box 1..0 x 1..0.
class TNodeList : public std::vector<TNode*> {
public:
    TNodeList() = default;
    // Clear, then the array.
    ~TNodeList();
    TNodeList(const TNodeList&) = delete;
    TNodeList& operator=(const TNodeList&) = delete;

    // Appends node (the list takes ownership), raises MaxNr and widens the
    // box; an empty box becomes the node's point. A full array grows to
    // capacity x 1.1 + 100000 and reports the new capacity as progress.
    // Does not touch the index. Throws std::length_error when the capacity
    // would leave the int range.
    void Add(TNode* node);
    // Appends an empty place (null) for a node that FillPlaces sets, the
    // array growing as in Add. Until then the list serves nothing but
    // further places and its size.
    void AddPlace();
    // Sets the count places from first on to the nodes make(k, storage)
    // builds in storage from the nodes' pool, the same as count calls of Add
    // in the order of k would leave the list, with the nodes built on the
    // threads. make must not throw. On std::bad_alloc the places are
    // dropped.
    void FillPlaces(size_t first, size_t count,
                    const std::function<TNode*(size_t k, void* storage)>& make);
    // Inserts node into the index (root rectangle = box) and, if no indexed
    // node has equal X and Y, Adds it and answers true; otherwise answers
    // false and node stays the caller's. A node outside the box throws the
    // critical error of the xy module (line 890). Meant for lists prepared
    // with InitQuadTree; creates an empty index when there is none.
    bool AddWithQuadTree(TNode* node);
    // Answers false (nothing added) if a node with the same Nr is in the
    // list; otherwise Adds node and answers true.
    bool AddUnique(TNode* node);
    // Creates an empty index (releasing any old one) and sets the box.
    void InitQuadTree(int minX, int minY, int maxX, int maxY);
    // Deletes the index: FindNode and FindInCircle find nothing until Sort
    // or InitQuadTree gives the list one again.
    void DropIndex();
    // Rebuilds the index over all nodes in list order with the box as root
    // rectangle; of nodes with equal X and Y only the first is indexed.
    void Sort();
    // Sort, and every node it leaves out with the indexed node at its place,
    // appended to leftOut (where given) in no particular order; with a
    // runner, parts of the index are built as its tasks.
    void Sort(std::vector<TNodeQuadTree::TLeftOut>* leftOut, const TTaskRunner& runner = {});
    // Orders the array by ascending Nr (equal numbers in any order).
    void SortByNumber();
    // The node with this Nr by bisection (the list must be sorted by
    // number), or null.
    TNode* FindByNumber(int nr) const;
    // The indexed node with exactly these X and Y, or null (also on an empty
    // list and on a list without index).
    TNode* FindNode(int x, int y) const;
    // The nodes within distance r (cm, closed circle) of (x, y), in the
    // index's pre-order. Answers CircleList, which the list owns and reuses:
    // its contents stay valid until the next FindInCircle or Clear; the
    // caller never deletes it. Empty on an empty list or without index.
    TNodeList* FindInCircle(double x, double y, double r);
    // Deletes the edge-index entries of all nodes.
    void ClearEdgeIndex();
    // Moves all nodes and the box by (-MinX, -MinY) and records the offsets
    // in ShiftX, ShiftY (assigned, not accumulated). The index stays valid.
    void Shift();
    // Moves all nodes (also those added while shifted) and the box back by
    // (ShiftX, ShiftY); the offsets become 0.
    void Unshift();
    // Deletes index, circle list and all nodes; MaxNr -1, the empty box
    // 1..0 x 1..0, offsets 0.
    void Clear();
    // New list owned by the caller with copies of all nodes (no edge
    // indexes) and the same MaxNr, box and offsets; no index, no circle list.
    TNodeList* Copy() const;

    // The index; owned by the list, may be null.
    TNodeQuadTree* QuadTree = nullptr;
    // Result list of FindInCircle, created on first use; borrows its nodes.
    TNodeList* CircleList = nullptr;
    // Largest Nr seen by Add; -1 when none.
    int MaxNr = -1;
    // Bounding box of the nodes, cm.
    int MinX = 0;
    int MaxX = 0;
    int MinY = 0;
    int MaxY = 0;
    // Offsets subtracted from every X and Y by Shift.
    int ShiftX = 0;
    int ShiftY = 0;

private:
    bool IsBoxEmpty() const { return MinX > MaxX || MinY > MaxY; }
    bool IsOutsideBox(const TNode* node) const;
    void ReleaseIndex();
    void MoveBy(int64_t dx, int64_t dy);
};

} // namespace floodlib
