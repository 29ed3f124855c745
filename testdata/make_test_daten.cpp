// Writes the sample folder test_daten that floodcheck reads.

#include "samples.h"
#include "support/projection.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace floodlib {

// Shared by the .prj files and the GeoTIFF of the raster samples, so both carry the same
// projection text.
const char* const kSampleProjection = kDhdnProjection;

// Ends the process with status 1 and does not return, so callers use their handles after a failed
// check without a branch of their own.
void FailSamples(const std::string& what) {
    std::fprintf(stderr, "make_test_daten: %s\n", what.c_str());
    std::exit(1);
}

// Never returns null; the caller owns the stream and must fclose it.
FILE* CreateSampleFile(const std::string& name, const char* mode) {
    FILE* file = std::fopen(name.c_str(), mode);
    if (file == nullptr) {
        FailSamples("cannot write " + name);
    }
    return file;
}

void WriteSampleProjection(const std::string& folder, const std::string& base) {
    const std::string name = folder + "/" + base + ".prj";
    FILE* file = CreateSampleFile(name);
    std::fputs(kSampleProjection, file);
    std::fclose(file);
}

// Adds the .prj but no attribute table; callers that need one create it with CreateSampleTable
// under the same base name, its records in the order of shapes.
void WriteSampleShapes(const std::string& folder, const std::string& base, int shapeType,
                       const std::vector<TFixtureShape>& shapes) {
    const std::string name = folder + "/" + base + ".shp";
    if (!WriteFixtureShapes(name, shapeType, shapes)) {
        FailSamples("cannot write " + name);
    }
    WriteSampleProjection(folder, base);
}

// The caller fills the table and must end with DBFClose.
DBFHandle CreateSampleTable(const std::string& folder, const std::string& base,
                            const std::vector<TFixtureField>& fields) {
    const std::string name = folder + "/" + base + ".dbf";
    DBFHandle dbf = CreateFixtureTable(name, fields);
    if (dbf == nullptr) {
        FailSamples("cannot write " + name);
    }
    return dbf;
}

} // namespace floodlib

int main(int argc, char** argv) {
    using namespace floodlib;
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_test_daten <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    // The result is ignored so that an existing folder can be refilled; a folder that could not be
    // made shows up when CreateSampleFile fails inside it.
    mkdir(folder.c_str(), 0755);
    WriteTerrainSamples(folder);
#ifdef FLOODLIB_WITH_GDAL
    WriteRasterSamples(folder);
#endif
    WriteRiverSamples(folder);
    WriteParameterSamples(folder);
    WritePointSamples(folder);
    WriteToolsSamples(folder);
    WriteExtentSamples(folder);
    return 0;
}
