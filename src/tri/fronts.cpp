#include "tri/fronts.h"

#include "report/memory.h"
#include "report/progress.h"
#include "report/report.h"
#include "report/source_files.h"
#include "tri/delaunay.h"
#include "tri/edge_queue.h"
#include "tri/made_triangles.h"
#include "tri/sites.h"
#include "xy/elements.h"
#include "xy/list_rules.h"
#include "xy/nodes.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <utility>

namespace floodlib {

namespace {

constexpr int kSideExistsLine = 272;
constexpr int kOtherSideExistsLine = 276;

constexpr int kFreeProgressInterval = 100000;
constexpr long long kProgressInterval = 5000;
constexpr long long kDebugProgressInterval = 1000;
constexpr int kDebugChecksLevel = 8;
// A step takes well under a microsecond: the clock is read after every few.
constexpr int kStepsPerClockReading = 64;

// The coarse clock: a few milliseconds of resolution are plenty for lines
// seconds apart, and it costs far less than the precise one.
long long NowMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// What every step of a front shares: the task, where the triangles go and for
// each triangle made whether it has a corner node.
struct TFrontRun {
    const TFrontTask& Task;
    TElementSink Sink;
    std::vector<uint8_t> WithCorner;
};

TFrontRun StartRun(const TFrontTask& task, const TElementSink& sink) {
    TFrontRun run{task, sink, {}};
    run.WithCorner.reserve(sink.Elements->capacity() - sink.Elements->size());
    return run;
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
    const TTriangulationSites& sites = run.Task.Sites;
    run.Sink.Add(sites, a, b, c);
    run.WithCorner.push_back(sites.Sites[a].Corner | sites.Sites[b].Corner | sites.Sites[c].Corner);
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
    const TTriangulationSites& sites = run.Task.Sites;
    const int a = front->Edges[index].To;
    const int b = front->Edges[index].From;
    if ((index != 0 && BothCorners(sites, a, b)) || front->Contains(a, b)) {
        return;
    }
    const int best = sites.FindThirdSite(a, b);
    if (best < 0) {
        return;
    }
    if (run.Task.Debug >= kDebugChecksLevel) {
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
    const TTriangulationSites& sites = run.Task.Sites;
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

void WriteElementProgress(int made, size_t nodeCount, long long elapsed) {
    const int expected = 2 * static_cast<int>(nodeCount);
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
template <class Step, class Count> bool RunSteps(const TFrontRun& run, Step step, Count edges) {
    const long long interval = run.Task.Debug >= 2 ? kDebugProgressInterval : kProgressInterval;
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
            WriteElementProgress(static_cast<int>(run.Sink.Count()), run.Task.NodeCount,
                                 now - start);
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

void DeleteElementsFrom(TElementList* elements, size_t first) {
    for (size_t i = first; i < elements->size(); ++i) {
        delete (*elements)[i];
    }
    elements->resize(first);
}

// The edges reserved for the search front; the line that reports them comes
// whichever front runs.
unsigned EdgeCapacity(const TFrontTask& task) {
    return static_cast<unsigned>(task.NodeCount * kElementsPerNode * kElementsPerNode);
}

// The mesh's triangles wait when the element list has room for all of them,
// to become elements once the mesh and the sites are gone: with room, no line
// of the list's growth can come in between.
TElementSink MeshFrontSink(const TElementSink& sink, const TDelaunayMesh& mesh) {
    const size_t room = sink.Elements->capacity() - sink.Elements->size();
    return room >= size_t(mesh.TriangleCount()) ? sink : sink.AtOnce();
}

} // namespace

void TElementSink::Add(const TTriangulationSites& sites, int a, int b, int c) const {
    switch (Mode) {
    case TMode::AtOnce:
        Elements->Add(new TElement(sites.NodeOf(a), sites.NodeOf(b), sites.NodeOf(c)));
        return;
    case TMode::ByNodePosition:
        Waiting->Add(sites.Sites[a].NodeIndex, sites.Sites[b].NodeIndex, sites.Sites[c].NodeIndex);
        return;
    case TMode::BySiteId:
        Waiting->Add(unsigned(a), unsigned(b), unsigned(c));
        return;
    }
}

size_t TElementSink::Count() const {
    return Elements->size() + Waiting->size();
}

bool MeshApplies(const TTriangulationSites& sites, const std::array<int, 4>& corners) {
    if (!sites.IsSmallSpan() || *std::min_element(corners.begin(), corners.end()) < 0) {
        return false;
    }
    const TSite& lowerLeft = sites.Sites[corners[0]];
    const TSite& upperRight = sites.Sites[corners[2]];
    for (size_t id = 0; id < sites.Sites.size(); ++id) {
        const TSite& site = sites.Sites[id];
        const bool corner = IsCornerId(corners.data(), int(id));
        if (!corner && (site.X <= lowerLeft.X || site.X >= upperRight.X || site.Y <= lowerLeft.Y ||
                        site.Y >= upperRight.Y)) {
            return false;
        }
    }
    return true;
}

TFrontResult RunSearchFront(const TFrontTask& task, const TElementSink& sink) {
    TFrontRun run = StartRun(task, sink);
    TSearchFront front(task.Sites, EdgeCapacity(task));
    front.Append(task.Corners[0], task.Corners[1]);
    RunSteps(
        run,
        [&](int index) {
            SearchStep(run, &front, index);
            return true;
        },
        [&] { return static_cast<int>(front.Edges.size()); });
    return {std::move(run.WithCorner), front.Edges.size()};
}

std::optional<TFrontResult> RunMeshFront(const TFrontTask& task, const TDelaunayMesh& mesh,
                                         const TElementSink& sink) {
    TFrontRun run = StartRun(task, sink);
    const size_t firstNew = sink.Elements->size();
    TMeshFront front(task.Sites, mesh);
    front.Append(task.Corners[0], task.Corners[1],
                 mesh.FindHalfEdge(task.Corners[1], task.Corners[0]));
    const bool applied = RunSteps(
        run, [&](int index) { return MeshStep(run, mesh, &front, index); },
        [&] { return static_cast<int>(front.Edges.size()); });
    if (!applied) {
        sink.Waiting->Clear();
        DeleteElementsFrom(sink.Elements, firstNew);
        return std::nullopt;
    }
    return TFrontResult{std::move(run.WithCorner), front.Edges.size()};
}

std::vector<uint8_t> MakeFrontTriangles(const TFrontTask& task, const TElementSink& sink) {
    std::unique_ptr<TDelaunayMesh> mesh;
    if (MeshApplies(task.Sites, task.Corners)) {
        mesh = std::make_unique<TDelaunayMesh>(task.Sites.Sites, task.Corners.data());
        // What the build freed would stay resident beside the front's
        // triangles.
        ReturnFreedMemory();
    }
    WriteProgress("Kapazität der Kantenliste wurde auf %d erhöht\n",
                  static_cast<int>(EdgeCapacity(task)));
    std::optional<TFrontResult> made;
    if (mesh != nullptr) {
        made = RunMeshFront(task, *mesh, MeshFrontSink(sink, *mesh));
    }
    if (!made) {
        made = RunSearchFront(task, sink.AtOnce());
    }
    ReportFrontRelease(static_cast<int>(made->Edges));
    return std::move(made->WithCorner);
}

} // namespace floodlib
