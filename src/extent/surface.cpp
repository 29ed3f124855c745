#include "extent/surface.h"

#include "base/parallel.h"
#include "extent/joined_nodes.h"
#include "plane/geometry.h"
#include "report/memory.h"
#include "report/progress.h"
#include "report/report.h"
#include "xy/nodes.h"
#include "xy/profiles.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <queue>

namespace floodlib {

namespace {

// The nodes a thread takes at least.
constexpr size_t kNodesPerRange = 16384;
// The edges a thread joins at least.
constexpr size_t kEdgesPerRange = 65536;

struct THeapEntry {
    double Distance;
    int Node;
    int Trace;
    bool operator>(const THeapEntry& other) const { return Distance > other.Distance; }
};

using TMinHeap = std::priority_queue<THeapEntry, std::vector<THeapEntry>, std::greater<>>;

// Two labels per node, each a trace with its distance: tentative until the
// heap settles it. A third trace may only take the place of an unsettled
// label farther than itself: distances only shrink, so the two nearest
// traces are never pushed out. Both labels of a node share one record.
class TTwoLabels {
public:
    explicit TTwoLabels(int nodes) : Labels(static_cast<size_t>(nodes)) {}

    // Whether (d, t) improves node v's labels; if so it is recorded.
    bool Offer(int v, int t, double d) {
        TRecord& r = Labels[v];
        for (int s = 0; s < 2; ++s) {
            // A trace already held at v may only shorten its own label and never takes the second
            // slot, which keeps the two traces of a node distinct.
            if (r.Trace[s] == t) {
                if (r.Settled[s] || r.Distance[s] <= d) {
                    return false;
                }
                r.Distance[s] = d;
                return true;
            }
        }
        // Free slots go first, then the farther unsettled label is at stake. With trace 4 settled
        // at 100 and trace 7 tentative at 300, an offer of trace 9 at 250 replaces 7, while one at
        // 300 is refused.
        const int slot = r.Trace[0] < 0 ? 0 : (r.Trace[1] < 0 ? 1 : Farther(r));
        if (slot < 0 || (r.Trace[slot] >= 0 && r.Distance[slot] <= d)) {
            return false;
        }
        r.Trace[slot] = t;
        r.Distance[slot] = d;
        return true;
    }

    // Settles (d, t) at v when it is still v's label for t at that distance.
    bool Settle(int v, int t, double d) {
        TRecord& r = Labels[v];
        for (int s = 0; s < 2; ++s) {
            // Comparing doubles exactly works because the heap entry carries the very value Offer
            // stored. Once a shorter path has lowered the label, the older entry no longer matches
            // and is dropped.
            if (r.Trace[s] == t && !r.Settled[s] && r.Distance[s] == d) {
                r.Settled[s] = true;
                return true;
            }
        }
        return false;
    }

    // The settled traces of v, nearest first.
    void Result(int v, int* first, int* second) const {
        const TRecord& r = Labels[v];
        int a = 0, b = 1;
        // Slots fill in order of arrival, so the second may hold the nearer trace. Equal distances
        // keep the slot order.
        if (r.Settled[b] && (!r.Settled[a] || r.Distance[b] < r.Distance[a])) {
            std::swap(a, b);
        }
        *first = r.Settled[a] ? r.Trace[a] : -1;
        *second = r.Settled[a] && r.Settled[b] ? r.Trace[b] : -1;
    }

private:
    struct TRecord {
        double Distance[2] = {0, 0};
        int Trace[2] = {-1, -1};
        bool Settled[2] = {false, false};
    };

    // The unsettled one of two taken labels that lies farther; -1 when both
    // are settled.
    static int Farther(const TRecord& r) {
        if (r.Settled[0]) {
            return r.Settled[1] ? -1 : 1;
        }
        if (r.Settled[1]) {
            return 0;
        }
        return r.Distance[0] >= r.Distance[1] ? 0 : 1;
    }

