#include "tri/tri.h"

#include "report/progress.h"
#include "report/report.h"
#include "report/source_files.h"
#include "tri/delaunay.h"
#include "tri/sites.h"
#include "xy/elements.h"
#include "xy/list_rules.h"
#include "xy/nodes.h"
#include "xy/points.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kTooFewNodesError = 1234;
constexpr int kSideExistsLine = 272;
constexpr int kOtherSideExistsLine = 276;

constexpr int kMinimumCornerMargin = 10;
constexpr double kElementsPerNode = 2.2;
constexpr int kFreeProgressInterval = 100000;
constexpr long long kProgressInterval = 5000;
constexpr long long kDebugProgressInterval = 1000;
constexpr int kDebugChecksLevel = 8;

// The coarse clock is read after every step: a few milliseconds of
// resolution are plenty for lines seconds apart, and it costs far less.
long long NowMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool IsCorner(const TNode* node) {
    return node->Z == kCornerNodeZ;
}

// The front of the triangulation: directed edges between sites, processed
// strictly in the order they were appended. Every edge but the first is also
// chained at its start site so that an edge a -> b can be found among the
// few edges leaving a. It reports its capacity and its release in the words
// of an edge list.
class TFront {
public:
    struct TFrontEdge {
        int From;
        int To;
        int NextFromSameSite;
        // The mesh's half-edge To -> From, whose triangle is the one this
        // edge still lacks; -1 when not known.
        int Reverse;
    };

    TFront(const TTriangulationSites& sites, unsigned capacity)
        : Sites(sites), FirstFrom(sites.Sites.size(), -1) {
        Edges.reserve(capacity);
        WriteProgress("Kapazität der Kantenliste wurde auf %d erhöht\n",
                      static_cast<int>(Edges.capacity()));
    }

    // An edge that is never found by Contains (the starting edge).
    void Append(int from, int to, int reverse) {
        RejectNegativeNumbers(from, to);
        GrowIfFull(Edges, "Kantenliste");
        Edges.push_back({from, to, -1, reverse});
    }

    void AppendChained(int from, int to, int reverse) {
        Append(from, to, reverse);
        Edges.back().NextFromSameSite = FirstFrom[from];
        FirstFrom[from] = static_cast<int>(Edges.size()) - 1;
    }

    bool Contains(int from, int to) const {
        for (int edge = FirstFrom[from]; edge >= 0; edge = Edges[edge].NextFromSameSite) {
            if (Edges[edge].To == to) {
                return true;
            }
        }
        return false;
    }

    void ReportRelease() const {
        const int total = static_cast<int>(Edges.size());
        for (int freed = kFreeProgressInterval; freed <= total; freed += kFreeProgressInterval) {
            ReportFreedSoFar(freed, total, kFreeProgressInterval);
        }
        ReportFreedAll(total);
    }

    std::vector<TFrontEdge> Edges;

private:
    // An edge at a node with a negative number fails as the edge's
    // constructor reports it.
    void RejectNegativeNumbers(int from, int to) const {
        if (Sites.Sites[from].Nr < 0 || Sites.Sites[to].Nr < 0) {
            static_cast<void>(TEdge(Sites.Sites[from].Node, Sites.Sites[to].Node));
        }
    }

    const TTriangulationSites& Sites;
    std::vector<int> FirstFrom;
};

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

// The sites and, where their coordinates allow exact predicates, their
// Delaunay mesh, from which the third sites are read.
struct TTriangulation {
    const TTriangulationSites& Sites;
    const TDelaunayMesh* Mesh;
};

// The mesh's half-edges of the new sides b -> best and best -> a of the
// triangle on the left of the half-edge ab, reversed: the sides where the
// front still lacks a triangle.
struct TNewSides {
    int AcrossBBest = -1;
    int AcrossBestA = -1;
    int AcrossAB = -1;
};

