#pragma once
// Densification of the cross-section traces: between two neighbouring traces
// further apart along the river axis than a given distance, intermediate
// traces at equal spacing that blend the two.

#include "xy/achse.h"
#include "xy/profiles.h"

namespace floodlib {

// Largest number of traces inserted between two neighbouring traces; more
// is error 1451.
constexpr long long kMostIntermediateTraces = 10000;

// Where the trace crosses the axes (TProfil::IntersectAxis): the position
// of the axis piece nearest to the crossing and the distance (cm) along it
// from its first vertex. False when the trace crosses no axis.
bool AxisPosition(const TProfil* trace, const TGewaesserAchseList* axes, int* axis,
                  long double* meter);

// A new trace owned by the caller at the station, Wsp kNoWsp: both traces
// are resampled at the union of their vertices' relative positions (Meter /
// length) and the points are blended, (1 - t) * a + t * b, rounded to whole
// cm (heights as well). Traces without two vertices give a trace without
// vertices.
TProfil* BlendProfiles(const TProfil* a, const TProfil* b, long double t, int station);

// Inserts intermediate traces between every two neighbouring traces (station
// order) whose axis positions on the same axis piece lie more than
// maxDistance (cm) apart: n - 1 traces at t = k / n, n the smallest number
// of pieces no longer than maxDistance, stations interpolated linearly and
// rounded half away from zero (a station already taken is left out), levels
// from InterpolateWsp over levels. Traces crossing no axis are passed over;
// neighbours on different axis pieces give warning 3403. Throws error 1450
// for maxDistance <= 0, 1451 for more than kMostIntermediateTraces traces
// between two neighbours, and passes on the errors of InterpolateWsp and
// IntersectAxis. Answers the number of traces inserted.
int DensifyProfiles(TProfilList* profiles, const TProfilList* levels,
                    const TGewaesserAchseList* axes, double maxDistance, int debug);

} // namespace floodlib
