/*
 * Keeps the first failed write in one record for the whole process and turns errno values into
 * words for the user. The record's error number also marks whether anything is kept: while it is
 * not 0, later failures are ignored until the record is cleared.
 */
#include "base/write_failure.h"

#include <cerrno>
#include <cstring>

namespace floodlib {

namespace {

TWriteFailure First;

struct TErrorWords {
    int Error;
    const char* Words;
};

// The causes a user can act on when a file cannot be written.
const TErrorWords kErrorWords[] = {
    {ENOSPC, "auf dem Datenträger ist kein Platz mehr frei (ENOSPC)"},
    {EDQUOT, "der zugeteilte Speicherplatz (Quota) ist erschöpft (EDQUOT)"},
    {EFBIG, "die Datei würde größer, als die Dateigrößengrenze erlaubt (EFBIG)"},
    {EACCES, "keine Berechtigung (EACCES)"},
    {EPERM, "der Vorgang ist nicht erlaubt (EPERM)"},
    {EROFS, "der Datenträger ist schreibgeschützt (EROFS)"},
    {ENOENT, "der Ordner oder die Datei besteht nicht (ENOENT)"},
    {ENOTDIR, "ein Teil des Pfades ist kein Ordner (ENOTDIR)"},
    {EISDIR, "unter dem Namen liegt ein Ordner (EISDIR)"},
    {ENAMETOOLONG, "der Name ist zu lang (ENAMETOOLONG)"},
    {EMFILE, "das Programm hat zu viele Dateien offen (EMFILE)"},
    {ENFILE, "im System sind zu viele Dateien offen (ENFILE)"},
    {EBUSY, "die Datei ist belegt (EBUSY)"},
    {EIO, "Ein-/Ausgabefehler des Datenträgers (EIO)"},
};

} // namespace

void NoteWriteFailure(const std::string& fileName, int error) {
    if (First.Error == 0) {
        First.FileName = fileName;
        // A stored 0 would read as no failure, and the next one would replace this file name.
        First.Error = error != 0 ? error : EIO;
    }
}

// The reference shows the live record, so a caller that needs the failure after
// ForgetWriteFailures has to copy it first.
const TWriteFailure& FirstWriteFailure() {
    return First;
}

void ForgetWriteFailures() {
    First = TWriteFailure();
}

std::string SystemErrorText(int error) {
    for (const TErrorWords& words : kErrorWords) {
        if (words.Error == error) {
            return words.Words;
        }
    }
    // The text of strerror may be overwritten by a later call, so it is copied into the string at
    // once.
    return std::string(std::strerror(error)) + " (Fehler " + std::to_string(error) + ")";
}

} // namespace floodlib
