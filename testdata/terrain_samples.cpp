#include "samples.h"

void WriteTerrainSamples(const std::string& /*folder*/) {}
