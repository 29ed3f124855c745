#pragma once
// Cross-section traces from a line shapefile with its dBASE table.

#include "xy/achse.h"
#include "xy/profiles.h"

#include <string>

namespace floodlib {

// Reads the traces of the arc shapefile fileName (types 3, 13, 23) whose
// station (km, from the first of the fields STATION, KILOMETER, KM, which
// must be floating point) lies in vonKm..bisKm (inclusive; callers pass
// -9999.9 and 9999.9 for no bound). Each record becomes a TProfil with Wsp 0
// and the vertices of all its parts in file order (cm, Z 0). A station
// already in profiles is skipped with warning 2111, a record without vertices
// with warning 2112. profiles may hold profiles already; they take part in
// what follows.
//
// Then every profile of the list is oriented: with axes, a trace crossing an
// axis is turned where needed so that at its first crossing the axis runs to
// its left (counter-clockwise of the trace direction); without axes, a trace
// is turned when the lines joining its ends to those of its predecessor in
// station order cross. Finally neighbouring traces in station order are
// checked for crossings, each one warning 3117.
//
// Errors: 2201 (cannot open), 2204 (no records), 2213 (not arcs), 2205
// (record counts differ), 2206 (no field), 2208 (no station field), 2210
// (station not floating point), 3207 (coincident trace vertices, or equal
// first or last vertices of neighbours), 3208 (coincident axis vertices); a
// null profiles is a critical error. profiles then holds what was inserted
// before. Returns true.
bool LoadProfiles(const std::string& fileName, TProfilList* profiles,
                  const TGewaesserAchseList* axes, double vonKm, double bisKm, int debug);

} // namespace floodlib
