#include "plane/geometry.h"

#include "report/report.h"
#include "report/source_files.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace floodlib {

namespace {

constexpr int kRadius12Line = 821;
constexpr int kRadius13Line = 827;
constexpr int kRadius23Line = 833;

constexpr int kShortSegmentALine = 2083;
constexpr int kShortSegmentBLine = 2087;
constexpr int kCheckPxLine = 2201;
constexpr int kCheckPyLine = 2209;
constexpr int kCheckQxLine = 2217;
constexpr int kCheckQyLine = 2225;

long double SquaredDistance(long double x1, long double y1, long double x2, long double y2) {
    return (x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2);
}

void CheckRadiusPair(long double da, long double db, int line, long double d1, long double d2,
                     long double d3) {
    const long double difference = da - db;
    if (difference < -kRadiusTolerance || difference > kRadiusTolerance) {
        WriteProgress("CR1 = %lf CR2 = %lf CR3=%lf\n", static_cast<double>(d1),
                      static_cast<double>(d2), static_cast<double>(d3));
        WriteCriticalError(kToolsFile, line, "Die Genauigkeit der Radien ist nicht gegeben.\n");
    }
}

// Coordinates span the whole int range, so their differences need 64 bits.
long double Difference(int to, int from) {
    return static_cast<long double>(static_cast<int64_t>(to) - from);
}

// The two segments of one Calc2Schnitt call, for the report of a failed check.
struct TSegmentPair {
    int X1, Y1, X2, Y2, X3, Y3, X4, Y4;
};

void CheckCrossing(long double deviation, int line, const char* message,
                   const TSegmentPair& segments, long double sx, long double sy) {
    if (deviation <= kCrossingTolerance) {
        return;
    }
    WriteProgress("%d,%d %d,%d\n", segments.X1, segments.Y1, segments.X2, segments.Y2);
    WriteProgress("%d,%d %d,%d\n", segments.X3, segments.Y3, segments.X4, segments.Y4);
    WriteProgress("%.2f,%.2f\n", static_cast<double>(sx), static_cast<double>(sy));
    WriteCriticalError(kToolsFile, line, "%s", message);
}

// The first of |dy1|, |dx1|, |dy2|, |dx2| that is at least as large as each
// of the others: 0, 1, 2 or 3 in this order.
int GreatestDifference(long double dx1, long double dy1, long double dx2, long double dy2) {
    const long double magnitudes[4] = {std::fabs(dy1), std::fabs(dx1), std::fabs(dy2),
                                       std::fabs(dx2)};
    int greatest = 0;
    for (int i = 1; i < 4; ++i) {
        if (magnitudes[i] > magnitudes[greatest]) {
            greatest = i;
        }
    }
    return greatest;
}

// Whether numerator / denominator lies in [0, 1].
bool InUnitInterval(TInt128 numerator, TInt128 denominator) {
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    return numerator >= 0 && numerator <= denominator;
}

// Whether the lines of the two segments, which are not parallel, meet on both
// segments, end points included. Decided on the integers: the rounded
// parameters of a meeting point at an end point often fall just outside
// [0, 1], which would let segments that share an end point, or touch one
// another in a T, miss each other.
bool MeetOnBothSegments(const TSegmentPair& s) {
    const int64_t dx1 = static_cast<int64_t>(s.X2) - s.X1;
    const int64_t dy1 = static_cast<int64_t>(s.Y2) - s.Y1;
    const int64_t dx2 = static_cast<int64_t>(s.X4) - s.X3;
    const int64_t dy2 = static_cast<int64_t>(s.Y4) - s.Y3;
    const int64_t ex = static_cast<int64_t>(s.X3) - s.X1;
    const int64_t ey = static_cast<int64_t>(s.Y3) - s.Y1;
    const TInt128 denominator = ExactCross(dx1, dy1, dx2, dy2);
    return InUnitInterval(ExactCross(ex, ey, dx2, dy2), denominator) &&
           InUnitInterval(ExactCross(ex, ey, dx1, dy1), denominator);
}

bool BoxesApart(int a1, int a2, int b1, int b2) {
    const bool bothSmaller = a1 < b1 && a1 < b2 && a2 < b1 && a2 < b2;
    const bool bothGreater = a1 > b1 && a1 > b2 && a2 > b1 && a2 > b2;
    return bothSmaller || bothGreater;
}

} // namespace

