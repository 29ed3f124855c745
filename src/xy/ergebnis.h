#pragma once
// Result polygons: rings of the computed flood area with their water depth.

#include "xy/points.h"

#include <vector>

namespace floodlib {

// Depth of a ring that is not to be written, or no longer (cm).
constexpr double kNoDiff = -999999;

// One ring of a result: the points in order, not closed (the first point is
// not repeated). Owns its points like every TXYZList.
class TErgebnisPolygon : public TXYZList {
public:
    // An empty ring with bounds 0, no index and the depth diff (cm).
    explicit TErgebnisPolygon(double diff) : Diff(diff) {}

    // Signed area of the ring in cm^2: positive when the points run
    // anticlockwise, negative when clockwise, 0 for fewer than 3 points.
    long double Area() const;

    // Water depth (cm) of the area the ring bounds; kNoDiff for a ring that
    // is not to be written, or no longer.
    double Diff;
};

// The rings of a result in insertion order; owns them (Clear and the
// destructor delete them).
class TErgebnisPolygonList : public std::vector<TErgebnisPolygon*> {
public:
    TErgebnisPolygonList() = default;
    ~TErgebnisPolygonList();
    TErgebnisPolygonList(const TErgebnisPolygonList&) = delete;
    TErgebnisPolygonList& operator=(const TErgebnisPolygonList&) = delete;

    // Deletes every ring in order and empties the list.
    void Clear();
    // Deep copy owned by the caller: new rings with the same Diff, new
    // points in the same order and the same bounds, no index.
    TErgebnisPolygonList* Copy() const;
    // The first ring, or null for an empty list.
    TErgebnisPolygon* First() const;
};

} // namespace floodlib
