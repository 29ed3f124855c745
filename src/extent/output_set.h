#pragma once
// The files of one run as a whole. Every writer writes into a temporary
// folder beside the outputs, ".<name>.tmp<pid>" for the output base
// "<folder><name>", under the file's final name (so the ".shp", ".shx",
// ".dbf" and ".prj" of one shapefile keep one base), and only a run that has
// written everything puts its files in place (Commit): their data on the
// disk first (fsync), then one rename each. A run that fails or is killed
// before leaves the files of the run before it as they were.
//
// The commit goes in steps that a later run can finish. The marker file
// "ersetzen" in the temporary folder lists the final files that the set
// drops (a ".prj" beside an output of a run without projection); the old
// files move into the subfolder "alt", the new ones into their places, and
// the temporary folder goes. A failure on the way moves everything back. A
// run killed during the commit leaves the marker: RemoveStaleOutputs of the
// next run on the same base then completes that commit.

#include <string>
#include <vector>

namespace floodlib {

// The files of one shapefile output, in the order they are listed.
extern const char* const kShapefileExtensions[4];

class TOutputSet {
public:
    // Makes the temporary folder of base ("out/res", -AUSGABE without its
    // extension) and forgets earlier write failures (ForgetWriteFailures).
    // Error 4411 when the folder cannot be made.
    explicit TOutputSet(const std::string& base);
    // Removes the temporary folder with everything in it; after a commit
    // there is none.
    ~TOutputSet();
    TOutputSet(const TOutputSet&) = delete;
    TOutputSet& operator=(const TOutputSet&) = delete;

    // The name to give the writer of the shapefile base + suffix ("_sol"):
    // its ".shp" in the temporary folder; its four files join the set.
    std::string Shapefile(const std::string& suffix);
    // The name to give the writer of the single file base + suffix (".2dm").
    std::string File(const std::string& suffix);

    // Error 4412 for the first write failure noted since the set began,
    // naming the final file, the system's reason and what to do; nothing
    // when none was noted.
    void RequireWritten() const;

    // RequireWritten, then every written file to the disk (fsync; a failure
    // is 4412) and into its place; a final file of the set that the run did
    // not write goes. A rename that fails moves every file back where it was
    // and is error 4413.
    void Commit();

    // The output folder as given ("out/", empty for the working folder) and
    // the output's name ("res").
    std::string Folder;
    std::string Name;
    std::string TempFolder;

private:
    void Add(const std::string& fileName);
    void WriteMarker(const std::vector<std::string>& dropped) const;
    void MoveIn(const std::vector<std::string>& written, const std::vector<std::string>& old);

    // The final names (without folder) of the files of the set.
    std::vector<std::string> Members;
    bool Committed = false;
};

// Error 4411: fileName (a file or folder beside the outputs) cannot be
// made, with the system's reason for error (errno).
[[noreturn]] void ReportNotCreatable(const std::string& fileName, int error);

// What runs on base killed before they finished left behind: a commit that
// was under way is completed, every other temporary folder of base removed;
// each is said in the progress log. Only for a run that holds the lock of
// base, so that no running run's folder is touched.
void RemoveStaleOutputs(const std::string& base);

} // namespace floodlib
