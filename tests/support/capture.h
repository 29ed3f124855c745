/*
 * Redirects the library's progress and error streams into temporary files while an object lives,
 * and returns their text at any time. The streams, ReturnCode and Indent are globals, so two
 * objects must not overlap: the end of one would cut off the other.
 */
#pragma once
// Captures what the library reports on its two streams, for assertions.

#include "report/report.h"

#include <cstdio>
#include <string>

namespace floodlib {

class TCapturedReports {
public:
    TCapturedReports() {
        Progress = std::tmpfile();
        Errors = std::tmpfile();
        ProgressStream = Progress;
        ErrorStream = Errors;
        ReturnCode = 0;
        Indent[0] = '\0';
    }
    ~TCapturedReports() {
        // The globals let go of the files before these are closed.
        ProgressStream = nullptr;
        ErrorStream = nullptr;
        std::fclose(Progress);
        std::fclose(Errors);
        Indent[0] = '\0';
        ReturnCode = 0;
    }
    TCapturedReports(const TCapturedReports&) = delete;
    TCapturedReports& operator=(const TCapturedReports&) = delete;

    std::string ProgressText() const { return ReadAll(Progress); }
    std::string ErrorText() const { return ReadAll(Errors); }

private:
    static std::string ReadAll(FILE* file) {
        std::fflush(file);
        // The position equals the length as long as writing continues at the end, which the final
        // seek restores.
        long end = std::ftell(file);
        std::string text(static_cast<size_t>(end), '\0');
        std::rewind(file);
        size_t got = std::fread(text.data(), 1, text.size(), file);
        text.resize(got);
        std::fseek(file, 0, SEEK_END);
        return text;
    }
    FILE* Progress;
    FILE* Errors;
};

} // namespace floodlib