    std::vector<TRecord> Labels;
};

// Per edge: 1 when the search walks it, as it crosses no trace and is not
// closed.
std::vector<uint8_t> WalkableEdges(const TMeshGraph& graph,
                                   const std::vector<TLineCrossing>& traceCrossings,
                                   const std::vector<uint8_t>& closed) {
    std::vector<uint8_t> walkable(graph.EdgeCount());
    for (int e = 0; e < graph.EdgeCount(); ++e) {
        walkable[e] = !closed[e];
    }
    for (const TLineCrossing& c : traceCrossings) {
        walkable[c.Edge] = 0;
    }
    return walkable;
}

// The reaches: connected parts of the mesh over the walkable edges, numbered
// in the order of their first node.
struct TReaches {
    TReaches(const TMeshGraph& graph, const std::vector<uint8_t>& walkable)
        : Of(graph.NodeCount(), -1) {
        TJoinedNodes joined(graph.NodeCount());
        ForRanges(graph.EdgeCount(), kEdgesPerRange, [&](int, size_t begin, size_t end) {
            for (size_t e = begin; e < end; ++e) {
                if (walkable[e]) {
                    joined.Join(graph.From[e], graph.To[e]);
                }
            }
        });
        // A part's root is its first node, so its number is given first.
        for (int v = 0; v < graph.NodeCount(); ++v) {
            const int root = joined.Root(v);
            Of[v] = root == v ? Count++ : Of[root];
        }
    }
    std::vector<int> Of;
    int Count = 0;
};

// The traces whose crossings touch a reach: up to two, or many.
struct TReachTraces {
    // Repeats change nothing: adding 4, 4, 7 leaves {4, 7}, and a following 9 sets Many. Trace
    // numbers must be 0 or more, as -1 marks a free slot.
    void Add(int trace) {
        if (Trace[0] == trace || Trace[1] == trace || Many) {
            return;
        }
        if (Trace[0] < 0) {
            Trace[0] = trace;
        } else if (Trace[1] < 0) {
            Trace[1] = trace;
        } else {
            Many = true;
        }
    }
    int Trace[2] = {-1, -1};
    bool Many = false;
};

} // namespace

TNearestTraces FindNearestTraces(const TMeshGraph& graph, const std::vector<const TProfil*>& traces,
                                 const std::vector<TLineCrossing>& traceCrossings,
                                 const std::vector<uint8_t>& closed) {
    const int n = graph.NodeCount();
    const std::vector<uint8_t> walkable = WalkableEdges(graph, traceCrossings, closed);
    TReaches reaches(graph, walkable);
    std::vector<TReachTraces> reachTraces(reaches.Count);
    for (const TLineCrossing& c : traceCrossings) {
        for (int v : {graph.From[c.Edge], graph.To[c.Edge]}) {
            reachTraces[reaches.Of[v]].Add(c.Line);
        }
    }
    TNearestTraces nearest;
    nearest.Reach = std::move(reaches.Of);
    bool anyMany = false;
    for (const TReachTraces& t : reachTraces) {
        anyMany = anyMany || t.Many;
        nearest.ReachTraces.push_back(
            t.Many ? std::array<int, 2>{TNearestTraces::kSearched, TNearestTraces::kSearched}
                   : std::array<int, 2>{t.Trace[0], t.Trace[1]});
    }
    if (!anyMany) {
        return nearest;
    }
    // Reaches bounded by more than two traces: the search decides.
    TTwoLabels labels(n);
    TMinHeap heap;
    // Every edge counts with its length rounded to single precision.
    const auto relax = [&](int v, int trace, double distance) {
        for (int k = graph.First[v]; k < graph.First[v + 1]; ++k) {
            const int e = graph.Around[k];
            if (!walkable[e]) {
                continue;
            }
            const int u = graph.Across(e, v);
            const double d = distance + static_cast<float>(graph.Length(e));
            if (labels.Offer(u, trace, d)) {
                heap.push({d, u, trace});
            }
        }
    };
    // Each source starts at its own plane distance to its trace, so that a
    // node beside a trace is not given that trace outright.
    for (const TLineCrossing& c : traceCrossings) {
        for (int v : {graph.From[c.Edge], graph.To[c.Edge]}) {
            const double d =
                static_cast<double>(DistanceToLine(traces[c.Line], graph.X[v], graph.Y[v]));
            if (reachTraces[nearest.Reach[v]].Many && labels.Offer(v, c.Line, d)) {
                heap.push({d, v, c.Line});
            }
        }
    }
    while (!heap.empty()) {
        const THeapEntry top = heap.top();
        heap.pop();
        if (labels.Settle(top.Node, top.Trace, top.Distance)) {
            relax(top.Node, top.Trace, top.Distance);
        }
    }
    nearest.Searched.assign(2 * static_cast<size_t>(n), -1);
    for (int v = 0; v < n; ++v) {
        if (reachTraces[nearest.Reach[v]].Many) {
            labels.Result(v, &nearest.Searched[2 * static_cast<size_t>(v)],
                          &nearest.Searched[2 * static_cast<size_t>(v) + 1]);
        }
    }
    return nearest;
}

long double DistanceToLine(const TProfil* line, long double x, long double y) {
    return DistanceToVertices(TLineVertices(line), x, y);
}

TLineVertices::TLineVertices(const TProfil* line) {
    if (line->PointList != nullptr) {
        for (const TPoint* p : *line->PointList) {
            X.push_back(p->X);
            Y.push_back(p->Y);
        }
    }
}

long double DistanceToVertices(const TLineVertices& line, long double x, long double y) {
    if (line.X.empty()) {
        return 0;
    }
    // The square root grows with its argument, so the root of the smallest
    // square is the smallest distance, to the last bit.
    const long double dx = x - line.X[0], dy = y - line.Y[0];
    long double best = dx * dx + dy * dy;
    for (size_t k = 1; k < line.X.size(); ++k) {
        best = std::min(
            best, SquaredSegmentDistance(x, y, line.X[k - 1], line.Y[k - 1], line.X[k], line.Y[k]));
    }
    return std::sqrt(best);
}

int RoundLevel(long double cm) {
    // The cast cuts towards zero, so the half is added away from zero first: 123.5 becomes 124 and
    // -123.5 becomes -124.
    return static_cast<int>(cm + (cm >= 0 ? 0.5L : -0.5L));
}

// Each level is weighted with the distance to the other trace, so the nearer one counts more.
// Level 1000 at distance 100 and level 1040 at 300 give (1000 * 300 + 1040 * 100) / 400 = 1010.
int BlendLevel(int wspI, long double dI, int wspJ, long double dJ) {
    if (dI + dJ <= 0) {
        return RoundLevel((static_cast<long double>(wspI) + wspJ) / 2);
    }
    return RoundLevel((wspI * dJ + wspJ * dI) / (dI + dJ));
}

std::vector<const TProfil*> TracesWithLevel(const std::vector<const TProfil*>& traces) {
    std::vector<const TProfil*> withLevel;
    for (const TProfil* trace : traces) {
        if (trace->Wsp != kNoWsp) {
            withLevel.push_back(trace);
        }
    }
    return withLevel;
}

TTraceSearch SearchTraces(const TMeshGraph& graph, const std::vector<const TProfil*>& traces,
                          const std::vector<uint8_t>& damClosed) {
    TTraceSearch search;
    search.Traces = TracesWithLevel(traces);
    search.Vertices = std::vector<TLineVertices>(search.Traces.begin(), search.Traces.end());
    search.Crossings = FindCrossings(graph, search.Traces);
    search.Nearest = FindNearestTraces(graph, search.Traces, search.Crossings, damClosed);
    search.OnTrace = NodesOnLines(graph, search.Crossings, search.Traces);
    return search;
}

namespace {

// The plane distance (cm) of node v from trace t of the search.
double NodeDistance(const TMeshGraph& graph, const TTraceSearch& search, int t, size_t v) {
    return static_cast<double>(DistanceToVertices(search.Vertices[t], graph.X[v], graph.Y[v]));
}

} // namespace

void KeepDistances(const TMeshGraph& graph, TTraceSearch* search) {
    const int n = graph.NodeCount();
    search->DistanceFirst.assign(n, 0);
    search->DistanceSecond.assign(n, 0);
    ForRanges(n, kNodesPerRange, [&](int, size_t begin, size_t end) {
        for (size_t v = begin; v < end; ++v) {
            const int a = search->Nearest.First(static_cast<int>(v));
            const int b = search->Nearest.Second(static_cast<int>(v));
            if (b >= 0) {
                search->DistanceFirst[v] = NodeDistance(graph, *search, a, v);
                search->DistanceSecond[v] = NodeDistance(graph, *search, b, v);
            }
        }
    });
}

namespace {

// Gives the nodes their levels from the traces of the search (see
// ComputeWaterSurface); answers per node whether it got one. Each node's
// level depends on the node alone: the nodes are shared out.
std::vector<uint8_t> GiveLevels(const TMeshGraph& graph, const TTraceSearch& search,
                                TNodeLevels* wsp) {
    const std::vector<const TProfil*>& withLevel = search.Traces;
    std::vector<uint8_t> got(graph.NodeCount(), 0);
    ForRanges(graph.NodeCount(), kNodesPerRange, [&](int, size_t begin, size_t end) {
        for (size_t v = begin; v < end; ++v) {
            const int a = search.Nearest.First(static_cast<int>(v));
            const int b = search.Nearest.Second(static_cast<int>(v));
            if ((search.OnTrace[v] && (*wsp)[v] != kNoWsp) || a < 0) {
                continue;
            }
            if (b < 0) {
                (*wsp)[v] = withLevel[a]->Wsp;
            } else {
                const bool kept = !search.DistanceFirst.empty();
                (*wsp)[v] =
                    BlendLevel(withLevel[a]->Wsp,
                               kept ? search.DistanceFirst[v] : NodeDistance(graph, search, a, v),
                               withLevel[b]->Wsp,
                               kept ? search.DistanceSecond[v] : NodeDistance(graph, search, b, v));
            }
            got[v] = 1;
        }
    });
    return got;
}

} // namespace

int ComputeWaterSurface(const TMeshGraph& graph, const TTraceSearch& search, TNodeLevels* wsp,
                        int debug) {
    WriteProgress("->Berechnung der Wasserspiegelfläche gestartet\n");
    WriteProgress("%d Kanten schneiden eine Profilspur\n",
                  static_cast<int>(search.Crossings.size()));
    const std::vector<uint8_t> got = GiveLevels(graph, search, wsp);
    // The progress lines in node order.
    const int total = graph.NodeCount();
    int given = 0;
    for (int v = 0; v < total; ++v) {
        if (CounterDue(debug, v, 100000, 1000000)) {
            WriteProgress("%d von %d Knoten bearbeitet, %d Wasserstände berechnet\n", v, total,
                          given);
        }
        given += got[v];
    }
    WriteProgress("%d von %d Knoten bearbeitet, %d Wasserstände berechnet\n", total, total, given);
    WriteProgress("<-Berechnung der Wasserspiegelfläche beendet\n");
    return given;
}

} // namespace floodlib
