// Fuzz entry point of the water level reader for WST tables: the column tag
// to read, then the table.
#include "fuzz_input.h"

#include "file/wsp_loader.h"

using namespace floodlib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = SplitParts(data, size);
    const std::vector<std::string> table(parts.begin() + 1, parts.end());
    const std::string folder = WriteDataSet(table, {"wsp.wst"});
    RunLoader([&] {
        TProfilList levels;
        LoadWsp(folder + "wsp.wst", &levels, parts.front(), kFuzzDebug);
    });
    return 0;
}
