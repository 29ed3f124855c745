#pragma once
// Plane helpers of the terrain samples: a Delaunay triangulation and the
// convex hull of whole-centimetre points, both with exact integer predicates.

#include <array>
#include <vector>

namespace floodlib {

struct TMeshPoint {
    long long X; // cm
    long long Y; // cm
};

using TMeshTriangle = std::array<int, 3>; // indices into the point list, counter-clockwise

// Delaunay triangles of pairwise different points (Bowyer-Watson). Points
// on one empty circle are split in any valid way.
std::vector<TMeshTriangle> DelaunayTriangles(const std::vector<TMeshPoint>& points);

// Indices of the convex hull vertices, counter-clockwise, without
// collinear points.
std::vector<int> ConvexHull(const std::vector<TMeshPoint>& points);

// 1 if (x, y) lies inside the closed ring, 0 outside; 2 on its outline.
int PointInRing(const std::vector<TMeshPoint>& ring, long long x, long long y);

} // namespace floodlib
