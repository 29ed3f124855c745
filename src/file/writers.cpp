/*
 * Turns lists held in memory into shapefiles: a boundary ring, result rings merged by depth, node
 * points and element outlines. Each Save function writes the projection file, creates the table
 * with its columns, then the shapes, fills in the records and closes both before its last progress
 * line. Shapes are appended while table rows are addressed by number, so the two have to be
 * counted in step. SaveResultPolygons uses the Diff of the rings as its work mark: DropSmallRings
 * and WriteDepthGroups set it to kNoDiff, so a second call with the same list would find nothing
 * to write.
 */
#include "file/writers.h"

#include "file/prj.h"
#include "report/memory.h"
#include "report/progress.h"
#include "report/report.h"
#include "shape/shape.h"
#include "xy/elements.h"
#include "xy/ergebnis.h"
#include "xy/nodes.h"
#include "xy/points.h"
#include "xy/units.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace floodlib {

namespace {

// Rings below one square metre (in cm²) are not written.
constexpr long double kSmallestRingArea = kCm2PerM2;

[[noreturn]] void ReportNotWritable(const std::string& fileName) {
    WriteError(4201, "Kann Datei '%s' nicht zum Schreiben öffnen\n", fileName.c_str());
}

TTableHandle CreateOutputTable(const std::string& fileName) {
    TTableHandle table(CreateTable(fileName));
    if (table == nullptr) {
        ReportNotWritable(fileName);
    }
    return table;
}

// A column that cannot be added closes the table before it is reported.
void AddOutputColumn(TTableHandle& table, const std::string& fileName, const char* name,
                     TFieldType type, int width, int decimals) {
    if (AddColumn(table.get(), name, type, width, decimals) == -1) {
        table.reset();
        WriteError(4204, "Kann bei Datei '%s' das Attribut '%s' nicht erzeugen\n", fileName.c_str(),
                   name);
    }
}

// A shapefile that cannot be created beside a table that could is reported
// like the table, with the table closed.
TShapeFileHandle CreateOutputShapes(const std::string& fileName, int shapeType,
                                    TTableHandle& table) {
    TShapeFileHandle shapes(CreateShapeFile(fileName, shapeType));
    if (shapes == nullptr) {
        table.reset();
        ReportNotWritable(fileName);
    }
    return shapes;
}

// Writes the polygon as a single record, closed by repeating its first point, so a list of 4
// points gives 5 vertices.
void WriteRing(SHPHandle shapes, TXYZList* polygon, int debug) {
    int n = static_cast<int>(polygon->size());
    if (n == 0) {
        // The null shape takes record 0, so the row that SaveBoundaryPolygon writes into the table
        // still has a shape beside it.
        const TShapeObject empty(SHPCreateSimpleObject(SHPT_NULL, 0, nullptr, nullptr, nullptr));
        AppendShape(shapes, empty.get());
        return;
    }
    std::vector<double> x(n + 1);
    std::vector<double> y(n + 1);
    std::vector<double> z(n + 1, 0.0);
    for (int i = 0; i < n; i++) {
        x[i] = CmToMetres((*polygon)[i]->X);
        y[i] = CmToMetres((*polygon)[i]->Y);
        if (CounterDue(debug, i + 1, 1000, 10000)) {
            WriteProgress("%d von %d Stützstellen gespeichert\n", i + 1, n + 1);
        }
    }
    x[n] = x[0];
    y[n] = y[0];
    const TShapeObject ring(
        SHPCreateSimpleObject(SHPT_POLYGON, n + 1, x.data(), y.data(), z.data()));
    AppendShape(shapes, ring.get());
}

// Marks the rings that are too small instead of removing them: the list keeps its length, and a
// Diff of kNoDiff makes NextRingToWrite and Gather pass them over. It has to run before
// WriteDepthGroups, which would otherwise write them.
void DropSmallRings(TErgebnisPolygonList* polygons, int debug) {
    WriteProgress("->Löschen der zu kleinen Ringe gestartet\n");
    int i = 0;
    int dropped = 0;
    long double smallest = -1;
    int count = static_cast<int>(polygons->size());
    for (TErgebnisPolygon* ring : *polygons) {
        i++;
        if (CounterDue(debug, i, 10000, 100000)) {
            WriteProgress("%d von %d Polygonen, %d Polygone gelöscht\n", i, count, dropped);
        }
        // The absolute value makes the test independent of the sign Area() returns. The comparison
        // with the limit is strict, so a ring of exactly one square metre stays.
        long double area = std::fabs(ring->Area());
        if (smallest < 0 || area < smallest) {
            smallest = area;
        }
        if (area < kSmallestRingArea) {
            dropped++;
            ring->Diff = kNoDiff;
        }
    }
    WriteProgress("%d Ringe gelöscht\n", dropped);
    WriteProgress("kleinste Ringfläche: %.3f\n", static_cast<double>(smallest * 0.0001L));
    WriteProgress("<-Löschen der zu kleinen Ringe beendet\n");
}

// The first ring still to be written, or null. A ring whose Diff is not a
// number equals no depth and could never be gathered: it counts as written.
TErgebnisPolygon* NextRingToWrite(TErgebnisPolygonList* polygons) {
    // The search starts at the front on each call, which gives the depths in the order of their
    // first ring. Without the mark on a Diff that is not a number, WriteDepthGroups would be
    // handed the same ring endlessly.
    for (TErgebnisPolygon* ring : *polygons) {
        if (std::isnan(ring->Diff)) {
            ring->Diff = kNoDiff;
        } else if (ring->Diff != kNoDiff) {
            return ring;
        }
    }
    return nullptr;
}

struct TTrackedObjectRelease {
    void operator()(SHPObject* object) const { FreeMemory(object); }
};
// A shape object record from the tracked memory, released on every path.
using TBorrowingObject = std::unique_ptr<SHPObject, TTrackedObjectRelease>;

// The vertices of one depth, gathered into work arrays from the tracked
// memory that only grow, and lent to the polygon appender without copying.
class TRingGroup {
public:
    ~TRingGroup() {
        FreeMemory(PartStarts);
        FreeMemory(X);
        FreeMemory(Y);
    }