// The third site of the triangle on the left of a -> b, read from the mesh
// when the front edge knows its half-edge and the mesh's site is one the
// search may choose; the search decides otherwise.
int ThirdSite(const TTriangulation& work, int a, int b, int reverse, TNewSides* sides) {
    const TDelaunayMesh* mesh = work.Mesh;
    if (mesh != nullptr && reverse >= 0) {
        const int apex = mesh->Apex(reverse);
        if (work.Sites.IsCandidate(a, b, apex)) {
            work.Sites.CheckCircleAccuracy(a, b, apex);
            sides->AcrossBBest = mesh->Twin(TDelaunayMesh::Next(reverse));
            sides->AcrossBestA = mesh->Twin(TDelaunayMesh::Previous(reverse));
            sides->AcrossAB = mesh->Twin(reverse);
            return apex;
        }
    }
    return work.Sites.FindThirdSite(a, b);
}

// Builds the triangle on the side of the front edge at index that has none
// yet and appends its two new sides; answers the index of the next edge.
int TriangulateEdge(const TTriangulation& work, TElementList* elements, TFront* front,
                    std::vector<uint8_t>* withCorner, int index, int debug) {
    const TTriangulationSites& sites = work.Sites;
    const int a = front->Edges[index].To;
    const int b = front->Edges[index].From;
    if (index != 0 && sites.Sites[a].Corner != 0 && sites.Sites[b].Corner != 0) {
        return index + 1;
    }
    if (front->Contains(a, b)) {
        return index + 1;
    }
    TNewSides sides;
    const int best = ThirdSite(work, a, b, front->Edges[index].Reverse, &sides);
    if (best < 0) {
        return index + 1;
    }
    if (debug >= kDebugChecksLevel) {
        if (front->Contains(b, best)) {
            WriteCriticalError(
                kTriFile, kSideExistsLine,
                "Kante %d in Bearbeitung.\nDie Kante %d - %d wurde bereits erzeugt\n", index,
                sites.Sites[b].Nr, sites.Sites[best].Nr);
        }
        if (front->Contains(best, a)) {
            WriteCriticalError(
                kTriFile, kOtherSideExistsLine,
                "Kante %d in Bearbeitung.\nDie Kante %d - %d wurde bereits erzeugt\n", index,
                sites.Sites[best].Nr, sites.Sites[a].Nr);
        }
    }
    if (index == 0) {
        front->AppendChained(a, b, sides.AcrossAB);
    }
    front->AppendChained(b, best, sides.AcrossBBest);
    front->AppendChained(best, a, sides.AcrossBestA);
    const TSite& siteA = sites.Sites[a];
    const TSite& siteB = sites.Sites[b];
    const TSite& siteBest = sites.Sites[best];
    elements->Add(new TElement(siteA.Node, siteB.Node, siteBest.Node));
    withCorner->push_back(siteA.Corner | siteB.Corner | siteBest.Corner);
    return index + 1;
}

// The mesh needs exact predicates and every other site strictly inside the
// square of the corner nodes.
bool MeshApplies(const TTriangulationSites& sites, const int corners[4]) {
    if (!sites.IsSmallSpan() || *std::min_element(corners, corners + 4) < 0) {
        return false;
    }
    const TSite& lowerLeft = sites.Sites[corners[0]];
    const TSite& upperRight = sites.Sites[corners[2]];
    for (size_t id = 0; id < sites.Sites.size(); ++id) {
        const TSite& site = sites.Sites[id];
        const bool corner = int(id) == corners[0] || int(id) == corners[1] ||
                            int(id) == corners[2] || int(id) == corners[3];
        if (!corner && (site.X <= lowerLeft.X || site.X >= upperRight.X || site.Y <= lowerLeft.Y ||
                        site.Y >= upperRight.Y)) {
            return false;
        }
    }
    return true;
}

