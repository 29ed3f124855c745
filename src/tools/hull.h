#pragma once
// Convex hull of a point list by recursive farthest-point subdivision.

#include "xy/points.h"

namespace floodlib {

// Appends the convex hull of points to hull (passed empty): the leftmost
// point (the first of equal smallest X), the upper chain from left to right,
// the rightmost point (the first of equal largest X), the lower chain from
// right to left, i.e. clockwise, not closed. Points within 0.0001 cm of a
// hull edge are left out. The hull receives the very points of the input
// list by AddPoint (pointer form), which widens its bounds; points keeps
// owning them and the caller settles who deletes them. Throws error 3222 for
// fewer than 3 points and 3221 when all points have the same X.
void ConvexHull(TXYZList* points, TXYZList* hull, int debug);

// Distance (cm) of c from the line through a and b: positive when c lies to
// the left of the direction a -> b, negative to its right. Throws error 3221
// when a and b are closer than 0.0001 cm in both coordinates.
double SignedDistance(const TXYZ* a, const TXYZ* b, const TXYZ* c);

// The point of the whole list with the largest SignedDistance(a, b, p) above
// 0.0001 cm (the earliest of equals), or null.
TXYZ* FindFarthestPoint(const TXYZList* points, const TXYZ* a, const TXYZ* b);

// Appends to hull, in hull order, the hull points of points that lie strictly
// between a and b on the left of a -> b.
void AddHullChain(const TXYZList* points, TXYZList* hull, const TXYZ* a, const TXYZ* b);

} // namespace floodlib
