/*
 * Builds triangles, quadrilaterals and directed edges over nodes they only point to, and keeps
 * them in lists that own them. An edge works out its length and direction once, when it is made;
 * adding it to the edge list also feeds a count and a running mean length. Each node carries a
 * linked chain of edges touching it, filled edge by edge through AddEdge or in one pass by
 * BuildEdgeIndex, and FindEdge walks that chain instead of the whole list. Element storage comes
 * from one shared pool.
 */
#include "xy/elements.h"

#include "report/report.h"
#include "report/source_files.h"
#include "xy/list_rules.h"
#include "xy/nodes.h"
#include "xy/object_pool.h"

#include <cmath>
#include <cstddef>

namespace floodlib {

namespace {

constexpr int kNegativeNr1Line = 2109;
constexpr int kNegativeNr2Line = 2114;
constexpr int kTooCloseLine = 2126;
constexpr int kEdgeCountLine = 2206;

constexpr double kPi = 3.14159265358979323846;

constexpr int kFreeProgressInterval = 100000;

// The old head becomes Next of the new entry, so linking needs no walk and a search meets the edge
// linked last first.
void LinkEdgeIndex(TNode* node, TEdge* edge) {
    node->EdgeIndex = new TEdgeIndex(edge, node->EdgeIndex);
}

} // namespace

TElement::TElement(TNode* a, TNode* b, TNode* c)
    : Type(1), Node1(a), Node2(b), Node3(c), Node4(nullptr) {}

TElement::TElement(TNode* a, TNode* b, TNode* c, TNode* d)
    : Type(2), Node1(a), Node2(b), Node3(c), Node4(d) {}

TElementList::~TElementList() {
    Clear();
}

void TElementList::Add(TElement* element) {
    GrowIfFull(*this, "Elementliste");
    push_back(element);
}

void TElementList::Reserve(unsigned n) {
    reserve(n);
}

void TElementList::Clear() {
    DeleteAllReported(this, kFreeProgressInterval);
}

TEdge::TEdge(TNode* a, TNode* b) {
    if (a->Nr < 0) {
        WriteCriticalError(kXyFile, kNegativeNr1Line,
                           "Beim Erzeugen einer Kante ist die Knotennummer\t1 negativ (%d)\n",
                           a->Nr);
    }
    if (b->Nr < 0) {
        WriteCriticalError(kXyFile, kNegativeNr2Line,
                           "Beim Erzeugen einer Kante ist die Knotennummer\t2 negativ (%d)\n",
                           b->Nr);
    }
    Node1 = a;
    Node2 = b;
    // Coordinates span the whole int range, so their difference needs 64 bits.
    const double dx = static_cast<double>(static_cast<int64_t>(b->X) - a->X);
    const double dy = static_cast<double>(static_cast<int64_t>(b->Y) - a->Y);
    Length = std::sqrt(dx * dx + dy * dy);
    // Coordinates are whole centimetres, so this catches nodes at the same place, whose Length of
    // 0 would otherwise be the divisor for Angle below.
    if (!(Length >= 1.0)) {
        WriteCriticalError(kXyFile, kTooCloseLine,
                           "Beim Erzeugen einer Kante ist der Abstand der Knoten zu dicht\n"
                           "Abstand: %f\nKnoten 1: (%d,%d,%d)\nKnoten 2: (%d,%d,%d)\n",
                           Length, a->Nr, a->X, a->Y, b->Nr, b->X, b->Y);
    }
    Angle = std::acos(dx / Length) * 180.0 / kPi;
    // acos covers only 0 to 180 degrees, so an edge pointing down is mirrored: dx 0 and dy -100
    // give 90 and then 270.
    if (dy < 0) {
        Angle = 360.0 - Angle;
    }
    // A long edge just below the x axis has dx / Length == 1 in double, which
    // would give 360 instead of an angle just below it.
    if (Angle >= 360.0) {
        Angle -= 360.0;
    }
    IsBoundary = false;
}

TEdgeList::TEdgeList() : Count(0), MeanLength(0.0) {}

TEdgeList::~TEdgeList() {
    Clear();
}

void TEdgeList::Add(TEdge* edge) {
    GrowIfFull(Edges, "Kantenliste");
    Edges.push_back(edge);
    // The old count weights the old mean: lengths 100, 103 and 100 give 100, then 102 (from
    // 101.5), then trunc(304 / 3 + 0.5) = 101.
    const int32_t before = Count;
    // The mean is rounded after every addition and the next one builds on it.
    MeanLength = std::trunc((MeanLength * before + edge->Length) / (before + 1.0) + 0.5);
    Count = before + 1;
}

TEdge* TEdgeList::AddEdge(TNode* a, TNode* b) {
    TEdge* edge = new TEdge(a, b);
    Add(edge);
    LinkEdgeIndex(a, edge);
    LinkEdgeIndex(b, edge);
    return edge;
}

TEdge* TEdgeList::FindEdge(TNode* a, TNode* b) const {
    if (Count == 0) {
        return nullptr;
    }
    for (TEdgeIndex* entry = a->EdgeIndex; entry != nullptr; entry = entry->Next) {
        // The chain of a also holds edges that end at a, so both ends must match.
        if (entry->Edge->Node1 == a && entry->Edge->Node2 == b) {
            return entry->Edge;
        }
    }
    return nullptr;
}

// Entries already present stay, so an edge linked before, for instance by AddEdge, gets a second
// pair; clear the nodes' indexes before a rebuild.
void TEdgeList::BuildEdgeIndex() {
    for (TEdge* edge : Edges) {
        LinkEdgeIndex(edge->Node1, edge);
        LinkEdgeIndex(edge->Node2, edge);
    }
}

void TEdgeList::Reserve(unsigned n) {
    Edges.reserve(n);
}

void TEdgeList::Clear() {
    // Count drops once per deleted edge, so an edge pushed straight into Edges shows up as a
    // remainder: 3 added but 4 stored leave -1.
    DeleteAllReported(&Edges, kFreeProgressInterval, [this] { --Count; });
    const bool countInStep = Count == 0;
    // Reset before reporting, so that the destructor's own Clear does not
    // report the same mismatch a second time.
    Count = 0;
    MeanLength = 0.0;
    if (!countInStep) {
        WriteCriticalError(kXyFile, kEdgeCountLine, "Anz der\tKanten ist nicht 0\n");
    }
}

namespace {

// Never destroyed: elements of static lists may be deleted at exit after it.
TObjectPool& ElementPool() {
    static TObjectPool* pool = new TObjectPool(sizeof(TElement));
    return *pool;
}

} // namespace

void* TElement::operator new(size_t size) {
    return AllocateFrom(ElementPool(), sizeof(TElement), size);
}

void TElement::operator delete(void* element, size_t size) {
    ReleaseTo(ElementPool(), sizeof(TElement), element, size);
}

// Hands out raw storage; no constructor runs here.
void TElement::AllocateMany(size_t count, void** storage) {
    ElementPool().AllocateMany(count, storage);
}

} // namespace floodlib
