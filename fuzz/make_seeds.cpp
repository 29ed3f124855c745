// Writes the starting corpus of every fuzz target from the generated sample
// folder: each seed is the files of one sample data set joined with the
// part separator, in the order the entry point expects them.
//
//   make_fuzz_seeds <test_daten folder> <seed folder>
//
// The seed folder then holds one folder per target with seeds 1, 2, ...
#include "fuzz_input.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace floodlib;

namespace {

namespace fs = std::filesystem;

// A part is a sample file, or, beginning with '=', the text after it.
struct TSeed {
    const char* Target;
    // The order counts: the entry point gives each part its file name by position alone.
    std::vector<std::string> Parts;
};

std::vector<std::string> Shapes(const std::string& base) {
    return {base + ".shp", base + ".shx", base + ".dbf"};
}

// a is taken by value, so the caller's list stays as it is. The trace reader needs this order:
// three trace files first, then the axis files, which it loads only when there are more than three
// parts.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Seeds of one target must stand next to each other, because main restarts its numbering whenever
// the target changes. A list may be shorter than the entry point's file names; the later files are
// then missing, as with Shapes("test1p"), which has no .prj. The first part of a "parameter" seed
// is the argument list, one argument per line, so "=-PAR=test.par\n-OUTPUT=3" gives two arguments
// and the part after it becomes test.par.
std::vector<TSeed> Seeds() {
    auto tin = [](const std::string& d) {
        return std::vector<std::string>{d + "/tnxy.adf", d + "/tnz.adf", d + "/tnod.adf",
                                        d + "/thul.adf"};
    };
    return {
        {"dgm_xyz", {"dgm.xyz"}},
        {"dgm_xyz", {"test_buildedgelist.xyz"}},
        {"dgm_xyz", {"dgm_gross.xyz"}},
        {"dgm_grd", {"dgm.grd"}},
        {"dgm_2dm", {"dgm.2dm"}},
        {"dgm_2dm", {"dgm2.2dm"}},
        {"dgm_shp", Join(Shapes("dgm"), {"dgm.prj"})},
        {"dgm_shp", Shapes("test1p")},
        {"dgm_tin", tin("dgmtin")},
        {"dgm_tin", tin("dgmtin2")},
        {"profile", Shapes("profile")},
        {"profile", Join(Shapes("profile2"), Shapes("achse2"))},
        {"profile", Shapes("profilez")},
        {"linien", Shapes("linien")},
        {"linien", Shapes("linien2")},
        {"linien", Shapes("linien3")},
        {"wsp_txt", {"wsp.txt"}},
        {"wsp_wst", {"=W(HQ100)", "mosel.wst"}},
        {"wsp_wst", {"=Demo-1970", "DEMO-HWM.wst"}},
        {"wsp_wst", {"=Normal  ", "test.wst"}},
        {"wsp_dbf", {"wsp.dbf"}},
        {"wsp_dbf", {"profile2.dbf"}},
        {"achse", Join(Shapes("achse"), {"achse.prj"})},
        {"achse", Shapes("achse2")},
        {"hydgrenze", Join(Shapes("hydgrenze"), {"hydgrenze.prj"})},
        {"hydgrenze", Shapes("linien3")},
        {"parfile", {"test.par"}},
        {"prj", {"achse.prj", "dgm.prj"}},
        {"parameter", {"test.par"}},
        {"parameter", {"=-PAR=test.par\n-OUTPUT=3", "test.par"}},
    };
}

// A file that cannot be opened sets failbit without eofbit, so the result is false. An empty file
// that opens is read successfully as no bytes.
bool ReadFile(const fs::path& name, std::string* bytes) {
    std::ifstream file(name, std::ios::binary);
    bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return static_cast<bool>(file) || file.eof();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <test_daten folder> <seed folder>\n");
        return 2;
    }
    const fs::path samples = argv[1], seeds = argv[2];
    std::string lastTarget;
    int number = 0;
    for (const TSeed& seed : Seeds()) {
        // Compares the text, as lastTarget is a std::string. The three dgm_xyz seeds get 1, 2 and
        // 3, then dgm_grd starts at 1 again.
        number = seed.Target == lastTarget ? number + 1 : 1;
        lastTarget = seed.Target;
        std::string joined;
        for (size_t i = 0; i < seed.Parts.size(); ++i) {
            std::string bytes;
            const std::string& part = seed.Parts[i];
            // front() needs a part that is not empty. "=W(HQ100)" gives the text W(HQ100) without
            // touching the sample folder.
            if (part.front() == '=') {
                bytes = part.substr(1);
            } else if (!ReadFile(samples / part, &bytes)) {
                std::fprintf(stderr, "make_fuzz_seeds: cannot read %s\n", (samples / part).c_str());
                return 1;
            }
            // The separator goes only between parts, so SplitParts returns as many pieces as the
            // seed has parts, provided that no part contains the separator itself.
            joined += (i == 0 ? "" : kPartSeparator) + bytes;
        }
        fs::create_directories(seeds / seed.Target);
        // Binary mode keeps the bytes of the sample files unchanged. A seed of the same number
        // from an earlier run is overwritten.
        std::ofstream out(seeds / seed.Target / ("seed" + std::to_string(number)),
                          std::ios::binary);
        out << joined;
        if (!out) {
            std::fprintf(stderr, "make_fuzz_seeds: cannot write a seed of %s\n", seed.Target);
            return 1;
        }
    }
    return 0;
}
