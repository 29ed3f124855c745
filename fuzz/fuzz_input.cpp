/*
 * Turns one fuzz input into files on disk and runs a loader on them under fixed conditions. An
 * entry point cuts its input with SplitParts, hands the pieces to WriteDataSet and runs its loader
 * on the returned folder through RunLoader. The scratch folder and the report stream are made once
 * and reused by later inputs; the files and the library's global state start afresh for each.
 */
#include "fuzz_input.h"

#include "file/prj.h"
#include "report/report.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace floodlib {

namespace {

namespace fs = std::filesystem;

// Held for the whole process (never destroyed), so that the clean-up at exit
// can still name it.
const fs::path& ScratchFolder() {
    static const fs::path* const folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/floodfuzz-XXXXXX";
        // mkdtemp replaces the XXXXXX in place, so pattern holds the real folder name afterwards.
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("floodfuzz: mkdtemp");
            std::abort();
        }
        return new fs::path(pattern);
    }();
    // Registered only once the folder exists. The handler calls this function again and gets the
    // finished static.
    static const bool cleanUpRegistered = std::atexit([] {
                                              std::error_code ignored;
                                              fs::remove_all(ScratchFolder(), ignored);
                                          }) == 0;
    (void)cleanUpRegistered;
    return *folder;
}

void WriteFile(const fs::path& name, const std::string& bytes) {
    fs::create_directories(name.parent_path());
    FILE* file = std::fopen(name.c_str(), "wb");
    // An empty part gives an empty file: 0 bytes asked, 0 written. fclose is checked too, as
    // buffered bytes may fail only there.
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fclose(file) != 0) {
        std::perror(name.c_str());
        std::abort();
    }
}

FILE* ReportSink() {
    // Opened once per process, so repeated inputs do not use up file descriptors.
    static FILE* const sink =
        std::getenv("FLOODFUZZ_VERBOSE") != nullptr ? stderr : std::fopen("/dev/null", "w");
    return sink;
}

} // namespace

std::vector<std::string> SplitParts(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t separatorLength = std::strlen(kPartSeparator);
    std::vector<std::string> parts;
    size_t begin = 0;
    // With "a", separator, separator, "c" and a separator of 15 characters, the loop finds ends 1
    // and 16 and adds "a" and ""; "c" from 31 on is added after it.
    for (size_t end; (end = input.find(kPartSeparator, begin)) != std::string::npos;
         begin = end + separatorLength) {
        parts.push_back(input.substr(begin, end - begin));
    }
    parts.push_back(input.substr(begin));
    return parts;
}

std::string WriteDataSet(const std::vector<std::string>& parts,
                         const std::vector<std::string>& names) {
    const fs::path& folder = ScratchFolder();
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        fs::remove_all(entry.path());
    }
    for (size_t i = 0; i < parts.size() && i < names.size(); ++i) {
        WriteFile(folder / names[i], parts[i]);
    }
    return folder.string() + "/";
}

void RunLoader(const std::function<void()>& load) {
    ReturnCode = 0;
    Indent[0] = '\0';
    CurrentProjection[0] = '\0';
    FirstProjection[0] = '\0';
    ProgressStream = ReportSink();
    ErrorStream = ReportSink();
    try {
        load();
    } catch (const std::runtime_error&) {
        // The library reported why it stopped: a normal end for malformed data.
    }
}

} // namespace floodlib
