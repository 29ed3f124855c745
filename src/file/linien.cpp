/*
 * Sorts the lines and polygons of a shapefile into four structure lists by the text in their type
 * column. OpenAndCheck settles the files and the column before the loop starts. For each record
 * FindClass picks a row of kStructureClasses, which supplies both the height for vertices that
 * have none and the index of the target list, and AddStructure builds the profile and inserts it.
 * A record with an unknown type or without vertices costs a warning and is left out, and the loop
 * goes on.
 */
#include "file/linien.h"

#include "file/field_names.h"
#include "file/prj.h"
#include "report/progress.h"
#include "report/report.h"
#include "report/source_files.h"
#include "shape/shape_files.h"
#include "xy/units.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace floodlib {

namespace {

constexpr int kNullListLine = 1622;

struct TStructureClass {
    std::vector<const char*> Types;
    double DefaultHeight;
    // Indexes the lists array in LoadLinien, so the order there and the numbers here must change
    // together.
    int ListIndex; // 0 dams, 1 ditches, 2 pipes1, 3 pipes2
};

// Spellings are compared exactly, so "DAMM", "Damm" and "damm" match but "dAMM" does not; a new
// spelling has to be added in each form wanted.
const TStructureClass kStructureClasses[] = {
    {{"SPERRE", "Sperre", "sperre", "DAMM", "Damm", "damm", "RINGDEICH", "Ringdeich", "ringdeich"},
     kDammDefaultHeight,
     0},
    {{"GRABEN", "Graben", "graben", "BRUCH", "Bruch", "bruch"}, kGrabenDefaultHeight, 1},
    {{"ROHR", "Rohr", "rohr", "ROHR1", "rohr1", "Rohr1", "ROHR 1", "rohr 1", "Rohr 1"},
     kRohrDefaultHeight,
     2},
    {{"GRADIENT", "Gradient", "gradient", "ROHR2", "rohr2", "Rohr2", "ROHR 2", "rohr 2", "Rohr 2"},
     kRohrDefaultHeight,
     3},
};

// The result points into the static table and is not to be freed; null means that no class lists
// the text.
const TStructureClass* FindClass(const char* type) {
    for (const TStructureClass& structureClass : kStructureClasses) {
        if (IsOneOf(type, structureClass.Types)) {
            return &structureClass;
        }
    }
    return nullptr;
}

// Plain ARC and POLYGON shapes store only x and y. shapelib gives their vertices the Z 0.0, which
// would pass for a real height without this test.
bool HasHeights(int shapeType) {
    return shapeType != SHPT_ARC && shapeType != SHPT_POLYGON;
}

double VertexHeight(const SHPObject* shape, int vertex, double defaultHeight) {
    if (!HasHeights(shape->nSHPType) || shape->padfZ == nullptr) {
        return defaultHeight;
    }
    const double z = shape->padfZ[vertex];
    // NaN needs its own test because it compares unequal to everything. The choice is made per
    // vertex, so one line can mix measured and default heights.
    return std::isnan(z) || z == kMissingHeight ? defaultHeight : z;
}

// The next number of a list: its size plus 1, or past its largest station
// when that number is taken already (a list handed in with gaps).
int NextNumber(const TProfilList* list) {
    // Stations 1, 2, 3 give 4. Stations 1, 2, 4 also give 4, which is taken, so the result is the
    // last station plus 1, that is 5.
    const int number = static_cast<int>(list->size()) + 1;
    if (list->FindByStation(number) == nullptr) {
        return number;
    }
    // The list cannot be empty here, since FindByStation has just found an entry in it.
    return (*list->rbegin())->Station + 1;
}

// The structure of a record (place names it in errors), built whole before
// it joins the list.
void AddStructure(const SHPObject* shape, const TStructureClass& structureClass,
                  const TValuePlace& place, TProfilList* list) {
    // Held by the unique_ptr while the points are added: if a coordinate is out of range and
    // MetresToCm throws, the half-built profile is freed and the list stays unchanged.
    auto structure = std::make_unique<TProfil>(NextNumber(list), kNoWsp);
    for (int v = 0; v < shape->nVertices; ++v) {
        structure->AddPoint(
            MetresToCm(shape->padfX[v], place), MetresToCm(shape->padfY[v], place),
            MetresToCm(VertexHeight(shape, v, structureClass.DefaultHeight), place));
    }
    list->insert(structure.release());
}

int OpenAndCheck(TShapeFiles* files) {
    files->OpenShp();
    files->OpenDbf();
    files->RequireShapes();
    files->RequireShapeType(
        {SHPT_ARC, SHPT_ARCZ, SHPT_ARCM, SHPT_POLYGON, SHPT_POLYGONZ, SHPT_POLYGONM}, 2213,
        "Der Typ ('%s') der Shape-Datei '%s' ist weder ARC, ARCZ, ARCM\nnoch "
        "POLYGON, POLYGONZ, POLYHONM.\nNur die genannten Typen sind für "
        "Profilspuren zulässig.\n");
    files->RequireRecords();
    files->RequireEqualCounts();
    files->RequireFields("In der DBF-Datei %s' sind keine Attribute definiert\nEs muss aber "
                         "mindestens das Attibute TYP definiert sein.\n");
    const char* found = nullptr;
    const int column = files->FindField(kTypeFieldNames, &found);
    // Must come before the type check, which uses column as an index.
    files->Require(column >= 0, 2207,
                   "In der DBF-Datei %s' ist das Attribut 'Typ' nicht definiert\nEs muss aber "
                   "vorhanden sein.\n",
                   files->DbfName.c_str());
    files->RequireFieldType(
        column, TFieldType::FTString, 2209,
        "In der DBF-Datei '%s' ist der Attribut-Typ des Attributes '%s' nicht Text.\n", found);
    return column;
}

} // namespace

