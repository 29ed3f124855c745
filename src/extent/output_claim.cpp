/*
 * Works out from the parameters the names of all files the run will write and may read, and
 * refuses the run if the two sets cannot stand side by side. The TOutputClaim constructor drives
 * this: name check, folder check, comparison with the inputs, then the locks, and last the
 * clean-up of what killed runs left. The name lists come from the parameters alone, so they must
 * follow what the writers and loaders do with the same options. The taken locks live in the claim
 * object, which therefore has to outlive the writing.
 */
#include "extent/output_claim.h"

#include "base/path.h"
#include "base/text.h"
#include "extent/area_table.h"
#include "extent/event.h"
#include "extent/output_set.h"
#include "extent/run.h"
#include "parameter/parameter.h"
#include "report/report.h"

#include <unistd.h>

namespace floodlib {

namespace {

// The suffixes of the output base that carry a shapefile, in writing order:
// per flood its result and its node layer, then the mesh's elements.
std::vector<std::string> ShapefileSuffixes(const TParameter& parameter) {
    const std::vector<std::string> tags = EventTags(parameter.WspTag, parameter.WspFileName);
    std::vector<std::string> suffixes;
    for (const std::string& tag : tags) {
        const std::string suffix = EventSuffix(tag, tags.size() > 1);
        suffixes.push_back(suffix);
        // Each suffix stands for one shapefile and one lock. Two floods with SaveSol and SaveTri
        // give 2 * 2 + 1 = 5 suffixes, hence 5 locks and, with four extensions each, 20 file
        // names.
        if (parameter.SaveSol) {
            suffixes.push_back(suffix + "_sol");
        }
    }
    if (parameter.SaveTri) {
        suffixes.push_back("_tri");
    }
    return suffixes;
}

// The shapefile readers try the lower-case extension, then the upper-case
// one (and ".Prj" for the projection).
const char* const kShapefileInputExtensions[] = {".shp", ".SHP", ".shx", ".SHX", ".dbf",
                                                 ".DBF", ".prj", ".PRJ", ".Prj"};

// Adds the name as given and, for a shapefile, nine more with its extension replaced, so ten
// entries. One of them may repeat the given name, which does no harm as the list is only searched.
void AddInput(std::vector<TInputFile>* inputs, const std::string& option,
              const std::string& fileName, bool shapefile) {
    inputs->push_back({option, fileName});
    if (shapefile) {
        for (const char* extension : kShapefileInputExtensions) {
            inputs->push_back({option, OutputBase(fileName) + extension});
        }
    }
}

// The extension is compared in upper case, so callers must pass it that way and with its dot:
// ".SHP" matches "a.shp" too, while ".shp" would match nothing.
bool HasExtension(const std::string& fileName, const char* extension) {
    return ToUpperCase(GetFileExt(NameOf(fileName))) == extension;
}

// With an empty name the outputs would consist of suffix and extension alone, such as "_tri.shp".
void RequireNamedOutput(const TParameter& parameter) {
    if (NameOf(OutputBase(parameter.AusgabeFileName)).empty()) {
        WriteError(1470,
                   "-AUSGABE=%s nennt keinen Dateinamen vor der Endung.\n"
                   "Geben Sie die Ausgabe mit Namen an, z. B. -AUSGABE=flaeche.shp.\n",
                   parameter.AusgabeFileName.c_str());
    }
}

// TOutputSet::Commit takes whatever exists under an output name for an old file, moves it aside
// and deletes it at the end, so a folder of that name must be stopped here.
void RequireFileOutputs(const std::vector<std::string>& outputs) {
    for (const std::string& output : outputs) {
        if (IsFolder(output)) {
            WriteError(1471,
                       "Unter dem Namen der Ausgabedatei '%s' liegt ein Ordner.\n"
                       "Wählen Sie mit -AUSGABE einen anderen Namen.\n",
                       output.c_str());
        }
    }
}

void RequireOutputsApartFromInputs(const std::vector<std::string>& outputs,
                                   const std::vector<TInputFile>& inputs) {
    for (const std::string& output : outputs) {
        for (const TInputFile& input : inputs) {
            if (SameFile(output, input.FileName)) {
                WriteError(1472,
                           "Die Ausgabedatei '%s' ist die Eingabedatei '%s' (%s).\n"
                           "Die Berechnung würde ihre Eingabe überschreiben; wählen Sie mit "
                           "-AUSGABE einen anderen Namen.\n",
                           output.c_str(), input.FileName.c_str(), input.Option.c_str());
            }
        }
    }
}

} // namespace

// Two floods with SaveSol, SaveTri, rasters, previews and Save2dm give 20 shapefile names, 4
// rasters, 2 previews, the mesh and the area table, 28 in all; one flood without options gives 5.
std::vector<std::string> OutputFileNames(const TParameter& parameter) {
    const std::string base = OutputBase(parameter.AusgabeFileName);
    std::vector<std::string> names;
    for (const std::string& suffix : ShapefileSuffixes(parameter)) {
        for (const char* extension : kShapefileExtensions) {
            names.push_back(base + suffix + extension);
        }
    }
    const std::vector<std::string> tags = EventTags(parameter.WspTag, parameter.WspFileName);
    for (const std::string& tag : tags) {
        const std::string eventBase = base + EventSuffix(tag, tags.size() > 1);
        if (parameter.RasterGiven) {
            names.push_back(eventBase + kDepthRasterSuffix);
            names.push_back(eventBase + kLevelRasterSuffix);
        }
        if (parameter.Bild) {
            names.push_back(eventBase + kPreviewSuffix);
        }
    }
    if (parameter.Save2dm) {
        names.push_back(base + ".2dm");
    }
    names.push_back(base + kAreaTableSuffix);
    return names;
}

// The -DGM and -WSP files may be of several kinds, so their extension decides whether the sibling
// files count as inputs; the options passed with true are treated as shapefiles whatever their
// extension.
std::vector<TInputFile> InputFileNames(const TParameter& p) {
    std::vector<TInputFile> inputs;
    AddInput(&inputs, "-DGM", p.DgmFileName, HasExtension(p.DgmFileName, ".SHP"));
    AddInput(&inputs, "-PRO", p.ProFileName, true);
    AddInput(&inputs, "-WSP", p.WspFileName, HasExtension(p.WspFileName, ".DBF"));
    AddInput(&inputs, "-ACHSE", p.AchseFileName, true);
    for (const std::string& fileName : p.LinFileNames) {
        AddInput(&inputs, "-LIN", fileName, true);
    }
    if (p.GebietGiven) {
        AddInput(&inputs, "-GEBIET", p.GebietFileName, true);
    }
    if (p.ParGiven) {
        AddInput(&inputs, "-PAR", p.ParFileName, false);
    }
    return inputs;
}

TOutputClaim::TOutputClaim(const TParameter& parameter) {
    RequireNamedOutput(parameter);
    const std::vector<std::string> outputs = OutputFileNames(parameter);
    RequireFileOutputs(outputs);
    RequireOutputsApartFromInputs(outputs, InputFileNames(parameter));
    const std::string base = OutputBase(parameter.AusgabeFileName);
    const std::string holder =
        "Prozess " + std::to_string(getpid()) + " mit -AUSGABE=" + parameter.AusgabeFileName;
    // Locking each shapefile base also catches runs with different -AUSGABE: "res" with "_tri"
    // meets a run on "res_tri" whose own suffix is empty.
    for (const std::string& suffix : ShapefileSuffixes(parameter)) {
        Lock(base + suffix, holder);
    }
    RemoveStaleOutputs(base);
}

// The base "out/res_tri" is locked through "out/.res_tri.lock".
void TOutputClaim::Lock(const std::string& base, const std::string& holder) {
    auto lock = std::make_unique<TFileLock>();
    const std::string lockName = FolderOf(base) + "." + NameOf(base) + ".lock";
    switch (lock->Take(lockName, holder)) {
    case TLockResult::Locked:
        Locks.push_back(std::move(lock));
        return;
    case TLockResult::Busy:
        // WriteError does not return, as the noreturn function ReportNotCreatable relies on too,
        // so Busy does not run on into Failed.
        WriteError(4410,
                   "Die Ausgabe '%s' wird gerade von einer anderen Berechnung geschrieben "
                   "(%s, Sperrdatei '%s').\n"
                   "Warten Sie, bis sie beendet ist, oder wählen Sie mit -AUSGABE einen "
                   "anderen Namen.\n",
                   base.c_str(),
                   lock->OtherHolder.empty() ? "Prozess unbekannt" : lock->OtherHolder.c_str(),
                   lockName.c_str());
    case TLockResult::Failed:
        ReportNotCreatable(lockName, lock->Error);
    }
}

} // namespace floodlib
