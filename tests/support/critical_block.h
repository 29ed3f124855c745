#pragma once
// The block that WriteCriticalError writes on the error stream.

#include <string>

inline std::string CriticalBlock(const std::string& file, int line, const std::string& message) {
    return "->Kritischer Fehler\nDatei: " + file + "\nZeile: " + std::to_string(line) + "\n" +
           message + "<-Kritischer Fehler\n";
}
