/*
 * Picks one reader by the file name's extension, lets it fill the caller's lists and then removes
 * duplicate nodes from the result. Both lists are emptied first, so what is in them afterwards
 * comes from this one file. Only the TIN and 2DM readers receive the element list; after the
 * others it stays empty. A reader that fails throws through here, and the duplicate removal is
 * then not reached.
 */
#include "file/dgm.h"

#include "base/text.h"
#include "report/report.h"
#include "report/source_files.h"
#include "tools/edgelist.h"
#include "xy/elements.h"
#include "xy/nodes.h"

#ifdef FLOODLIB_WITH_GDAL
#include "file/dgm_raster.h"
#endif

namespace floodlib {

constexpr int kNoNodeListLine = 123;
constexpr int kNoElementListLine = 124;

namespace {

// A file of none of the own formats: read as a raster when floodlib is
// built with GDAL and GDAL takes it; false when it is not read.
bool LoadOtherFormat([[maybe_unused]] const std::string& fileName,
                     [[maybe_unused]] TNodeList* nodes, [[maybe_unused]] TXYZList* boundary,
                     [[maybe_unused]] int debug) {
#ifdef FLOODLIB_WITH_GDAL
    return LoadDgmRaster(fileName, nodes, boundary, debug);
#else
    // Without GDAL this makes the caller report error 1222 for the extension.
    return false;
#endif
}

} // namespace

bool LoadDgm(const std::string& fileName, TNodeList* nodes, TElementList* elements,
             TXYZList* boundary, int debug) {
    WriteProgress("->Laden des DGM in Datei '%s' gestartet\n", fileName.c_str());
    // Both pointers are checked before the first Clear, which would dereference them; the critical
    // error throws, so no return is needed.
    if (nodes == nullptr)
        WriteCriticalError(kFileFile, kNoNodeListLine, "Die Knotenliste ist nicht definiert\n");
    if (elements == nullptr)
        WriteCriticalError(kFileFile, kNoElementListLine, "Die Elementliste ist nicht definiert\n");
    nodes->Clear();
    elements->Clear();

    const std::string ext = ToUpperCase(GetFileExt(fileName));
    if (ext == ".ADF")
        LoadDgmTin(fileName, nodes, elements, boundary, debug);
    else if (ext == ".2DM")
        LoadDgm2dm(fileName, nodes, elements, boundary, debug);
    else if (ext == ".GRD" || ext == ".ASC")
        LoadDgmGrd(fileName, nodes, boundary, debug);
    else if (ext == ".XYZ" || ext == ".TXT")
        LoadDgmXyz(fileName, nodes, boundary, debug);
    else if (ext == ".SHP")
        LoadDgmShp(fileName, nodes, boundary, debug);
    else if (!LoadOtherFormat(fileName, nodes, boundary, debug))
        WriteError(1222,
                   "Ungültige Dateinamenserweiterung '%s' beim Dateinamen '%s' für den Parameter "
                   "-DGM\nErlaubt sind nur ADF, GRD, ASC, 2DM, XYZ, TXT oder SHP\n",
                   ext.c_str(), fileName.c_str());

    // Elements point to their nodes, so their list goes along when nodes are removed.
    RemoveDuplicateNodes(nodes, elements, debug);
    WriteProgress("<-Laden des DGM in Datei '%s' beendet\n", fileName.c_str());
    return true;
}

} // namespace floodlib
