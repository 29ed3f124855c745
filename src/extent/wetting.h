#pragma once
// Which nodes are wet: with the terrain as barrier, those connected to a
// seed through nodes under water, dams closed and pipes open; without it,
// every node under water.

#include "extent/mesh_graph.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace floodlib {

// For every pipe (line of at least two vertices), the indexes of the nodes
// with edges nearest to its first and to its last vertex (the earlier node
// of equal distances). Pipes whose two ends find the same node, and all
// pipes of a graph without edges, give no pair.
std::vector<std::pair<int, int>> PipeLinks(const TMeshGraph& graph,
                                           const std::vector<const TProfil*>& pipes);

// What the terrain does to the water's spread (-GEL).
enum class TBarrierMode {
    // SPERRE: the water spreads from the seeds over nodes under water only.
    TerrainBarrier,
    // NOSPERRE: every node under water is wet.
    NoBarrier,
};

// Per node index: 1 when wet. A node can be wet when it has a level in wsp
// above its terrain (wsp > Z). With TerrainBarrier: a node is wet when it can
// be wet and is a seed, or is joined to a wet node by an edge not flagged in
// closed or by a pipe link; nodes flagged in blocked (they lie on a dam) are
// never wet. With NoBarrier every node that can be wet is wet.
std::vector<uint8_t> FindWetNodes(const TMeshGraph& graph, const TNodeLevels& wsp,
                                  const std::vector<uint8_t>& seed,
                                  const std::vector<uint8_t>& closed,
                                  const std::vector<uint8_t>& blocked,
                                  const std::vector<std::pair<int, int>>& links, TBarrierMode mode);

} // namespace floodlib
