// Fuzz entry point of the river axis reader (.shp, .shx, .dbf, .prj).
#include "fuzz_input.h"

#include "file/achse_loader.h"

using namespace floodlib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder =
        WriteDataSet(SplitParts(data, size), {"achse.shp", "achse.shx", "achse.dbf", "achse.prj"});
    RunLoader([&] {
        TGewaesserAchseList axes;
        LoadAchse(folder + "achse.shp", &axes, kFuzzDebug);
    });
    return 0;
}