bool CircumCircle(long double x1, long double y1, long double x2, long double y2, long double x3,
                  long double y3, long double& cx, long double& cy, long double& r2) {
    const long double g = CrossProduct(x1, y1, x2, y2, x3, y3);
    if (g == 0) {
        return false;
    }
    const long double h1 = x1 * x1 + y1 * y1;
    const long double h2 = x2 * x2 + y2 * y2;
    const long double h3 = x3 * x3 + y3 * y3;
    const long double centreX = (h1 * (y2 - y3) + h2 * (y3 - y1) + h3 * (y1 - y2)) / (2 * g);
    const long double centreY = (h1 * (x3 - x2) + h2 * (x1 - x3) + h3 * (x2 - x1)) / (2 * g);
    const long double d1 = SquaredDistance(x1, y1, centreX, centreY);
    const long double d2 = SquaredDistance(x2, y2, centreX, centreY);
    const long double d3 = SquaredDistance(x3, y3, centreX, centreY);
    CheckRadiusPair(d1, d2, kRadius12Line, d1, d2, d3);
    CheckRadiusPair(d1, d3, kRadius13Line, d1, d2, d3);
    CheckRadiusPair(d2, d3, kRadius23Line, d1, d2, d3);
    cx = centreX;
    cy = centreY;
    r2 = d1;
    return true;
}

// On integers below 2^31 the side value and the squared lengths of
// CircumCircle are exact in long double; each product of a centre's numerator
// errs by one unit of rounding eps = 2^-64, so each centre coordinate by at
// most delta = (3 eps S + eps |N|) / |2g| with S the sum of the numerator's
// term magnitudes. All three squared distances are taken from the same
// rounded centre, so two of them differ by at most 2 |delta| L (L the longest
// side) plus the rounding of their own sums, about 10 eps r^2. The bound is
// formed in double with a factor 4 to spare and must stay below a tenth of
// the tolerance.
namespace {

// Small triangles near the origin, the common case, pass the bound below
// without working it out: with every coordinate below 2^20 cm, every
// difference below 2^10 cm and the square of the largest difference D less
// than 256 times twice the area, 2 delta L stays below 6e-6 D^2 / (twice the
// area), the radius below 2^19 cm and the bound below 0.006 cm^2. The shape
// limit, not a least area, keeps the dense sets' small triangles in.
bool IsSmallNearOrigin(int x1, int y1, int x2, int y2, int x3, int y3) {
    constexpr int64_t kNearOrigin = int64_t(1) << 20;
    constexpr int64_t kShortSide = int64_t(1) << 10;
    constexpr int64_t kShapeFactor = 256;
    for (const int64_t coordinate : {x1, y1, x2, y2, x3, y3}) {
        if (coordinate <= -kNearOrigin || coordinate >= kNearOrigin) {
            return false;
        }
    }
    const int64_t ux = int64_t(x2) - x1, uy = int64_t(y2) - y1;
    const int64_t vx = int64_t(x3) - x1, vy = int64_t(y3) - y1;
    int64_t largest = 0;
    for (const int64_t difference : {ux, uy, vx, vy, vx - ux, vy - uy}) {
        if (difference <= -kShortSide || difference >= kShortSide) {
            return false;
        }
        largest = std::max(largest, difference < 0 ? -difference : difference);
    }
    const int64_t twiceArea = ux * vy - uy * vx;
    const int64_t area = twiceArea < 0 ? -twiceArea : twiceArea;
    return largest * largest < kShapeFactor * area;
}

} // namespace

