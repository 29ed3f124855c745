/*
 * Keeps the mesh nodes in an owning list with a bounding box, the largest node number and an
 * optional quadtree for lookups by position. The tree is handed the box as its root rectangle on
 * each insert and search, so the box has to stay as it was when the tree was filled; Sort rebuilds
 * the tree after plain additions. Lookups by number instead rely on SortByNumber having run. Bulk
 * loading reserves empty places first and then fills them on several threads. Shift and Unshift
 * move nodes and box together, and each node also frees its own chain of edge entries.
 */
#include "xy/nodes.h"

#include "base/parallel.h"
#include "report/report.h"
#include "report/source_files.h"
#include "xy/elements.h"
#include "xy/list_rules.h"
#include "xy/object_pool.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace floodlib {

namespace {

// Deleting nodes or their edge indexes reports every this many nodes.
constexpr int kFreedReportStep = 100000;
// Fixed part of the node list's growth.
constexpr double kNodeGrowthStep = 100000.0;

// Adds an offset in 64 bits; a result beyond the int range wraps, so that the
// opposite move still restores the value exactly.
int Moved(int value, int64_t offset) {
    // The conversion to unsigned keeps the low 32 bits: 2147483647 moved by 1 becomes -2147483648,
    // and moving that by -1 gives 2147483647 again.
    return static_cast<int>(static_cast<uint32_t>(value + offset));
}

} // namespace

TNode::~TNode() {
    ClearEdgeIndex();
}

void TNode::ClearEdgeIndex() {
    while (EdgeIndex != nullptr) {
        // Next has to be read before its entry is deleted. The chain ends up null, so a later
        // call, such as the destructor's, finds nothing to free.
        TEdgeIndex* next = EdgeIndex->Next;
        delete EdgeIndex;
        EdgeIndex = next;
    }
}

TNodeList::~TNodeList() {
    Clear();
}

namespace {

// Widens a box with largest number (the list's own, or one of some nodes) by
// another, as Add widens the list's: an empty box (MinX > MaxX or MinY >
// MaxY) becomes the other.
template <class TBox, class TOther> void WidenBox(TBox* box, const TOther& other) {
    // The largest number is replaced along with the bounds, so whatever an empty box held in MaxNr
    // is dropped.
    if (box->MinX > box->MaxX || box->MinY > box->MaxY) {
        box->MinX = other.MinX;
        box->MaxX = other.MaxX;
        box->MinY = other.MinY;
        box->MaxY = other.MaxY;
        box->MaxNr = other.MaxNr;
        return;
    }
    box->MinX = std::min(box->MinX, other.MinX);
    box->MaxX = std::max(box->MaxX, other.MaxX);
    box->MinY = std::min(box->MinY, other.MinY);
    box->MaxY = std::max(box->MaxY, other.MaxY);
    box->MaxNr = std::max(box->MaxNr, other.MaxNr);
}

// The box and largest number of some nodes; empty for none.
struct TNodeBox {
    int MinX = 1, MaxX = 0, MinY = 1, MaxY = 0;
    int MaxNr = -1;

    static TNodeBox Of(const TNode* node) { return {node->X, node->X, node->Y, node->Y, node->Nr}; }
};

} // namespace

void TNodeList::Add(TNode* node) {
    GrowIfFull(*this, "Knotenliste", kNodeGrowthStep);
    push_back(node);
    WidenBox(this, TNodeBox::Of(node));
}

// The place stays null until FillPlaces sets it. Loops over the list, such as those in AddUnique
// and SortByNumber, dereference each entry, so fill the places before calling them.
void TNodeList::AddPlace() {
    GrowIfFull(*this, "Knotenliste", kNodeGrowthStep);
    push_back(nullptr);
}

// Places first to first + count - 1 must already exist through AddPlace; make gets k counted from
// 0, and its node lands at first + k.
void TNodeList::FillPlaces(size_t first, size_t count,
                           const std::function<TNode*(size_t k, void* storage)>& make) {
    constexpr size_t kNodesPerRange = 16384;
    std::vector<void*> storage(count);
    try {
        TNode::AllocateMany(count, storage.data());
    } catch (const std::bad_alloc&) {
        // Removes the unfilled places, so that no null entries stay behind when the storage runs
        // out.
        erase(begin() + static_cast<std::ptrdiff_t>(first),
              begin() + static_cast<std::ptrdiff_t>(first + count));
        throw;
    }
    // One box per range lets the threads work without locking; the list's own box is widened only
    // after they have finished.
    std::vector<TNodeBox> boxes(static_cast<size_t>(RangeCount(count, kNodesPerRange)));
    ForRanges(count, kNodesPerRange, [&](int part, size_t from, size_t to) {
        TNodeBox box;
        for (size_t k = from; k < to; ++k) {
            TNode* node = make(k, storage[k]);
            (*this)[first + k] = node;
            WidenBox(&box, TNodeBox::Of(node));
        }
        boxes[static_cast<size_t>(part)] = box;
    });
    for (const TNodeBox& box : boxes) {
        // A box left empty still holds 1 and 0; merging it into bounds 500 to 900 would wrongly
        // pull MinX down to 1.
        if (box.MinX <= box.MaxX) {
            WidenBox(this, box);
        }
    }
}

