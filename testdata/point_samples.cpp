#include "samples.h"

void WritePointSamples(const std::string& /*folder*/) {}
