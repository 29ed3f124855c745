#pragma once
// Cutting a closed polygon along a cross-section trace.

#include "xy/points.h"
#include "xy/profiles.h"

namespace floodlib {

// Cuts polygon along the trace of profile, extended 9999.99 m beyond both of
// its ends along its first and last segment, and returns the piece that has
// more in common with reference (points of either inside or on the other);
// on a tie the piece between the two cut points. Of several crossings the
// pair nearest the two ends of the trace is used. Returns a new list owned
// by the caller; every point of it is new and has Z 0. Without a crossing it
// is a closed copy of polygon. Closes polygon first by appending its first
// point when its last point differs. Throws the critical error of the xy
// module (line 619) when the trace crosses the polygon only once, and passes
// on those of GetXY (a profile with fewer than 2 vertices) and Calc2Schnitt.
TXYZList* ClipBoundary(TXYZList* polygon, const TXYZList* reference, const TProfil* profile);

} // namespace floodlib
