#pragma once
// The class boundaries chained into closed rings, and the small ring
// helpers that the overlay shares.

#include "extent/contour.h"
#include "extent/depth_classes.h"

#include <cstdint>
#include <vector>

namespace floodlib {

class TErgebnisPolygonList;

// A ring of whole-cm points (first point not repeated).
struct TRingPoint {
    int X;
    int Y;
};
using TRing = std::vector<TRingPoint>;

// Drops repeated points and points on the line through their neighbours
// until none is left.
void DropCollinear(TRing* ring);

// Signed area of the ring (cm²): positive anticlockwise.
long double SignedArea(const TRing& ring);

// Chains the sides into closed rings and appends them to rings, class by
// class: at a point where several sides leave, the one turning first
// clockwise from the way back is taken, so rings touching at a point stay
// apart; a ring that still passes a point twice (a hole touching its outer
// ring there) is split into loops that pass it once. Collinear points are
// dropped, and rings with fewer than three points left. Each ring gets Diff
// = the lower limit of its class (cm). A chain that does not close is dropped
// with warning 3404. Answers the signed area of the rings of every class (m²,
// outer rings positive, holes negative).
std::vector<long double> BuildRings(std::vector<TBoundarySide> sides, const TDepthClasses& classes,
                                    TErgebnisPolygonList* rings);

// ClassBoundaries and BuildRings with the step's progress lines; answers the
// areas of BuildRings.
std::vector<long double> ContourClasses(const TMeshGraph& graph, const std::vector<int>& depth,
                                        const TNodeLevels& wsp, const std::vector<uint8_t>& wet,
                                        const TDepthClasses& classes, TErgebnisPolygonList* rings,
                                        int debug);

} // namespace floodlib