    // Starts a new depth by resetting the two counts only; the arrays keep their capacity and are
    // overwritten. Depths are compared exactly, so 50.0 and 50.1 end up in separate records. The
    // empty() test protects AddRing, which reads the ring's front().
    void Gather(TErgebnisPolygonList* polygons, double diff, int debug) {
        Parts = 0;
        Vertices = 0;
        for (TErgebnisPolygon* ring : *polygons) {
            // Rings without points have no area and were dropped before.
            if (ring->Diff != kNoDiff && ring->Diff == diff && !ring->empty()) {
                AddRing(ring, debug);
            }
        }
    }

    // An SHPObject record from the tracked memory that borrows the arrays;
    // released with FreeMemory, never with SHPDestroyObject.
    SHPObject* BorrowingObject() const {
        // The array pointers set below stay valid only until a later Gather has to grow the
        // arrays, so the object must be used up before that.
        SHPObject* object = ReallocMemory(static_cast<SHPObject*>(nullptr), 1);
        object->nSHPType = SHPT_POLYGON;
        object->nShapeId = -1;
        object->nParts = Parts;
        object->panPartStart = PartStarts;
        object->nVertices = Vertices;
        object->padfX = X;
        object->padfY = Y;
        // The bounds start from vertex 0, so Vertices must be at least 1; WriteDepthGroups checks
        // that before it asks for the object.
        object->dfXMin = object->dfXMax = X[0];
        object->dfYMin = object->dfYMax = Y[0];
        for (int i = 1; i < Vertices; i++) {
            object->dfXMin = std::fmin(object->dfXMin, X[i]);
            object->dfXMax = std::fmax(object->dfXMax, X[i]);
            object->dfYMin = std::fmin(object->dfYMin, Y[i]);
            object->dfYMax = std::fmax(object->dfYMax, Y[i]);
        }
        return object;
    }

    int Parts = 0;
    int Vertices = 0;

private:
    // Appends one ring as a closed part. With Vertices at 0, a ring of 4 points gets part start 0
    // and fills indices 0 to 4, the last being its first point again; the next ring then starts at
    // 5. The space is reserved first, because AddVertex does no check of its own.
    void AddRing(TErgebnisPolygon* ring, int debug) {
        ReserveParts(Parts + 1);
        PartStarts[Parts++] = Vertices;
        ReserveVertices(Vertices + static_cast<int>(ring->size()) + 1);
        for (TXYZ* point : *ring) {
            AddVertex(point, debug);
        }
        AddVertex(ring->front(), debug);
    }

