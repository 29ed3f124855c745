#include "samples.h"

void WriteParameterSamples(const std::string& /*folder*/) {}
