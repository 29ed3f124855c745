/*
 * Prints the frames, titles and verdicts of the checks; a verdict is only printed, not counted.
 */
#include "check/check.h"

#include <cstdio>

namespace floodlib {

namespace {
const char* const kFrameLine =
    "*************************************************************************\n";
}

void BeginSuite(const char* heading) {
    std::printf("%s", kFrameLine);
    std::printf("%s", heading);
}

void EndSuite() {
    std::printf("%s", kFrameLine);
}

void RunCase(const char* title, const std::function<bool()>& body) {
    std::printf("%-*s", kTitleWidth, title);
    // The title is already printed, so a case that throws leaves it without a verdict.
    bool pass = body();
    std::printf("%s", pass ? "Pass\n" : "Failed\n");
}

} // namespace floodlib
