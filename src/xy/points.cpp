/*
 * Keeps an owning list of points with its bounds, finds points by exact position through a
 * quadtree and classifies a position against the ring the points form. Appending widens the
 * bounds, Sort builds the tree from them, and FindPoint searches it with the same bounds.
 * LocatePoint needs no tree: it filters by the bounds, then reads the winding IsInside collects
 * over the vertices.
 */
#include "xy/points.h"

#include "plane/geometry.h"
#include "report/report.h"
#include "report/source_files.h"

#include <memory>

namespace floodlib {

TXYZList::~TXYZList() {
    ReleaseIndex();
    Clear();
}

void TXYZList::ReleaseIndex() {
    delete QuadTree;
    QuadTree = nullptr;
}

void TXYZList::AddPoint(TXYZ* point) {
    push_back(point);
    // The first point has to replace the initial 0..0 bounds: for (500, 700) alone, widening would
    // leave MinX and MinY at 0.
    if (size() == 1) {
        MinX = MaxX = point->X;
        MinY = MaxY = point->Y;
        return;
    }
    if (point->X < MinX) {
        MinX = point->X;
    }
    if (point->X > MaxX) {
        MaxX = point->X;
    }
    if (point->Y < MinY) {
        MinY = point->Y;
    }
    if (point->Y > MaxY) {
        MaxY = point->Y;
    }
}

void TXYZList::AddPoint(int x, int y, int z) {
    auto point = std::make_unique<TXYZ>(x, y, z);
    // The unique_ptr keeps the point until the append has succeeded, so a throwing push_back does
    // not leak it.
    AddPoint(point.get());
    point.release();
}

void TXYZList::Clear() {
    for (TXYZ* point : *this) {
        delete point;
    }
    clear();
    MinX = MaxX = MinY = MaxY = 0;
    ReleaseIndex();
}

TXYZList* TXYZList::Copy() const {
    auto copy = std::make_unique<TXYZList>();
    copy->reserve(size());
    for (const TXYZ* point : *this) {
        copy->push_back(new TXYZ(*point));
    }
    copy->MinX = MinX;
    copy->MaxX = MaxX;
    copy->MinY = MinY;
    copy->MaxY = MaxY;
    return copy.release();
}

void TXYZList::Sort() {
    WriteProgress("->Sortieren der Punkte gestartet\n");
    ReleaseIndex();
    QuadTree = new TXYZQuadTree();
    for (TXYZ* point : *this) {
        QuadTree->Insert(MinX, MaxX, MinY, MaxY, point);
    }
    WriteProgress("<-Sortieren der Punkte beendet\n");
}

TXYZ* TXYZList::FindPoint(int x, int y) const {
    if (empty() || QuadTree == nullptr) {
        return nullptr;
    }
    return QuadTree->Find(x, y, MinX, MaxX, MinY, MaxY);
}

int IsInside(const TXYZList* polygon, double x, double y) {
    constexpr int kNoPolygonLine = 99;
    if (polygon == nullptr) {
        WriteCriticalError(kToolsHeader, kNoPolygonLine,
                           "IsInside wurde ohne Polygon aufgerufen.\n");
    }
    if (polygon->empty()) {
        return 0;
    }
    // The ring is closed implicitly: the last vertex precedes the first.
    TWinding winding(x, y, polygon->back()->X, polygon->back()->Y);
    for (const TXYZ* vertex : *polygon) {
        if (winding.OnRing()) {
            break;
        }
        winding.Pass(vertex->X, vertex->Y);
    }
    return winding.Turns();
}

int TXYZList::LocatePoint(int x, int y) const {
    constexpr int kInvalidAlphaLine = 345;
    if (x < MinX || x > MaxX || y < MinY || y > MaxY) {
        return 0;
    }
    const int alpha = IsInside(this, x, y);
    if (alpha == 0) {
        return 0;
    }
    if (alpha == -1 || alpha == 2 || alpha == -2) {
        return 2;
    }
    // Zero is answered above, since 0 % 4 is 0 as well. The remainder ignores the ring's
    // direction: 4 and -4 both mean inside, as does 8 for a ring wound twice.
    if (alpha % 4 == 0) {
        return 1;
    }
    WriteCriticalError(kXyFile, kInvalidAlphaLine, "Alpha (%d) ungültig\n", alpha);
}

} // namespace floodlib
