#include "tri/tri.h"

#include "base/parallel.h"
#include "report/memory.h"
#include "report/progress.h"
#include "report/report.h"
#include "tri/fronts.h"
#include "tri/made_triangles.h"
#include "tri/sites.h"
#include "xy/elements.h"
#include "xy/nodes.h"
#include "xy/points.h"

#include <array>
#include <cstdint>
#include <vector>

namespace floodlib {

namespace {

constexpr int kTooFewNodesError = 1234;

constexpr int kMinimumCornerMargin = 10;
// The triangles wait as node list positions. From about a million nodes on,
// the node list outgrows the caches: the triangles then wait as site ids, and
// their elements take the nodes from a table in the order of the sites, near
// which the front's triangles follow each other, instead of from all over the
// list.
constexpr size_t kSiteTableLeastNodes = size_t(1) << 20;

bool IsCorner(const TNode* node) {
    return node->Z == kCornerNodeZ;
}

// The four corner nodes around the data, placed from the box as it is before
// the first of them widens it.
void AddCornerNodes(TNodeList* nodes) {
    const int64_t minX = nodes->MinX, maxX = nodes->MaxX;
    const int64_t minY = nodes->MinY, maxY = nodes->MaxY;
    int64_t mx = (maxX - minX) / 2;
    int64_t my = (maxY - minY) / 2;
    if (mx <= kMinimumCornerMargin) {
        mx = kMinimumCornerMargin;
    }
    if (my <= kMinimumCornerMargin) {
        my = kMinimumCornerMargin;
    }
    const int64_t corners[4][2] = {{minX - mx, minY - my},
                                   {minX - mx, maxY + my},
                                   {maxX + mx, maxY + my},
                                   {maxX + mx, minY - my}};
    for (const auto& corner : corners) {
        nodes->Add(new TNode(nodes->MaxNr + 1, static_cast<int>(corner[0]),
                             static_cast<int>(corner[1]), kCornerNodeZ, kNoWsp));
    }
}

TElementSink::TMode WaitingMode(const TNodeList* nodes) {
    return nodes->size() >= kSiteTableLeastNodes ? TElementSink::TMode::BySiteId
                                                 : TElementSink::TMode::ByNodePosition;
}

// The sites of the corner nodes, the last four of the list.
std::array<int, 4> CornerIds(const TTriangulationSites& sites, const TNodeList* nodes) {
    std::array<int, 4> corners{};
    for (int k = 0; k < 4; ++k) {
        corners[k] = sites.IdOf(nodes->at(nodes->size() - 4 + k));
    }
    return corners;
}

// What the fronts leave: whether each triangle made has a corner node, and,
// where triangles wait as site ids, the nodes by site id they point into.
struct TFrontTriangles {
    std::vector<uint8_t> WithCorner;
    std::vector<TNode*> NodesBySite;
};

// The triangles of the nodes into sink, with the sites gone when it returns.
// On an error the triangles made before it become elements first.
TFrontTriangles MakeTriangles(TNodeList* nodes, const TElementSink& sink, int debug) {
    const TTriangulationSites sites(nodes);
    const TFrontTask task{sites, CornerIds(sites, nodes), nodes->size(), debug};
    const bool bySite = sink.Mode == TElementSink::TMode::BySiteId;
    TFrontTriangles made;
    try {
        made.WithCorner = MakeFrontTriangles(task, sink);
    } catch (...) {
        // The triangles made before the error stay in the list.
        if (bySite) {
            sink.Waiting->CreateElements(sites.NodesById(), sink.Elements);
        } else {
            sink.Waiting->CreateElements(*nodes, sink.Elements);
        }
        throw;
    }
    if (bySite && sink.Waiting->size() > 0) {
        made.NodesBySite = sites.NodesById();
    }
    return made;
}

bool HasSideMidpointOutside(const TElement* element, const TXYZList* boundary) {
    const TNode* corners[4] = {element->Node1, element->Node2, element->Node3, element->Node1};
    for (int side = 0; side < 3; ++side) {
        const TNode* p = corners[side];
        const TNode* q = corners[side + 1];
        const int x = static_cast<int>((static_cast<int64_t>(p->X) + q->X) / 2);
        const int y = static_cast<int>((static_cast<int64_t>(p->Y) + q->Y) / 2);
        if (boundary->LocatePoint(x, y) == 0) {
            return true;
        }
    }
    return false;
}

// Whether each element goes, decided on the threads.
std::vector<uint8_t> SurplusFlags(const TElementList& elements, size_t firstNew,
                                  const std::vector<uint8_t>& withCorner,
                                  const TXYZList* boundary) {
    constexpr size_t kElementsPerRange = 65536;
    const bool clip = boundary != nullptr && !boundary->empty();
    std::vector<uint8_t> surplus(elements.size());
    ForRanges(elements.size(), kElementsPerRange, [&](int, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const TElement* element = elements[i];
            const bool corner = i >= firstNew
                                    ? withCorner[i - firstNew] != 0
                                    : IsCorner(element->Node1) || IsCorner(element->Node2) ||
                                          IsCorner(element->Node3);
            surplus[i] = corner || (clip && HasSideMidpointOutside(element, boundary));
        }
    });
    return surplus;
}

// The elements from firstNew on are those just made, whose corner flags are
// known without reading their nodes again.
void DeleteSurplusElements(TElementList* elements, size_t firstNew,
                           const std::vector<uint8_t>& withCorner, const TXYZList* boundary,
                           int debug) {
    WriteProgress("->Löschen der überschüssigen Elemente gestartet\n");
    const std::vector<uint8_t> surplus = SurplusFlags(*elements, firstNew, withCorner, boundary);
    int kept = 0;
    for (size_t i = 0; i < elements->size(); ++i) {
        if (surplus[i] != 0) {
            (*elements)[i]->Type = 0;
            continue;
        }
        ++kept;
        if (CounterDue(debug, kept, 5000, 50000)) {
            WriteProgress("%d von %d Elementen überprüft\n", kept,
                          static_cast<int>(elements->size()));
        }
    }
    WriteProgress("<-Löschen der überschüssigen Elemente beendet\n");
}

} // namespace

