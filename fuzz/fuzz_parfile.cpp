// Fuzz entry point of the parameter file reader.
#include "fuzz_input.h"

#include "file/parfile.h"

using namespace floodlib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = WriteDataSet(SplitParts(data, size), {"test.par"});
    RunLoader([&] {
        std::vector<std::string> arguments;
        LoadParameterFile(folder + "test.par", &arguments);
    });
    return 0;
}