bool CircumCircleSurelyAccurate(int x1, int y1, int x2, int y2, int x3, int y3) {
    if (IsSmallNearOrigin(x1, y1, x2, y2, x3, y3)) {
        return true;
    }
    constexpr double kEps = 0x1p-64;
    constexpr double kSpare = 4;
    const double ax = x1, ay = y1, bx = x2, by = y2, cx = x3, cy = y3;
    const double twiceArea = std::fabs(2 * ((bx - ax) * (cy - ay) - (by - ay) * (cx - ax)));
    if (twiceArea == 0) {
        return false;
    }
    const double h1 = ax * ax + ay * ay, h2 = bx * bx + by * by, h3 = cx * cx + cy * cy;
    const double termsX =
        h1 * std::fabs(by - cy) + h2 * std::fabs(cy - ay) + h3 * std::fabs(ay - by);
    const double termsY =
        h1 * std::fabs(cx - bx) + h2 * std::fabs(ax - cx) + h3 * std::fabs(bx - ax);
    const double delta = 4 * kEps * (termsX + termsY) / twiceArea;
    const double longest =
        std::max({std::fabs(bx - ax) + std::fabs(by - ay), std::fabs(cx - bx) + std::fabs(cy - by),
                  std::fabs(ax - cx) + std::fabs(ay - cy)});
    // The centre relative to point 1 in double, doubled for its rounding.
    double ux = 0, uy = 0;
    CircleCentre(bx - ax, by - ay, cx - ax, cy - ay, &ux, &uy);
    const double reach =
        std::fabs(ax) + std::fabs(ay) + 2 * (std::fabs(ux) + std::fabs(uy)) + delta;
    const double bound = kSpare * (2 * delta * longest + 10 * kEps * reach * reach);
    return bound < 0.1 * static_cast<double>(kRadiusTolerance);
}

int WideInCircleSign(int ax, int ay, int bx, int by, int cx, int cy, int dx, int dy) {
    // The rounding bound of the double determinant relative to its permanent,
    // with a wide margin over the exact factor of about 1.1e-15.
    constexpr double kFilter = 1e-14;
    const double ux = double(bx) - ax, uy = double(by) - ay;
    const double vx = double(cx) - ax, vy = double(cy) - ay;
    const double wx = double(dx) - ax, wy = double(dy) - ay;
    const double lu = ux * ux + uy * uy, lv = vx * vx + vy * vy, lw = wx * wx + wy * wy;
    const double det =
        lu * (vx * wy - vy * wx) + lv * (wx * uy - wy * ux) + lw * (ux * vy - uy * vx);
    const double permanent = lu * (std::fabs(vx * wy) + std::fabs(vy * wx)) +
                             lv * (std::fabs(wx * uy) + std::fabs(wy * ux)) +
                             lw * (std::fabs(ux * vy) + std::fabs(uy * vx));
    if (det > kFilter * permanent) {
        return -1;
    }
    if (det < -kFilter * permanent) {
        return 1;
    }
    return InCircleSignIn<TInt128>(ax, ay, bx, by, cx, cy, dx, dy);
}

