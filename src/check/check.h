#pragma once
// The check-case convention every suite follows: a framed heading, one
// 69-character title per case, one verdict per case on standard output.

#include <functional>

namespace floodlib {

constexpr int kTitleWidth = 69;

// Frame line, then the heading (which ends in its own line feed).
void BeginSuite(const char* heading);
// The closing frame line.
void EndSuite();

// Prints title padded with blanks to kTitleWidth characters, runs body and
// prints "Pass\n" if it returns true, "Failed\n" otherwise. A failed case
// changes nothing else; exceptions leave the case and end the run.
void RunCase(const char* title, const std::function<bool()>& body);

} // namespace floodlib
