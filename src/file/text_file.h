#pragma once
// The text files of the readers (terrain models, water-level tables,
// parameter files): opened with error 2201, read in line pieces of a fixed
// length, and closed by their owner on every path.

#include <cstdio>
#include <memory>
#include <string>

namespace floodlib {

// Longest piece of a text line that is read as one line, its line feed
// included; the rest of a longer line arrives as the next piece.
constexpr int kLinePieceLength = 998;

// The buffer of one piece and its zero byte.
using TLinePiece = char[kLinePieceLength + 1];

struct TFileClose {
    void operator()(FILE* file) const { std::fclose(file); }
};
// An open file, closed when its owner goes out of scope.
using TFileHandle = std::unique_ptr<FILE, TFileClose>;

// Opens fileName in mode (through OpenFile, so '\' separates folders) or
// reports error 2201 "Konnte '%s' nicht zum Lesen öffnen\n" with fileName as
// given (throws).
TFileHandle OpenForReading(const std::string& fileName, const char* mode = "r");

// Reads the next piece into piece, its line feed kept; false at the end of
// the file.
bool ReadLinePiece(FILE* file, TLinePiece& piece);

// Removes a trailing line feed, then a trailing carriage return.
void RemoveLineEnd(char* line);

// Turns every decimal comma of line into a point.
void CommasToPoints(char* line);

// The pieces of a text file one after the other, each with its line end
// removed; Number counts them from 1.
class TLineReader {
public:
    explicit TLineReader(FILE* file) : File(file) {}

    // Reads the next piece into Line; false at the end of the file.
    bool Next();

    TLinePiece Line;
    int Number = 0;

private:
    FILE* File;
};

} // namespace floodlib
