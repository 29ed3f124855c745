#pragma once
// The nodes a triangulation can connect, copied into a flat array ordered by
// the cells of a uniform grid, and the search for the third node of a
// triangle on one side of an edge. A site's position in the array is its id
// throughout a triangulation.

#include <cstddef>
#include <vector>

namespace floodlib {

class TNode;
class TNodeList;

// One node as the triangulation sees it: its plane position (cm), its number,
// its position in the node list and whether it is a corner node (Z -1000000).
struct TSite {
    int X;
    int Y;
    int Nr;
    unsigned NodeIndex : 31;
    unsigned Corner : 1;
};

class TTriangulationSites {
public:
    // Copies every node of the list with its current coordinates, of nodes at
    // one place only the first in the list (the one its quadtree holds). The
    // nodes must not move until the sites are dropped.
    explicit TTriangulationSites(const TNodeList* nodes);

    // The id of a node's site; -1 for a node at the place of an earlier one.
    int IdOf(const TNode* node) const;

    // The node of a site.
    TNode* NodeOf(int id) const;

    // The nodes of all sites, by id.
    std::vector<TNode*> NodesById() const;

    // The third site of the Delaunay triangle on the left of a -> b: among the
    // sites that lie within the circle through a, b and the point 256 edge
    // lengths to the left of the edge's integer midpoint (radius + 0.001 cm),
    // at least 1e-7 to the left (CrossProduct) and whose Nr differs from a's
    // and b's, the one whose circle with a and b holds no other; co-circular
    // sites are decided by the exact in-circle sign and a fixed tie-break, so
    // the answer does not depend on the order of the search. -1 when there is
    // no such site. Throws the critical error of CircumCircle.
    int FindThirdSite(int a, int b) const;

    // Whether c is among the sites from which FindThirdSite(a, b) chooses:
    // on the left of a -> b, numbered unlike a and b, within the probe circle.
    bool IsCandidate(int a, int b, int c) const;

    // Raises CircumCircle's critical error when the circle of the triangle a,
    // b, c fails its accuracy check.
    void CheckCircleAccuracy(int a, int b, int c) const;

    // Whether the side tests and in-circle signs of these sites are exact.
    bool IsSmallSpan() const { return SmallSpan; }

    std::vector<TSite> Sites;

private:
    class TSearch;

    struct TCelledSite {
        TSite Site;
        int Cell;
    };

    void BuildGrid(const TNodeList* nodes);
    // The sites sorted by bands of consecutive groups, and where each band
    // begins (one entry more than bands).
    struct TBandedSites {
        std::vector<TCelledSite> Sites;
        std::vector<int> BandStart;
        size_t GroupsPerBand;
    };
    TBandedSites SitesByBand(const TNodeList* nodes, bool inGrid, size_t groups) const;
    void SortBandsByGroup(const TBandedSites& banded, std::vector<int>* groupStart);
    int CellOf(const TNode* node, bool inGrid) const;
    double FittingCellSize(const TNodeList* nodes) const;
    void KeepFirstAtEachPlace(std::vector<int> groupStart);
    void Seed(TSearch& search) const;
    void ConsiderRing(TSearch& search, int column, int row, int ring) const;
    void ConsiderOutside(TSearch& search) const;
    void SearchCap(TSearch& search) const;
    bool RowColumns(const TSearch& search, int row, int* first, int* last) const;
    void ConsiderCell(TSearch& search, int column, int row) const;
    // The cell along axis (0: x, 1: y) of a coordinate, clamped to the grid.
    int CellIndex(double value, int axis, int count) const;

    const TNodeList* Nodes;

    // Largest extent of all sites (cm), for the rounding slack of side tests.
    double Span = 0;
    // The sites span less than 2^30 cm, so side tests are exact in 64 bits
    // and in-circle tests in 128 bits.
    bool SmallSpan = true;

    // A uniform grid of about two sites per cell (where a typical node lies)
    // over the box of the sites that are no corner nodes (MinX, MinY, MaxX,
    // MaxY). The sites of cell
    // row * Columns + column are those from CellStart of it to CellStart of
    // the next; the sites after the last cell lie outside the grid box: the
    // corner nodes.
    double GridBox[4] = {0, 0, 0, 0};
    double CellSize = 1;
    int Columns = 0;
    int Rows = 0;
    std::vector<int> CellStart;
};

} // namespace floodlib
