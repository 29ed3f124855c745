#include "extent/rasterize.h"

#include "extent/contour.h"
#include "xy/elements.h"
#include "xy/nodes.h"
#include "xy/points.h"

#include <algorithm>
#include <cmath>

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

TPlaneBox ActiveElementBox(const TMeshGraph& graph, const TElementList* elements) {
    TPlaneBox box;
    for (const TElement* element : *elements) {
        int corner[4];
        const int count = ElementCorners(graph, element, corner);
        for (int k = 0; k < count; ++k) {
            box.Add(graph.X[corner[k]], graph.Y[corner[k]]);
        }
    }
    return box;
}

long long TCellGrid::FirstColumnFrom(double x, bool strictly) const {
    // A first guess from the division, then the centres themselves decide,
    // so that the rule holds however the division rounds.
    long long i = std::clamp(ClampedIndex(std::ceil(x / Cell() - FirstColumn - 0.5)), 0LL, Columns);
    const auto before = [&](long long k) { return strictly ? CentreX(k) <= x : CentreX(k) < x; };
    while (i < Columns && before(i)) {
        ++i;
    }
    while (i > 0 && !before(i - 1)) {
        --i;
    }
    return i;
}

long long TCellGrid::FirstRowFrom(double y, bool strictly) const {
    long long j = std::clamp(ClampedIndex(std::ceil(TopRow - 0.5 - y / Cell())), 0LL, Rows);
    const auto before = [&](long long k) { return strictly ? CentreY(k) >= y : CentreY(k) > y; };
    while (j < Rows && before(j)) {
        ++j;
    }
    while (j > 0 && !before(j - 1)) {
        --j;
    }
    return j;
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
    grid.Columns = std::max(ClampedIndex(std::ceil(box.MaxX / cell)) - grid.FirstColumn, 1LL);
    grid.Rows = std::max(grid.TopRow - ClampedIndex(std::floor(box.MinY / cell)), 1LL);
    return grid;
}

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

void TRingScan::FillRow(long long j, uint8_t value, uint8_t* row) {
    if (!Sorted) {
        std::sort(Sides.begin(), Sides.end(),
                  [](const TSide& a, const TSide& b) { return a.Y2 > b.Y2; });
        Sorted = true;
    }
    const double y = Grid.CentreY(j);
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
        const long double t = (y - side.Y1) / (static_cast<long double>(side.Y2) - side.Y1);
        Crossings.push_back(
            static_cast<double>(side.X1 + t * (static_cast<long double>(side.X2) - side.X1)));
    }
    std::sort(Crossings.begin(), Crossings.end());
    for (size_t k = 0; k + 1 < Crossings.size(); k += 2) {
        const long long first = Grid.FirstColumnFrom(Crossings[k], false);
        const long long end = Grid.FirstColumnFrom(Crossings[k + 1], false);
        std::fill(row + first, row + std::max(first, end), value);
    }
}

bool TTriangleScan::Set(const double* x, const double* y) {
    for (int k = 0; k < 3; ++k) {
        X[k] = x[k];
        Y[k] = y[k];
    }
    const long double ax = X[1] - X[0], ay = Y[1] - Y[0];
    const long double bx = X[2] - X[0], by = Y[2] - Y[0];
    Det = static_cast<double>(ax * by - ay * bx);
    for (int k = 0; k < 3; ++k) {
        Length[k] = std::hypot(X[(k + 1) % 3] - X[k], Y[(k + 1) % 3] - Y[k]);
    }
    return Det != 0;
}

void TTriangleScan::Rows(const TCellGrid& grid, double tolerance, long long* first,
                         long long* end) const {
    const double top = std::max({Y[0], Y[1], Y[2]}) + tolerance;
    const double bottom = std::min({Y[0], Y[1], Y[2]}) - tolerance;
    *first = grid.FirstRowFrom(top, false);
    *end = grid.FirstRowFrom(bottom, true);
}

void TTriangleScan::Columns(const TCellGrid& grid, long long j, double tolerance, long long* first,
                            long long* end) const {
    const double y = grid.CentreY(j);
    const double sign = Det > 0 ? 1 : -1;
    double west = -HUGE_VAL, east = HUGE_VAL;
    // Inside side k (from corner k to k + 1) or within tolerance of it:
    // sign · cross(side, P - corner k) >= -tolerance · length, solved for
    // the x of P on this row.
    for (int k = 0; k < 3; ++k) {
        const int m = (k + 1) % 3;
        const double dx = X[m] - X[k], dy = Y[m] - Y[k];
        const double slope = -sign * dy;
        const double rest = -tolerance * Length[k] - sign * dx * (y - Y[k]);
        if (slope > 0) {
            west = std::max(west, X[k] + rest / slope);
        } else if (slope < 0) {
            east = std::min(east, X[k] + rest / slope);
        } else if (rest > 0) {
            west = HUGE_VAL;
        }
    }
    if (!(west <= east)) {
        *first = *end = 0;
        return;
    }
    *first = grid.FirstColumnFrom(west, false);
    *end = grid.FirstColumnFrom(east, true);
}

void TTriangleScan::Weights(double x, double y, double* w) const {
    const double px = x - X[0], py = y - Y[0];
    const double ax = X[1] - X[0], ay = Y[1] - Y[0];
    const double bx = X[2] - X[0], by = Y[2] - Y[0];
    w[1] = (px * by - py * bx) / Det;
    w[2] = (ax * py - ay * px) / Det;
    w[0] = 1 - w[1] - w[2];
}
