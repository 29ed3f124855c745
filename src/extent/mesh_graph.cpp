#include "extent/mesh_graph.h"

#include "extent/mesh_graph_edges.h"

#include "base/parallel.h"
#include "plane/geometry.h"
#include "report/memory.h"
#include "report/progress.h"
#include "report/report.h"
#include "report/source_files.h"
#include "tools/edgelist.h"
#include "xy/elements.h"
#include "xy/list_rules.h"
#include "xy/nodes.h"
#include "xy/profiles.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace floodlib {

namespace {

constexpr int kForeignNodeLine = 1161;
constexpr int kReverseEdgeLine = 1162;
constexpr int kFullCheckLevel = 9;
// The edges a thread takes at least.
constexpr size_t kEdgesPerRange = 32768;
// The nodes a thread takes at least.
constexpr size_t kNodesPerRange = 16384;

// Node numbers are used as array indexes while they stay below this many
// times the node count; sparser numbers go through a hash map.
constexpr long long kDenseNumberFactor = 4;

// One straight piece of a line (cm); Line is the index in the vector given to SegmentsOf, so a
// line of n vertices has n - 1 segments with the same Line.
struct TSegment {
    int X1, Y1, X2, Y2;
    int Line;
};

std::vector<TSegment> SegmentsOf(const std::vector<const TProfil*>& lines) {
    std::vector<TSegment> segments;
    for (int line = 0; line < static_cast<int>(lines.size()); ++line) {
        const TPointList* points = lines[line]->PointList;
        if (points == nullptr || points->size() < 2) {
            continue;
        }
        for (auto p2 = std::next(points->begin()); p2 != points->end(); ++p2) {
            const TPoint* p1 = *std::prev(p2);
            segments.push_back({p1->X, p1->Y, (*p2)->X, (*p2)->Y, line});
        }
    }
    return segments;
}

// A uniform grid of square cells over the nodes that have edges; each cell
// lists the segments passing through it (with a margin of one cell across
// the segment, so that rounding never loses a touching edge). The cells'
// side is a power of two cm, so that a node's cell is two shifts.
class TSegmentGrid {
public:
    // Counting sort in two passes: the first counts the segments per cell, shifted by one, the
    // sums turn the counts into start positions, the second puts the segments in place. Cells with
    // 2, 0 and 1 segments give Start 0, 2, 2, 3. Both passes must visit the same cells, and
    // PlaceGrid comes first because it sets Nx and Ny.
    TSegmentGrid(const TMeshGraph& graph, const std::vector<TSegment>& segments) {
        PlaceGrid(graph);
        std::vector<int> count(static_cast<size_t>(Nx) * Ny + 1, 0);
        for (const TSegment& s : segments) {
            VisitCells(s, [&](size_t cell) { count[cell + 1]++; });
        }
        for (size_t c = 1; c < count.size(); ++c) {
            count[c] += count[c - 1];
        }
        Start = count;
        Items.resize(count.back());
        for (int i = 0; i < static_cast<int>(segments.size()); ++i) {
            VisitCells(segments[i], [&](size_t cell) { Items[count[cell]++] = i; });
        }
    }

    int CellX(int x) const { return CellOf(x, WholeMinX, Nx); }
    int CellY(int y) const { return CellOf(y, WholeMinY, Ny); }
    size_t Cell(int cx, int cy) const { return static_cast<size_t>(cy) * Nx + cx; }
    bool Empty(size_t cell) const { return Start[cell] == Start[cell + 1]; }

    // The segments of cell c are Items[Start[c]] up to, not including, Items[Start[c + 1]]; an
    // empty cell has two equal starts.
    std::vector<int> Start;
    std::vector<int> Items;

private:
    // The cell of a node coordinate, clamped to the grid.
    int CellOf(int v, long long min, int n) const {
        const long long offset = v - min;
        if (offset < 0) {
            return 0;
        }
        return static_cast<int>(std::min<long long>(offset >> Shift, n - 1));
    }

