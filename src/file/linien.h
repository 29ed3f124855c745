#pragma once
// Line structures that act on the flow: dams, ditches and two kinds of
// pipes, from one shapefile whose table classifies each object by its type.

#include "xy/profiles.h"

#include <string>

namespace floodlib {

// Default heights (m) of structures without surveyed heights.
constexpr double kDammDefaultHeight = 999999.0;
constexpr double kGrabenDefaultHeight = -999999.0;
constexpr double kRohrDefaultHeight = 0.0;
// A z value that marks a missing height (as does a NaN).
constexpr double kMissingHeight = -1000000.0;

// Reads the arc (3, 13, 23) or polygon (5, 15, 25) shapefile fileName; the
// type field (TYP or TYPE, a text field) sorts each record into its list:
// SPERRE, DAMM, RINGDEICH into dams; GRABEN, BRUCH into ditches; ROHR,
// ROHR1, ROHR 1 into pipes1; GRADIENT, ROHR2, ROHR 2 into pipes2 (each in
// upper case, lower case or capitalised). Each structure is a TProfil with
// Wsp kNoWsp, numbered 1, 2, ... in file order within its list (after the
// structures the list holds already), whose vertices (all parts in file
// order, cm) carry the height in Z (cm): the vertex's z, or the default
// height of the class for 2-D files and for a z that is NaN or
// kMissingHeight. A polygon's closing vertex stays, so the line closes.
// Warnings skip a record: 3112 (unknown type text), 2112 (no vertices).
// Errors: 2201 (cannot open), 2204 (no records), 2213 (neither arcs nor
// polygons), 2205 (record counts differ), 2206 (no field), 2207 (no type
// field), 2209 (type field not text); a null list is a critical error.
// Returns true.
bool LoadLinien(const std::string& fileName, TProfilList* dams, TProfilList* ditches,
                TProfilList* pipes1, TProfilList* pipes2, int debug);

} // namespace floodlib