bool Triangulate(TNodeList* nodes, TElementList* elements, TXYZList* boundary, int debug) {
    WriteProgress("->Triangulierung der Knoten gestartet\n");
    if (nodes->size() < 3) {
        WriteError(kTooFewNodesError,
                   "Es sind im DGM nur %d Knoten vorhanden.\n"
                   "Es werden aber mindestens 3 Knoten benötigt\n",
                   static_cast<int>(nodes->size()));
    }
    nodes->Shift();
    AddCornerNodes(nodes);
    nodes->Sort(nullptr, ForItems);
    nodes->ClearEdgeIndex();

    elements->Reserve(static_cast<unsigned>(nodes->size() * kElementsPerNode));
    WriteProgress("Kapazität der Elementliste wurde auf %d erhöht\n",
                  static_cast<int>(elements->capacity()));
    const size_t firstNew = elements->size();
    TMadeTriangles waiting;
    const TElementSink sink{elements, &waiting, WaitingMode(nodes)};
    TFrontTriangles made = MakeTriangles(nodes, sink, debug);
    // The sites and the mesh are gone: their memory serves the elements.
    ReturnFreedMemory();
    waiting.CreateElements(sink.Mode == TElementSink::TMode::BySiteId ? made.NodesBySite : *nodes,
                           elements);
    // The table's memory is free for the deletion pass and the caller.
    std::vector<TNode*>().swap(made.NodesBySite);
    nodes->Unshift();
    DeleteSurplusElements(elements, firstNew, made.WithCorner, boundary, debug);
    WriteProgress("<-Triangulierung der Knoten beendet\n");
    return true;
}

} // namespace floodlib