    // The comparison comes before the cast, so a segment far outside the mesh ends in a border
    // cell instead of overflowing int.
    static int Clamp(long double v, int n) {
        if (v < 0) {
            return 0;
        }
        if (v > n - 1) {
            return n - 1;
        }
        return static_cast<int>(v);
    }

    void PlaceGrid(const TMeshGraph& graph) {
        long long minX = 0, minY = 0, maxX = 0, maxY = 0, nodes = 0;
        for (int v = 0; v < graph.NodeCount(); ++v) {
            if (graph.First[v + 1] == graph.First[v]) {
                continue;
            }
            const long long x = graph.X[v], y = graph.Y[v];
            if (nodes++ == 0) {
                minX = maxX = x;
                minY = maxY = y;
            }
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        // Cells of about four nodes where they are spread evenly, never more
        // cells than edges.
        const long double spacing =
            std::sqrt(static_cast<long double>(maxX - minX) * (maxY - minY) / std::max(nodes, 1LL));
        Shift = 0;
        while (Shift < 40 && (1LL << Shift) < 2 * spacing) {
            Shift++;
        }
        const auto cellsOf = [&](int shift) {
            return static_cast<long double>(((maxX - minX) >> shift) + 1) *
                   static_cast<long double>(((maxY - minY) >> shift) + 1);
        };
        while (cellsOf(Shift) > std::max(graph.EdgeCount(), 1) + 1024) {
            Shift++;
        }
        WholeMinX = minX;
        WholeMinY = minY;
        MinX = minX;
        MinY = minY;
        Size = static_cast<long double>(1LL << Shift);
        Nx = static_cast<int>(((maxX - minX) >> Shift) + 1);
        Ny = static_cast<int>(((maxY - minY) >> Shift) + 1);
    }

    // Walks the columns (or rows, for a steep segment) the segment spans and
    // the cells it covers in each.
    template <typename F> void VisitCells(const TSegment& s, F visit) const {
        // Stepping along the longer extent keeps the slope at 1 or less, so inside the grid the
        // segment touches at most two cells per step before the margin is added. a is the
        // coordinate stepped along, b the one across.
        const bool flat = std::llabs(static_cast<long long>(s.X2) - s.X1) >=
                          std::llabs(static_cast<long long>(s.Y2) - s.Y1);
        const long double a1 = flat ? s.X1 : s.Y1, b1 = flat ? s.Y1 : s.X1;
        const long double a2 = flat ? s.X2 : s.Y2, b2 = flat ? s.Y2 : s.X2;
        const long double minA = flat ? MinX : MinY;
        const int na = flat ? Nx : Ny, nb = flat ? Ny : Nx;
        const long double minB = flat ? MinY : MinX;
        const long double lo = std::min(a1, a2), hi = std::max(a1, a2);
        const int first = Clamp(std::floor((lo - minA) / Size), na);
        const int last = Clamp(std::floor((hi - minA) / Size), na);
        // Example with Size 1000 and the grid's corner at 0: (500, 200) to (2500, 1200) takes
        // columns 0 to 2; in column 1 t runs from 0.25 to 0.75 and b from 450 to 950, which is row
        // 0, widened by the margin to row 1 (row -1 is clamped away).
        for (int ca = first; ca <= last; ++ca) {
            const long double from = std::max(lo, minA + ca * Size);
            const long double to = std::min(hi, minA + (ca + 1) * Size);
            // a1 equals a2 just for a segment of length 0, as a is the longer extent; the fixed 0
            // and 1 avoid dividing by zero.
            const long double t1 = a2 == a1 ? 0 : (from - a1) / (a2 - a1);
            const long double t2 = a2 == a1 ? 1 : (to - a1) / (a2 - a1);
            const long double y1 = b1 + t1 * (b2 - b1), y2 = b1 + t2 * (b2 - b1);
            const int cb1 = Clamp(std::floor((std::min(y1, y2) - minB) / Size) - 1, nb);
            const int cb2 = Clamp(std::floor((std::max(y1, y2) - minB) / Size) + 1, nb);
            for (int cb = cb1; cb <= cb2; ++cb) {
                visit(flat ? Cell(ca, cb) : Cell(cb, ca));
            }
        }
    }

    long double MinX = 0;
    long double MinY = 0;
    long double Size = 1;
    // The same as integers (cm), and the cells' side as a power of two.
    long long WholeMinX = 0;
    long long WholeMinY = 0;
    int Shift = 0;
    int Nx = 1;
    int Ny = 1;
};

bool SegmentCrossesEdge(const TSegment& s, int ax, int ay, int bx, int by) {
    // The first test of Calc2Schnitt, the boxes apart, in whole numbers.
    if (std::max(ax, bx) < std::min(s.X1, s.X2) || std::min(ax, bx) > std::max(s.X1, s.X2) ||
        std::max(ay, by) < std::min(s.Y1, s.Y2) || std::min(ay, by) > std::max(s.Y1, s.Y2)) {
        return false;
    }
    // Both ends strictly on one side of the segment's line: no crossing
    // (most candidates end here, before the full test).
    const long double sideA = CrossProduct(s.X1, s.Y1, s.X2, s.Y2, ax, ay);
    const long double sideB = CrossProduct(s.X1, s.Y1, s.X2, s.Y2, bx, by);
    if ((sideA > 0 && sideB > 0) || (sideA < 0 && sideB < 0)) {
        return false;
    }
    double sx = 0;
    double sy = 0;
    return Calc2Schnitt(s.X1, s.Y1, s.X2, s.Y2, ax, ay, bx, by, &sx, &sy);
}

// The crossings of the edges from begin up to, not including, end, ordered
// by edge, then line.
void CrossingsOfEdges(const TMeshGraph& graph, const TSegmentGrid& grid,
                      const std::vector<TSegment>& segments, int begin, int end,
                      std::vector<TLineCrossing>* crossings) {
    std::vector<int> testedBy(segments.size(), -1);
    std::vector<int> found;
    for (int e = begin; e < end; ++e) {
        const int from = graph.From[e], to = graph.To[e];
        const int ax = graph.X[from], ay = graph.Y[from];
        const int bx = graph.X[to], by = graph.Y[to];
        // The cell of a coordinate grows with it, so an edge spans the cells
        // between its ends' cells; most lie in one cell without a segment.
        const int fromX = grid.CellX(ax), toX = grid.CellX(bx);
        const int fromY = grid.CellY(ay), toY = grid.CellY(by);
        if (fromX == toX && fromY == toY && grid.Empty(grid.Cell(fromX, fromY))) {
            continue;
        }
        const int cx1 = std::min(fromX, toX), cx2 = std::max(fromX, toX);
        const int cy1 = std::min(fromY, toY), cy2 = std::max(fromY, toY);
        found.clear();
        for (int cy = cy1; cy <= cy2; ++cy) {
            for (int cx = cx1; cx <= cx2; ++cx) {
                const size_t cell = grid.Cell(cx, cy);
                for (int k = grid.Start[cell]; k < grid.Start[cell + 1]; ++k) {
                    const int s = grid.Items[k];
                    if (testedBy[s] == e) {
                        continue;
                    }
                    testedBy[s] = e;
                    if (SegmentCrossesEdge(segments[s], ax, ay, bx, by)) {
                        found.push_back(segments[s].Line);
                    }
                }
            }
        }
        if (found.empty()) {
            continue;
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        for (int line : found) {
            crossings->push_back({e, line});
        }
    }
}

} // namespace

void TMeshGraph::IndexNodes(TNodeList* nodes) {
    Node = {nodes->data(), nodes->size()};
    X.resize(Node.size());
    Y.resize(Node.size());
    IndexByNr.clear();
    IndexByNode.clear();
    const long long n = NodeCount();
    // Nodes numbered in list order (as the loaders and the triangulation
    // number them) need no table: the number tells the index.
    FirstNr = n > 0 ? Node[0]->Nr : 0;
    std::vector<uint8_t> inOrder(static_cast<size_t>(RangeCount(Node.size(), kNodesPerRange)), 1);
    ForRanges(Node.size(), kNodesPerRange, [&](int part, size_t begin, size_t end) {
        bool ordered = true;
        for (size_t v = begin; v < end; ++v) {
            X[v] = Node[v]->X;
            Y[v] = Node[v]->Y;
            ordered = ordered && Node[v]->Nr == FirstNr + static_cast<long long>(v);
        }
        inOrder[part] = ordered;
    });
    InOrder = std::count(inOrder.begin(), inOrder.end(), 0) == 0;
    if (InOrder) {
        return;
    }
    const bool dense = nodes->MaxNr < kDenseNumberFactor * n + 1024;
    if (dense) {
        IndexByNr.assign(static_cast<size_t>(std::max(nodes->MaxNr, 0)) + 1, -1);
    }
    for (int v = 0; v < n; ++v) {
        // A number taken twice leaves the second node to the hash map.
        const int nr = Node[v]->Nr;
        if (dense && nr >= 0 && nr <= nodes->MaxNr && IndexByNr[nr] < 0) {
            IndexByNr[nr] = v;
        } else {
            IndexByNode[Node[v]] = v;
        }
    }
}

int TMeshGraph::ListedIndexOf(const TNode* node) const {
    return InOrder ? static_cast<int>(node->Nr - FirstNr) : IndexOf(node);
}

int TMeshGraph::KnownIndexOf(const TNode* node) const {
    const int v = IndexOf(node);
    if (v < 0) {
        WriteCriticalError(kExtentFile, kForeignNodeLine,
                           "Der Knoten %d liegt außerhalb der Knotenliste\n", node->Nr);
    }
    return v;
}

void TMeshGraph::LinkAround() {
    // Each thread links the nodes of its range, reading every edge in order,
    // so that the edges around a node stay in edge order.
    constexpr size_t kNodesPerLinkRange = 262144;
    const int n = NodeCount();
    const int m = EdgeCount();
    const auto forEachEnd = [&](size_t begin, size_t end, auto take) {
        for (int e = 0; e < m; ++e) {
            for (const int v : {From[e], To[e]}) {
                if (size_t(v) - begin < end - begin) {
                    take(v, e);
                }
            }
        }
    };
    First.assign(n + 1, 0);
    ForRanges(n, kNodesPerLinkRange, [&](int, size_t begin, size_t end) {
        forEachEnd(begin, end, [&](int v, int) { First[v + 1]++; });
    });
    for (int v = 0; v < n; ++v) {
        First[v + 1] += First[v];
    }
    Around.resize(First[n]);
    std::vector<int> fill(First.begin(), First.end() - 1);
    ForRanges(n, kNodesPerLinkRange, [&](int, size_t begin, size_t end) {
        forEachEnd(begin, end, [&](int v, int e) { Around[fill[v]++] = e; });
    });
}

void TMeshGraph::Build(TNodeList* nodes, const TEdgeList* edges) {
    IndexNodes(nodes);
    ElementType.clear();
    ElementSides.clear();
    const size_t m = edges->Edges.size();
    From.resize(m);
    To.resize(m);
    for (size_t e = 0; e < m; ++e) {
        const TEdge* edge = edges->Edges[e];
        From[e] = IndexOf(edge->Node1);
        To[e] = IndexOf(edge->Node2);
        if (From[e] < 0 || To[e] < 0) {
            WriteCriticalError(kExtentFile, kForeignNodeLine,
                               "Die Kante %d - %d verbindet Knoten außerhalb der Knotenliste\n",
                               edge->Node1->Nr, edge->Node2->Nr);
        }
    }
    LinkAround();
}

// The edges by their first node while they are being found, so that a side
// shared by two elements is recognised: the edge list's FindEdge on flat
// arrays.
class TEdgesByFrom {
public:
    TEdgesByFrom(int nodes, size_t edges) : Head(nodes, -1) { Next.reserve(edges); }
    // The edge a -> b, or -1 (b -> a is not found under (a, b)).
    int Find(const TMeshGraph& graph, int a, int b) const {
        for (int e = Head[a]; e >= 0; e = Next[e]) {
            if (graph.To[e] == b) {
                return e;
            }
        }
        return -1;
    }
    void Add(int a, int e) {
        Next.push_back(Head[a]);
        Head[a] = e;
    }

private:
    std::vector<int> Head;
    std::vector<int> Next;
};

// The edge between corners p and q of an element (positions in nodes, their
// indexes in index, -1 while not looked up), added when new; of two edges
// between them (repeated node numbers) the earlier, the one found first
// around either node.
int TMeshGraph::AddSide(TNode* const* nodes, int* index, int p, int q, TEdgesByFrom* found) {
    // Lower node number first; of equal numbers the second node of the pair.
    const int first = nodes[p]->Nr < nodes[q]->Nr ? p : q;
    const int second = first == p ? q : p;
    for (int k : {first, second}) {
        if (index[k] < 0) {
            index[k] = KnownIndexOf(nodes[k]);
        }
    }
    const int a = index[first];
    const int b = index[second];
    int edge = found->Find(*this, a, b);
    if (edge < 0) {
        // The checks of a new edge (no negative number, nodes at least 1 cm
        // apart: apart at all, in whole cm) through the edge's constructor,
        // which reports what fails.
        if (nodes[first]->Nr < 0 || nodes[second]->Nr < 0 || (X[a] == X[b] && Y[a] == Y[b])) {
            static_cast<void>(TEdge(nodes[first], nodes[second]));
        }
        edge = EdgeCount();
        found->Add(a, edge);
        // The edge list's growth, with its progress line.
        GrowIfFull(From, "Kantenliste");
        To.reserve(From.capacity());
        From.push_back(a);
        To.push_back(b);
    }
    if (nodes[first]->Nr == nodes[second]->Nr) {
        const int reverse = found->Find(*this, b, a);
        if (reverse >= 0 && reverse < edge) {
            edge = reverse;
        }
    }
    return edge;
}

void TMeshGraph::AddElementSides(const TElement* element, TEdgesByFrom* found) {
    TNode* const nodes[4] = {element->Node1, element->Node2, element->Node3, element->Node4};
    int index[4] = {-1, -1, -1, -1};
    const int count = element->Type == 2 ? 4 : 3;
    int sides[4];
    for (int k = 0; k < count; ++k) {
        sides[k] = AddSide(nodes, index, k, (k + 1) % count, found);
    }
    ElementType.push_back(element->Type);
    ElementSides.insert(ElementSides.end(), sides, sides + count);
    if (count == 4) {
        ElementSides.insert(ElementSides.end(), index, index + 4);
    }
}

// Two nodes with the same number have no fixed order in AddSide, so p, q and q, p would be stored
// as opposite edges; this check looks for such pairs.
void TMeshGraph::CheckNoReverseEdges(const TEdgesByFrom& found) const {
    const int total = EdgeCount();
    for (int e = 0; e < total; ++e) {
        WriteProgress("%d von %d Kanten getestet\n", e, total);
        if (found.Find(*this, To[e], From[e]) >= 0) {
            WriteCriticalError(kExtentFile, kReverseEdgeLine,
                               "Die Kante %d - %d dürfte es nicht geben", Node[To[e]]->Nr,
                               Node[From[e]]->Nr);
        }
    }
    WriteProgress("%d von %d Kanten getestet\n", total, total);
}

void TMeshGraph::ReserveElements(const TElementList& elements) {
    size_t types = 0;
    size_t sides = 0;
    for (const TElement* element : elements) {
        if (element->Type != 0) {
            types++;
            sides += element->Type == 2 ? 8 : 3;
        }
    }
    ElementType.clear();
    ElementSides.clear();
    ElementType.reserve(types);
    ElementSides.reserve(sides);
}

void TMeshGraph::AddEdgesInOrder(TElementList* elements, int debug) {
    TEdgesByFrom found(NodeCount(), From.capacity());
    ReserveElements(*elements);
    const int total = static_cast<int>(elements->size());
    int counter = 0;
    for (TElement* element : *elements) {
        if (!GivesEdges(element)) {
            continue;
        }
        AddElementSides(element, &found);
        ++counter;
        if (CounterDue(debug, counter, 5000, 50000)) {
            WriteEdgesMade(counter, total, EdgeCount());
        }
    }
    WriteEdgesMade(counter, total, EdgeCount());
    if (debug >= kFullCheckLevel) {
        CheckNoReverseEdges(found);
    }
}

void TMeshGraph::BuildFromElements(TNodeList* nodes, TElementList* elements, int debug) {
    WriteProgress("->Erzeugung der Kanten gestartet\n");
    nodes->ClearEdgeIndex();
    IndexNodes(nodes);
    const auto capacity = static_cast<unsigned>(elements->size() * 2.0 + 1.0);
    From.clear();
    To.clear();
    From.reserve(capacity);
    To.reserve(capacity);
    WriteProgress("Kapazität der Kantenliste wurde auf %d erhöht\n",
                  static_cast<int>(From.capacity()));
    // One thread finds the edges fastest one by one. The full check looks
    // for reverse edges among the edges found so; errors and repeated
    // numbers are left to that build as well, so that they come as it
    // reports them.
    if (ThreadCount() == 1 || debug >= kFullCheckLevel ||
        !BuildEdgesOverThreads(this, elements, debug)) {
        AddEdgesInOrder(elements, debug);
    }
    From.shrink_to_fit();
    To.shrink_to_fit();
    LinkAround();
    // What the build freed would stay resident beside what the floods take.
    ReturnFreedMemory();
    WriteProgress("<-Erzeugung der Kanten beendet\n");
}

void TGraphEdgeWalk::ForEachEdge(TNode* node,
                                 const std::function<bool(TNode*, TNode*)>& visit) const {
    const int v = Graph->IndexOf(node);
    if (v < 0) {
        return;
    }
    // From the highest edge number down; a true from visit ends the walk. The nodes are passed as
    // From and To, so node can be either of them.
    for (int k = Graph->First[v + 1] - 1; k >= Graph->First[v]; --k) {
        const int e = Graph->Around[k];
        if (visit(Graph->Node[Graph->From[e]], Graph->Node[Graph->To[e]])) {
            return;
        }
    }
}

TNearestNode TGraphEdgeWalk::NearestNode(TNodeList* nodes, const TProfil* trace, double x,
                                         double y) const {
    if (Starts != nullptr) {
        const auto found = Starts->find(trace);
        if (found != Starts->end()) {
            return found->second;
        }
    }
    return TEdgeWalk::NearestNode(nodes, trace, x, y);
}

int TMeshGraph::IndexOf(const TNode* node) const {
    if (InOrder) {
        const long long v = static_cast<long long>(node->Nr) - FirstNr;
        return v >= 0 && v < NodeCount() && Node[v] == node ? static_cast<int>(v) : -1;
    }
    if (!IndexByNr.empty() && node->Nr >= 0 && node->Nr < static_cast<int>(IndexByNr.size())) {
        const int v = IndexByNr[node->Nr];
        if (v >= 0 && Node[v] == node) {
            return v;
        }
    }
    const auto found = IndexByNode.find(node);
    return found == IndexByNode.end() ? -1 : found->second;
}

double TMeshGraph::Length(int e) const {
    // Differences of whole cm are exact in double; the square root is all
    // that is rounded.
    const double dx = static_cast<double>(X[To[e]]) - X[From[e]];
    const double dy = static_cast<double>(Y[To[e]]) - Y[From[e]];
    return std::sqrt(dx * dx + dy * dy);
}

std::vector<TLineCrossing> FindCrossings(const TMeshGraph& graph,
                                         const std::vector<const TProfil*>& lines) {
    std::vector<TLineCrossing> crossings;
    const std::vector<TSegment> segments = SegmentsOf(lines);
    if (segments.empty() || graph.EdgeCount() == 0) {
        return crossings;
    }
    const TSegmentGrid grid(graph, segments);
    // The edges are shared out in ranges, their crossings joined in edge order.
    std::vector<std::vector<TLineCrossing>> parts(
        static_cast<size_t>(RangeCount(graph.EdgeCount(), kEdgesPerRange)));
    ForRanges(graph.EdgeCount(), kEdgesPerRange, [&](int part, size_t begin, size_t end) {
        CrossingsOfEdges(graph, grid, segments, static_cast<int>(begin), static_cast<int>(end),
                         &parts[part]);
    });
    for (const std::vector<TLineCrossing>& part : parts) {
        crossings.insert(crossings.end(), part.begin(), part.end());
    }
    return crossings;
}

// The places in the answer are the line numbers TLineCrossing carries, so FindCrossings and
// NodesOnLines must get the same vector. The pointers are borrowed from the list.
std::vector<const TProfil*> LinesOf(const TProfilList* profiles) {
    std::vector<const TProfil*> lines;
    for (const TProfil* profile : *profiles) {
        if (profile->PointList != nullptr && profile->PointList->size() >= 2) {
            lines.push_back(profile);
        }
    }
    return lines;
}

std::vector<uint8_t> CrossedEdges(const TMeshGraph& graph,
                                  const std::vector<TLineCrossing>& crossings) {
    std::vector<uint8_t> crossed(graph.EdgeCount(), 0);
    for (const TLineCrossing& c : crossings) {
        crossed[c.Edge] = 1;
    }
    return crossed;
}

std::vector<uint8_t> NodesOnLines(const TMeshGraph& graph,
                                  const std::vector<TLineCrossing>& crossings,
                                  const std::vector<const TProfil*>& lines) {
    // Just the ends of crossed edges are tested, which spares the rest of the mesh the exact test;
    // a node on several lines or edges is settled at its first hit.
    std::vector<uint8_t> on(graph.NodeCount(), 0);
    for (const TLineCrossing& c : crossings) {
        for (int v : {graph.From[c.Edge], graph.To[c.Edge]}) {
            if (!on[v] && LiesOnLine(lines[c.Line], graph.X[v], graph.Y[v])) {
                on[v] = 1;
            }
        }
    }
    return on;
}

bool LiesOnLine(const TProfil* line, int x, int y) {
    const TPointList* points = line->PointList;
    if (points == nullptr || points->empty()) {
        return false;
    }
    if (points->size() == 1) {
        return (*points->begin())->X == x && (*points->begin())->Y == y;
    }
    for (auto p2 = std::next(points->begin()); p2 != points->end(); ++p2) {
        const TPoint* p1 = *std::prev(p2);
        // A cross product of 0 holds on the endless line, so the box limits it to the segment. On
        // (0, 0) to (400, 200) the point (200, 100) passes both tests, (600, 300) lies outside the
        // box and (200, 101) beside the line.
        const bool inBox = x >= std::min(p1->X, (*p2)->X) && x <= std::max(p1->X, (*p2)->X) &&
                           y >= std::min(p1->Y, (*p2)->Y) && y <= std::max(p1->Y, (*p2)->Y);
        if (inBox && CrossProduct(p1->X, p1->Y, (*p2)->X, (*p2)->Y, x, y) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace floodlib
