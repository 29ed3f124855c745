#pragma once
// The plane primitives behind all geometry of the library: side test,
// circumcircle, segment crossing, distances, point in polygon and rounding.
// Coordinates are centimetres; every intermediate value is a long double
// (64-bit mantissa), because the tolerances are absolute while products of
// coordinates reach 10^18 and beyond.

#include <cmath>
#include <cstdint>

namespace floodlib {

// Tolerances of the plane primitives, in centimetres or square centimetres.
// A point is on the left of a directed line only if CrossProduct is at least
// kSideTolerance.
constexpr long double kSideTolerance = 1e-7;
// Largest difference of the squared distances of a circumcircle's centre to
// its three points (cm^2).
constexpr long double kRadiusTolerance = 0.2;
// Segments whose slopes differ by less than this are parallel.
constexpr long double kParallelTolerance = 0.0001;
// Largest distance of a crossing point from either segment's line (cm).
constexpr long double kCrossingTolerance = 0.1;
// While every coordinate difference is below this span, the side test is
// exact in 64 bits (products below 2^62) and the in-circle determinant in 128
// bits (products below 2^125).
constexpr int64_t kExactSpan = int64_t(1) << 30;

// The 128-bit integer of GCC and Clang for the exact determinants; marked as
// an extension so that a user's -pedantic build of this header stays quiet.
__extension__ typedef __int128 TInt128;

// Twice the signed area of the triangle 1, 2, 3: positive when point 3 lies
// to the left of the directed line 1 -> 2, negative to its right, 0 on it.
inline long double CrossProduct(long double x1, long double y1, long double x2, long double y2,
                                long double x3, long double y3) {
    return (x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1);
}

// CrossProduct(a, b, c) formed exactly in 64 bits; valid while the
// coordinate differences are below kExactSpan. On integers it is at least
// kSideTolerance exactly when it is at least 1.
inline int64_t ExactTurn(int ax, int ay, int bx, int by, int cx, int cy) {
    return (int64_t(bx) - ax) * (int64_t(cy) - ay) - (int64_t(by) - ay) * (int64_t(cx) - ax);
}

// a.x * b.y - a.y * b.x, exact for differences of any two ints.
inline TInt128 ExactCross(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
    return static_cast<TInt128>(ax) * by - static_cast<TInt128>(ay) * bx;
}

// Sign of the in-circle determinant of d against the circle through the
// counter-clockwise a, b, c: 1 when d lies inside, 0 on the circle, -1
// outside. Formed on the differences to a, exactly in 128 bits when exact
// (all coordinate differences below kExactSpan), otherwise in long double.
inline int InCircleSign(int ax, int ay, int bx, int by, int cx, int cy, int dx, int dy, bool exact);

// The centre (ux, uy), relative to the origin, of the circle through the
// origin and the points b and c, which do not lie on one line. Plain double:
// the callers use it to bound searches, never to decide.
inline void CircleCentre(double bx, double by, double cx, double cy, double* ux, double* uy) {
    const double twiceArea = 2 * (bx * cy - by * cx);
    const double bb = bx * bx + by * by;
    const double cc = cx * cx + cy * cy;
    *ux = (cy * bb - by * cc) / twiceArea;
    *uy = (bx * cc - cx * bb) / twiceArea;
}

// The circumcircle of the triangle 1, 2, 3: centre (cx, cy) and squared
// radius r2 (cm^2). Returns false, leaving the out-parameters unchanged, when
// the points are exactly collinear. Throws the critical error of
// "tools.cpp" (lines 821, 827, 833) when the squared distances of the centre
// to the points differ by more than 0.2 cm^2.
bool CircumCircle(long double x1, long double y1, long double x2, long double y2, long double x3,
                  long double y3, long double& cx, long double& cy, long double& r2);

// True only when CircumCircle of the three integer points (coordinates of
// magnitude below 2^31), which do not lie on one line, certainly passes its
// accuracy check: the rounding bound of its squared distances stays far below
// the tolerance. False means that only CircumCircle itself can tell.
bool CircumCircleSurelyAccurate(int x1, int y1, int x2, int y2, int x3, int y3);

// Whether the segment (x1,y1)-(x2,y2) crosses the segment (x3,y3)-(x4,y4),
// end points included (decided exactly on the integers). *sx, *sy receive
// the meeting point of the two lines, also when it lies outside a segment;
// they stay (0, 0) when the boxes of the segments are apart or the segments
// are parallel. Throws the critical error of "tools.cpp" for a segment of
// length 0 (lines 2083, 2087) and when the meeting point fails its 0.1 cm
// check (lines 2201, 2209, 2217, 2225).
bool Calc2Schnitt(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, double* sx,
                  double* sy);

template <typename Wide>
int InCircleSignIn(int ax, int ay, int bx, int by, int cx, int cy, int dx, int dy) {
    const Wide ux = Wide(bx) - ax, uy = Wide(by) - ay;
    const Wide vx = Wide(cx) - ax, vy = Wide(cy) - ay;
    const Wide wx = Wide(dx) - ax, wy = Wide(dy) - ay;
    const Wide det = (ux * ux + uy * uy) * (vx * wy - vy * wx) +
                     (vx * vx + vy * vy) * (wx * uy - wy * ux) +
                     (wx * wx + wy * wy) * (ux * vy - uy * vx);
    return det < 0 ? 1 : (det > 0 ? -1 : 0);
}

inline int InCircleSign(int ax, int ay, int bx, int by, int cx, int cy, int dx, int dy,
                        bool exact) {
    return exact ? InCircleSignIn<TInt128>(ax, ay, bx, by, cx, cy, dx, dy)
                 : InCircleSignIn<long double>(ax, ay, bx, by, cx, cy, dx, dy);
}

// While every coordinate difference lies in [-kInCircleSpan64, kInCircleSpan64),
// the in-circle determinant is exact in 64 bits: squared lengths and cross
// products are at most 2^29, each of its three terms at most 2^58.
constexpr int64_t kInCircleSpan64 = int64_t(1) << 14;

// InCircleSign on coordinates whose differences are below kExactSpan and
// some of them outside kInCircleSpan64: the double determinant where it
// exceeds its rounding bound, else exactly in 128 bits (nearly co-circular
// points far apart).
int WideInCircleSign(int ax, int ay, int bx, int by, int cx, int cy, int dx, int dy);

// InCircleSign on coordinates whose differences are below kExactSpan:
// exactly in 64 bits for differences within kInCircleSpan64, else
// WideInCircleSign.
inline int FilteredInCircleSign(int ax, int ay, int bx, int by, int cx, int cy, int dx, int dy) {
    const int64_t ux = int64_t(bx) - ax, uy = int64_t(by) - ay;
    const int64_t vx = int64_t(cx) - ax, vy = int64_t(cy) - ay;
    const int64_t wx = int64_t(dx) - ax, wy = int64_t(dy) - ay;
    // Each difference shifted by the span is below twice the span (as an
    // unsigned value) exactly when the difference lies within the span.
    const uint64_t shifted = uint64_t(ux + kInCircleSpan64) | uint64_t(uy + kInCircleSpan64) |
                             uint64_t(vx + kInCircleSpan64) | uint64_t(vy + kInCircleSpan64) |
                             uint64_t(wx + kInCircleSpan64) | uint64_t(wy + kInCircleSpan64);
    if (shifted >= uint64_t(2 * kInCircleSpan64)) {
        return WideInCircleSign(ax, ay, bx, by, cx, cy, dx, dy);
    }
    const int64_t det = (ux * ux + uy * uy) * (vx * wy - vy * wx) +
                        (vx * vx + vy * vy) * (wx * uy - wy * ux) +
                        (wx * wx + wy * wy) * (ux * vy - uy * vx);
    return det < 0 ? 1 : (det > 0 ? -1 : 0);
}

// The position (0 at a, 1 at b) of the point of the segment from (ax, ay)
// to (bx, by) nearest to (px, py); 0 for a segment of length 0.
long double NearestOnSegment(long double px, long double py, long double ax, long double ay,
                             long double bx, long double by);

// The square of SegmentDistance for a segment of whole-cm ends, to the last
// bit: without its square root, and without a division where the nearest
// point is an end.
long double SquaredSegmentDistance(long double px, long double py, int ax, int ay, int bx, int by);

// The plane distance from (px, py) to that segment (cm).
long double SegmentDistance(long double px, long double py, long double ax, long double ay,
                            long double bx, long double by);

// The whole number nearest to value, halves away from zero, decided on value
// itself: a sum with 0.5 would round first (0.5 - 2^-65 would become 1).
// value lies within the int range.
inline int RoundHalfAway(long double value) {
    return static_cast<int>(std::llround(value));
}

// Quadrant of the vertex (vx, vy) around the point (x, y), with half-open
// borders; -1 when the two coincide.
inline int WindingQuadrant(long double vx, long double vy, long double x, long double y) {
    if (vx < x && vy <= y) {
        return 0;
    }
    if (vx >= x && vy < y) {
        return 1;
    }
    if (vx > x && vy >= y) {
        return 2;
    }
    if (vx <= x && vy > y) {
        return 3;
    }
    return -1;
}

// The winding of a closed ring around the point (x, y) in quarter turns,
// gathered edge by edge: constructed with the ring's last vertex, then
// passed every vertex in ring order. 0 outside, 4 inside a counter-clockwise
// ring, -4 inside a clockwise one (multiples for rings that wind more than
// once). The point is on the ring once it lies on a vertex or within
// 0.005 cm of an edge; from then on nothing more is counted.
class TWinding {
public:
    TWinding(long double x, long double y, long double lastX, long double lastY)
        : X(x), Y(y), PrevX(lastX), PrevY(lastY), Quadrant(WindingQuadrant(lastX, lastY, x, y)) {}
    // The edge from the vertex before to (vx, vy).
    inline void Pass(long double vx, long double vy);
    bool OnRing() const { return Quadrant < 0; }
    // The quarter turns of the edges passed, or -1 on the ring.
    int Turns() const { return OnRing() ? -1 : QuarterTurns; }

private:
    long double X, Y;
    long double PrevX, PrevY;
    // The quadrant of the vertex before around the point; -1 on the ring.
    int Quadrant;
    int QuarterTurns = 0;
};

void TWinding::Pass(long double vx, long double vy) {
    constexpr long double kOnEdge = 0.005;
    if (OnRing()) {
        return;
    }
    const int quadrant = WindingQuadrant(vx, vy, X, Y);
    if (quadrant < 0) {
        Quadrant = -1;
        return;
    }
    if (quadrant == (Quadrant + 1) % 4) {
        ++QuarterTurns;
    } else if (quadrant == (Quadrant + 3) % 4) {
        --QuarterTurns;
    } else if (quadrant == (Quadrant + 2) % 4) {
        // The edge passes the point diagonally: the side of its crossing
        // with the horizontal through the point decides the direction.
        if (std::fabs(vy - PrevY) < kOnEdge) {
            Quadrant = -1;
            return;
        }
        const long double crossX = PrevX + (vx - PrevX) * (Y - PrevY) / (vy - PrevY);
        if (std::fabs(X - crossX) < kOnEdge) {
            Quadrant = -1;
            return;
        }
        QuarterTurns += ((X > crossX) != (vy > PrevY)) ? 2 : -2;
    }
    PrevX = vx;
    PrevY = vy;
    Quadrant = quadrant;
}

} // namespace floodlib
