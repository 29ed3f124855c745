// Fuzz entry point of the terrain reader for XYZ point files.
#include "fuzz_dgm.h"

using namespace floodlib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzDgm(data, size, {"dgm.xyz"}, "dgm.xyz");
}