bool LoadLinien(const std::string& fileName, TProfilList* dams, TProfilList* ditches,
                TProfilList* pipes1, TProfilList* pipes2, int debug) {
    WriteProgress("->Laden der Linien Strukturen (Sperren, Gräben und Rohre) gestartet\n");
    LoadPrj(fileName, debug);
    // All four lists are required, even if the file holds structures of one class only.
    if (dams == nullptr || ditches == nullptr || pipes1 == nullptr || pipes2 == nullptr) {
        WriteCriticalError(kFileFile, kNullListLine,
                           "Sperrenliste oder Grabenliste oder Rohreliste ist undefiniert\n");
    }
    TProfilList* const lists[] = {dams, ditches, pipes1, pipes2};
    // The cast matches the %d in the progress messages.
    auto size = [](const TProfilList* list) { return static_cast<int>(list->size()); };

    TShapeFiles files(fileName);
    const int typeColumn = OpenAndCheck(&files);
    int counted = 0;
    for (int i = 0; i < files.ShapeCount; ++i) {
        const char* read = DBFReadStringAttribute(files.Dbf, i, typeColumn);
        // The table's text buffer is overwritten by the next read.
        const std::string type = read == nullptr ? std::string() : read;
        // The type is decided before the geometry is read, so a record of an unknown type is
        // skipped without its shape being looked at.
        const TStructureClass* structureClass = FindClass(type.c_str());
        if (structureClass == nullptr) {
            WriteWarning(3112,
                         "Das Attribut 'TYP' in der Datei '%s' darf nur die Werte 'Damm', "
                         "'Graben', 'Rohr 1' oder 'Rohr 2' haben.\nDas Linienobjekt '%s' wird "
                         "ignoriert.\n",
                         files.DbfName.c_str(), type.c_str());
            continue;
        }
        TShapeObject shape = files.ReadObject(i);
        // Covers a record that cannot be read as well as one without points; AddStructure would
        // dereference the null or insert a profile with no points.
        if (shape == nullptr || shape->nVertices == 0) {
            WriteWarning(2112,
                         "In der SHP-Datei '%s' hat ein Linienobjekt keine Stützstellen.\nEs "
                         "wird ignoriert.\n",
                         files.ShpName.c_str());
            continue;
        }
        // Records are named from 1 in errors, so i = 0 is record 1. A "Graben" record has
        // ListIndex 1 and goes to ditches with kGrabenDefaultHeight.
        AddStructure(shape.get(), *structureClass, AtRecord(files.ShpName.c_str(), i + 1),
                     lists[structureClass->ListIndex]);
        // Counts loaded structures, not records: with 10 records of which 2 are skipped, the
        // closing message says 8 of 10.
        ++counted;
        if (CounterDue(debug, counted, 10, 100)) {
            WriteProgress("%d von %d Liniensstrukturen geladen.\n%d Sperren, %d Gräben, %d Rohre "
                          "Tpy 1, %d Rohre Tpy 2\n",
                          counted, files.ShapeCount, size(dams), size(ditches), size(pipes1),
                          size(pipes2));
        }
    }
    WriteProgress("%d von %d Liniensstrukturen geladen.\n%d Sperren, %d Gräben, %d Rohre Typ 1, "
                  "%d Rohre Typ 2\n",
                  counted, files.ShapeCount, size(dams), size(ditches), size(pipes1), size(pipes2));
    files.Close();
    WriteProgress("<-Laden der Linien Strukturen (Sperren, Gräben und Rohre) beendet\n");
    return true;
}

} // namespace floodlib
