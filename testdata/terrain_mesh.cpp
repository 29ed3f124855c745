/*
 * Plane geometry on integer points, with every turn and circle test decided by the sign of an
 * integer determinant. The triangulation adds points one at a time to a mesh that starts as a
 * single large enclosing triangle, and relies on all triangles staying counter-clockwise. The hull
 * and the ring test share the orientation sign instead. Results refer to points by their index in
 * the caller's list.
 */
#include "terrain_mesh.h"

#include <algorithm>
#include <cstdint>

namespace floodlib {

namespace {

using Int128 = __int128;

// Twice the signed area: positive for a left turn at b, zero when collinear. (0,0), (2,0), (0,1)
// gives 2.
long long Orientation(const TMeshPoint& a, const TMeshPoint& b, const TMeshPoint& c) {
    return (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
}

// Positive when d lies inside the circle through the counter-clockwise a, b, c.
// The super triangle keeps the differences below 2^31, so 128 bits are exact.
bool InCircle(const TMeshPoint& a, const TMeshPoint& b, const TMeshPoint& c, const TMeshPoint& d) {
    const Int128 ax = a.X - d.X, ay = a.Y - d.Y;
    const Int128 bx = b.X - d.X, by = b.Y - d.Y;
    const Int128 cx = c.X - d.X, cy = c.Y - d.Y;
    const Int128 al = ax * ax + ay * ay, bl = bx * bx + by * by, cl = cx * cx + cy * cy;
    const Int128 det =
        ax * (by * cl - bl * cy) - ay * (bx * cl - bl * cx) + al * (bx * cy - by * cx);
    // A point exactly on the circle gives 0 and leaves the triangle standing.
    return det > 0;
}

struct TDirectedEdge {
    int From;
    int To;
};

} // namespace

std::vector<TMeshTriangle> DelaunayTriangles(const std::vector<TMeshPoint>& input) {
    // The first point seeds the box, so the input must not be empty.
    long long minX = input[0].X, maxX = minX, minY = input[0].Y, maxY = minY;
    for (const TMeshPoint& p : input) {
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    // Work relative to the box so that the super triangle stays small.
    std::vector<TMeshPoint> points;
    points.reserve(input.size() + 3);
    for (const TMeshPoint& p : input)
        points.push_back({p.X - minX, p.Y - minY});
    // The + 1 keeps the super triangle from collapsing when there is only one point.
    const long long extent = std::max(maxX - minX, maxY - minY) + 1;
    const int n = static_cast<int>(input.size());
    // Counter-clockwise, as InCircle requires; an extent of 100 gives (-1000,-1000), (1100,-1000),
    // (50,1100).
    points.push_back({-10 * extent, -10 * extent});
    points.push_back({11 * extent, -10 * extent});
    points.push_back({extent / 2, 11 * extent});

    std::vector<TMeshTriangle> triangles{{n, n + 1, n + 2}};
    std::vector<TDirectedEdge> cavity;
    for (int i = 0; i < n; ++i) {
        const TMeshPoint& p = points[i];
        cavity.clear();
        std::vector<TMeshTriangle> kept;
        kept.reserve(triangles.size() + 2);
        for (const TMeshTriangle& t : triangles) {
            if (InCircle(points[t[0]], points[t[1]], points[t[2]], p)) {
                for (int k = 0; k < 3; ++k)
                    cavity.push_back({t[k], t[(k + 1) % 3]});
            } else {
                kept.push_back(t);
            }
        }
        for (const TDirectedEdge& e : cavity) {
            // Neighbouring triangles run through their common edge in opposite directions, so an
            // edge whose reverse is also here lies inside the cavity. Only the outline is joined
            // to the new point.
            const bool shared =
                std::any_of(cavity.begin(), cavity.end(), [&](const TDirectedEdge& o) {
                    return o.From == e.To && o.To == e.From;
                });
            if (!shared)
                kept.push_back({e.From, e.To, i});
        }
        triangles.swap(kept);
    }
    // Indices from n up are super triangle corners, which the caller doesn't know.
    std::vector<TMeshTriangle> result;
    for (const TMeshTriangle& t : triangles)
        if (t[0] < n && t[1] < n && t[2] < n)
            result.push_back(t);
    return result;
}

std::vector<int> ConvexHull(const std::vector<TMeshPoint>& points) {
    std::vector<int> order(points.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return points[a].X != points[b].X ? points[a].X < points[b].X : points[a].Y < points[b].Y;
    });
    // Each pass appends at most one entry per point.
    std::vector<int> hull(2 * order.size());
    size_t k = 0;
    for (int pass = 0; pass < 2; ++pass) {
        // The second chain must not pop points of the first.
        const size_t start = k;
        for (int index : order) {
            while (k >= start + 2 &&
                   Orientation(points[hull[k - 2]], points[hull[k - 1]], points[index]) <= 0)
                --k;
            hull[k++] = index;
        }
        --k; // the last point of one chain starts the other
        std::reverse(order.begin(), order.end());
    }
    hull.resize(k);
    return hull;
}

int PointInRing(const std::vector<TMeshPoint>& ring, long long x, long long y) {
    bool inside = false;
    const TMeshPoint p{x, y};
    // Starting j at the last point includes the closing edge.
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const TMeshPoint& a = ring[j];
        const TMeshPoint& b = ring[i];
        if (Orientation(a, b, p) == 0 && std::min(a.X, b.X) <= x && x <= std::max(a.X, b.X) &&
            std::min(a.Y, b.Y) <= y && y <= std::max(a.Y, b.Y))
            return 2;
        // Counting an end at height y as not above makes a ray through a vertex cross
        // consistently, and skips horizontal edges, which would divide by zero below.
        if ((a.Y > y) != (b.Y > y)) {
            const long double crossX =
                a.X + static_cast<long double>(b.X - a.X) * (y - a.Y) / (b.Y - a.Y);
            if (x < crossX)
                inside = !inside;
        }
    }
    return inside ? 1 : 0;
}

} // namespace floodlib
