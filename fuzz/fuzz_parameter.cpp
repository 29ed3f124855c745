// Fuzz entry point of the parameter set: one command-line argument per line
// of the input; the first separator's part is the argument list, a second
// part becomes the file "test.par" in the scratch folder, which is the
// working folder while the arguments are evaluated (so -PAR=test.par reads it).
#include "fuzz_input.h"

#include "parameter/parameter.h"

#include <filesystem>

using namespace floodlib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = SplitParts(data, size);
    const std::vector<std::string> files(parts.begin() + 1, parts.end());
    const std::string folder = WriteDataSet(files, {"test.par"});
    std::vector<std::string> arguments = {"floodextent"};
    for (size_t begin = 0, end; begin <= parts.front().size(); begin = end + 1) {
        end = parts.front().find('\n', begin);
        if (end == std::string::npos) {
            end = parts.front().size();
        }
        arguments.push_back(parts.front().substr(begin, end - begin));
    }
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    RunLoader([&] { TParameter parameter(static_cast<int>(argv.size()), argv.data()); });
    std::filesystem::current_path(previous);
    return 0;
}
