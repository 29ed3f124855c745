#pragma once
// The flood map on a grid of square cells: the grid snapped to the
// multiples of its cell size, the cells whose centre lies inside rings
// (scanline, even-odd rule) and the cells whose centre lies in a triangle of
// the mesh, with the corners' weights there for a linear value.

#include "extent/mesh_graph.h"

#include <cstdint>
#include <vector>

class TElementList;
class TXYZList;

constexpr double kCmPerMetre = 100;

// A box on the plane (cm); empty until the first point.
struct TPlaneBox {
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    bool Empty = true;
    void Add(double x, double y);
};

// The box of the corners of the active elements (Type 1 and 2); empty
// without any.
TPlaneBox ActiveElementBox(const TMeshGraph& graph, const TElementList* elements);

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
    // The first column whose centre lies east of x, or on it unless
    // strictly; 0 .. Columns.
    long long FirstColumnFrom(double x, bool strictly) const;
    // The first row whose centre lies south of y, or on it unless strictly;
    // 0 .. Rows.
    long long FirstRowFrom(double y, bool strictly) const;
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
    // Sets row[i] = value for the cells i of row j whose centre lies inside;
    // leaves the others. After the first call no ring may be added, and j
    // must grow from call to call.
    void FillRow(long long j, uint8_t value, uint8_t* row);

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
};

// A triangle of the mesh (cm) with the grid cells whose centre lies in it:
// within the closed triangle, or within tolerance (cm) of it.
class TTriangleScan {
public:
    // The corners in any order; false for a triangle without area.
    bool Set(const double* x, const double* y);
    // The rows [*first, *end) whose centre lies within tolerance of the
    // triangle's north-south range.
    void Rows(const TCellGrid& grid, double tolerance, long long* first, long long* end) const;
    // The columns [*first, *end) of row j whose centre lies within tolerance
    // of the triangle; *first >= *end when there is none.
    void Columns(const TCellGrid& grid, long long j, double tolerance, long long* first,
                 long long* end) const;
    // The weights of the three corners (in the order of Set) of the linear
    // interpolation at (x, y); they sum to 1.
    void Weights(double x, double y, double* w) const;

private:
    double X[3], Y[3];
    // Twice the signed area (positive anticlockwise) and the sides' lengths.
    double Det;
    double Length[3];
};
