/*
 * Grows a river axis vertex by vertex, each Meter continuing from the last vertex held, and frees
 * axes with the list that owns them.
 */
#include "xy/achse.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace floodlib {

TGewaesserAchse::~TGewaesserAchse() {
    delete PointList;
    PointList = nullptr;
    MinX = MinY = kEmptyMin;
    MaxX = MaxY = kEmptyMax;
}

void TGewaesserAchse::AddPoint(int x, int y, int z) {
    if (PointList == nullptr) {
        PointList = new TPointList;
    }
    int meter = 0;
    if (!PointList->empty()) {
        const TPoint* last = *PointList->rbegin();
        // Widening before subtracting keeps distant coordinates from overflowing int; offsets of
        // 300 and 400 give distance 500.
        const double dx = static_cast<double>(static_cast<int64_t>(x) - last->X);
        const double dy = static_cast<double>(static_cast<int64_t>(y) - last->Y);
        const double distance = std::sqrt(dx * dx + dy * dy);
        if (distance == 0) {
            return;
        }
        meter = NextMeter(last, distance, x, y);
    }
    TPoint* point = new TPoint(x, y, z, meter);
    // A refused point belongs to no list, so it is deleted here and the box stays unwidened.
    if (!PointList->insert(point).second) {
        delete point;
        return;
    }
    MinX = std::min(MinX, x);
    MaxX = std::max(MaxX, x);
    MinY = std::min(MinY, y);
    MaxY = std::max(MaxY, y);
}

TGewaesserAchseList::~TGewaesserAchseList() {
    Clear();
}

void TGewaesserAchseList::Clear() {
    for (TGewaesserAchse* axis : *this) {
        delete axis;
    }
    // Drops the pointers, which dangle once their axes are deleted.
    clear();
}

} // namespace floodlib