// Nodes on the border count as inside. With the empty box (1 to 0) every node is outside, so
// AddWithQuadTree needs a box set by InitQuadTree or Add first.
bool TNodeList::IsOutsideBox(const TNode* node) const {
    return node->X < MinX || node->X > MaxX || node->Y < MinY || node->Y > MaxY;
}

bool TNodeList::AddWithQuadTree(TNode* node) {
    constexpr int kOutsideBoxLine = 890;
    if (IsOutsideBox(node)) {
        WriteCriticalError(kXyFile, kOutsideBoxLine,
                           "AddWithQuadTree\tfunktioniert nicht mit Knoten die ausserhalb "
                           "legen\nKnoten %d %d %d\nBounding Box %d %d\t%d %d\n",
                           node->Nr, node->X, node->Y, MinX, MaxX, MinY, MaxY);
    }
    if (QuadTree == nullptr) {
        // A tree made here starts empty: nodes appended earlier by Add cannot be found in it until
        // Sort rebuilds it.
        QuadTree = new TNodeQuadTree();
    }
    // The tree is asked first, so a node it refuses never enters the list and is not owned by it.
    if (!QuadTree->Insert(MinX, MaxX, MinY, MaxY, node)) {
        return false;
    }
    // The node lies inside the box, so this Add leaves the bounds, and with them the tree's root
    // rectangle, unchanged.
    Add(node);
    return true;
}

// Compares numbers only, not positions, and scans the whole list, so the cost of each call grows
// with the list's size.
bool TNodeList::AddUnique(TNode* node) {
    for (const TNode* present : *this) {
        if (present->Nr == node->Nr) {
            return false;
        }
    }
    Add(node);
    return true;
}

void TNodeList::ReleaseIndex() {
    delete QuadTree;
    QuadTree = nullptr;
}

void TNodeList::DropIndex() {
    ReleaseIndex();
}

// The bounds come as both minima, then both maxima, unlike the tree's own calls, which take MinX,
// MaxX, MinY, MaxY; a mix-up would still compile. Nodes already in the list are not put into the
// new tree.
void TNodeList::InitQuadTree(int minX, int minY, int maxX, int maxY) {
    ReleaseIndex();
    QuadTree = new TNodeQuadTree();
    MinX = minX;
    MinY = minY;
    MaxX = maxX;
    MaxY = maxY;
}

void TNodeList::Sort() {
    Sort(nullptr);
}

void TNodeList::Sort(std::vector<TNodeQuadTree::TLeftOut>* leftOut, const TTaskRunner& runner) {
    WriteProgress("->Sortieren der Knoten gestartet\n");
    WriteProgress("->Löschen und Neuaufbauen des Suchbaumes der Knoten gestartet\n");
    ReleaseIndex();
    QuadTree = new TNodeQuadTree();
    WriteProgress("<-Löschen und Neuaufbauen des Suchbaumes der Knoten beendet\n");
    QuadTree->InsertAll(MinX, MaxX, MinY, MaxY, *this, leftOut, runner);
    WriteProgress("<-Sortieren der Knoten beendet\n");
}

void TNodeList::SortByNumber() {
    WriteProgress("->Sortieren der Knoten gestartet\n");
    // Nodes with equal numbers end up in no particular order.
    std::sort(begin(), end(), [](const TNode* a, const TNode* b) { return a->Nr < b->Nr; });
    WriteProgress("<-Sortieren der Knoten beendet\n");
}

TNode* TNodeList::FindByNumber(int nr) const {
    // Signed bounds make hi -1 for an empty list, which skips the loop. Among the numbers 2, 5, 9
    // a search for 9 tests 5, sets lo to 2 and finds it.
    long long lo = 0;
    long long hi = static_cast<long long>(size()) - 1;
    while (hi >= lo) {
        const long long mid = (lo + hi) / 2;
        TNode* node = (*this)[static_cast<size_t>(mid)];
        if (nr < node->Nr) {
            hi = mid - 1;
        } else if (nr == node->Nr) {
            return node;
        } else {
            lo = mid + 1;
        }
    }
    return nullptr;
}

