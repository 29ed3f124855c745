#pragma once
// The writers of the sample folder, one per family of samples. Each takes
// the folder (native path, no trailing slash) and writes its files into it.

#include "support/shape_fixture.h"

#include <cstdio>
#include <string>
#include <vector>

namespace floodlib {

// The one projection line that every sample's .prj holds.
extern const char* const kSampleProjection;

void WriteTerrainSamples(const std::string& folder);
// The raster samples, written through GDAL (present when floodlib is built
// with it).
void WriteRasterSamples(const std::string& folder);
void WriteRiverSamples(const std::string& folder);
void WriteParameterSamples(const std::string& folder);
void WritePointSamples(const std::string& folder);
void WriteToolsSamples(const std::string& folder);
void WriteExtentSamples(const std::string& folder);

// Writes folder/<base>.prj with kSampleProjection.
void WriteSampleProjection(const std::string& folder, const std::string& base);
// Writes folder/<base>.shp and .shx, one record per shape, and its .prj;
// ends the generator when they cannot be written.
void WriteSampleShapes(const std::string& folder, const std::string& base, int shapeType,
                       const std::vector<TFixtureShape>& shapes);
// Creates folder/<base>.dbf with fields, still without records; ends the
// generator when it cannot. The caller writes the records and closes it.
DBFHandle CreateSampleTable(const std::string& folder, const std::string& base,
                            const std::vector<TFixtureField>& fields);

// The cells of the ESRI grid sample dgm.grd: rows from the north, each from
// the west, NoData where the grid has no data.
struct TSampleGrid {
    int Cols = 0;
    int Rows = 0;
    double West = 0.0;     // m, lower left corner
    double South = 0.0;    // m
    double CellSize = 0.0; // m
    double NoData = -9999.0;
    std::vector<double> Values; // m
};
TSampleGrid SampleGrid();

// Ends the generator with "make_test_daten: <what>" on stderr and exit code 1.
[[noreturn]] void FailSamples(const std::string& what);
// Opens name for writing in mode; ends the generator when it cannot.
FILE* CreateSampleFile(const std::string& name, const char* mode = "w");

} // namespace floodlib
