/*
 * Loads a terrain model from a point shapefile. The projection is read first, then the shape and
 * table files are opened and checked, and only then are the records walked. CheckTerrainShape
 * settles once where the heights come from, and the loop relies on that answer for every vertex.
 * Each vertex is converted to centimetres, tested against the boundary and, if kept, appended as a
 * node.
 */
#include "file/dgm.h"

#include "file/dgm_read.h"
#include "file/prj.h"
#include "report/progress.h"
#include "report/report.h"
#include "shape/shape_files.h"
#include "xy/nodes.h"
#include "xy/units.h"

namespace floodlib {

namespace {

void WriteShpCounter(int read, int count, const TNodeList* nodes, int kept) {
    WriteProgress("%d von %d Objekten gelesen, %d von %d Knoten im Speicher\n", read, count,
                  static_cast<int>(nodes->size()), kept);
}

// The checks of a terrain point shapefile, in their order; each failure
// closes both files. Answers the height column (-1: the points' own Z) and
// its name.
int CheckTerrainShape(TShapeFiles* files, const char** zName) {
    files->RequireShapes("Es sind keine Objekte in der Shapedatei '%s'\n");
    files->RequireShapeType({SHPT_POINT, SHPT_POINTZ, SHPT_POINTM}, 2213,
                            "Der Typ ('%s') der Shape-Datei '%s' ist nicht POINT, POINTZ oder "
                            "POINTM.\nNur die genannten Typen sind für DGM-Daten zulässig.\n");
    files->RequireRecords();
    files->RequireEqualCounts();
    const bool pointsHaveZ = files->ShapeType == SHPT_POINTZ;
    // A POINTZ file may have a table without columns, since its points bring their own heights;
    // the other two types need a column.
    if (!pointsHaveZ)
        files->RequireFields("In der DBF-Datei %s' sind keine Attribute definiert\nEs muss aber "
                             "mindestens das Attibute 'Z' definiert sein.\n");
    const int zIndex = files->FindField(
        {"Z", "z", "Topo", "TOPO", "topo", "mNN", "Höhe", "Hoehe", "HOEHE"}, zName);
    // Past this check, -1 can only mean a POINTZ file, which is what lets the loop read padfZ
    // without testing the type again.
    if (zIndex < 0 && !pointsHaveZ)
        files->Fail(2207,
                    "In der DBF-Datei %s' ist das Attribut 'Z' nicht definiert\nEs muss aber "
                    "vorhanden sein.\n",
                    files->DbfName.c_str());
    // The type is checked for POINTZ files too, because a height column that is found takes
    // precedence over the points' own Z.
    if (zIndex >= 0)
        files->RequireFieldType(
            zIndex, TFieldType::FTDouble, 2209,
            "In der DBF-Datei '%s' ist der Attribut-Typ des Attributes 'Z' nicht Double.\n",
            *zName);
    if (zIndex >= 0 && pointsHaveZ)
        WriteWarning(
            2219,
            "Es liegen sowohl Höheninformationen an den Punkten (POINTZ-Shape) als auch als "
            "Attribut '%s' vor\nEs werden die Informationen des Attributes genommen.\n",
            *zName);
    return zIndex;
}

} // namespace

bool LoadDgmShp(const std::string& fileName, TNodeList* nodes, TXYZList* boundary, int debug) {
    WriteProgress("->Laden des DGM in Datei '%s' als SHP gestartet\n", fileName.c_str());
    LoadPrj(fileName, debug);

    TShapeFiles files(fileName);
    files.OpenShp();
    files.OpenDbf();
    const char* zName = nullptr;
    const int zIndex = CheckTerrainShape(&files, &zName);

    int read = 0, kept = 0;
    for (int j = 0; j < files.ShapeCount; ++j) {
        TShapeObject object = files.ReadObject(j);
        // A record that cannot be read (a cut-off file) has no vertices to give.
        if (object == nullptr)
            files.Fail(2204, "Konnte das Objekt %d der Shape-Datei '%s' nicht lesen\n", j + 1,
                       files.ShpName.c_str());
        // A null shape has no vertices, so it passes through here without adding a node.
        for (int v = 0; v < object->nVertices; ++v) {
            // shapelib gives POINT and POINTM shapes the Z 0.0.
            const double z =
                zIndex >= 0 ? DBFReadDoubleAttribute(files.Dbf, j, zIndex) : object->padfZ[v];
            const TValuePlace place = AtRecord(files.ShpName.c_str(), j + 1);
            const int x = MetresToCm(object->padfX[v], place);
            const int y = MetresToCm(object->padfY[v], place);
            // A height out of range is reported against the file it came from: the table for a
            // column value, the shape file for a point's own Z.
            const int zCm =
                MetresToCm(z, zIndex >= 0 ? AtRecord(files.DbfName.c_str(), j + 1) : place);
            read++;
            if (CounterDue(debug, read, 10000, 100000))
                WriteShpCounter(read, files.ShapeCount, nodes, kept);
            if (!InsideBoundary(boundary, x, y))
                continue;
            // Numbers go to kept vertices only: of three points with the second outside the
            // boundary, the first becomes node 1 and the third node 2.
            kept++;
            AddTerrainNode(nodes, kept, x, y, zCm);
        }
    }
    WriteShpCounter(read, files.ShapeCount, nodes, kept);
    files.Close();
    WriteProgress("<-Laden des DGM in Datei '%s' als SHP beendet\n", fileName.c_str());
    return true;
}

} // namespace floodlib
