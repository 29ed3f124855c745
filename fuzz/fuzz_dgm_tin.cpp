// Fuzz entry point of the terrain reader for triangulated terrain directories (tnxy, tnz, tnod,
// thul).
#include "fuzz_dgm.h"

using namespace floodlib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzDgm(data, size, {"tin/tnxy.adf", "tin/tnz.adf", "tin/tnod.adf", "tin/thul.adf"},
                   "tin/tnxy.adf");
}
