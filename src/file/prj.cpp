/*
 * Carries one line of projection text from the input files of a run to its output files. LoadPrj
 * and TakeProjection both fill CurrentProjection and then pass through UseCurrentProjection, so
 * text from either source is compared in the same way. SavePrj writes FirstProjection, so it has
 * something to write only after one of them has succeeded. Both buffers are global state shared by
 * all calls, and file failures end in log messages, not errors.
 */
#include "file/prj.h"

#include "base/path.h"
#include "base/text.h"
#include "base/write_failure.h"
#include "report/report.h"

#include <cerrno>
#include <cstring>

namespace floodlib {

char CurrentProjection[kProjectionLength + 1] = "";
char FirstProjection[kProjectionLength + 1] = "";

namespace {

const char* const kProjectionExtensions[] = {".prj", ".PRJ", ".Prj"};

// The first candidate that opens, or null with name set to the last one tried.
FILE* OpenProjectionFile(const std::string& fileName, std::string* name) {
    for (const char* ext : kProjectionExtensions) {
        *name = ProjectionFileName(fileName, ext);
        FILE* file = OpenFile(*name, "r");
        if (file != nullptr) {
            return file;
        }
    }
    return nullptr;
}

void RememberProjection() {
    // An empty buffer means that nothing was remembered yet. The comparison below is character by
    // character, so a different line end alone is enough for the warning.
    if (FirstProjection[0] == '\0') {
        std::strncpy(FirstProjection, CurrentProjection, kProjectionLength);
        // strncpy sets no terminating zero when the text fills the whole length.
        FirstProjection[kProjectionLength] = '\0';
    } else if (std::strncmp(FirstProjection, CurrentProjection, kProjectionLength) != 0) {
        WriteWarning(3115, "Nicht alle Projektionen sind gleich\n"
                           "Dies kann zu merkwürdigen Ergebnissen führen\n");
    }
}

// CurrentProjection, just taken, counts as read.
void UseCurrentProjection(int debug) {
    if (debug > 5) {
        WriteProgress("Projektion: '%s'\n", CurrentProjection);
    }
    RememberProjection();
}

void ReadProjection(FILE* file, const std::string& name, int debug) {
    // Stops after the first line end or after kProjectionLength characters, whichever comes first;
    // the rest of the file is not read.
    if (std::fgets(CurrentProjection, sizeof CurrentProjection, file) == nullptr) {
        // Drops the text of an earlier file, which would otherwise pass for this one's;
        // FirstProjection is left alone.
        CurrentProjection[0] = '\0';
        WriteProgress("Projektionsdatei '%s' konnte nicht gelesen werden\n", name.c_str());
        return;
    }
    WriteProgress("Projektionsdatei '%s' gelesen\n", name.c_str());
    UseCurrentProjection(debug);
}

void WriteProjection(const std::string& name) {
    FILE* file = OpenFile(name, "w");
    if (file == nullptr) {
        NoteWriteFailure(name, errno);
        WriteProgress("Projektionsdatei '%s' konnte nicht zum Schreiben geöffnet werden\n",
                      name.c_str());
        return;
    }
    bool written = std::fputs(FirstProjection, file) >= 0;
    int error = written ? 0 : errno;
    // fclose stands first in the condition so that the file is closed even after a failed fputs.
    // The errno of the first failure is the one kept.
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        NoteWriteFailure(name, error);
        WriteProgress("Projektionsdatei '%s' konnte nicht geschrieben werden\n", name.c_str());
    }
}

} // namespace

std::string ProjectionFileName(const std::string& fileName, const std::string& ext) {
    // With ext ".prj", "see.shp" gives "see.prj", but "see.prj" would give itself and so becomes
    // "see.prj.prj".
    std::string name = ExchangeFileExt(fileName, ext);
    // A data file must never be taken for, or overwritten as, its own projection.
    return name == fileName ? fileName + ext : name;
}

bool LoadPrj(const std::string& fileName, int debug) {
    WriteProgress("->Laden der Projektionsdatei gestartet\n");
    std::string name;
    FILE* file = OpenProjectionFile(fileName, &name);
    if (file == nullptr) {
        WriteProgress("Projektionsdatei '%s' konnte nicht geöffnet werden\n", name.c_str());
    } else {
        ReadProjection(file, name, debug);
        std::fclose(file);
    }
    WriteProgress("<-Laden der Projektionsdatei beendet\n");
    return true;
}

void TakeProjection(const std::string& projection, const std::string& source, int debug) {
    std::strncpy(CurrentProjection, projection.c_str(), kProjectionLength);
    CurrentProjection[kProjectionLength] = '\0';
    WriteProgress("Projektion der Datei '%s' übernommen\n", source.c_str());
    UseCurrentProjection(debug);
}

bool SavePrj(const std::string& fileName, int debug) {
    if (FirstProjection[0] == '\0') {
        if (debug > 2) {
            WriteProgress("Keine Projektionsinformationen vorhanden\n");
        }
        return true;
    }
    WriteProgress("->Speichern einer Projektionsdatei gestartet\n");
    WriteProjection(ProjectionFileName(fileName, ".prj"));
    WriteProgress("<-Speichern einer Projektionsdatei beendet\n");
    return true;
}

} // namespace floodlib
