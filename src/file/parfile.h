#pragma once
// The parameter file of the flood computation: one command-line argument per
// line, so that a long command line can be kept in a file.

#include <string>
#include <vector>

namespace floodlib {

// Appends one text per line of fileName to arguments, line end removed (a
// trailing "\n", then "\r"); an empty line gives an empty text. A line longer
// than kLinePieceLength (file/text_file.h: 998) characters, line feed
// included, arrives as several texts. Returns true; a file that cannot be
// opened is error 2201 (throws).
bool LoadParameterFile(const std::string& fileName, std::vector<std::string>* arguments);

} // namespace floodlib
