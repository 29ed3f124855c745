#include "extent/surface.h"

#include "report/progress.h"
#include "report/report.h"
#include "tools/geometry.h"
#include "xy/nodes.h"
#include "xy/profiles.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <queue>

namespace {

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
            if (r.Trace[s] == t) {
                if (r.Settled[s] || r.Distance[s] <= d) {
                    return false;
                }
                r.Distance[s] = d;
                return true;
            }
        }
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

// The walkable edges around every node with their lengths, in one flat
// array, so that the search reads each node's steps in one place.
struct TOpenEdges {
    struct TStep {
        int Neighbour;
        float Length;
    };
    TOpenEdges(const TMeshGraph& graph, const std::vector<uint8_t>& separates,
               const std::vector<uint8_t>& closed)
        : First(graph.NodeCount() + 1, 0) {
        // Each edge is walkable from both ends: its length is taken once.
        std::vector<float> length(graph.EdgeCount());
        for (int e = 0; e < graph.EdgeCount(); ++e) {
            length[e] = static_cast<float>(graph.Length(e));
        }
        Step.reserve(2 * static_cast<size_t>(graph.EdgeCount()));
        for (int v = 0; v < graph.NodeCount(); ++v) {
            First[v + 1] = First[v];
            for (int k = graph.First[v]; k < graph.First[v + 1]; ++k) {
                const int e = graph.Around[k];
                if (!separates[e] && !closed[e]) {
                    Step.push_back({graph.Across(e, v), length[e]});
                    First[v + 1]++;
                }
            }
        }
    }
    std::vector<int> First;
    std::vector<TStep> Step;
};

// The reaches: connected parts of the mesh over the walkable edges.
struct TReaches {
    TReaches(const TOpenEdges& open, int nodes) : Of(nodes, -1) {
        std::vector<int> queue;
        for (int start = 0; start < nodes; ++start) {
            if (Of[start] >= 0) {
                continue;
            }
            Of[start] = Count;
            queue.assign(1, start);
            for (size_t head = 0; head < queue.size(); ++head) {
                const int v = queue[head];
                for (int k = open.First[v]; k < open.First[v + 1]; ++k) {
                    const int u = open.Step[k].Neighbour;
                    if (Of[u] < 0) {
                        Of[u] = Count;
                        queue.push_back(u);
                    }
                }
            }
            Count++;
        }
    }
    std::vector<int> Of;
    int Count = 0;
};

// The traces whose crossings touch a reach: up to two, or many.
struct TReachTraces {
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
    const TOpenEdges open(graph, CrossedEdges(graph, traceCrossings), closed);
    const TReaches reaches(open, n);
    std::vector<TReachTraces> reachTraces(reaches.Count);
    for (const TLineCrossing& c : traceCrossings) {
        for (int v : {graph.From[c.Edge], graph.To[c.Edge]}) {
            reachTraces[reaches.Of[v]].Add(c.Line);
        }
    }
    TNearestTraces nearest;
    nearest.First.assign(n, -1);
    nearest.Second.assign(n, -1);
    bool anyMany = false;
    for (int v = 0; v < n; ++v) {
        const TReachTraces& t = reachTraces[reaches.Of[v]];
        anyMany = anyMany || t.Many;
        if (!t.Many) {
            nearest.First[v] = t.Trace[0];
            nearest.Second[v] = t.Trace[1];
        }
    }
    if (!anyMany) {
        return nearest;
    }
    // Reaches bounded by more than two traces: the search decides.
    TTwoLabels labels(n);
    TMinHeap heap;
    const auto relax = [&](int v, int trace, double distance) {
        for (int k = open.First[v]; k < open.First[v + 1]; ++k) {
            const int u = open.Step[k].Neighbour;
            const double d = distance + open.Step[k].Length;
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
            if (reachTraces[reaches.Of[v]].Many && labels.Offer(v, c.Line, d)) {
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
    for (int v = 0; v < n; ++v) {
        if (reachTraces[reaches.Of[v]].Many) {
            labels.Result(v, &nearest.First[v], &nearest.Second[v]);
        }
    }
    return nearest;
}

long double DistanceToLine(const TProfil* line, long double x, long double y) {
    const TPointList* points = line->PointList;
    if (points == nullptr || points->empty()) {
        return 0;
    }
    const TPoint* only = *points->begin();
    const long double dx = x - only->X, dy = y - only->Y;
    long double best = std::sqrt(dx * dx + dy * dy);
    for (auto p2 = std::next(points->begin()); p2 != points->end(); ++p2) {
        const TPoint* a = *std::prev(p2);
        best = std::min(best, SegmentDistance(x, y, a->X, a->Y, (*p2)->X, (*p2)->Y));
    }
    return best;
}

int RoundLevel(long double cm) {
    return static_cast<int>(cm + (cm >= 0 ? 0.5L : -0.5L));
}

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
    search.Crossings = FindCrossings(graph, search.Traces);
    search.Nearest = FindNearestTraces(graph, search.Traces, search.Crossings, damClosed);
    search.OnTrace = NodesOnLines(graph, search.Crossings, search.Traces);
    const int n = graph.NodeCount();
    search.DistanceFirst.assign(n, 0);
    search.DistanceSecond.assign(n, 0);
    for (int v = 0; v < n; ++v) {
        if (search.Nearest.Second[v] >= 0) {
            search.DistanceFirst[v] = static_cast<double>(
                DistanceToLine(search.Traces[search.Nearest.First[v]], graph.X[v], graph.Y[v]));
            search.DistanceSecond[v] = static_cast<double>(
                DistanceToLine(search.Traces[search.Nearest.Second[v]], graph.X[v], graph.Y[v]));
        }
    }
    return search;
}

int ComputeWaterSurface(const TMeshGraph& graph, const TTraceSearch& search, TNodeLevels* wsp,
                        int debug) {
    WriteProgress("->Berechnung der Wasserspiegelfläche gestartet\n");
    WriteProgress("%d Kanten schneiden eine Profilspur\n",
                  static_cast<int>(search.Crossings.size()));
    const std::vector<const TProfil*>& withLevel = search.Traces;
    const TNearestTraces& nearest = search.Nearest;
    const std::vector<uint8_t>& onTrace = search.OnTrace;
    int given = 0;
    const int total = graph.NodeCount();
    for (int v = 0; v < total; ++v) {
        if (CounterDue(debug, v, 100000, 1000000)) {
            WriteProgress("%d von %d Knoten bearbeitet, %d Wasserstände berechnet\n", v, total,
                          given);
        }
        if ((onTrace[v] && (*wsp)[v] != kNoWsp) || nearest.First[v] < 0) {
            continue;
        }
        const TProfil* a = withLevel[nearest.First[v]];
        if (nearest.Second[v] < 0) {
            (*wsp)[v] = a->Wsp;
        } else {
            const TProfil* b = withLevel[nearest.Second[v]];
            (*wsp)[v] =
                BlendLevel(a->Wsp, search.DistanceFirst[v], b->Wsp, search.DistanceSecond[v]);
        }
        given++;
    }
    WriteProgress("%d von %d Knoten bearbeitet, %d Wasserstände berechnet\n", total, total, given);
    WriteProgress("<-Berechnung der Wasserspiegelfläche beendet\n");
    return given;
}
