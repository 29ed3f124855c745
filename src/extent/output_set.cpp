/*
 * Gathers the files of a run in a temporary folder and swaps them for the old ones by renames that
 * can be undone or finished later. Shapefile and File hand out paths in that folder and record the
 * final names in Members; Commit then checks for write failures, syncs the data, writes the marker
 * and moves the files. The marker is the turning point: a leftover folder without it is waste, one
 * with it holds complete files that RemoveStaleOutputs puts in place. Write failures are noted
 * outside the set, so the constructor clears them before the writers start.
 */
#include "extent/output_set.h"

#include "base/path.h"
#include "base/write_failure.h"
#include "report/report.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace floodlib {

// The ".shp" has to stay first, because TOutputSet::Shapefile returns the name with element 0.
const char* const kShapefileExtensions[4] = {".shp", ".shx", ".dbf", ".prj"};

namespace {

constexpr const char* kTempTag = ".tmp";
constexpr const char* kMarkerName = "ersetzen";
constexpr const char* kOldFolderName = "alt";

// An empty folder means the working folder; system calls and messages need "." for it, while
// joining names works with the empty text.
std::string ShownFolder(const std::string& folder) {
    return folder.empty() ? "." : folder;
}

// lstat does not follow links, so a link whose target is gone still counts as existing and is
// moved aside like a file.
bool Exists(const std::string& fileName) {
    struct stat status {};
    return lstat(NativeFileName(fileName).c_str(), &status) == 0;
}

// 0, or the errno of the failed open or fsync.
int SyncToDisk(const std::string& fileName, int flags) {
    const int descriptor = open(NativeFileName(fileName).c_str(), flags | O_CLOEXEC);
    if (descriptor < 0) {
        return errno;
    }
    // errno is read before close, which could overwrite it.
    const int error = fsync(descriptor) == 0 ? 0 : errno;
    close(descriptor);
    return error;
}

// A folder's entries reach the disk; file systems that cannot sync a folder
// keep them all the same, so this is done as far as the system allows.
void SyncFolder(const std::string& folder) {
    SyncToDisk(ShownFolder(folder), O_RDONLY | O_DIRECTORY);
}

// 0, or the errno of the failed rename.
int Rename(const std::string& from, const std::string& to) {
    return std::rename(NativeFileName(from).c_str(), NativeFileName(to).c_str()) == 0 ? 0 : errno;
}

// The error_code form does not throw, which the destructor needs, and a folder that is already
// gone is no error.
void RemoveTree(const std::string& folder) {
    std::error_code ignored;
    std::filesystem::remove_all(NativeFileName(folder), ignored);
}

std::string TempPrefix(const std::string& name) {
    return "." + name + kTempTag;
}

// ".<name>.tmp<digits>": the temporary folder of some run on name.
bool IsTempFolderName(const std::string& entry, const std::string& name) {
    // For the name "res" the entry ".res.tmp4711" matches; ".res.tmp" has no digits, ".res.tmp12a"
    // has a letter, and ".res_tri.tmp5" belongs to another base.
    const std::string prefix = TempPrefix(name);
    if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    return entry.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

// The message promises unchanged results, so this may be called only before MoveIn has renamed
// anything.
[[noreturn]] void ReportNotWritten(const std::string& finalName, int error,
                                   const std::string& base) {
    WriteError(4412,
               "Die Datei '%s' konnte nicht geschrieben werden: %s.\n"
               "Keine Ausgabedatei wurde ersetzt, die Ergebnisse unter '%s' sind unverändert.\n"
               "Beheben Sie die Ursache oder wählen Sie mit -AUSGABE einen anderen Ort und "
               "starten Sie die Berechnung erneut.\n",
               finalName.c_str(), SystemErrorText(error).c_str(), base.c_str());
}

// The names in folder, with whether each is a folder.
std::vector<std::pair<std::string, bool>> Entries(const std::string& folder) {
    // The list is complete before the caller renames or deletes entries, so the directory walk is
    // not disturbed. A folder that cannot be read gives an empty list.
    std::vector<std::pair<std::string, bool>> entries;
    std::error_code error;
    std::filesystem::directory_iterator entry(NativeFileName(ShownFolder(folder)), error);
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        std::error_code ignored;
        entries.emplace_back(entry->path().filename().string(), entry->is_directory(ignored));
    }
    return entries;
}

std::vector<std::string> ReadMarker(const std::string& fileName) {
    std::vector<std::string> names;
    FILE* file = OpenFile(fileName, "r");
    if (file == nullptr) {
        return names;
    }
    char line[4096];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        std::string name(line);
        if (!name.empty() && name.back() == '\n') {
            name.pop_back();
        }
        if (!name.empty()) {
            names.push_back(name);
        }
    }
    std::fclose(file);
    return names;
}

