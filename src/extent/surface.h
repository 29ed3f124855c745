#pragma once
// The water surface between the cross-section traces: every node reaches
// traces over the mesh edges that cross neither a trace nor a dam, and takes
// its level from the two nearest traces it reaches, weighted by its plane
// distance to them.

#include "extent/mesh_graph.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace floodlib {

// Per node index: the two nearest distinct traces reached (positions in the
// list of traces searched); -1 where there is none. Nearest first where the
// node's reach touches more than two traces; in a reach bounded by two
// traces (the usual case) every node reaches exactly those two, in the order
// they were met in the crossings, and they are kept once for the reach.
struct TNearestTraces {
    // ReachTraces of a reach that touches more than two traces.
    static constexpr int kSearched = -2;
    int First(int v) const { return PairOf(v)[0]; }
    int Second(int v) const { return PairOf(v)[1]; }
    // The reach of every node.
    std::vector<int> Reach;
    // Per reach the two traces of its nodes, or kSearched twice.
    std::vector<std::array<int, 2>> ReachTraces;
    // First and second of every node, where a reach touches more than two
    // traces; empty where none does.
    std::vector<int> Searched;

private:
    const int* PairOf(int v) const {
        const std::array<int, 2>& reach = ReachTraces[Reach[v]];
        return reach[0] == kSearched ? &Searched[2 * static_cast<size_t>(v)] : reach.data();
    }
};

// The reaches are the connected parts of the mesh over the edges that cross
// no trace and are not flagged in closed; both nodes of every crossing belong
// to its trace (traceCrossings index traces). A reach touched by at most two
// traces gives them to all its nodes (each of them reaches exactly those). In
// a reach touched by more, multi-source shortest paths decide (Dijkstra,
// binary heap, edge length as weight, each node of a crossing starting at its
// plane distance to the crossed trace): every node keeps the first two
// distinct traces that reach it.
TNearestTraces FindNearestTraces(const TMeshGraph& graph, const std::vector<const TProfil*>& traces,
                                 const std::vector<TLineCrossing>& traceCrossings,
                                 const std::vector<uint8_t>& closed);

// Plane distance (cm) of (x, y) from the polyline of the line's vertices;
// the distance from its only vertex for a line of one vertex.
long double DistanceToLine(const TProfil* line, long double x, long double y);

// The vertices of a line in flat arrays (cm), for many distances from it.
struct TLineVertices {
    explicit TLineVertices(const TProfil* line);
    std::vector<int> X;
    std::vector<int> Y;
};

// DistanceToLine from the line's vertices; 0 for a line without.
long double DistanceToVertices(const TLineVertices& line, long double x, long double y);

// A level in cm rounded to whole cm, half away from zero.
int RoundLevel(long double cm);

// The level (cm) between two traces of levels wspI and wspJ at plane
// distances dI and dJ: (wspI * dJ + wspJ * dI) / (dI + dJ), rounded; the
// mean of both when both distances are 0.
int BlendLevel(int wspI, long double dI, int wspJ, long double dJ);

// The traces of the list that have a level, in its order.
std::vector<const TProfil*> TracesWithLevel(const std::vector<const TProfil*>& traces);

// Which traces the nodes reach, the same for every flood whose traces with a
// level are Traces: their crossings with the mesh, per node its two nearest
// traces (positions in Traces) and whether it lies exactly on one of them,
// and the traces' vertices for the nodes' plane distances to them.
struct TTraceSearch {
    std::vector<const TProfil*> Traces;
    std::vector<TLineVertices> Vertices;
    std::vector<TLineCrossing> Crossings;
    TNearestTraces Nearest;
    std::vector<uint8_t> OnTrace;
    // Per node its plane distances to its two nearest traces (cm; 0 where it
    // has no such pair), where KeepDistances kept them; empty otherwise.
    std::vector<double> DistanceFirst;
    std::vector<double> DistanceSecond;
};

// The search over the traces of the list that have a level; edges flagged
// in damClosed are not walked.
TTraceSearch SearchTraces(const TMeshGraph& graph, const std::vector<const TProfil*>& traces,
                          const std::vector<uint8_t>& damClosed);

// Keeps every node's distances to its two nearest traces in search, so that
// further floods do not work them out again.
void KeepDistances(const TMeshGraph& graph, TTraceSearch* search);

// Gives every node in wsp the level of its traces in search, with the
// levels the traces hold now: blended from the two nearest it reaches, that
// trace's level when it reaches one; a node that reaches none keeps what it
// has. A node lying exactly on a trace keeps a level it has (the trace's
// own, from TransferWsp); every other level is replaced, so that the nodes
// beside a trace follow the blend too. Writes its progress lines; answers the
// number of nodes that got a level.
int ComputeWaterSurface(const TMeshGraph& graph, const TTraceSearch& search, TNodeLevels* wsp,
                        int debug);

} // namespace floodlib
