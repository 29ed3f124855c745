#include "extent/wetting.h"

#include "base/parallel.h"
#include "extent/joined_nodes.h"
#include "xy/nodes.h"
#include "xy/profiles.h"

#include <limits>

namespace floodlib {

namespace {

int NearestNodeWithEdges(const TMeshGraph& graph, const TPoint* point) {
    int best = -1;
    long double bestDistance2 = std::numeric_limits<long double>::max();
    for (int v = 0; v < graph.NodeCount(); ++v) {
        // A node without edges is passed over because water arriving there through a pipe could
        // not spread on through the mesh.
        if (graph.First[v + 1] == graph.First[v]) {
            continue;
        }
        const long double dx = static_cast<long double>(graph.X[v]) - point->X;
        const long double dy = static_cast<long double>(graph.Y[v]) - point->Y;
        if (dx * dx + dy * dy < bestDistance2) {
            bestDistance2 = dx * dx + dy * dy;
            best = v;
        }
    }
    return best;
}

// The nodes and the edges a thread takes at least.
constexpr size_t kNodesPerRange = 16384;
constexpr size_t kEdgesPerRange = 65536;

} // namespace

std::vector<std::pair<int, int>> PipeLinks(const TMeshGraph& graph,
                                           const std::vector<const TProfil*>& pipes) {
    std::vector<std::pair<int, int>> links;
    for (const TProfil* pipe : pipes) {
        if (pipe->PointList == nullptr || pipe->PointList->size() < 2) {
            continue;
        }
        const int a = NearestNodeWithEdges(graph, *pipe->PointList->begin());
        const int b = NearestNodeWithEdges(graph, *pipe->PointList->rbegin());
        if (a >= 0 && b >= 0 && a != b) {
            links.emplace_back(a, b);
        }
    }
    return links;
}

std::vector<uint8_t>
FindWetNodes(const TMeshGraph& graph, const TNodeLevels& wsp, const std::vector<uint8_t>& seed,
             const std::vector<uint8_t>& closed, const std::vector<uint8_t>& blocked,
             const std::vector<std::pair<int, int>>& links, TBarrierMode mode) {
    const int n = graph.NodeCount();
    const bool barrier = mode == TBarrierMode::TerrainBarrier;
    // Under water, and with the barrier not on a dam.
    std::vector<uint8_t> canBe(n, 0);
    ForRanges(n, kNodesPerRange, [&](int, size_t begin, size_t end) {
        for (size_t v = begin; v < end; ++v) {
            canBe[v] = (!barrier || !blocked[v]) && wsp[v] != kNoWsp && wsp[v] > graph.Node[v]->Z;
        }
    });
    if (!barrier) {
        return canBe;
    }
    // The water spreads over the parts joined by open edges and pipes
    // between nodes that can be wet: a part is wet when it holds a seed that
    // can be wet (a node that cannot stays a part of its own).
    TJoinedNodes joined(n);
    ForRanges(graph.EdgeCount(), kEdgesPerRange, [&](int, size_t begin, size_t end) {
        for (size_t e = begin; e < end; ++e) {
            const int a = graph.From[e], b = graph.To[e];
            if (!closed[e] && canBe[a] && canBe[b]) {
                joined.Join(a, b);
            }
        }
    });
    for (const auto& [a, b] : links) {
        if (canBe[a] && canBe[b]) {
            joined.Join(a, b);
        }
    }
    std::vector<uint8_t> seededRoot(n, 0);
    for (int v = 0; v < n; ++v) {
        if (seed[v] && canBe[v]) {
            seededRoot[joined.Root(v)] = 1;
        }
    }
    std::vector<uint8_t> wet(n, 0);
    ForRanges(n, kNodesPerRange, [&](int, size_t begin, size_t end) {
        for (size_t v = begin; v < end; ++v) {
            wet[v] = seededRoot[joined.Root(static_cast<int>(v))];
        }
    });
    return wet;
}

} // namespace floodlib
