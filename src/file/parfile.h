#pragma once
// The parameter file of the flood computation: one command-line argument per
// line, so that a long command line can be kept in a file.

#include <string>
#include <vector>

// Longest piece of a line that arrives as one text, its line feed included.
constexpr int kParameterPieceLength = 998;

// Appends one text per line of fileName to arguments, line end removed (a
// trailing "\n", then "\r", then "\n" once more); an empty line gives an empty
// text. A line longer than kParameterPieceLength characters (line feed
// included) arrives as several texts. Returns true; a file that cannot be
// opened is error 2201 (throws).
bool LoadParameterFile(const std::string& fileName, std::vector<std::string>* arguments);