void WriteElementProgress(const TElementList* elements, const TNodeList* nodes, long long elapsed) {
    const int made = static_cast<int>(elements->size());
    const int expected = 2 * static_cast<int>(nodes->size());
    WriteProgress("%d von ca. %d Elementen erzeugt\n", made, expected);
    if (made > 0) {
        const double w = made;
        const double u = expected;
        const double rate = elapsed / w;
        const double factor = (w * rate + u * 0.2 - w * 0.2) / u;
        const double remaining = (u - w) * factor;
        WriteProgress("Dauer bisher: %.0f sec -> Dauer noch ca. %.0f sec\n", elapsed * 0.001,
                      remaining * 0.001);
    }
}

// Answers for every element made whether it has a corner node.
std::vector<uint8_t> RunFront(const TTriangulation& work, const int corners[4], TNodeList* nodes,
                              TElementList* elements, int debug) {
    const unsigned capacity =
        static_cast<unsigned>(nodes->size() * kElementsPerNode * kElementsPerNode);
    TFront front(work.Sites, capacity);
    const int first = work.Mesh != nullptr ? work.Mesh->FindHalfEdge(corners[1], corners[0]) : -1;
    front.Append(corners[0], corners[1], first);

    std::vector<uint8_t> withCorner;
    withCorner.reserve(elements->capacity() - elements->size());
    const long long interval = debug >= 2 ? kDebugProgressInterval : kProgressInterval;
    const long long start = NowMilliseconds();
    long long nextProgress = start + interval;
    int index = 0;
    while (static_cast<int>(front.Edges.size()) > index) {
        index = TriangulateEdge(work, elements, &front, &withCorner, index, debug);
        const long long now = NowMilliseconds();
        if (now > nextProgress) {
            nextProgress = now + interval;
            WriteElementProgress(elements, nodes, now - start);
        }
    }
    WriteProgress("->Freigeben des Speichers der Kanten gestartet\n");
    front.ReportRelease();
    WriteProgress("<-Freigeben des Speichers der Kanten beendet\n");
    return withCorner;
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

// The elements from firstNew on are those just made, whose corner flags are
// known without reading their nodes again.
void DeleteSurplusElements(TElementList* elements, size_t firstNew,
                           const std::vector<uint8_t>& withCorner, const TXYZList* boundary,
                           int debug) {
    WriteProgress("->Löschen der überschüssigen Elemente gestartet\n");
    const bool clip = boundary != nullptr && !boundary->empty();
    int kept = 0;
    for (size_t i = 0; i < elements->size(); ++i) {
        TElement* element = (*elements)[i];
        const bool corner = i >= firstNew ? withCorner[i - firstNew] != 0
                                          : IsCorner(element->Node1) || IsCorner(element->Node2) ||
                                                IsCorner(element->Node3);
        if (corner || (clip && HasSideMidpointOutside(element, boundary))) {
            element->Type = 0;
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
    nodes->Sort();
    nodes->ClearEdgeIndex();

    elements->Reserve(static_cast<unsigned>(nodes->size() * kElementsPerNode));
    WriteProgress("Kapazität der Elementliste wurde auf %d erhöht\n",
                  static_cast<int>(elements->capacity()));
    const size_t firstNew = elements->size();
    std::vector<uint8_t> withCorner;
    {
        const TTriangulationSites sites(nodes);
        int corners[4];
        for (int k = 0; k < 4; ++k) {
            corners[k] = sites.IdOf(nodes->at(nodes->size() - 4 + k));
        }
        std::unique_ptr<TDelaunayMesh> mesh;
        if (MeshApplies(sites, corners)) {
            mesh = std::make_unique<TDelaunayMesh>(sites.Sites, corners);
        }
        withCorner = RunFront({sites, mesh.get()}, corners, nodes, elements, debug);
    }
    nodes->Unshift();
    DeleteSurplusElements(elements, firstNew, withCorner, boundary, debug);
    WriteProgress("<-Triangulierung der Knoten beendet\n");
    return true;
}
