#include "tri/tri.h"

#include "report/memory.h"
#include "report/progress.h"
#include "report/report.h"
#include "report/source_files.h"
#include "tools/parallel.h"
#include "tri/delaunay.h"
#include "tri/edge_queue.h"
#include "tri/made_triangles.h"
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
// A step takes well under a microsecond: the clock is read after every few.
constexpr int kStepsPerClockReading = 64;
// From about a million nodes on, the node list outgrows the caches: the
// triangles then wait as site ids, and their elements take the nodes from a
// table in the order of the sites, near which the front's triangles follow
// each other, instead of from all over the list.
constexpr size_t kSiteTableLeastNodes = size_t(1) << 20;

// The coarse clock: a few milliseconds of resolution are plenty for lines
// seconds apart, and it costs far less than the precise one.
long long NowMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool IsCorner(const TNode* node) {
    return node->Z == kCornerNodeZ;
}

// What every step of the front shares: the sites, the element list, the
// triangles whose elements are created later (null: each at once) with
// whether they wait as site ids or as node list positions, and for each
// triangle made whether it has a corner node.
struct TFrontRun {
    const TTriangulationSites& Sites;
    TElementList* Elements;
    TMadeTriangles* Later;
    bool KeysBySite;
    int Debug;
    std::vector<uint8_t> WithCorner;
};

unsigned WaitingKey(const TFrontRun& run, int id) {
    return run.KeysBySite ? unsigned(id) : run.Sites.Sites[id].NodeIndex;
}

int MadeCount(const TFrontRun& run) {
    const size_t later = run.Later != nullptr ? run.Later->size() : 0;
    return static_cast<int>(run.Elements->size() + later);
}

// An edge at a node with a negative number fails as the edge's constructor
// reports it.
void RejectNegativeNumbers(const TTriangulationSites& sites, int from, int to) {
    if (sites.Sites[from].Nr < 0 || sites.Sites[to].Nr < 0) {
        static_cast<void>(TEdge(sites.NodeOf(from), sites.NodeOf(to)));
    }
}

bool BothCorners(const TTriangulationSites& sites, int a, int b) {
    return sites.Sites[a].Corner != 0 && sites.Sites[b].Corner != 0;
}

void MakeTriangle(TFrontRun& run, int a, int b, int c) {
    const TSite& siteA = run.Sites.Sites[a];
    const TSite& siteB = run.Sites.Sites[b];
    const TSite& siteC = run.Sites.Sites[c];
    if (run.Later != nullptr) {
        run.Later->Add(WaitingKey(run, a), WaitingKey(run, b), WaitingKey(run, c));
    } else {
        run.Elements->Add(
            new TElement(run.Sites.NodeOf(a), run.Sites.NodeOf(b), run.Sites.NodeOf(c)));
    }
    run.WithCorner.push_back(siteA.Corner | siteB.Corner | siteC.Corner);
}

// The front as a queue of directed edges between sites, processed strictly in
// the order they were appended. Every edge but the first is also chained at
// its start site so that an edge a -> b can be found among the few edges
// leaving a. It serves wherever the mesh cannot.
class TSearchFront {
public:
    struct TFrontEdge {
        int From;
        int To;
        int NextFromSameSite;
    };

    TSearchFront(const TTriangulationSites& sites, unsigned capacity)
        : Sites(sites), FirstFrom(sites.Sites.size(), -1) {
        Edges.reserve(capacity);
    }

    // An edge that is never found by Contains (the starting edge).
    void Append(int from, int to) {
        RejectNegativeNumbers(Sites, from, to);
        GrowIfFull(Edges, "Kantenliste");
        Edges.push_back({from, to, -1});
    }

    void AppendChained(int from, int to) {
        Append(from, to);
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

    std::vector<TFrontEdge> Edges;

private:
    const TTriangulationSites& Sites;
    std::vector<int> FirstFrom;
};

// The front while the mesh supplies the triangles. An edge from -> to is kept
// as the mesh's half-edge to -> from, whose triangle is the one the edge still
// lacks (-1 on the outline of the corner square, which has nothing outside).
// All triangles made are the mesh's, so the front holds an edge a -> b, other
// than the edge it was started with, exactly when the triangle on the left
// of a -> b has been made: one flag per mesh triangle tells.
// With two edges per triangle it never outgrows the capacity reported for
// the front.
class TMeshFront {
public:
    TMeshFront(const TTriangulationSites& sites, const TDelaunayMesh& mesh)
        : Made(mesh.TriangleCount(), 0), Sites(sites) {}

