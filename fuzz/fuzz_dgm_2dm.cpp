// Fuzz entry point of the terrain reader for 2DM meshes.
#include "fuzz_dgm.h"

using namespace floodlib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzDgm(data, size, {"dgm.2dm"}, "dgm.2dm");
}
