#pragma once
// The first write that failed on a file the library creates or updates: the
// shapefile layer, the projection writer and the mesh writer note every
// failed create, write, flush or close here with the system's error number,
// also where their own rules only log the failure or report it without the
// cause, so that a program can tell the user which file failed and why.

#include <string>

namespace floodlib {

struct TWriteFailure {
    // The file as it was opened (native form); empty while nothing failed.
    std::string FileName;
    // The errno value of the failure; 0 while nothing failed.
    int Error = 0;
};

// Notes a failure of fileName with the errno value error (EIO for 0). Only
// the first failure since ForgetWriteFailures is kept.
void NoteWriteFailure(const std::string& fileName, int error);

// The failure kept; its Error is 0 when none was noted.
const TWriteFailure& FirstWriteFailure();

// Forgets the failure kept.
void ForgetWriteFailures();

// The system's reason for an errno value in German words, e.g. "auf dem
// Datenträger ist kein Platz mehr frei (ENOSPC)"; for numbers without words
// of their own the C library's text and the number.
std::string SystemErrorText(int error);

} // namespace floodlib
