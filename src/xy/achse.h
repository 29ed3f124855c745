#pragma once
// River axis pieces (polylines along the river) and their owning list.

#include "xy/profiles.h"

#include <vector>

namespace floodlib {

// One piece of the river axis. Owns its PointList. The box of a new or
// emptied axis is empty (MinX, MinY 999999999; MaxX, MaxY -999999999) and
// overlaps nothing; the first vertex sets it.
class TGewaesserAchse {
public:
    TGewaesserAchse() = default;
    // Deletes the vertices and the PointList, which becomes null, and
    // empties the box.
    ~TGewaesserAchse();
    TGewaesserAchse(const TGewaesserAchse&) = delete;
    TGewaesserAchse& operator=(const TGewaesserAchse&) = delete;

    // Appends the vertex (cm) at the end; its Meter is the last vertex's
    // Meter plus the rounded segment length. A vertex at the place of the
    // last one is not added. Widens the box.
    void AddPoint(int x, int y, int z);

    static constexpr int kEmptyMin = 999999999;
    static constexpr int kEmptyMax = -999999999;

    int MinX = kEmptyMin;
    int MaxX = kEmptyMax;
    int MinY = kEmptyMin;
    int MaxY = kEmptyMax;
    // The vertices in the order they were added; null until the first
    // AddPoint.
    TPointList* PointList = nullptr;
};

// The axes in the order they were appended; owns them (Clear and the
// destructor delete them).
class TGewaesserAchseList : public std::vector<TGewaesserAchse*> {
public:
    TGewaesserAchseList() = default;
    ~TGewaesserAchseList();
    TGewaesserAchseList(const TGewaesserAchseList&) = delete;
    TGewaesserAchseList& operator=(const TGewaesserAchseList&) = delete;

    // Deletes every axis and empties the list.
    void Clear();
};

} // namespace floodlib
