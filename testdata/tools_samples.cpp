#include "samples.h"

void WriteToolsSamples(const std::string& /*folder*/) {}
