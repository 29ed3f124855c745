#pragma once
// The nodes a triangulation can connect, copied into a flat array in k-d
// order, and the search for the third node of a triangle on one side of an
// edge. A site's position in the array is its id throughout a triangulation.

#include <cstdint>
#include <vector>

class TNode;
class TNodeList;

// The plane position (cm) and the number of one indexed node.
struct TSite {
    int X;
    int Y;
    int Nr;
};

class TTriangulationSites {
public:
    // Copies every node of the list with its current coordinates, of nodes at
    // one place only the first in the list (the one its quadtree holds). The
    // nodes must not move until the sites are dropped.
    explicit TTriangulationSites(TNodeList* nodes);

    // The id of an indexed node; -1 for a node outside the tree.
    int IdOf(const TNode* node) const;

    // The third site of the Delaunay triangle on the left of a -> b: among the
    // sites that lie within the circle through a, b and the point 256 edge
    // lengths to the left of the edge's integer midpoint (radius + 0.001 cm),
    // at least 1e-7 to the left (CrossProduct) and whose Nr differs from a's
    // and b's, the one whose circle with a and b holds no other; co-circular
    // sites are decided by the exact in-circle sign and a fixed tie-break, so
    // the answer does not depend on the order of the search. -1 when there is
    // no such site. Throws the critical error of CircumCircle.
    int FindThirdSite(int a, int b) const;

    std::vector<TSite> Sites;
    // The node behind each site.
    std::vector<TNode*> Nodes;
    // 1 for a corner node of the triangulation (Z -1000000).
    std::vector<uint8_t> CornerFlags;

private:
    // MinX, MinY, MaxX, MaxY: the lower bound along axis d at d, the upper
    // one at 2 + d.
    struct TBox {
        double Bound[4];
    };
    class TSearch;

    void SearchTree(TSearch& search, int low, int high, int depth, const TBox& box) const;
    void BuildGrid();
    struct TCellRange {
        int Column0;
        int Column1;
        int Row0;
        int Row1;
        // The cap reaches outside the grid box.
        bool LeavesGrid;
    };
    bool CapCells(const TSearch& search, TCellRange* range) const;
    bool SearchGrid(TSearch& search) const;
    void SeedFromCells(TSearch& search) const;
    void ConsiderCell(TSearch& search, int column, int row) const;
    // The cell along axis of a coordinate, clamped to the grid.
    int CellIndex(double value, int axis, int count) const;

    // The split coordinate of the k-d range whose middle is the index.
    std::vector<int> Splits;
    TBox Bounds{};
    // The sites span less than 2^30 cm, so side tests are exact in 64 bits
    // and in-circle tests in 128 bits.
    bool SmallSpan = true;

    // A uniform grid of about two sites per cell over the box of the sites
    // that are no corner nodes; it answers the searches whose region is small
    // once a nearby candidate is found, the k-d tree the others.
    TBox GridBox{};
    double CellSize = 1;
    int Columns = 0;
    int Rows = 0;
    // Where the sites of each cell (row by row) begin in CellSites; one more
    // entry closes the last cell. The cells keep copies of their sites, so
    // that a search reads neighbouring cells from neighbouring memory.
    struct TCellSite {
        TSite Site;
        int Id;
    };
    std::vector<int> CellStart;
    std::vector<TCellSite> CellSites;
    // The sites outside the grid box: the corner nodes.
    std::vector<int> OutsideSites;
};
