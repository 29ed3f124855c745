#pragma once
// Polygon overlay of the flood map through GEOS on a fixed grid of 1 cm: the
// area grown by the terrain's margin, the dry side of the dams inside the
// elements they cross, and the class polygons cut to the area and to the wet
// side of the dams. Coordinates are cm; every result point is whole cm.

#include "extent/depth_classes.h"
#include "extent/mesh_graph.h"
#include "extent/rings.h"

#include <cstdint>
#include <vector>

namespace floodlib {

class TErgebnisPolygonList;
class TXYZList;

// Replaces grown's points by area's outline moved outwards by marginCm
// (mitred corners, cut off beyond twice the margin), closed like every
// polygon of the library.
void GrowArea(const TXYZList& area, double marginCm, TXYZList* grown);

// The parts of every element of the graph with a wet corner that a dam cuts
// off from all its wet corners: the element split along the dam lines that
// cross it, every piece without a wet corner. damCrossings are FindCrossings
// of the graph with dams.
std::vector<TRing> DryPiecesBehindDams(const TMeshGraph& graph, const std::vector<uint8_t>& wet,
                                       const std::vector<TLineCrossing>& damCrossings,
                                       const std::vector<const TProfil*>& dams);

// Where the water of the uncut class rings reaches the outline of the area
// away from the first and the last trace: one stretch per connected piece,
// with its length (m) and a point on it.
struct TOutlineReach {
    double Length;
    int X;
    int Y;
};

// The class rings of the contouring (Diff = the class's lower limit, outer
// rings anticlockwise, holes clockwise) cut to the area and, for the classes
// from 0 up, to the outside of dryPieces. rings is replaced by the cut rings
// (outer rings anticlockwise, holes clockwise, no repeated or collinear
// point); answers the area of every class (m²). An area of fewer than three
// points cuts nothing. With reaches set, the
// stretches where the water classes cross the part of the area's outline
// that does not lie on firstTrace or lastTrace are appended to it. Throws
// error 3406 when the overlay fails.
std::vector<long double> CutClassRings(TErgebnisPolygonList* rings, const TDepthClasses& classes,
                                       const TXYZList& area, const std::vector<TRing>& dryPieces,
                                       const TProfil* firstTrace, const TProfil* lastTrace,
                                       std::vector<TOutlineReach>* reaches);

} // namespace floodlib
