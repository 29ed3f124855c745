#include "file/dgm.h"

#include "file/dgm_read.h"
#include "file/writers.h"
#include "report/progress.h"
#include "report/report.h"
#include "tools/text.h"
#include "xy/elements.h"
#include "xy/nodes.h"
#include "xy/points.h"
#include "xy/units.h"

#include <cstdint>

namespace {

constexpr double kNoHeightLimit = 1e30;

// Reads count bytes at byte offset into value; false when that part of the
// file does not exist (a negative offset included).
bool ReadAt(FILE* file, long long offset, void* value, size_t count) {
    return offset >= 0 && std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0 &&
           std::fread(value, 1, count, file) == count;
}

bool ReadBigEndianInt(FILE* file, int32_t* value) {
    if (std::fread(value, 1, 4, file) != 4)
        return false;
    SwapBytes4(value);
    return true;
}

// The x and y of node n (counted from 1) in metres.
bool ReadTinPosition(FILE* xyFile, int n, double* x, double* y) {
    double xy[2];
    if (!ReadAt(xyFile, (static_cast<long long>(n) - 1) * 16, xy, sizeof xy))
        return false;
    SwapBytes8(&xy[0]);
    SwapBytes8(&xy[1]);
    *x = xy[0];
    *y = xy[1];
    return true;
}

// The hull polygon of thul.adf: the values up to the first one <= 0 are a
// preamble, every further value is the number of a hull node.
void ReadTinHull(const std::string& fileName, const std::string& dir, FILE* xyFile, TXYZList* hull,
                 int debug) {
    WriteProgress("->Laden der Umhüllung gestartet\n");
    const std::string hullName = dir + "thul.adf";
    TFileHandle hullFile = OpenForReading(hullName, "rb", hullName);
    int32_t value;
    while (ReadBigEndianInt(hullFile.get(), &value) && value > 0) {
    }
    int count = 0;
    while (ReadBigEndianInt(hullFile.get(), &value)) {
        count++;
        double x, y;
        if (!ReadTinPosition(xyFile, value, &x, &y))
            WriteError(2226, "Konnte keine 2 Werte für den Knoten %d lesen\n", value);
        hull->AddPoint(MetresToCm(x), MetresToCm(y), 0);
        if (CounterDue(debug, count, 100, 1000))
            WriteProgress("%d Stützstellen gelesen\n", count);
    }
    hullFile.reset();
    WriteProgress("%d Stützstellen gelesen\n", count);
    if (debug >= 9)
        SaveBoundaryPolygon(ExchangeFileExt(fileName, "_huelle.shp"), hull, debug);
    WriteProgress("<-Laden der Umhüllung beendet\n");
}

bool OutsideBox(const TXYZList* area, int x, int y) {
    return x < area->MinX || x > area->MaxX || y < area->MinY || y > area->MaxY;
}

struct TTinCorner {
    int Nr;
    int X;
    int Y;
    int Z;
};

// The node at the corner's place, created on first use.
TNode* SharedNode(TNodeList* nodes, const TTinCorner& corner) {
    TNode* node = nodes->FindNode(corner.X, corner.Y);
    if (node == nullptr) {
        node = new TNode(corner.Nr, corner.X, corner.Y, corner.Z, kNoWsp);
        nodes->AddWithQuadTree(node);
    }
    return node;
}

// Whether the triangle belongs to the area: every corner has a height and
// lies in the area's box, and the centroid lies in the area.
bool ReadTinTriangle(FILE* xyFile, FILE* zFile, const int32_t numbers[3], const TXYZList* area,
                     TTinCorner corners[3]) {
    for (int k = 0; k < 3; ++k) {
        TTinCorner& c = corners[k];
        c.Nr = numbers[k];
        if (!ReadTinNode(xyFile, zFile, c.Nr, &c.X, &c.Y, &c.Z))
            return false;
    }
    for (int k = 0; k < 3; ++k)
        if (OutsideBox(area, corners[k].X, corners[k].Y))
            return false;
    // Three coordinates near 8e8 cm overflow 32 bits when summed.
    const int64_t sumX = static_cast<int64_t>(corners[0].X) + corners[1].X + corners[2].X;
    const int64_t sumY = static_cast<int64_t>(corners[0].Y) + corners[1].Y + corners[2].Y;
    return area->LocatePoint(static_cast<int>(sumX / 3), static_cast<int>(sumY / 3)) != 0;
}

void WriteTinCounter(const TElementList* elements, int records) {
    WriteProgress("%d von %d Elementen im Speicher\n", static_cast<int>(elements->size()), records);
}

} // namespace

bool ReadTinNode(FILE* xyFile, FILE* zFile, int n, int* x, int* y, int* z) {
    double xMetres, yMetres;
    if (!ReadTinPosition(xyFile, n, &xMetres, &yMetres))
        WriteError(2226, "Konnte keine X/Y-Werte für den Knoten %d lesen\n", n);
    float height;
    if (!ReadAt(zFile, (static_cast<long long>(n) - 1) * 4, &height, sizeof height))
        WriteError(2227, "Konnte keinen Z-Wert für den Knoten %d lesen\n", n);
    SwapBytes4(&height);
    // Widened first: the float itself would round to a neighbouring centimetre.
    const double zMetres = height;
    if (zMetres > kNoHeightLimit || !(zMetres >= -kNoHeightLimit))
        return false;
    *x = MetresToCm(xMetres);
    *y = MetresToCm(yMetres);
    *z = MetresToCm(zMetres);
    return true;
}

bool LoadDgmTin(const std::string& fileName, TNodeList* nodes, TElementList* elements,
                TXYZList* boundary, int debug) {
    WriteProgress("->Laden des DGM in Datei '%s' als TIN gestartet\n", fileName.c_str());
    const std::string dir = GetFilePath(fileName);
    const std::string xyName = dir + "tnxy.adf", triangleName = dir + "tnod.adf",
                      zName = dir + "tnz.adf";
    TFileHandle xyFile = OpenForReading(xyName, "rb", xyName);
    TFileHandle triangleFile = OpenForReading(triangleName, "rb", triangleName);
    TFileHandle zFile = OpenForReading(zName, "rb", zName);

    TXYZList hull;
    const TXYZList* area = boundary;
    if (!UsesBoundary(boundary)) {
        ReadTinHull(fileName, dir, xyFile.get(), &hull, debug);
        area = &hull;
    }

    WriteProgress("->Laden der Elemente gestartet\n");
    nodes->InitQuadTree(area->MinX, area->MinY, area->MaxX, area->MaxY);
    int records = 0;
    int32_t numbers[3];
    while (std::fread(numbers, sizeof numbers[0], 3, triangleFile.get()) == 3) {
        for (int32_t& number : numbers)
            SwapBytes4(&number);
        records++;
        if (CounterDue(debug, records, 5000, 50000))
            WriteTinCounter(elements, records);
        TTinCorner corners[3];
        if (!ReadTinTriangle(xyFile.get(), zFile.get(), numbers, area, corners))
            continue;
        TNode* a = SharedNode(nodes, corners[0]);
        TNode* b = SharedNode(nodes, corners[1]);
        TNode* c = SharedNode(nodes, corners[2]);
        elements->Add(new TElement(a, b, c));
    }
    xyFile.reset();
    zFile.reset();
    triangleFile.reset();
    WriteTinCounter(elements, records);
    WriteProgress("<-Laden der Elemente beendet\n");
    WriteProgress("<-Laden des DGM in Datei '%s' als TIN beendet\n", fileName.c_str());
    return true;
}
