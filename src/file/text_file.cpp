/*
 * Opens text files for reading and hands them out piece by piece through TLineReader, which reuses
 * one buffer, so each Next overwrites the previous Line.
 */
#include "file/text_file.h"

#include "base/path.h"
#include "report/report.h"

#include <cstring>

namespace floodlib {

TFileHandle OpenForReading(const std::string& fileName, const char* mode) {
    TFileHandle file(OpenFile(fileName, mode));
    if (file == nullptr) {
        WriteError(2201, "Konnte '%s' nicht zum Lesen öffnen\n", fileName.c_str());
    }
    return file;
}

bool ReadLinePiece(FILE* file, TLinePiece& piece) {
    return std::fgets(piece, sizeof piece, file) != nullptr;
}

void RemoveLineEnd(char* line) {
    size_t length = std::strlen(line);
    // "\r\n" goes completely, while a carriage return without line feed is removed too; an empty
    // string stays untouched.
    if (length > 0 && line[length - 1] == '\n') {
        line[--length] = '\0';
    }
    if (length > 0 && line[length - 1] == '\r') {
        line[--length] = '\0';
    }
}

void CommasToPoints(char* line) {
    for (char* c = std::strchr(line, ','); c != nullptr; c = std::strchr(c + 1, ',')) {
        *c = '.';
    }
}

bool TLineReader::Next() {
    // A failed read leaves Number at the last piece delivered.
    if (!ReadLinePiece(File, Line)) {
        return false;
    }
    ++Number;
    RemoveLineEnd(Line);
    return true;
}

} // namespace floodlib
