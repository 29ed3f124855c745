#pragma once
// The contouring of the depth classes: the mesh's piecewise-linear water
// depth is cut into bands [lower, upper) per class, element by element, and
// the band pieces give the classes' boundary sides (extent/rings.h chains
// them into rings).

#include "extent/depth_classes.h"
#include "extent/mesh_graph.h"
#include "xy/points.h"

#include <cstdint>
#include <vector>

namespace floodlib {

// Per node index: the depth (cm) the contouring uses, Wsp the node's level
// in wsp. Wet nodes, and dry
// nodes that a line cuts off from the water (cut: behind a dam, on it, or
// outside the area): Wsp - Z, so that the water runs on up to the line,
// where the overlay ends it. Other dry nodes with a level (a terrain
// barrier): min(Wsp - Z, 0). Nodes without level: min(W - Z, 0) with W the
// highest level of their edge neighbours, 0 when none has one.
std::vector<int> ContourDepths(const TMeshGraph& graph, const TNodeLevels& wsp,
                               const std::vector<uint8_t>& wet, const std::vector<uint8_t>& cut);

// The largest level (wsp) - Z of a wet node; 0 when no node is wet.
int LargestWetDepth(const TMeshGraph& graph, const TNodeLevels& wsp,
                    const std::vector<uint8_t>& wet);

// The point (whole cm, Z 0) where the depth limit crosses the side between
// the node indexes a and b, whose depths differ: interpolated in long double
// from the node of the lower number (of equal numbers the lower index)
// towards the other and rounded half away from zero, so that a, b and b, a
// give the same point.
TXYZ LimitCrossing(const TMeshGraph& graph, const std::vector<int>& depth, int a, int b, int limit);

// The triangles of the contouring for an element's corners (count 3 or 4),
// as positions in corner: a triangle as it is; a quadrilateral split along
// its shorter diagonal, the one from the first corner to the third when both
// are equal. Answers the number of triangles (1 or 2).
int ElementTriangles(const TMeshGraph& graph, const int* corner, int count, int (*triangle)[3]);

// One directed side of a class boundary (cm), with the class index. The
// class lies to its left.
struct TBoundarySide {
    int X1, Y1, X2, Y2;
    int Class;
};

// The boundary sides of every class: the water classes over the elements
// with at least one wet node, the dry classes (below 0) over those and the
// elements whose corners all have a level (triangles; quadrilaterals split
// along their shorter diagonal, the one from Node1 to Node3 when both are
// equal). A node belongs to the class of its depth (a node exactly on a
// limit to the upper class); a limit crosses a mesh side at the point
// computed from the side's node of the lower number towards the other,
// rounded to whole cm, so the two elements of a side make the same point.
// Pieces on a mesh side that two such elements share cancel; sides of
// length 0 are dropped. The elements are those of the graph
// (TMeshGraph::BuildFromElements).
std::vector<TBoundarySide> ClassBoundaries(const TMeshGraph& graph, const std::vector<int>& depth,
                                           const TNodeLevels& wsp, const std::vector<uint8_t>& wet,
                                           const TDepthClasses& classes);

} // namespace floodlib