TNode* TNodeList::FindNode(int x, int y) const {
    if (empty() || QuadTree == nullptr) {
        return nullptr;
    }
    return QuadTree->Find(x, y, MinX, MaxX, MinY, MaxY);
}

// Each call reuses the one CircleList, so a result is valid only until the next call or Clear, and
// the caller must not delete it.
TNodeList* TNodeList::FindInCircle(double x, double y, double r) {
    if (CircleList == nullptr) {
        CircleList = new TNodeList();
    } else {
        CircleList->clear(); // borrowed nodes: forget them, never delete
    }
    if (!empty() && QuadTree != nullptr) {
        QuadTree->FindInCircle(x, y, r, CircleList, MinX, MaxX, MinY, MaxY);
    }
    return CircleList;
}

// Frees only the entries and never reads the edges they point to, so it can also run after those
// were deleted.
void TNodeList::ClearEdgeIndex() {
    if (empty()) {
        return;
    }
    WriteProgress("->Löschen des Knoten/Kanten-Index gestartet\n");
    const int total = static_cast<int>(size());
    int done = 0;
    for (TNode* node : *this) {
        node->ClearEdgeIndex();
        ReportFreedSoFar(++done, total, kFreedReportStep);
    }
    WriteProgress("<-Löschen des Knoten/Kanten-Index beendet\n");
}

void TNodeList::MoveBy(int64_t dx, int64_t dy) {
    for (TNode* node : *this) {
        node->X = Moved(node->X, dx);
        node->Y = Moved(node->Y, dy);
    }
    MinX = Moved(MinX, dx);
    MaxX = Moved(MaxX, dx);
    MinY = Moved(MinY, dy);
    MaxY = Moved(MaxY, dy);
}

void TNodeList::Shift() {
    WriteProgress("->Verschiebung des Koordinatensystems gestartet\n");
    // After a Shift MinX and MinY are 0, so a second one before Unshift would store 0 and lose the
    // real offset.
    ShiftX = MinX;
    ShiftY = MinY;
    // Widened before negating, because the negative of the smallest int does not fit an int. With
    // MinX 500000 a node at 500250 moves to 250.
    MoveBy(-static_cast<int64_t>(ShiftX), -static_cast<int64_t>(ShiftY));
    WriteProgress("<-Verschiebung des Koordinatensystems beendet\n");
}

void TNodeList::Unshift() {
    WriteProgress("->Zurückverschiebung des Koordinatensystems gestartet\n");
    MoveBy(ShiftX, ShiftY);
    ShiftX = 0;
    ShiftY = 0;
    WriteProgress("<-Zurückverschiebung des Koordinatensystems beendet\n");
}

void TNodeList::Clear() {
    WriteProgress("->Löschen des Suchbaumes der Knoten gestartet\n");
    ReleaseIndex();
    WriteProgress("<-Löschen des Suchbaumes der Knoten beendet\n");
    if (CircleList != nullptr) {
        // Emptied before the delete, because the list's destructor runs Clear, which would delete
        // the nodes still owned here.
        CircleList->clear(); // borrowed nodes
        delete CircleList;
        CircleList = nullptr;
    }
    DeleteAllReported(this, kFreedReportStep);
    // Back to the empty box, so that the next Add takes its bounds from the new node alone.
    MaxNr = -1;
    MinX = 1;
    MaxX = 0;
    MinY = 1;
    MaxY = 0;
    ShiftX = 0;
    ShiftY = 0;
}

// The search tree is not copied, so FindNode on the copy returns null until Sort is called there.
TNodeList* TNodeList::Copy() const {
    auto copy = std::make_unique<TNodeList>();
    copy->reserve(size());
    for (const TNode* node : *this) {
        copy->push_back(new TNode(*node));
    }
    copy->MaxNr = MaxNr;
    copy->MinX = MinX;
    copy->MaxX = MaxX;
    copy->MinY = MinY;
    copy->MaxY = MaxY;
    copy->ShiftX = ShiftX;
    copy->ShiftY = ShiftY;
    return copy.release();
}

namespace {

// Never destroyed: nodes of static lists may be deleted at exit after it.
TObjectPool& NodePool() {
    static TObjectPool* pool = new TObjectPool(sizeof(TNode));
    return *pool;
}

} // namespace

void* TNode::operator new(size_t size) {
    return AllocateFrom(NodePool(), sizeof(TNode), size);
}

void TNode::operator delete(void* node, size_t size) {
    ReleaseTo(NodePool(), sizeof(TNode), node, size);
}

// Supplies the raw storage in which FillPlaces has its nodes built.
void TNode::AllocateMany(size_t count, void** storage) {
    NodePool().AllocateMany(count, storage);
}

} // namespace floodlib