    void AddVertex(const TXYZ* point, int debug) {
        X[Vertices] = CmToMetres(point->X);
        Y[Vertices] = CmToMetres(point->Y);
        if (debug == 9) {
            WriteProgress("%.2f %.2f\n", X[Vertices], Y[Vertices]);
        }
        Vertices++;
    }

    void ReserveParts(int count) {
        if (count > PartCapacity) {
            PartCapacity = std::max(count, 2 * PartCapacity);
            PartStarts = ReallocMemory(PartStarts, PartCapacity);
        }
    }

    // X and Y share one capacity and must grow together. At least doubling it keeps reallocations
    // rare: from capacity 5 a need for 6 gives 10, and a need for 40 gives 40.
    void ReserveVertices(int count) {
        if (count > VertexCapacity) {
            VertexCapacity = std::max(count, 2 * VertexCapacity);
            X = ReallocMemory(X, VertexCapacity);
            Y = ReallocMemory(Y, VertexCapacity);
        }
    }

    int* PartStarts = nullptr;
    double* X = nullptr;
    double* Y = nullptr;
    int PartCapacity = 0;
    int VertexCapacity = 0;
};

// Writes one record per depth. For Diffs of 50, 120 and 50 the first pass writes rings one and
// three as record 0 and marks them, the second writes the ring of 120 as record 1, and then
// NextRingToWrite returns null. Each pass marks at least the ring it was given, so the loop ends.
void WriteDepthGroups(TErgebnisPolygonList* polygons, SHPHandle shapes, DBFHandle table,
                      int debug) {
    TRingGroup group;
    int written = 0;
    while (TErgebnisPolygon* first = NextRingToWrite(polygons)) {
        // A copy is needed, because the marking loop below overwrites first->Diff while it still
        // compares against this value.
        double diff = first->Diff;
        group.Gather(polygons, diff, debug);
        WriteProgress("%d. Ergebnispolygon (Wassertiefe %.2f, %d Ringe, %d Stützstellen)\n",
                      written + 1, CmToMetres(diff), group.Parts, group.Vertices);
        if (group.Parts > 0 && group.Vertices > 0) {
            DBFWriteDoubleAttribute(table, written, 0, CmToMetres(diff));
            const TBorrowingObject object(group.BorrowingObject());
            // Rewinding reorders vertices in the borrowed arrays themselves, so it must come
            // before the append.
            SHPRewindObject(shapes, object.get());
            SHPAppendPolygon(shapes, object.get());
            written++;
        }
        for (TErgebnisPolygon* ring : *polygons) {
            if (ring->Diff == diff) {
                ring->Diff = kNoDiff;
            }
        }
    }
}

// With Z 10250 and Wsp 10400 the row reads 102.50, 104.00 and 1.50. A level below the ground gives
// a negative depth, which is written as it is.
void WriteNodeValues(DBFHandle table, int record, const TNode* node) {
    double topo = CmToMetres(node->Z);
    bool wet = node->Wsp != kNoWsp;
    double wsp = wet ? CmToMetres(node->Wsp) : 0.0;
    DBFWriteDoubleAttribute(table, record, 0, topo);
    DBFWriteDoubleAttribute(table, record, 1, wsp);
    DBFWriteDoubleAttribute(table, record, 2, wet ? wsp - topo : 0.0);
}

void WriteDoubleOrNull(DBFHandle table, int record, int column, bool given, double value) {
    if (given) {
        DBFWriteDoubleAttribute(table, record, column, value);
    } else {
        DBFWriteNULLAttribute(table, record, column);
    }
}

// A value that is not there stays NULL, so that no reader takes it for a
// level or a depth of 0.
void WriteSolutionValues(DBFHandle table, int record, const TNode* node, int wsp, bool wet) {
    const bool hasLevel = wsp != kNoWsp;
    // Computed even when wsp is kNoWsp, so the difference is taken in 64 bits, where two int
    // values cannot overflow. WriteDoubleOrNull then discards it for a node that is dry or has no
    // level.
    const long long depth = static_cast<long long>(wsp) - node->Z;
    DBFWriteDoubleAttribute(table, record, 0, CmToMetres(node->Z));
    WriteDoubleOrNull(table, record, 1, hasLevel, CmToMetres(wsp));
    WriteDoubleOrNull(table, record, 2, wet && hasLevel, CmToMetres(static_cast<double>(depth)));
    DBFWriteIntegerAttribute(table, record, 3, wet ? 1 : 0);
}

void WriteElement(SHPHandle shapes, const TElement* element) {
    const TNode* corners[4] = {element->Node1, element->Node2, element->Node3, element->Node4};
    // Type 2 has four corners; otherwise three are drawn, and Node4 is copied above but not
    // dereferenced. The modulo in the loop closes the outline: for a triangle, i = 3 leads back to
    // Node1.
    const int count = element->Type == 2 ? 4 : 3;
    double x[5];
    double y[5];
    double z[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i <= count; ++i) {
        x[i] = CmToMetres(corners[i % count]->X);
        y[i] = CmToMetres(corners[i % count]->Y);
    }
    const TShapeObject polygon(SHPCreateSimpleObject(SHPT_POLYGON, count + 1, x, y, z));
    AppendShape(shapes, polygon.get());
}

void WriteNodesSaved(int written, int total) {
    WriteProgress("%d von %d Knoten gespeichert\n", written, total);
}

// The order of the calls sets the column numbers 0, 1 and 2 used by WriteNodeValues and
// WriteSolutionValues. SaveSolutionNodes adds its own column afterwards, so that it becomes 3.
void AddNodeColumns(TTableHandle& table, const std::string& fileName) {
    for (const char* column : {"Topo", "Wsp", "Depth"}) {
        AddOutputColumn(table, fileName, column, TFieldType::FTDouble, 10, 2);
    }
}

// One point per node in list order, except the corner nodes of the
// triangulation, with the counter lines of the node writers.
// writeValues(record, position, node) fills the table's record; position is
// the node's place in the list.
template <typename TWriteValues>
void WriteNodeRecords(SHPHandle shapes, TNodeList* nodes, int debug, TWriteValues writeValues) {
    SHPReserveRecords(shapes, static_cast<int>(nodes->size()));
    int total = static_cast<int>(nodes->size());
    // written numbers the records and position the places in the list; they part at the first
    // corner node. total shrinks with each corner node met, so both numbers of the last progress
    // line are equal.
    int written = 0;
    size_t position = 0;
    for (const TNode* node : *nodes) {
        if (CounterDue(debug, written, 5000, 50000)) {
            WriteNodesSaved(written, total);
        }
        if (node->Z == kCornerNodeZ) {
            total--;
        } else {
            SHPAppendPoint(shapes, CmToMetres(node->X), CmToMetres(node->Y));
            writeValues(written, position, node);
            written++;
        }
        position++;
    }
    WriteNodesSaved(written, total);
}

} // namespace