bool Calc2Schnitt(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, double* sx,
                  double* sy) {
    *sx = 0;
    *sy = 0;
    if (BoxesApart(x1, x2, x3, x4) || BoxesApart(y1, y2, y3, y4)) {
        return false;
    }
    const long double dx1 = Difference(x2, x1);
    const long double dy1 = Difference(y2, y1);
    const long double dx2 = Difference(x4, x3);
    const long double dy2 = Difference(y4, y3);
    if (dx1 == 0 && dy1 == 0) {
        WriteCriticalError(kToolsFile, kShortSegmentALine,
                           "Punktabstand (%d %d) - (%d %d) ist zu klein\n", x1, y1, x2, y2);
    }
    if (dx2 == 0 && dy2 == 0) {
        WriteCriticalError(kToolsFile, kShortSegmentBLine,
                           "Punktabstand (%d %d) - (%d %d) ist zu klein\n", x3, y3, x4, y4);
    }
    if ((dx1 == 0 && dx2 == 0) || (dy1 == 0 && dy2 == 0)) {
        return false;
    }

    // A side parallel to an axis gives the meeting point directly; otherwise
    // the formula divides by the difference of greatest magnitude.
    long double t = 0;
    long double meetX = 0;
    long double meetY = 0;
    if (dx1 == 0) {
        t = Difference(x1, x3) / dx2;
        meetX = x1;
        meetY = y3 + t * dy2;
    } else if (dy1 == 0) {
        t = Difference(y1, y3) / dy2;
        meetX = x3 + t * dx2;
        meetY = y1;
    } else if (dx2 == 0) {
        t = Difference(x3, x1) / dx1;
        meetX = x3;
        meetY = y1 + t * dy1;
    } else if (dy2 == 0) {
        t = Difference(y3, y1) / dy1;
        meetX = x1 + t * dx1;
        meetY = y3;
    } else {
        if (std::fabs(dy2 / dy1 - dx2 / dx1) < kParallelTolerance ||
            std::fabs(dy1 / dy2 - dx1 / dx2) < kParallelTolerance) {
            return false;
        }
        switch (GreatestDifference(dx1, dy1, dx2, dy2)) {
        case 0:
            t = (Difference(x1, x3) + Difference(y3, y1) * dx1 / dy1) / (dx2 - dy2 * dx1 / dy1);
            meetX = x3 + t * dx2;
            meetY = y3 + t * dy2;
            break;
        case 1:
            t = (y1 + Difference(x3, x1) / dx1 * dy1 - y3) / (dy2 - dx2 / dx1 * dy1);
            meetX = x3 + t * dx2;
            meetY = y3 + t * dy2;
            break;
        case 2:
            t = (x3 + Difference(y1, y3) / dy2 * dx2 - x1) / (dx1 - dy1 / dy2 * dx2);
            meetX = x1 + t * dx1;
            meetY = y1 + t * dy1;
            break;
        default:
            t = (y3 + Difference(x1, x3) / dx2 * dy2 - y1) / (dy1 - dx1 / dx2 * dy2);
            meetX = x1 + t * dx1;
            meetY = y1 + t * dy1;
            break;
        }
    }

    const long double u = dx1 != 0 ? (meetX - x1) / dx1 : (meetY - y1) / dy1;
    const long double v = dx2 != 0 ? (meetX - x3) / dx2 : (meetY - y3) / dy2;
    const TSegmentPair segments{x1, y1, x2, y2, x3, y3, x4, y4};
    CheckCrossing(std::fabs(x1 + u * dx1 - meetX), kCheckPxLine, "TPX nicht korrekt", segments,
                  meetX, meetY);
    CheckCrossing(std::fabs(y1 + u * dy1 - meetY), kCheckPyLine, "TPY nicht korrekt", segments,
                  meetX, meetY);
    CheckCrossing(std::fabs(x3 + v * dx2 - meetX), kCheckQxLine, "TSX nicht korrekt", segments,
                  meetX, meetY);
    CheckCrossing(std::fabs(y3 + v * dy2 - meetY), kCheckQyLine, "TSY nicht korrekt", segments,
                  meetX, meetY);
    *sx = static_cast<double>(meetX);
    *sy = static_cast<double>(meetY);
    return MeetOnBothSegments(segments);
}

long double NearestOnSegment(long double px, long double py, long double ax, long double ay,
                             long double bx, long double by) {
    const long double dx = bx - ax, dy = by - ay;
    const long double length2 = dx * dx + dy * dy;
    if (!(length2 > 0)) {
        return 0;
    }
    return std::clamp<long double>(((px - ax) * dx + (py - ay) * dy) / length2, 0, 1);
}

long double SquaredSegmentDistance(long double px, long double py, int ax, int ay, int bx, int by) {
    const long double dx = static_cast<long double>(bx) - ax;
    const long double dy = static_cast<long double>(by) - ay;
    const long double dot = (px - ax) * dx + (py - ay) * dy;
    // Where NearestOnSegment clamps to an end, SegmentDistance's point is
    // that end exactly: the ends are whole and their differences exact.
    long double ex = 0, ey = 0;
    if (!(dot > 0) || !(dx * dx + dy * dy > 0)) {
        ex = ax - px;
        ey = ay - py;
    } else if (dot >= dx * dx + dy * dy) {
        ex = bx - px;
        ey = by - py;
    } else {
        const long double t = NearestOnSegment(px, py, ax, ay, bx, by);
        ex = ax + t * dx - px;
        ey = ay + t * dy - py;
    }
    return ex * ex + ey * ey;
}

long double SegmentDistance(long double px, long double py, long double ax, long double ay,
                            long double bx, long double by) {
    const long double t = NearestOnSegment(px, py, ax, ay, bx, by);
    const long double ex = ax + t * (bx - ax) - px;
    const long double ey = ay + t * (by - ay) - py;
    return std::sqrt(ex * ex + ey * ey);
}

} // namespace floodlib
