#include "extent/wetting.h"

#include "xy/nodes.h"
#include "xy/profiles.h"

#include <limits>

namespace floodlib {

namespace {

int NearestNodeWithEdges(const TMeshGraph& graph, const TPoint* point) {
    int best = -1;
    long double bestDistance2 = std::numeric_limits<long double>::max();
    for (int v = 0; v < graph.NodeCount(); ++v) {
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

// The links of every node as a flat list: Start[v] .. Start[v + 1] - 1.
struct TLinkIndex {
    TLinkIndex(int nodes, const std::vector<std::pair<int, int>>& links) : Start(nodes + 1, 0) {
        for (const auto& link : links) {
            Start[link.first + 1]++;
            Start[link.second + 1]++;
        }
        for (int v = 0; v < nodes; ++v) {
            Start[v + 1] += Start[v];
        }
        Other.resize(Start[nodes]);
        std::vector<int> fill(Start.begin(), Start.end() - 1);
        for (const auto& link : links) {
            Other[fill[link.first]++] = link.second;
            Other[fill[link.second]++] = link.first;
        }
    }
    std::vector<int> Start;
    std::vector<int> Other;
};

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
    std::vector<uint8_t> wet(n, 0);
    const auto underWater = [&](int v) { return wsp[v] != kNoWsp && wsp[v] > graph.Node[v]->Z; };
    if (mode == TBarrierMode::NoBarrier) {
        for (int v = 0; v < n; ++v) {
            wet[v] = underWater(v);
        }
        return wet;
    }
    std::vector<uint8_t> canBe(n, 0);
    for (int v = 0; v < n; ++v) {
        canBe[v] = !blocked[v] && underWater(v);
    }
    const auto canBeWet = [&](int v) { return canBe[v] != 0; };
    std::vector<int> queue;
    for (int v = 0; v < n; ++v) {
        if (seed[v] && canBeWet(v)) {
            wet[v] = 1;
            queue.push_back(v);
        }
    }
    const TLinkIndex linkIndex(n, links);
    const auto reach = [&](int u) {
        if (!wet[u] && canBeWet(u)) {
            wet[u] = 1;
            queue.push_back(u);
        }
    };
    for (size_t head = 0; head < queue.size(); ++head) {
        const int v = queue[head];
        for (int k = graph.First[v]; k < graph.First[v + 1]; ++k) {
            const int e = graph.Around[k];
            if (!closed[e]) {
                reach(graph.Across(e, v));
            }
        }
        for (int k = linkIndex.Start[v]; k < linkIndex.Start[v + 1]; ++k) {
            reach(linkIndex.Other[k]);
        }
    }
    return wet;
}

} // namespace floodlib
