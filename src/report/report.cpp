/*
 * Formats log lines and message blocks onto two replaceable streams and keeps the outcome of the
 * run in ReturnCode. WriteProgress stamps a line with the local time and moves the shared Indent;
 * warnings and numbered errors share WriteNumberedBlock. Both error writers finish in
 * EndWithError, whose exception carries control to the caller's catch block, where the Abort
 * functions write the closing lines as ordinary progress lines.
 */
#include "report/report.h"

#include <cstdarg>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <sys/time.h>

namespace floodlib {

int ReturnCode = 0;
FILE* ProgressStream = nullptr;
FILE* ErrorStream = nullptr;
char Indent[kIndentCapacity + 1] = "";

namespace {

bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Writers stay silent while their stream is not set.
void WriteFormatted(FILE* stream, const char* format, va_list args) {
    if (stream != nullptr) {
        std::vfprintf(stream, format, args);
    }
}

void WriteText(FILE* stream, const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteFormatted(stream, format, args);
    va_end(args);
}

void Flush(FILE* stream) {
    if (stream != nullptr) {
        std::fflush(stream);
    }
}

// Both separators count, so "src\a/b.cpp" gives "b.cpp"; a path that ends in a separator gives an
// empty name. The result points into path and lives no longer than it.
const char* LastPathComponent(const char* path) {
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '\\' || *p == '/') {
            name = p + 1;
        }
    }
    return name;
}

} // namespace

void SplitTimeOfDay(long long epochSeconds, int minutesWest, int dstFlag, long* hours,
                    long* minutes, long* seconds) {
    *seconds = static_cast<long>(epochSeconds % 60);
    *minutes = static_cast<long>((epochSeconds / 60) % 60);
    // The division drops part hours toward zero: 330 minutes east (-330) adds 5 hours. The sum can
    // leave 0 to 23, so the last step wraps it: 2 - 5 = -3 becomes 21, and 23 + 1 + 1 = 25 becomes
    // 1.
    long h = static_cast<long>((epochSeconds / 3600) % 24) - minutesWest / 60;
    if (dstFlag == 1) {
        ++h;
    }
    *hours = ((h % 24) + 24) % 24;
}

void GetTimeOfDay(long* hours, long* minutes, long* seconds) {
    timeval now{};
    gettimeofday(&now, nullptr);
    // The offset and daylight-saving flag of the local zone at this moment.
    time_t t = now.tv_sec;
    tm local{};
    localtime_r(&t, &local);
    // tm_gmtoff counts seconds east, hence the sign change. A summer offset of 7200 gives -120,
    // corrected to -60 below; SplitTimeOfDay then adds one hour for the zone and one for the flag.
    int minutesWest = static_cast<int>(-local.tm_gmtoff / 60);
    if (local.tm_isdst > 0) {
        minutesWest += 60; // tm_gmtoff already holds the summer hour
    }
    SplitTimeOfDay(now.tv_sec, minutesWest, local.tm_isdst > 0 ? 1 : 0, hours, minutes, seconds);
}

void WriteProgress(const char* format, ...) {
    size_t depth = std::strlen(Indent);
    // The level closes before the line is written, so that "<-" stands under its "->". The depth
    // test keeps an unmatched "<-" from writing before the start of Indent.
    if (StartsWith(format, "<-") && depth >= 2) {
        Indent[depth - 2] = '\0';
    }
    long hours = 0, minutes = 0, seconds = 0;
    GetTimeOfDay(&hours, &minutes, &seconds);
    WriteText(ProgressStream, "%02ld:%02ld:%02ld: ", hours, minutes, seconds);
    WriteText(ProgressStream, "%s", Indent);
    va_list args;
    va_start(args, format);
    WriteFormatted(ProgressStream, format, args);
    va_end(args);
    Flush(ProgressStream);
    depth = std::strlen(Indent);
    // Only the format is tested, so an arrow that arrives through a "%s" argument moves nothing.
    // At depth 998 the two blanks still fit, with the terminator in the extra element of Indent.
    if (StartsWith(format, "->") && depth + 2 <= static_cast<size_t>(kIndentCapacity)) {
        std::strcat(Indent, "  ");
    }
}

namespace {

// Writes a numbered block: "->kind (code)", the message, "<-kind (code)".
void WriteNumberedBlock(const char* kind, int code, const char* format, va_list args) {
    WriteText(ErrorStream, "->%s (%d)\n", kind, code);
    WriteFormatted(ErrorStream, format, args);
    WriteText(ErrorStream, "<-%s (%d)\n", kind, code);
    Flush(ErrorStream);
}

// What every error does after its block: the run leaves the open steps.
[[noreturn]] void EndWithError(const char* text) {
    // The throw skips the "<-" lines of the open steps, so their indentation has to be removed
    // here.
    Indent[0] = '\0';
    ReturnCode = 2;
    throw std::runtime_error(text);
}

} // namespace

void WriteWarning(int code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteNumberedBlock("Warnung", code, format, args);
    va_end(args);
    ReturnCode = 1;
}

void WriteError(int code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteNumberedBlock("Fehler", code, format, args);
    va_end(args);
    // EndWithError does not return, so va_end has to come before it.
    EndWithError("Fehler");
}

void WriteCriticalError(const char* file, int line, const char* format, ...) {
    WriteText(ErrorStream, "->Kritischer Fehler\n");
    WriteText(ErrorStream, "Datei: %s\n", LastPathComponent(file != nullptr ? file : ""));
    WriteText(ErrorStream, "Zeile: %d\n", line);
    va_list args;
    va_start(args, format);
    WriteFormatted(ErrorStream, format, args);
    va_end(args);
    WriteText(ErrorStream, "<-Kritischer Fehler\n");
    Flush(ErrorStream);
    EndWithError("Problem");
}

void WriteRunAborted() {
    WriteProgress("Fehler wurde korrekt abgefangen\n");
    WriteProgress("Programmabbruch\n");
}

void WriteOutOfMemoryAbort() {
    WriteProgress("Es steht leider nicht genug Speicher zur Verfügung\n");
    WriteRunAborted();
}

void WriteUnexpectedAbort(const char* what) {
    // Passing what as an argument keeps percent signs in it from being read as conversions.
    WriteProgress("%s\n", what);
    WriteProgress("Fehler wurde korrekt abgefangen\n");
    WriteProgress("Bitte informieren sie den Programmierer\n");
    WriteProgress("Programmabbruch\n");
}

void WriteUnknownAbort() {
    WriteProgress("Unbekannter Fehler wurde korrekt abgefangen\n");
    WriteProgress("Bitte informieren sie den Programmierer\n");
    WriteProgress("Programmabbruch\n");
}

} // namespace floodlib
