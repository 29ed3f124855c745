#pragma once
// What every fuzz entry point shares: one fuzz input becomes the files of one
// data set in a scratch folder of the process, and a loader runs on them
// with the library's reports going to /dev/null.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace floodlib {

// Separates the files of a data set within one input (binary files too).
constexpr char kPartSeparator[] = "\n@@next file@@\n";

// The pieces of data between separators, in order; an input without a
// separator is one piece.
std::vector<std::string> SplitParts(const uint8_t* data, size_t size);

// Empties the scratch folder of this process (created below $TMPDIR or /tmp
// on first use, removed at exit), then writes parts[i] to the file names[i]
// (relative, parent folders are created). Names without a part are not
// written, so a short input leaves the later files missing; parts without a
// name are ignored. Returns the folder with a trailing slash.
std::string WriteDataSet(const std::vector<std::string>& parts,
                         const std::vector<std::string>& names);

// The debug level every entry point passes, high enough that every progress
// line is formatted.
constexpr int kFuzzDebug = 9;

// Runs load with ReturnCode, Indent and the projection memory reset and the
// progress log and error blocks written to /dev/null (to standard error when
// FLOODFUZZ_VERBOSE is set). A report that ends the load (the
// std::runtime_error of WriteError and WriteCriticalError) is a normal end;
// any other exception propagates and so counts as a finding.
void RunLoader(const std::function<void()>& load);

} // namespace floodlib
