#pragma once
// What a run settles about its outputs before it computes anything: every
// output file has a usable name that is no input of the run, and the run
// holds the lock of every output base for as long as it runs.

#include "base/file_lock.h"

#include <memory>
#include <string>
#include <vector>

namespace floodlib {

class TParameter;

// The final files a run writes, as WriteResults writes them: per flood the
// four files of the result shapefile and those of -SAVESOL ("_sol"), each
// with the flood's suffix (EventSuffix), those of -SAVETRI ("_tri"), the
// per flood its rasters (-RASTER) and preview (-BILD), the mesh of -SAVE2DM
// (".2dm") and the area table. Throws the errors of EventTags.
std::vector<std::string> OutputFileNames(const TParameter& parameter);

// Every file an input option names or its loader may open, with the option
// ("-PRO"): the file itself and, for a shapefile or a dBASE table, the files
// of its base with the extensions of a shapefile in the cases the loaders try.
struct TInputFile {
    std::string Option;
    std::string FileName;
};
std::vector<TInputFile> InputFileNames(const TParameter& parameter);

class TOutputClaim {
public:
    // Checks the output names, takes the locks and settles what killed runs
    // on the output left (RemoveStaleOutputs). Errors, each before anything
    // is written: 1470 -AUSGABE has no name before its extension; 1471 an
    // output file is a folder; 1472 an output file is an input file (the
    // same file, however named); 4410 another run holds the lock of an output
    // base ("<folder>.<name>.lock"), naming its process and -AUSGABE; 4411
    // a lock file cannot be made.
    explicit TOutputClaim(const TParameter& parameter);

private:
    void Lock(const std::string& base, const std::string& holder);

    std::vector<std::unique_ptr<TFileLock>> Locks;
};

} // namespace floodlib
