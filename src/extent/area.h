#pragma once
// The area of the computation: the hull of the cross-section traces, or the
// hydraulic boundary cut to the reach between the first and the last trace.

#include "xy/points.h"
#include "xy/profiles.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace floodlib {

// Fills area (emptied first) with D = BuildBoundaryPolygon of the traces or,
// when hydBoundary holds at least three points, with
// ClipBoundary(ClipBoundary(hydBoundary, D, first trace), D, last trace)
// (station order; hydBoundary is closed by ClipBoundary). Throws the errors
// of BuildBoundaryPolygon and ClipBoundary.
void BuildArea(const TProfilList* profiles, TXYZList* hydBoundary, TXYZList* area, int debug);

// The terrain is loaded this many typical node spacings beyond the area, so
// that the mesh crosses the first and the last trace and the whole outline.
constexpr double kMarginSpacings = 3;

// The first margin (cm) tried around the area: a hundredth of the side of a
// square of the area's size, at least 1 cm.
double FirstMarginCm(const TXYZList& area);

// The margin (cm) that the terrain's own spacing asks for: kMarginSpacings
// times the side of the square that each of nodes takes in loaded (the
// outline the terrain was loaded with); 0 without nodes.
double TerrainMarginCm(const TXYZList& loaded, size_t nodes);

// Per point (x[i], y[i]): 1 inside the polygon or on its outline (within
// 0.005 cm), else 0. The polygon's sides are sorted into bands of y, so the
// work grows with the points plus the sides.
std::vector<uint8_t> InsidePolygon(const TXYZList& polygon, const std::vector<int>& x,
                                   const std::vector<int>& y);

} // namespace floodlib
