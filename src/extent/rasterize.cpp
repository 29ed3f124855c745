/*
 * Finds which cells of a regular grid have their centre inside rings or in and near a triangle,
 * and interpolates corner values there. SnappedGrid lays the grid over a box in cm, with columns
 * counted eastwards and rows southwards. TRingScan collects the rings' sides first and then gives
 * the spans row by row from the north, because its active sides only move forward. TTriangleScan
 * holds one triangle at a time, and its rows, columns, distances and planes count only after Set
 * has answered true.
 */
#include "extent/rasterize.h"

#include "extent/contour.h"
#include "xy/elements.h"
#include "xy/nodes.h"
#include "xy/points.h"

#include <algorithm>
#include <cmath>

namespace floodlib {

namespace {

// Grid indexes far beyond any grid that passes the callers' limits, so that
// a cast to long long never overflows.
constexpr double kFarIndex = 4e18;

long long ClampedIndex(double index) {
    return static_cast<long long>(std::clamp(index, -kFarIndex, kFarIndex));
}

} // namespace

void TPlaneBox::Add(double x, double y) {
    if (Empty) {
        MinX = MaxX = x;
        MinY = MaxY = y;
        Empty = false;
        return;
    }
    MinX = std::min(MinX, x);
    MaxX = std::max(MaxX, x);
    MinY = std::min(MinY, y);
    MaxY = std::max(MaxY, y);
}

// Elements of types other than 1 and 2 give no triangle. The parts are positions in the element's
// corner list and are translated into node indexes here.
std::vector<TMeshTriangle> MeshTriangles(const TMeshGraph& graph) {
    std::vector<TMeshTriangle> triangles;
    graph.ForEachElement([&](const TGraphElement& element) {
        if (element.Type != 1 && element.Type != 2) {
            return;
        }
        int parts[2][3];
        const int n = ElementTriangles(graph, element.Corner, element.Count, parts);
        for (int p = 0; p < n; ++p) {
            const int* corner = element.Corner;
            triangles.push_back({{corner[parts[p][0]], corner[parts[p][1]], corner[parts[p][2]]}});
        }
    });
    return triangles;
}

TPlaneBox TriangleBox(const TMeshGraph& graph, const std::vector<TMeshTriangle>& triangles) {
    TPlaneBox box;
    for (const TMeshTriangle& t : triangles) {
        for (int v : t.Node) {
            box.Add(graph.X[v], graph.Y[v]);
        }
    }
    return box;
}

// The first column whose centre lies at x or east of it, Columns when there is none. With cells of
// 100 cm from 0, x = 150 gives column 1 (centre 150) and x = 151 gives column 2.
long long TCellGrid::FirstColumnFrom(double x) const {
    // A first guess from the division, then the centres themselves decide,
    // so that the rule holds however the division rounds.
    long long i = std::clamp(ClampedIndex(std::ceil(x / Cell() - FirstColumn - 0.5)), 0LL, Columns);
    const auto before = [&](long long k) { return CentreX(k) < x; };
    while (i < Columns && before(i)) {
        ++i;
    }
    while (i > 0 && !before(i - 1)) {
        --i;
    }
    return i;
}

// Rounds outwards, so a row too many is possible at either end but none is missed. With TopRow 10
// and cells of 100 cm, 480 to 720 gives the rows 2 to 5, though only the centres of 3 and 4 (650
// and 550) lie between.
void TCellGrid::RowsAround(double south, double north, long long* first, long long* end) const {
    const auto row = [&](double y) {
        return static_cast<long long>(
            std::floor(std::clamp(TopRow - 0.5 - y / Cell(), -1.0, static_cast<double>(Rows))));
    };
    *first = std::max(row(north), 0LL);
    *end = std::min(row(south) + 2, Rows);
}

TCellGrid SnappedGrid(const TPlaneBox& box, double cellM) {
    TCellGrid grid;
    grid.CellM = cellM;
    if (box.Empty) {
        return grid;
    }
    const double cell = grid.Cell();
    grid.FirstColumn = ClampedIndex(std::floor(box.MinX / cell));
    grid.TopRow = ClampedIndex(std::ceil(box.MaxY / cell));
    // A box from 1230 to 2710 with cells of 500 cm begins at column 2 and ends before 6, so it has
    // 4 columns. A single point on a cell edge would give 0, hence the minimum of 1.
    grid.Columns = std::max(ClampedIndex(std::ceil(box.MaxX / cell)) - grid.FirstColumn, 1LL);
    grid.Rows = std::max(grid.TopRow - ClampedIndex(std::floor(box.MinY / cell)), 1LL);
    return grid;
}

// Sides are stored from south to north, the closing side included; horizontal ones are dropped
// because they cross no row. Spans sorts the sides once, so every ring must be added before its
// first call.
void TRingScan::AddRing(const TXYZList& ring) {
    const size_t n = ring.size();
    for (size_t k = 0; k < n; ++k) {
        const TXYZ* p = ring[k];
        const TXYZ* q = ring[(k + 1) % n];
        if (p->Y < q->Y) {
            Sides.push_back({p->X, p->Y, q->X, q->Y});
        } else if (q->Y < p->Y) {
            Sides.push_back({q->X, q->Y, p->X, p->Y});
        }
    }
}

const std::vector<TRingScan::TSpan>& TRingScan::Spans(long long j) {
    if (!Sorted) {
        std::sort(Sides.begin(), Sides.end(),
                  [](const TSide& a, const TSide& b) { return a.Y2 > b.Y2; });
        Sorted = true;
    }
    const double y = Grid.CentreY(j);
    // A side counts for Y1 <= y < Y2, so a corner exactly at the centre's height is not counted
    // twice where a ring passes through it.
    while (Next < Sides.size() && Sides[Next].Y2 > y) {
        Active.push_back(static_cast<int>(Next++));
    }
    // Rows come from the north: a side whose lower end lies north of this
    // centre crosses no later row either.
    Active.erase(
        std::remove_if(Active.begin(), Active.end(), [&](int s) { return Sides[s].Y1 > y; }),
        Active.end());
    Crossings.clear();
    for (int s : Active) {
        const TSide& side = Sides[s];
        // The product of whole and half cm is exact; the division rounds once.
        Crossings.push_back(side.X1 + (y - side.Y1) * (static_cast<double>(side.X2) - side.X1) /
                                          (static_cast<double>(side.Y2) - side.Y1));
    }
    std::sort(Crossings.begin(), Crossings.end());
    Found.clear();
    // Even-odd rule: the inside lies between crossings 1 and 2, 3 and 4, and so on. A centre on
    // the western crossing is in, one on the eastern is out.
    for (size_t k = 0; k + 1 < Crossings.size(); k += 2) {
        const long long first = Grid.FirstColumnFrom(Crossings[k]);
        const long long end = Grid.FirstColumnFrom(Crossings[k + 1]);
        if (first < end) {
            Found.push_back({first, end});
        }
    }
    return Found;
}

bool TTriangleScan::Set(const double* x, const double* y) {
    for (int k = 0; k < 3; ++k) {
        X[k] = x[k];
        Y[k] = y[k];
    }
    // Differences of whole cm are exact, and so are their products up to
    // sides of some 900 km.
    Det = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (Det == 0) {
        return false;
    }
    Top = 0;
    Middle = 1;
    Bottom = 2;
    if (Y[Middle] > Y[Top]) {
        std::swap(Top, Middle);
    }
    if (Y[Bottom] > Y[Middle]) {
        std::swap(Middle, Bottom);
    }
    if (Y[Middle] > Y[Top]) {
        std::swap(Top, Middle);
    }
    InverseDet = 1 / Det;
    // A horizontal side gets 0 instead of a division by zero. The long side is never horizontal,
    // since Det is not 0.
    const auto perY = [&](int from, int to) {
        return Y[from] != Y[to] ? (X[to] - X[from]) / (Y[to] - Y[from]) : 0;
    };
    LongPerY = perY(Top, Bottom);
    UpperPerY = perY(Top, Middle);
    LowerPerY = perY(Middle, Bottom);
    return true;
}

// Unlike RowsAround this adds no spare row, and centres exactly on either limit count. Limits
// beyond the grid give first >= end, which callers must take as empty.
void TTriangleScan::RowsBetween(double south, double north, long long* first,
                                long long* end) const {
    // Row j's centre lies at y where TopRow - 0.5 - y / cell = j.
    const double rows = static_cast<double>(Grid.Rows);
    const auto at = [&](double y) {
        return std::clamp(Grid.TopRow - 0.5 - y * InverseCell, -1.0, rows + 1);
    };
    *first = std::max(static_cast<long long>(std::ceil(at(north))), 0LL);
    *end = std::min(static_cast<long long>(std::floor(at(south))) + 1, Grid.Rows);
}

void TTriangleScan::Rows(long long* first, long long* end) const {
    RowsBetween(Y[Bottom], Y[Top], first, end);
}

void TTriangleScan::RowsNear(double tolerance, long long* first, long long* end) const {
    RowsBetween(Y[Bottom] - tolerance, Y[Top] + tolerance, first, end);
}

// The three shifted half-planes reach further than the tolerance at sharp corners, so FillTriangle
// still checks Distance. For the corners (0,0), (100,0), (0,100), tolerance 2 and y = 50, x runs
// from -2 to about 52.8.
void TTriangleScan::ColumnsNear(long long j, double tolerance, long long* first,
                                long long* end) const {
    const double y = Grid.CentreY(j);
    const double sign = Det > 0 ? 1 : -1;
    double west = -HUGE_VAL, east = HUGE_VAL;
    // Within the tolerance of side k's inner half-plane: sign · cross(side,
    // P - corner k) >= -tolerance · length, solved for the x of P.
    for (int k = 0; k < 3; ++k) {
        const int m = (k + 1) % 3;
        const double dx = X[m] - X[k], dy = Y[m] - Y[k];
        const double slope = -sign * dy;
        const double rest = -tolerance * std::sqrt(dx * dx + dy * dy) - sign * dx * (y - Y[k]);
        // The sign of slope tells which end this side limits. A horizontal side limits neither,
        // but empties the row when it lies beyond the tolerance.
        if (slope > 0) {
            west = std::max(west, X[k] + rest / slope);
        } else if (slope < 0) {
            east = std::min(east, X[k] + rest / slope);
        } else if (rest > 0) {
            west = HUGE_VAL;
        }
    }
    ColumnsBetween(west, east, first, end);
}

double TTriangleScan::Distance(double x, double y) const {
    const double sign = Det > 0 ? 1 : -1;
    bool inside = true;
    double nearest = HUGE_VAL;
    for (int k = 0; k < 3; ++k) {
        const int m = (k + 1) % 3;
        const double dx = X[m] - X[k], dy = Y[m] - Y[k];
        const double px = x - X[k], py = y - Y[k];
        inside = inside && sign * (dx * py - dy * px) >= 0;
        // Clamping keeps the foot point on the side, so beyond its ends the distance is to the
        // corner: (-3,-4) is 5 from a corner at (0,0).
        const double t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        nearest = std::min(nearest, std::hypot(px - t * dx, py - t * dy));
    }
    return inside ? 0 : nearest;
}

// Solves the two corner differences for the slopes by Cramer's rule. Values 1, 3, 2 at (0,0),
// (100,0), (0,100) give 0.02 per x and 0.01 per y, so 2.5 at (50,50).
TPlane TTriangleScan::Plane(const double* v) const {
    const double ax = X[1] - X[0], ay = Y[1] - Y[0];
    const double bx = X[2] - X[0], by = Y[2] - Y[0];
    const double dv1 = v[1] - v[0], dv2 = v[2] - v[0];
    return {X[0], Y[0], v[0], (dv1 * by - dv2 * ay) * InverseDet,
            (dv2 * ax - dv1 * bx) * InverseDet};
}

} // namespace floodlib