// The files still in the temporary folder of a killed commit are complete:
// they take their places, and what the marker lists goes.
void CompleteCommit(const std::string& folder, const std::string& tempFolder) {
    const std::string marker = tempFolder + "/" + kMarkerName;
    // A dropped file has no new one to overwrite it, so the renames below would leave, say, an old
    // "res.prj" beside the new "res.shp". Names that had already been moved into "alt" are simply
    // not found.
    for (const std::string& dropped : ReadMarker(marker)) {
        std::remove(NativeFileName(folder + dropped).c_str());
    }
    for (const auto& [name, isFolder] : Entries(tempFolder)) {
        // The marker is no output, and the subfolder with the old files goes later with the
        // temporary folder. Files moved before the run was killed are no longer listed here, so
        // only the rest is moved.
        if (name != kMarkerName && !isFolder) {
            Rename(tempFolder + "/" + name, folder + name);
        }
    }
    SyncFolder(folder);
}

} // namespace

// TempFolder is built from Folder and Name, so the three must stay declared in this order. The
// base "out/res" in process 4711 gives "out/.res.tmp4711".
TOutputSet::TOutputSet(const std::string& base)
    : Folder(FolderOf(base)), Name(NameOf(base)),
      TempFolder(Folder + TempPrefix(Name) + std::to_string(getpid())) {
    ForgetWriteFailures();
    // Process numbers recur, and a leftover folder of the same number would make mkdir fail. This
    // deletes even a folder with a marker, so RemoveStaleOutputs has to run before.
    RemoveTree(TempFolder);
    if (mkdir(NativeFileName(TempFolder).c_str(), 0777) != 0) {
        ReportNotCreatable(TempFolder, errno);
    }
}

TOutputSet::~TOutputSet() {
    if (!Committed) {
        RemoveTree(TempFolder);
    }
}

// All four names join the set even if the writer makes no ".prj"; Commit sees from its absence
// that an old one must go.
std::string TOutputSet::Shapefile(const std::string& suffix) {
    for (const char* extension : kShapefileExtensions) {
        Add(Name + suffix + extension);
    }
    return TempFolder + "/" + Name + suffix + kShapefileExtensions[0];
}

std::string TOutputSet::File(const std::string& suffix) {
    Add(Name + suffix);
    return TempFolder + "/" + Name + suffix;
}

void TOutputSet::Add(const std::string& fileName) {
    Members.push_back(fileName);
}

void TOutputSet::RequireWritten() const {
    const TWriteFailure& failure = FirstWriteFailure();
    if (failure.Error == 0) {
        return;
    }
    // A file of the set is named as the user will look for it.
    const bool member = FolderOf(failure.FileName) == NativeFileName(TempFolder + "/");
    // A failure on "out/.res.tmp4711/res.shp" is shown as "out/res.shp"; a file outside the
    // temporary folder keeps its own name.
    const std::string shown = member ? Folder + NameOf(failure.FileName) : failure.FileName;
    ReportNotWritten(shown, failure.Error, Folder + Name);
}

void TOutputSet::Commit() {
    RequireWritten();
    std::vector<std::string> written;
    std::vector<std::string> old;
    std::vector<std::string> dropped;
    // A member both new and old goes into written and old, a new one into written alone, an old
    // one the run did not write into old and dropped, and one found in neither place into no list.
    for (const std::string& member : Members) {
        const bool isNew = Exists(TempFolder + "/" + member);
        const bool isOld = Exists(Folder + member);
        if (isNew) {
            written.push_back(member);
            if (const int error = SyncToDisk(TempFolder + "/" + member, O_RDONLY)) {
                ReportNotWritten(Folder + member, error, Folder + Name);
            }
        }
        if (isOld) {
            old.push_back(member);
        }
        if (isOld && !isNew) {
            dropped.push_back(member);
        }
    }
    // The marker declares the new files complete, so it follows their sync and precedes the first
    // rename.
    WriteMarker(dropped);
    MoveIn(written, old);
    // The renames should reach the disk before the temporary folder goes, since the marker and the
    // old files go with it.
    SyncFolder(Folder);
    Committed = true;
    RemoveTree(TempFolder);
}

