// Fuzz entry point of the terrain reader for point shapefiles (.shp, .shx, .dbf, .prj).
#include "fuzz_dgm.h"

using namespace floodlib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzDgm(data, size, {"dgm.shp", "dgm.shx", "dgm.dbf", "dgm.prj"}, "dgm.shp");
}
