#include "extent/surface.h"

#include "report/progress.h"
#include "report/report.h"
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

bool Knows(const TNearestTraces& nearest, int v, int trace) {
    return nearest.First[v] == trace || nearest.Second[v] == trace;
}

bool IsFull(const TNearestTraces& nearest, int v) {
    return nearest.Second[v] >= 0;
}

long double SegmentDistance(long double px, long double py, const TPoint* a, const TPoint* b) {
    const long double dx = static_cast<long double>(b->X) - a->X;
    const long double dy = static_cast<long double>(b->Y) - a->Y;
    const long double length2 = dx * dx + dy * dy;
    long double t = length2 > 0 ? ((px - a->X) * dx + (py - a->Y) * dy) / length2 : 0;
    t = std::clamp<long double>(t, 0, 1);
    const long double ex = a->X + t * dx - px;
    const long double ey = a->Y + t * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}

} // namespace

TNearestTraces FindNearestTraces(const TMeshGraph& graph,
                                 const std::vector<TLineCrossing>& traceCrossings,
                                 const std::vector<uint8_t>& closed) {
    TNearestTraces nearest;
    nearest.First.assign(graph.NodeCount(), -1);
    nearest.Second.assign(graph.NodeCount(), -1);
    std::vector<uint8_t> separates = CrossedEdges(graph, traceCrossings);
    TMinHeap heap;
    for (const TLineCrossing& c : traceCrossings) {
        heap.push({0, graph.From[c.Edge], c.Line});
        heap.push({0, graph.To[c.Edge], c.Line});
    }
    while (!heap.empty()) {
        const THeapEntry top = heap.top();
        heap.pop();
        const int v = top.Node;
        if (Knows(nearest, v, top.Trace) || IsFull(nearest, v)) {
            continue;
        }
        (nearest.First[v] < 0 ? nearest.First[v] : nearest.Second[v]) = top.Trace;
        for (int k = graph.First[v]; k < graph.First[v + 1]; ++k) {
            const int e = graph.Around[k];
            if (separates[e] || closed[e]) {
                continue;
            }
            const int u = graph.Across(e, v);
            if (!Knows(nearest, u, top.Trace) && !IsFull(nearest, u)) {
                heap.push({top.Distance + graph.Length(e), u, top.Trace});
            }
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
    long double best = std::hypot(x - only->X, y - only->Y);
    for (auto p2 = std::next(points->begin()); p2 != points->end(); ++p2) {
        best = std::min(best, SegmentDistance(x, y, *std::prev(p2), *p2));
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

int ComputeWaterSurface(const TMeshGraph& graph, const std::vector<const TProfil*>& traces,
                        const std::vector<uint8_t>& damClosed, int debug) {
    WriteProgress("->Berechnung der Wasserspiegelfläche gestartet\n");
    std::vector<const TProfil*> withLevel;
    for (const TProfil* trace : traces) {
        if (trace->Wsp != kNoWsp) {
            withLevel.push_back(trace);
        }
    }
    const std::vector<TLineCrossing> crossings = FindCrossings(graph, withLevel);
    WriteProgress("%d Kanten schneiden eine Profilspur\n", static_cast<int>(crossings.size()));
    const TNearestTraces nearest = FindNearestTraces(graph, crossings, damClosed);
    int given = 0;
    const int total = graph.NodeCount();
    for (int v = 0; v < total; ++v) {
        TNode* node = graph.Node[v];
        if (CounterDue(debug, v, 100000, 1000000)) {
            WriteProgress("%d von %d Knoten bearbeitet, %d Wasserstände berechnet\n", v, total,
                          given);
        }
        if (node->Wsp != kNoWsp || nearest.First[v] < 0) {
            continue;
        }
        const TProfil* a = withLevel[nearest.First[v]];
        if (nearest.Second[v] < 0) {
            node->Wsp = a->Wsp;
        } else {
            const TProfil* b = withLevel[nearest.Second[v]];
            node->Wsp = BlendLevel(a->Wsp, DistanceToLine(a, node->X, node->Y), b->Wsp,
                                   DistanceToLine(b, node->X, node->Y));
        }
        given++;
    }
    WriteProgress("%d von %d Knoten bearbeitet, %d Wasserstände berechnet\n", total, total, given);
    WriteProgress("<-Berechnung der Wasserspiegelfläche beendet\n");
    return given;
}
