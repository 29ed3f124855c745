// Fuzz entry point of the projection file reader: two projection files,
// read one after the other, so that the second is compared with the first.
#include "fuzz_input.h"

#include "file/prj.h"

using namespace floodlib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = WriteDataSet(SplitParts(data, size), {"erste.prj", "zweite.prj"});
    RunLoader([&] {
        LoadPrj(folder + "erste.shp", kFuzzDebug);
        LoadPrj(folder + "zweite.shp", kFuzzDebug);
    });
    return 0;
}
