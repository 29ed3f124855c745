#pragma once
// The class areas of every flood as a table for a spreadsheet: the figures
// of the run's summary, one line per event and class.

#include "extent/event.h"

#include <memory>
#include <string>
#include <vector>

namespace floodlib {

// What the area table adds to the output base.
constexpr const char* kAreaTableSuffix = "_flaechen.csv";

// Writes fileName (ISO-8859-1, ';' between the fields, decimal points):
// the header "Ereignis;Art;Von_m;Bis_m;Flaeche_m2", then per event its
// classes from 0 up ("Wassertiefe", lower and upper limit in m, the last
// class without upper limit), its flooded total ("Summe", no limits) and
// its classes below 0 ("Trocken", heights above the water surface from -
// upper to - lower limit). Areas "%.2f" m² as on the log. Throws error 4601
// when the file cannot be written.
void WriteAreaTable(const std::string& fileName,
                    const std::vector<std::unique_ptr<TFloodEvent>>& events);

} // namespace floodlib
