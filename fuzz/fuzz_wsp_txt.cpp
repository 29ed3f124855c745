// Fuzz entry point of the water level reader for free-format text tables.
#include "fuzz_input.h"

#include "file/wsp_loader.h"

using namespace floodlib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = WriteDataSet(SplitParts(data, size), {"wsp.txt"});
    RunLoader([&] {
        TProfilList levels;
        LoadWsp(folder + "wsp.txt", &levels, "", kFuzzDebug);
    });
    return 0;
}