bool SaveBoundaryPolygon(const std::string& fileName, TXYZList* polygon, int debug) {
    WriteProgress("->Speichern des Begrenzungspolygons gestartet\n");
    SavePrj(fileName, debug);
    TTableHandle table = CreateOutputTable(fileName);
    AddOutputColumn(table, fileName, "ID", TFieldType::FTInteger, 10, 0);
    TShapeFileHandle shapes = CreateOutputShapes(fileName, SHPT_POLYGON, table);
    WriteRing(shapes.get(), polygon, debug);
    DBFWriteIntegerAttribute(table.get(), 0, 0, 0);
    table.reset();
    shapes.reset();
    // Counts the closing vertex too: 4 points are reported as 5, an empty polygon as 0.
    int vertices = polygon->empty() ? 0 : static_cast<int>(polygon->size()) + 1;
    WriteProgress("%d von %d Stützstellen gespeichert\n", vertices, vertices);
    WriteProgress("<-Speichern des Begrenzungspolygons beendet\n");
    return true;
}

bool SaveResultPolygons(const std::string& fileName, TErgebnisPolygonList* polygons, int debug) {
    WriteProgress("->Speichern der Ergebnispolygone gestartet\n");
    SavePrj(fileName, debug);
    TTableHandle table = CreateOutputTable(fileName);
    AddOutputColumn(table, fileName, "DIFF", TFieldType::FTDouble, 12, 4);
    DropSmallRings(polygons, debug);
    TShapeFileHandle shapes = CreateOutputShapes(fileName, SHPT_POLYGON, table);
    WriteDepthGroups(polygons, shapes.get(), table.get(), debug);
    table.reset();
    shapes.reset();
    WriteProgress("<-Speichern der Ergebnispolygone beendet\n");
    return true;
}

