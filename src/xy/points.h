#pragma once
// Plane points with height in whole centimetres, and the owning point list
// that every polygon of the library is (read as a closed ring).

#include "xy/quadtree.h"

#include <vector>

namespace floodlib {

// A plane point with height; all three in cm. The full int range is usable.
class TXYZ {
public:
    TXYZ(int x, int y, int z) : X(x), Y(y), Z(z) {}
    TXYZ(const TXYZ&) = default;
    TXYZ& operator=(const TXYZ&) = default;

    int X;
    int Y;
    int Z;
};

class TXYZList;
using TXYZQuadTree = TQuadTree<TXYZList, TXYZ>;

// Owning list of points in insertion order: Clear and the destructor delete
// every point. A point is handed over on append and must not be in two
// lists. The bounds cover the points added with AddPoint; the vector's own
// push_back appends without touching bounds or index.
class TXYZList : public std::vector<TXYZ*> {
public:
    // Empty, bounds 0, no index.
    TXYZList() = default;
    // Releases the index, then deletes every point.
    ~TXYZList();
    TXYZList(const TXYZList&) = delete;
    TXYZList& operator=(const TXYZList&) = delete;

    // Appends point (the list takes ownership) and widens the bounds; the
    // bounds become the point's own when it is the only point of the list.
    void AddPoint(TXYZ* point);
    // Creates a TXYZ(x, y, z) and appends it as above.
    void AddPoint(int x, int y, int z);
    // Deletes every point, empties the list, bounds back to 0, index released.
    void Clear();
    // Deep copy owned by the caller: new points, the same bounds, no index.
    TXYZList* Copy() const;
    // Rebuilds the index over all points with the bounds as root rectangle.
    // Of points with equal X and Y only the first is indexed. Writes the
    // "->"/"<-" progress lines of the step.
    void Sort();
    // The indexed point with exactly these X and Y (the first appended of
    // equals), or null; null on an empty list and on a list never sorted.
    TXYZ* FindPoint(int x, int y) const;
    // Position of (x, y) relative to the closed ring of the list: 0 outside,
    // 1 inside, 2 on the outline. Outside the bounds (inclusive) 0 at once.
    // Throws the critical error of the xy module (line 345) for a winding
    // value that is no whole or half turn.
    int LocatePoint(int x, int y) const;

    // The index built by Sort; null until then. Owned by the list.
    TXYZQuadTree* QuadTree = nullptr;
    int MinX = 0;
    int MaxX = 0;
    int MinY = 0;
    int MaxY = 0;

private:
    void ReleaseIndex();
};

// The winding of the closed polygon around (x, y) in quarter turns (TWinding
// of plane/geometry.h): 0 outside, 4 inside a counter-clockwise ring, -4
// inside a clockwise one (multiples for rings that wind more than once), -1
// on a vertex or within 0.005 cm of an edge. A polygon without points gives
// 0. Throws the critical error of "tools.h" (line 99) for a null polygon.
int IsInside(const TXYZList* polygon, double x, double y);

} // namespace floodlib
