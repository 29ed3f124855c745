#include "file/dgm.h"

#include "base/text.h"
#include "file/dgm_read.h"
#include "file/writers.h"
#include "report/progress.h"
#include "report/report.h"
#include "xy/elements.h"
#include "xy/nodes.h"
#include "xy/points.h"
#include "xy/units.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace floodlib {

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

// The rings of the area the triangles must lie in: the boundary alone, or
// the outer hull of thul.adf followed by the rings of its holes and islands.
// The box covers every ring.
struct TTinArea {
    std::vector<const TXYZList*> Rings;
    std::vector<std::unique_ptr<TXYZList>> HullRings; // owned rings of thul.adf
    int MinX = 0;
    int MinY = 0;
    int MaxX = 0;
    int MaxY = 0;

    void AddRing(const TXYZList* ring) {
        if (Rings.empty()) {
            MinX = ring->MinX, MinY = ring->MinY, MaxX = ring->MaxX, MaxY = ring->MaxY;
        } else {
            MinX = std::min(MinX, ring->MinX), MinY = std::min(MinY, ring->MinY);
            MaxX = std::max(MaxX, ring->MaxX), MaxY = std::max(MaxY, ring->MaxY);
        }
        Rings.push_back(ring);
    }

    // A point on the outline of any ring belongs to the area; any other
    // point when an odd number of rings encloses it (inside a hole is out,
    // inside an island in that hole is in again).
    bool Contains(int x, int y) const {
        int enclosing = 0;
        for (const TXYZList* ring : Rings) {
            const int place = ring->LocatePoint(x, y);
            if (place == 2)
                return true;
            enclosing += place;
        }
        return enclosing % 2 == 1;
    }
};

// A ring of fewer than three points encloses nothing and is dropped.
void AddHullRing(TTinArea* area, std::unique_ptr<TXYZList> ring) {
    if (ring->size() < 3)
        return;
    area->AddRing(ring.get());
    area->HullRings.push_back(std::move(ring));
}

// The rings of thul.adf: the values up to the first one <= 0 are a
// preamble; every further value is the number of a hull node, and a 0 ends
// one ring and starts the next (outer hull first, then holes and islands).
void ReadTinHull(const std::string& fileName, const std::string& dir, FILE* xyFile, TTinArea* area,
                 int debug) {
    WriteProgress("->Laden der Umhüllung gestartet\n");
    const std::string hullName = dir + "thul.adf";
    TFileHandle hullFile = OpenForReading(hullName, "rb");
    const std::string xyName = dir + "tnxy.adf";
    int32_t value;
    while (ReadBigEndianInt(hullFile.get(), &value) && value > 0) {
    }
    int count = 0;
    auto ring = std::make_unique<TXYZList>();
    while (ReadBigEndianInt(hullFile.get(), &value)) {
        if (value == 0) {
            AddHullRing(area, std::move(ring));
            ring = std::make_unique<TXYZList>();
            continue;
        }
        count++;
        double x, y;
        if (!ReadTinPosition(xyFile, value, &x, &y))
            WriteError(2226, "Konnte keine 2 Werte für den Knoten %d lesen\n", value);
        const TValuePlace place = AtNode(xyName.c_str(), value);
        ring->AddPoint(MetresToCm(x, place), MetresToCm(y, place), 0);
        if (CounterDue(debug, count, 100, 1000))
            WriteProgress("%d Stützstellen gelesen\n", count);
    }
    AddHullRing(area, std::move(ring));
    hullFile.reset();
    WriteProgress("%d Stützstellen gelesen\n", count);
    if (debug >= 9 && !area->HullRings.empty())
        SaveBoundaryPolygon(ExchangeFileExt(fileName, "_huelle.shp"), area->HullRings.front().get(),
                            debug);
    WriteProgress("<-Laden der Umhüllung beendet\n");
}

bool OutsideBox(const TTinArea* area, int x, int y) {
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
bool ReadTinTriangle(const TTinNodeFiles& files, const int32_t numbers[3], const TTinArea* area,
                     TTinCorner corners[3]) {
    for (int k = 0; k < 3; ++k) {
        TTinCorner& c = corners[k];
        c.Nr = numbers[k];
        if (!ReadTinNode(files, c.Nr, &c.X, &c.Y, &c.Z))
            return false;
    }
    for (int k = 0; k < 3; ++k)
        if (OutsideBox(area, corners[k].X, corners[k].Y))
            return false;
    // Three coordinates near 8e8 cm overflow 32 bits when summed.
    const int64_t sumX = static_cast<int64_t>(corners[0].X) + corners[1].X + corners[2].X;
    const int64_t sumY = static_cast<int64_t>(corners[0].Y) + corners[1].Y + corners[2].Y;
    return area->Contains(static_cast<int>(sumX / 3), static_cast<int>(sumY / 3));
}

void WriteTinCounter(const TElementList* elements, int records) {
    WriteProgress("%d von %d Elementen im Speicher\n", static_cast<int>(elements->size()), records);
}

} // namespace

bool ReadTinNode(const TTinNodeFiles& files, int n, int* x, int* y, int* z) {
    double xMetres, yMetres;
    if (!ReadTinPosition(files.Xy, n, &xMetres, &yMetres))
        WriteError(2226, "Konnte keine X/Y-Werte für den Knoten %d lesen\n", n);
    float height;
    if (!ReadAt(files.Z, (static_cast<long long>(n) - 1) * 4, &height, sizeof height))
        WriteError(2227, "Konnte keinen Z-Wert für den Knoten %d lesen\n", n);
    SwapBytes4(&height);
    // Widened first: the float itself would round to a neighbouring centimetre.
    const double zMetres = height;
    if (zMetres > kNoHeightLimit || !(zMetres >= -kNoHeightLimit))
        return false;
    *x = MetresToCm(xMetres, AtNode(files.XyName, n));
    *y = MetresToCm(yMetres, AtNode(files.XyName, n));
    *z = MetresToCm(zMetres, AtNode(files.ZName, n));
    return true;
}

bool LoadDgmTin(const std::string& fileName, TNodeList* nodes, TElementList* elements,
                TXYZList* boundary, int debug) {
    WriteProgress("->Laden des DGM in Datei '%s' als TIN gestartet\n", fileName.c_str());
    const std::string dir = GetFilePath(fileName);
    const std::string xyName = dir + "tnxy.adf", triangleName = dir + "tnod.adf",
                      zName = dir + "tnz.adf";
    TFileHandle xyFile = OpenForReading(xyName, "rb");
    TFileHandle triangleFile = OpenForReading(triangleName, "rb");
    TFileHandle zFile = OpenForReading(zName, "rb");

    TTinArea area;
    if (UsesBoundary(boundary))
        area.AddRing(boundary);
    else
        ReadTinHull(fileName, dir, xyFile.get(), &area, debug);

    const TTinNodeFiles nodeFiles{xyFile.get(), zFile.get(), xyName.c_str(), zName.c_str()};
    WriteProgress("->Laden der Elemente gestartet\n");
    nodes->InitQuadTree(area.MinX, area.MinY, area.MaxX, area.MaxY);
    int records = 0;
    int32_t numbers[3];
    while (std::fread(numbers, sizeof numbers[0], 3, triangleFile.get()) == 3) {
        for (int32_t& number : numbers)
            SwapBytes4(&number);
        records++;
        if (CounterDue(debug, records, 5000, 50000))
            WriteTinCounter(elements, records);
        TTinCorner corners[3];
        if (!ReadTinTriangle(nodeFiles, numbers, &area, corners))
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

} // namespace floodlib