bool SaveNodes(const std::string& fileName, TNodeList* nodes, int debug) {
    WriteProgress("->Speichern der Knoten gestartet\n");
    SavePrj(fileName, debug);
    TTableHandle table = CreateOutputTable(fileName);
    AddNodeColumns(table, fileName);
    TShapeFileHandle shapes = CreateOutputShapes(fileName, SHPT_POINT, table);
    WriteNodeRecords(shapes.get(), nodes, debug, [&](int record, size_t, const TNode* node) {
        WriteNodeValues(table.get(), record, node);
    });
    shapes.reset();
    table.reset();
    WriteProgress("<-Speichern der Knoten beendet\n");
    return true;
}

void TTransferNodeFiles::ShowFront(TNodeList* front) const {
    SaveNodes("temp1.shp", front, 8);
}

void TTransferNodeFiles::ShowCandidates(TNodeList* candidates) const {
    SaveNodes("temp2.shp", candidates, 8);
}

bool SaveSolutionNodes(const std::string& fileName, TNodeList* nodes,
                       const std::vector<int>& levels, const std::vector<uint8_t>& wet, int debug) {
    WriteProgress("->Speichern der Knoten mit Wasserständen gestartet\n");
    SavePrj(fileName, debug);
    TTableHandle table = CreateOutputTable(fileName);
    AddNodeColumns(table, fileName);
    AddOutputColumn(table, fileName, "Nass", TFieldType::FTInteger, 1, 0);
    TShapeFileHandle shapes = CreateOutputShapes(fileName, SHPT_POINT, table);
    WriteNodeRecords(shapes.get(), nodes, debug,
                     [&](int record, size_t position, const TNode* node) {
                         // The vectors are indexed by position and not by record: with one corner
                         // node at the front of the list, record 0 takes levels[1] and wet[1]. The
                         // size tests let either vector be shorter than the list.
                         const bool isWet = position < wet.size() && wet[position] != 0;
                         const int wsp = position < levels.size() ? levels[position] : kNoWsp;
                         WriteSolutionValues(table.get(), record, node, wsp, isWet);
                     });
    shapes.reset();
    table.reset();
    WriteProgress("<-Speichern der Knoten mit Wasserständen beendet\n");
    return true;
}

bool SaveElementPolygons(const std::string& fileName, TElementList* elements, int debug) {
    WriteProgress("->Speichern der Elemente gestartet\n");
    SavePrj(fileName, debug);
    TTableHandle table = CreateOutputTable(fileName);
    AddOutputColumn(table, fileName, "ID", TFieldType::FTInteger, 10, 0);
    TShapeFileHandle shapes = CreateOutputShapes(fileName, SHPT_POLYGON, table);
    const int total = static_cast<int>(elements->size());
    int written = 0;
    for (const TElement* element : *elements) {
        // A skipped element takes neither a record nor a number, so the IDs run without gaps and
        // row r holds r + 1. It still counts in total, so the last progress line can read 8 of 10.
        if (element->Type != 1 && element->Type != 2) {
            continue;
        }
        WriteElement(shapes.get(), element);
        DBFWriteIntegerAttribute(table.get(), written, 0, written + 1);
        written++;
        if (CounterDue(debug, written, 5000, 50000)) {
            WriteProgress("%d von %d Elementen gespeichert\n", written, total);
        }
    }
    shapes.reset();
    table.reset();
    WriteProgress("%d von %d Elementen gespeichert\n", written, total);
    WriteProgress("<-Speichern der Elemente beendet\n");
    return true;
}

} // namespace floodlib
