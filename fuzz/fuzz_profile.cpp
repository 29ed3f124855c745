// Fuzz entry point of the trace reader: the traces' .shp, .shx, .dbf, then
// optionally a river axis (.shp, .shx, .dbf) that orients them.
#include "fuzz_input.h"

#include "file/achse_loader.h"
#include "file/profil_loader.h"

using namespace floodlib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = SplitParts(data, size);
    const std::string folder = WriteDataSet(parts, {"profile.shp", "profile.shx", "profile.dbf",
                                                    "achse.shp", "achse.shx", "achse.dbf"});
    RunLoader([&] {
        TGewaesserAchseList axes;
        if (parts.size() > 3) {
            LoadAchse(folder + "achse.shp", &axes, kFuzzDebug);
        }
        TProfilList profiles;
        LoadProfiles(folder + "profile.shp", &profiles, &axes, -9999.9, 9999.9, kFuzzDebug);
    });
    return 0;
}
