// Fuzz entry point of the hydraulic boundary reader (.shp, .shx, .dbf, .prj).
#include "fuzz_input.h"

#include "file/achse_loader.h"
#include "xy/points.h"

using namespace floodlib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder =
        WriteDataSet(SplitParts(data, size),
                     {"hydgrenze.shp", "hydgrenze.shx", "hydgrenze.dbf", "hydgrenze.prj"});
    RunLoader([&] {
        TXYZList boundary;
        LoadHydGrenze(folder + "hydgrenze.shp", &boundary, kFuzzDebug);
    });
    return 0;
}