    void Append(int from, int to, int reverse) {
        RejectNegativeNumbers(Sites, from, to);
        Edges.push_back(reverse);
    }

    TEdgeQueue Edges;
    std::vector<uint8_t> Made;

private:
    const TTriangulationSites& Sites;
};

void RaiseSideExists(int line, int index, const TTriangulationSites& sites, int from, int to) {
    WriteCriticalError(kTriFile, line,
                       "Kante %d in Bearbeitung.\nDie Kante %d - %d wurde bereits erzeugt\n", index,
                       sites.Sites[from].Nr, sites.Sites[to].Nr);
}

// Builds the triangle on the side of the front edge at index that has none
// yet, with the third site from the search, and appends its two new sides.
void SearchStep(TFrontRun& run, TSearchFront* front, int index) {
    const TTriangulationSites& sites = run.Sites;
    const int a = front->Edges[index].To;
    const int b = front->Edges[index].From;
    if ((index != 0 && BothCorners(sites, a, b)) || front->Contains(a, b)) {
        return;
    }
    const int best = sites.FindThirdSite(a, b);
    if (best < 0) {
        return;
    }
    if (run.Debug >= kDebugChecksLevel) {
        if (front->Contains(b, best)) {
            RaiseSideExists(kSideExistsLine, index, sites, b, best);
        }
        if (front->Contains(best, a)) {
            RaiseSideExists(kOtherSideExistsLine, index, sites, best, a);
        }
    }
    if (index == 0) {
        front->AppendChained(a, b);
    }
    front->AppendChained(b, best);
    front->AppendChained(best, a);
    MakeTriangle(run, a, b, best);
}

// The steps wander over the whole mesh, so the step at index starts loading
// the triangle of a later edge, and the sites of the triangle of an edge in
// between, whose corners are loaded by then. Always inlined: as a function
// of its own the compiler finds it free of effects and drops the call.
[[gnu::always_inline]] inline void PrefetchAhead(const TTriangulationSites& sites,
                                                 const TDelaunayMesh& mesh, const TMeshFront& front,
                                                 int index) {
    constexpr int kTriangleAhead = 16;
    constexpr int kSitesAhead = 8;
    const int edges = static_cast<int>(front.Edges.size());
    if (index + kTriangleAhead < edges && front.Edges[index + kTriangleAhead] >= 0) {
        const int h = front.Edges[index + kTriangleAhead];
        mesh.Prefetch(h);
        __builtin_prefetch(&front.Made[h / 3]);
    }
    if (index + kSitesAhead < edges && front.Edges[index + kSitesAhead] >= 0) {
        const int h = front.Edges[index + kSitesAhead];
        __builtin_prefetch(&sites.Sites[mesh.Start(h)]);
        __builtin_prefetch(&sites.Sites[mesh.Start(TDelaunayMesh::Next(h))]);
        __builtin_prefetch(&sites.Sites[mesh.Apex(h)]);
    }
}

// The same step with the triangle read from the mesh. The mesh's triangle is
// the one the search chooses whenever its third site is among the search's
// candidates; where it is not, the search decides, and false is returned if
// the search then finds a site after all (the mesh no longer applies). The
// new sides b -> best and best -> a belong to the triangle just made, so the
// consistency checks of the search step hold by construction.
bool MeshStep(TFrontRun& run, const TDelaunayMesh& mesh, TMeshFront* front, int index) {
    const TTriangulationSites& sites = run.Sites;
    front->Edges.DropBefore(index);
    PrefetchAhead(sites, mesh, *front, index);
    const int reverse = front->Edges[index];
    if (reverse < 0) {
        return true;
    }
    const int a = mesh.Start(reverse);
    const int b = mesh.Start(TDelaunayMesh::Next(reverse));
    const int triangle = reverse / 3;
    if ((index != 0 && BothCorners(sites, a, b)) || front->Made[triangle] != 0) {
        return true;
    }
    const int best = mesh.Apex(reverse);
    if (!sites.IsCandidate(a, b, best)) {
        return sites.FindThirdSite(a, b) < 0;
    }
    sites.CheckCircleAccuracy(a, b, best);
    front->Made[triangle] = 1;
    if (index == 0) {
        front->Append(a, b, mesh.Twin(reverse));
    }
    front->Append(b, best, mesh.Twin(TDelaunayMesh::Next(reverse)));
    front->Append(best, a, mesh.Twin(TDelaunayMesh::Previous(reverse)));
    MakeTriangle(run, a, b, best);
    return true;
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

void WriteElementProgress(int made, const TNodeList* nodes, long long elapsed) {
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

// Runs step(index) for every edge of the front in turn, while edges() tells
// how many it holds, with a progress line per interval. Stops early, with
// false, when a step answers false.
template <class Step, class Count>
bool RunSteps(const TFrontRun& run, const TNodeList* nodes, Step step, Count edges) {
    const long long interval = run.Debug >= 2 ? kDebugProgressInterval : kProgressInterval;
    const long long start = NowMilliseconds();
    long long nextProgress = start + interval;
    for (int index = 0; index < edges(); ++index) {
        if (!step(index)) {
            return false;
        }
        if (index % kStepsPerClockReading != 0) {
            continue;
        }
        const long long now = NowMilliseconds();
        if (now > nextProgress) {
            nextProgress = now + interval;
            WriteElementProgress(MadeCount(run), nodes, now - start);
        }
    }
    return true;
}

void ReportFrontRelease(int total) {
    WriteProgress("->Freigeben des Speichers der Kanten gestartet\n");
    for (int freed = kFreeProgressInterval; freed <= total; freed += kFreeProgressInterval) {
        ReportFreedSoFar(freed, total, kFreeProgressInterval);
    }
    ReportFreedAll(total);
    WriteProgress("<-Freigeben des Speichers der Kanten beendet\n");
}

// The front with the mesh's triangles; false when the mesh stopped applying.
// Answers the number of edges the front held in edgeCount.
bool RunMeshFront(TFrontRun& run, const TDelaunayMesh& mesh, const int corners[4], TNodeList* nodes,
                  int* edgeCount) {
    TMeshFront front(run.Sites, mesh);
    front.Append(corners[0], corners[1], mesh.FindHalfEdge(corners[1], corners[0]));
    const bool applied = RunSteps(
        run, nodes, [&](int index) { return MeshStep(run, mesh, &front, index); },
        [&] { return static_cast<int>(front.Edges.size()); });
    *edgeCount = static_cast<int>(front.Edges.size());
    return applied;
}

int RunSearchFront(TFrontRun& run, const int corners[4], unsigned capacity, TNodeList* nodes) {
    TSearchFront front(run.Sites, capacity);
    front.Append(corners[0], corners[1]);
    RunSteps(
        run, nodes,
        [&](int index) {
            SearchStep(run, &front, index);
            return true;
        },
        [&] { return static_cast<int>(front.Edges.size()); });
    return static_cast<int>(front.Edges.size());
}

void DeleteElementsFrom(TElementList* elements, size_t first) {
    for (size_t i = first; i < elements->size(); ++i) {
        delete (*elements)[i];
    }
    elements->resize(first);
}

// Triangulates the sites from the first edge, the left side of the corner
// square, and answers for every triangle made whether it has a corner node.
// The mesh, where given, supplies the triangles; should it stop applying, the
// triangles made so far are dropped and the search makes them all. The mesh's
// triangles go to later when the element list has room for all of them, to
// become elements once the mesh and the sites are gone (with room, no line
// of the list's growth can come in between), as site ids when keysBySite;
// the search makes elements.
std::vector<uint8_t> RunFront(const TTriangulationSites& sites, const TDelaunayMesh* mesh,
                              const int corners[4], TNodeList* nodes, TElementList* elements,
                              TMadeTriangles* later, bool keysBySite, int debug) {
    const unsigned capacity =
        static_cast<unsigned>(nodes->size() * kElementsPerNode * kElementsPerNode);
    WriteProgress("Kapazität der Kantenliste wurde auf %d erhöht\n", static_cast<int>(capacity));

    TFrontRun run{sites, elements, nullptr, keysBySite, debug, {}};
    run.WithCorner.reserve(elements->capacity() - elements->size());
    const size_t firstNew = elements->size();
    int edgeCount = 0;
    if (mesh != nullptr) {
        const size_t room = elements->capacity() - elements->size();
        run.Later = room >= size_t(mesh->TriangleCount()) ? later : nullptr;
        if (RunMeshFront(run, *mesh, corners, nodes, &edgeCount)) {
            ReportFrontRelease(edgeCount);
            return run.WithCorner;
        }
        later->Clear();
        run.Later = nullptr;
        DeleteElementsFrom(elements, firstNew);
        run.WithCorner.clear();
    }
    edgeCount = RunSearchFront(run, corners, capacity, nodes);
    ReportFrontRelease(edgeCount);
    return run.WithCorner;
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
        const bool corner = IsCornerId(corners, int(id));
        if (!corner && (site.X <= lowerLeft.X || site.X >= upperRight.X || site.Y <= lowerLeft.Y ||
                        site.Y >= upperRight.Y)) {
            return false;
        }
    }
    return true;
}

// The triangles of the nodes, with the sites, the mesh and the front gone
// when it returns; see RunFront. With nodesBySite given, the triangles in
// later wait as site ids, and nodesBySite receives the nodes by site id. On
// an error the triangles made before it become elements first.
std::vector<uint8_t> MakeTriangles(TNodeList* nodes, TElementList* elements, TMadeTriangles* later,
                                   std::vector<TNode*>* nodesBySite, int debug) {
    const TTriangulationSites sites(nodes);
    int corners[4];
    for (int k = 0; k < 4; ++k) {
        corners[k] = sites.IdOf(nodes->at(nodes->size() - 4 + k));
    }
    std::unique_ptr<TDelaunayMesh> mesh;
    if (MeshApplies(sites, corners)) {
        mesh = std::make_unique<TDelaunayMesh>(sites.Sites, corners);
        // What the build freed would stay resident beside the front's
        // triangles.
        ReturnFreedMemory();
    }
    std::vector<uint8_t> withCorner;
    try {
        withCorner = RunFront(sites, mesh.get(), corners, nodes, elements, later,
                              nodesBySite != nullptr, debug);
    } catch (...) {
        // The triangles made before the error stay in the list.
        if (nodesBySite != nullptr) {
            later->CreateElements(sites.NodesById(), elements);
        } else {
            later->CreateElements(*nodes, elements);
        }
        throw;
    }
    if (nodesBySite != nullptr && later->size() > 0) {
        mesh.reset();
        *nodesBySite = sites.NodesById();
    }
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
    nodes->Sort(nullptr, ForItems);
    nodes->ClearEdgeIndex();

    elements->Reserve(static_cast<unsigned>(nodes->size() * kElementsPerNode));
    WriteProgress("Kapazität der Elementliste wurde auf %d erhöht\n",
                  static_cast<int>(elements->capacity()));
    const size_t firstNew = elements->size();
    const bool keysBySite = nodes->size() >= kSiteTableLeastNodes;
    TMadeTriangles later;
    std::vector<TNode*> nodesBySite;
    const std::vector<uint8_t> withCorner =
        MakeTriangles(nodes, elements, &later, keysBySite ? &nodesBySite : nullptr, debug);
    // The sites and the mesh are gone: their memory serves the elements.
    ReturnFreedMemory();
    later.CreateElements(keysBySite ? nodesBySite : *nodes, elements);
    // The table's memory is free for the deletion pass and the caller.
    std::vector<TNode*>().swap(nodesBySite);
    nodes->Unshift();
    DeleteSurplusElements(elements, firstNew, withCorner, boundary, debug);
    WriteProgress("<-Triangulierung der Knoten beendet\n");
    return true;
}
