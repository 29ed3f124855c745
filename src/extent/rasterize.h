#pragma once
// The flood map on a grid of square cells: the grid snapped to the
// multiples of its cell size, the cells whose centre lies inside rings
// (scanline, even-odd rule) and the cells whose centre lies in a triangle of
// the mesh, with the corners' weights there for a linear value.

#include "extent/mesh_graph.h"
#include "xy/units.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace floodlib {

class TXYZList;

// A box on the plane (cm); empty until the first point.
struct TPlaneBox {
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    bool Empty = true;
    void Add(double x, double y);
};

// A triangle of the contouring: the node indexes of its corners.
struct TMeshTriangle {
    int Node[3];
};

// The triangles of the contouring (ElementTriangles) of every triangle and
// quadrilateral of the graph (TMeshGraph::BuildFromElements), in the order
// of the elements. They depend on the mesh alone: built once,
// they serve the rasters and the preview of every event.
std::vector<TMeshTriangle> MeshTriangles(const TMeshGraph& graph);

// The box of the triangles' corners; empty without any.
TPlaneBox TriangleBox(const TMeshGraph& graph, const std::vector<TMeshTriangle>& triangles);

// A north-up grid of square cells: column i covers x from (FirstColumn + i)
// to (FirstColumn + i + 1) cell sizes, row j covers y from (TopRow - j - 1)
// to (TopRow - j) cell sizes, so rows run from the north as in a raster file.
struct TCellGrid {
    // The cell size (m).
    double CellM = 1;
    long long FirstColumn = 0;
    long long TopRow = 0;
    long long Columns = 1;
    long long Rows = 1;

    // The cell size (cm).
    double Cell() const { return CellM * kCmPerMetre; }
    double CentreX(long long i) const { return (FirstColumn + i + 0.5) * Cell(); }
    double CentreY(long long j) const { return (TopRow - j - 0.5) * Cell(); }
    // The first column whose centre lies east of x or on it; 0 .. Columns.
    long long FirstColumnFrom(double x) const;
    // The rows [*first, *end) that hold every row whose centre lies from
    // south to north (cm), and perhaps one more at either end.
    void RowsAround(double south, double north, long long* first, long long* end) const;
};

// The grid of cells of cellM (m, above 0) over the box (cm), its edges the
// multiples of the cell size next outside it (or on it): at least one column
// and one row, one cell at the origin for an empty box. Columns and Rows are
// not limited; the caller checks them before it uses the grid.
TCellGrid SnappedGrid(const TPlaneBox& box, double cellM);

// The sides of closed rings (cm), filled row by row by the even-odd rule: a
// cell is inside when a ray from its centre towards the east crosses the
// rings an odd number of times, counting a side from its lower end up to,
// not including, its upper end. So a centre on a side that bounds the rings
// on its west is inside, one on a side that bounds them on its east outside.
class TRingScan {
public:
    explicit TRingScan(const TCellGrid& grid) : Grid(grid) {}
    // Adds the ring's sides, the closing side from the last point to the
    // first included (a repeated first point adds nothing).
    void AddRing(const TXYZList& ring);
    // The columns [First, End) of row j whose centre lies inside, from west
    // to east; valid until the next call. After the first call no ring may
    // be added, and j must grow from call to call.
    struct TSpan {
        long long First, End;
    };
    const std::vector<TSpan>& Spans(long long j);
    // Sets row[i] = value for the cells i of those spans; leaves the others.
    template <typename T> void FillRow(long long j, T value, T* row) {
        for (const TSpan& span : Spans(j)) {
            std::fill(row + span.First, row + span.End, value);
        }
    }

private:
    // Y1 < Y2; horizontal sides cross no row centre and are not kept.
    struct TSide {
        int X1, Y1, X2, Y2;
    };
    TCellGrid Grid;
    std::vector<TSide> Sides;
    // Sides by their upper end, northmost first; those before Next have
    // entered Active.
    bool Sorted = false;
    size_t Next = 0;
    std::vector<int> Active;
    std::vector<double> Crossings;
    std::vector<TSpan> Found;
};

// A linear function on the plane: the value at (X0, Y0) and its gradient
// (per cm).
struct TPlane {
    double X0, Y0, Value, PerX, PerY;
    double At(double x, double y) const { return Value + PerX * (x - X0) + PerY * (y - Y0); }
};

// A triangle of the mesh (cm) with the cells of a grid whose centre lies in
// it, row by row: in the closed triangle (a centre within rounding of its
// outline may count or not), or within a tolerance of it for a scan that
// must reach every centre near the outline.
class TTriangleScan {
public:
    // Borrows the grid.
    explicit TTriangleScan(const TCellGrid& grid) : Grid(grid), InverseCell(1 / grid.Cell()) {}
    // The corners in any order; false for a triangle without area.
    bool Set(const double* x, const double* y);
    // The rows [*first, *end) with a centre in the triangle, and the
    // columns [*first, *end) of row j with one (*first >= *end: none).
    void Rows(long long* first, long long* end) const;
    void Columns(long long j, long long* first, long long* end) const;
    // The same for a range that holds the centres within tolerance (cm) of
    // the triangle, and near its corners some more: Distance decides.
    void RowsNear(double tolerance, long long* first, long long* end) const;
    void ColumnsNear(long long j, double tolerance, long long* first, long long* end) const;
    // The distance (cm) from (x, y) to the closed triangle; 0 inside.
    double Distance(double x, double y) const;
    // The linear function through the values v at the corners (in the order
    // of Set).
    TPlane Plane(const double* v) const;

private:
    // The column range of the centres from west to east (cm).
    void ColumnsBetween(double west, double east, long long* first, long long* end) const;
    void RowsBetween(double south, double north, long long* first, long long* end) const;

    const TCellGrid& Grid;
    const double InverseCell;
    double X[3], Y[3];
    // Twice the signed area (positive anticlockwise) and its inverse.
    double Det;
    double InverseDet;
    // The corners from the north: Top, Middle, Bottom, and the x per y of
    // the sides from Top to Bottom, Top to Middle and Middle to Bottom (0
    // along x).
    int Top, Middle, Bottom;
    double LongPerY, UpperPerY, LowerPerY;
};

// Inline: called for every row of a triangle.
inline void TTriangleScan::Columns(long long j, long long* first, long long* end) const {
    const double y = Grid.CentreY(j);
    const double along = X[Top] + LongPerY * (y - Y[Top]);
    const double side =
        y > Y[Middle] ? X[Top] + UpperPerY * (y - Y[Top]) : X[Middle] + LowerPerY * (y - Y[Middle]);
    ColumnsBetween(std::min(along, side), std::max(along, side), first, end);
}

inline void TTriangleScan::ColumnsBetween(double west, double east, long long* first,
                                          long long* end) const {
    // Column i's centre lies at x where x / cell - FirstColumn - 0.5 = i.
    const double columns = static_cast<double>(Grid.Columns);
    const auto at = [&](double x) {
        return std::clamp(x * InverseCell - Grid.FirstColumn - 0.5, -1.0, columns + 1);
    };
    *first = std::max(static_cast<long long>(std::ceil(at(west))), 0LL);
    *end =
        west <= east ? std::min(static_cast<long long>(std::floor(at(east))) + 1, Grid.Columns) : 0;
}

} // namespace floodlib
