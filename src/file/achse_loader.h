#pragma once
// The river axis and the hydraulic boundary from shapefiles. Coordinates
// are converted to centimetres (metres × 100 + 0.5, truncated toward zero);
// every vertex gets Z 0. Both read the projection file first (LoadPrj).
// Every failure throws (report/report.h).

#include "xy/achse.h"
#include "xy/points.h"

#include <string>

namespace floodlib {

// Two axis ends are joined when their squared distance (cm²) is below this.
constexpr double kAxisJoinDistance2 = 4.0;

// Appends one axis per record of the arc shapefile fileName (types 3, 13,
// 23) with at least 2 vertices, all parts in file order (a record with fewer
// is skipped with warning 2118), then joins the pieces (JoinAxisPieces).
// axes may hold axes already; they take part in the joining. The ".dbf"
// must open and hold as many records as the shapefile; its fields are not
// read. Errors: 2201 (cannot open), 2204 (no records), 2217 (not arcs),
// 2205 (record counts differ); a null axes is a critical error. Returns true.
bool LoadAchse(const std::string& fileName, TGewaesserAchseList* axes, int debug);

// Joins axes whose ends lie within 2 cm (kAxisJoinDistance2) into one, until
// no two ends meet: the joined axis keeps the first one's position and runs
// from the second one's free end to the first one's free end; a junction
// vertex repeating its predecessor exactly is dropped. After every join the
// search starts again from the first axis, so chains of pieces become one
// axis whatever their order and direction.
void JoinAxisPieces(TGewaesserAchseList* axes, int debug);

// Appends to boundary the ring of the one record of the polygon shapefile
// fileName (types 5, 15, 25): the first part's vertices without the closing
// repetition. boundary is not emptied first. Errors: 2201, 2204 (no record),
// 2222 (more than one record), 2221 (not polygons), 2225 (first part is no
// ring), 2223 (fewer than 3 vertices in the first part); warning 2124 for
// further parts, which are ignored; a null boundary is a critical error.
// Returns true.
bool LoadHydGrenze(const std::string& fileName, TXYZList* boundary, int debug);

} // namespace floodlib