// The file is made even when nothing is dropped, because its existence alone tells a later run to
// finish the commit.
void TOutputSet::WriteMarker(const std::vector<std::string>& dropped) const {
    const std::string marker = TempFolder + "/" + kMarkerName;
    FILE* file = OpenFile(marker, "w");
    bool written = file != nullptr;
    for (const std::string& name : dropped) {
        written = written && std::fprintf(file, "%s\n", name.c_str()) >= 0;
    }
    int error = written ? 0 : errno;
    // fclose writes out the buffered text, so a full disk may show only here. The file is closed
    // in either case, but an earlier error is kept.
    if (file != nullptr && std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written) {
        error = SyncToDisk(marker, O_RDONLY);
    }
    if (error != 0) {
        ReportNotWritten(marker, error, Folder + Name);
    }
    SyncFolder(TempFolder);
}

void TOutputSet::MoveIn(const std::vector<std::string>& written,
                        const std::vector<std::string>& old) {
    const std::string oldFolder = TempFolder + "/" + kOldFolderName;
    std::vector<std::pair<std::string, std::string>> moved;
    // A failure here sets error, which turns every later move into a no-op and leads straight to
    // the report.
    int error = mkdir(NativeFileName(oldFolder).c_str(), 0777) == 0 ? 0 : errno;
    std::string failed = error == 0 ? std::string() : oldFolder;
    // Each move is one rename, remembered for the way back; after the first
    // failure none is tried.
    auto move = [&](const std::string& from, const std::string& to, const std::string& name) {
        if (error != 0) {
            return;
        }
        error = Rename(from, to);
        if (error == 0) {
            moved.emplace_back(from, to);
        } else {
            failed = Folder + name;
        }
    };
    // The old files are set aside rather than overwritten, so that a failure among the new ones
    // can still bring them back.
    for (const std::string& name : old) {
        move(Folder + name, oldFolder + "/" + name, name);
    }
    for (const std::string& name : written) {
        move(TempFolder + "/" + name, Folder + name, name);
    }
    if (error == 0) {
        return;
    }
    // The way back must run in reverse: the new "res.shp" has to leave its place before the old
    // one returns. In forward order the old file would overwrite the new one and then be moved
    // into the temporary folder itself.
    for (auto back = moved.rbegin(); back != moved.rend(); ++back) {
        Rename(back->second, back->first);
    }
    // With the marker left, a later run would take the folder for an unfinished commit and put the
    // new files in place after all.
    std::remove(NativeFileName(TempFolder + "/" + kMarkerName).c_str());
    WriteError(4413,
               "Die Ausgabedateien konnten nicht an ihren Platz gebracht werden ('%s': %s).\n"
               "Keine Ausgabedatei wurde ersetzt, die Ergebnisse unter '%s' sind unverändert.\n"
               "Beheben Sie die Ursache oder wählen Sie mit -AUSGABE einen anderen Ort und "
               "starten Sie die Berechnung erneut.\n",
               failed.c_str(), SystemErrorText(error).c_str(), (Folder + Name).c_str());
}

void ReportNotCreatable(const std::string& fileName, int error) {
    WriteError(4411,
               "Die Datei '%s' kann nicht angelegt werden: %s.\n"
               "Prüfen Sie, ob der Ordner '%s' besteht und beschreibbar ist, oder wählen "
               "Sie mit -AUSGABE einen anderen Ort.\n",
               fileName.c_str(), SystemErrorText(error).c_str(),
               ShownFolder(FolderOf(fileName)).c_str());
}

void RemoveStaleOutputs(const std::string& base) {
    const std::string folder = FolderOf(base);
    const std::string name = NameOf(base);
    // Only folders whose name matches are touched. Both branches end in the removal, which after a
    // completed commit also discards the old files in "alt".
    for (const auto& [entry, isFolder] : Entries(folder)) {
        if (!isFolder || !IsTempFolderName(entry, name)) {
            continue;
        }
        const std::string tempFolder = folder + entry;
        if (Exists(tempFolder + "/" + kMarkerName)) {
            CompleteCommit(folder, tempFolder);
            WriteProgress("Unterbrochenes Ersetzen der Ausgabe '%s' abgeschlossen ('%s')\n",
                          base.c_str(), tempFolder.c_str());
        } else {
            WriteProgress("Reste eines abgebrochenen Laufs entfernt ('%s')\n", tempFolder.c_str());
        }
        RemoveTree(tempFolder);
    }
}

} // namespace floodlib
