#include "samples.h"

void WriteRiverSamples(const std::string& /*folder*/) {}
