// Fuzz entry point of the structure reader (.shp, .shx, .dbf).
#include "fuzz_input.h"

#include "file/linien.h"

using namespace floodlib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder =
        WriteDataSet(SplitParts(data, size), {"linien.shp", "linien.shx", "linien.dbf"});
    RunLoader([&] {
        TProfilList dams, ditches, pipes1, pipes2;
        LoadLinien(folder + "linien.shp", &dams, &ditches, &pipes1, &pipes2, kFuzzDebug);
    });
    return 0;
}
