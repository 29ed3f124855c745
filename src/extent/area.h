#pragma once
// The area of the computation: the hull of the cross-section traces, or the
// hydraulic boundary cut to the reach between the first and the last trace.

#include "xy/points.h"
#include "xy/profiles.h"

// Fills area (emptied first) with D = BuildBoundaryPolygon of the traces or,
// when hydBoundary holds at least three points, with
// ClipBoundary(ClipBoundary(hydBoundary, D, first trace), D, last trace)
// (station order; hydBoundary is closed by ClipBoundary). Throws the errors
// of BuildBoundaryPolygon and ClipBoundary.
void BuildArea(const TProfilList* profiles, TXYZList* hydBoundary, TXYZList* area, int debug);
