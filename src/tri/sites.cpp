#include "tri/sites.h"

#include "tools/geometry.h"
#include "tri/tri.h"
#include "xy/nodes.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLeafSize = 8;
constexpr double kSitesPerCell = 2;
// Regions whose box covers more cells than this go to the k-d tree.
constexpr int kGridCellLimit = 64;
constexpr int kSeedRings = 2;
// Cell boxes are widened by this (cm) against the rounding of the cell index.
constexpr double kCellMargin = 1;
constexpr long double kLargestProbe = 256;
constexpr double kProbeMargin = 0.001;
constexpr long double kSideTolerance = 1e-7;
// Added to a search radius before whole subtrees or cells are skipped, for
// the rounding of the double bounds.
constexpr double kPruneMargin = 0.2;
// With all coordinate differences below 2^30 cm every product of the in-circle
// determinant stays below 2^125 and every product of a side test below 2^62.
constexpr int64_t kSmallSpan = int64_t(1) << 30;

// A site and the position of its node in the list of first nodes.
struct TSiteOfNode {
    TSite Site;
    uint32_t Source;
};

bool PrecedesInXY(const TSite& a, const TSite& b) {
    return a.X < b.X || (a.X == b.X && a.Y < b.Y);
}

long double Turn(const TSite& a, const TSite& b, const TSite& c) {
    return CrossProduct(a.X, a.Y, b.X, b.Y, c.X, c.Y);
}

// Sign of the in-circle determinant: positive when d lies inside the circle
// through a, b, c (counter-clockwise), 0 when on it. Exact on the integers.
int ExactInCircleSign(const TSite& a, const TSite& b, const TSite& c, const TSite& d) {
    using Wide = __int128;
    const Wide bx = int64_t(b.X) - a.X, by = int64_t(b.Y) - a.Y;
    const Wide cx = int64_t(c.X) - a.X, cy = int64_t(c.Y) - a.Y;
    const Wide dx = int64_t(d.X) - a.X, dy = int64_t(d.Y) - a.Y;
    const Wide det = (bx * bx + by * by) * (cx * dy - cy * dx) +
                     (cx * cx + cy * cy) * (dx * by - dy * bx) +
                     (dx * dx + dy * dy) * (bx * cy - by * cx);
    return det < 0 ? 1 : (det > 0 ? -1 : 0);
}

// The same sign in extended precision, for data too wide for 128 bits.
int ApproximateInCircleSign(const TSite& a, const TSite& b, const TSite& c, const TSite& d) {
    using Wide = long double;
    const Wide bx = Wide(b.X) - a.X, by = Wide(b.Y) - a.Y;
    const Wide cx = Wide(c.X) - a.X, cy = Wide(c.Y) - a.Y;
    const Wide dx = Wide(d.X) - a.X, dy = Wide(d.Y) - a.Y;
    const Wide det = (bx * bx + by * by) * (cx * dy - cy * dx) +
                     (cx * cx + cy * cy) * (dx * by - dy * bx) +
                     (dx * dx + dy * dy) * (bx * cy - by * cx);
    return det < 0 ? 1 : (det > 0 ? -1 : 0);
}

// Arranges [low, high) as an implicit k-d tree, split along X at even depths
// and along Y at odd ones down to leaves of kLeafSize sites: the lower half
// of a range holds the coordinates up to splits[middle], the upper half those
// from it on. The middles of different ranges differ, so they index the split.
void BuildOrder(std::vector<TSiteOfNode>& sites, std::vector<int>& splits, int low, int high,
                int depth) {
    if (high - low <= kLeafSize) {
        return;
    }
    const int middle = low + (high - low) / 2;
    const bool alongX = depth % 2 == 0;
    std::nth_element(sites.begin() + low, sites.begin() + middle, sites.begin() + high,
                     [alongX](const TSiteOfNode& p, const TSiteOfNode& q) {
                         return alongX ? p.Site.X < q.Site.X : p.Site.Y < q.Site.Y;
                     });
    splits[middle] = alongX ? sites[middle].Site.X : sites[middle].Site.Y;
    BuildOrder(sites, splits, low, middle, depth + 1);
    BuildOrder(sites, splits, middle, high, depth + 1);
}

// The nodes in list order without those at the place of an earlier node:
// the nodes that the list's quadtree holds, gathered without walking it.
std::vector<TSiteOfNode> FirstNodeAtEachPlace(const TNodeList* nodes,
                                              std::vector<TNode*>* firstNodes) {
    std::vector<TSiteOfNode> first;
    first.reserve(nodes->size());
    firstNodes->reserve(nodes->size());
    int bits = 4;
    while ((size_t(1) << bits) < 2 * nodes->size()) {
        ++bits;
    }
    const size_t slots = size_t(1) << bits;
    // Open addressing over positions in first (plus 1, so 0 marks a free slot).
    std::vector<uint32_t> table(slots, 0);
    for (TNode* node : *nodes) {
        const uint64_t key = (uint64_t(uint32_t(node->X)) << 32) | uint32_t(node->Y);
        size_t slot = size_t((key * 0x9E3779B97F4A7C15ULL) >> (64 - bits));
        bool seen = false;
        for (; table[slot] != 0; slot = (slot + 1) & (slots - 1)) {
            const TSite& other = first[table[slot] - 1].Site;
            if (other.X == node->X && other.Y == node->Y) {
                seen = true;
                break;
            }
        }
        if (!seen) {
            first.push_back({{node->X, node->Y, node->Nr}, uint32_t(firstNodes->size())});
            firstNodes->push_back(node);
            table[slot] = uint32_t(first.size());
        }
    }
    return first;
}

} // namespace

// The state of one search: the edge, the largest probe circle that bounds
// the candidates, and the best site so far with its circle, which shrinks the
// region still worth visiting.
class TTriangulationSites::TSearch {
public:
    TSearch(const TTriangulationSites& owner, int a, int b)
        : Owner(owner), A(owner.Sites[a]), B(owner.Sites[b]) {
        Dx = int64_t(B.X) - A.X;
        Dy = int64_t(B.Y) - A.Y;
        EdgeDx = double(Dx);
        EdgeDy = double(Dy);
        const double span = std::max(owner.Bounds.Bound[2] - owner.Bounds.Bound[0],
                                     owner.Bounds.Bound[3] - owner.Bounds.Bound[1]);
        SideSlack = 1.0 + 1e-12 * (std::fabs(EdgeDx) + std::fabs(EdgeDy)) * span;
        LeftmostX = EdgeDy > 0 ? 0 : 2;
        LeftmostY = EdgeDx > 0 ? 3 : 1;
        SetProbeCircle(Dx, Dy);
        SetQueryPoint(owner, a, b, Dx, Dy);
        UpdateQueryInRegion();
    }

    bool MayHoldBetter(const TBox& box) const {
        const double* bound = box.Bound;
        const double ex = RegionX < bound[0]   ? bound[0] - RegionX
                          : RegionX > bound[2] ? RegionX - bound[2]
                                               : 0.0;
        const double ey = RegionY < bound[1]   ? bound[1] - RegionY
                          : RegionY > bound[3] ? RegionY - bound[3]
                                               : 0.0;
        if (ex * ex + ey * ey > RegionRadius * RegionRadius) {
            return false;
        }
        // The corner of the box farthest to the left of the edge.
        return EdgeDx * (bound[LeftmostY] - A.Y) - EdgeDy * (bound[LeftmostX] - A.X) >= -SideSlack;
    }

    // The box around the part of the best site's circle on the left of the
    // edge: the ends of the edge and the extreme points of the circle that
    // lie on that side, widened by kCellMargin against rounding. Only valid
    // once there is a best site.
    TBox LeftCapBox() const {
        TBox box = {{double(std::min(A.X, B.X)), double(std::min(A.Y, B.Y)),
                     double(std::max(A.X, B.X)), double(std::max(A.Y, B.Y))}};
        const double radius = std::sqrt(BestRadiusSquared);
        const double extremes[4][2] = {{BestCentreX - radius, BestCentreY},
                                       {BestCentreX, BestCentreY - radius},
                                       {BestCentreX + radius, BestCentreY},
                                       {BestCentreX, BestCentreY + radius}};
        for (int side = 0; side < 4; ++side) {
            const double x = extremes[side][0], y = extremes[side][1];
            if (EdgeDx * (y - A.Y) - EdgeDy * (x - A.X) >= -SideSlack) {
                box.Bound[side] = side < 2 ? std::min(box.Bound[side], extremes[side][side])
                                           : std::max(box.Bound[side], extremes[side][side - 2]);
            }
        }
        for (int side = 0; side < 4; ++side) {
            box.Bound[side] += side < 2 ? -kCellMargin : kCellMargin;
        }
        return box;
    }

    // Whether the query point lies in the region, so that every box around
    // it meets the region.
    bool QueryInRegion = false;

    void Consider(int id) { Consider(Owner.Sites[id], id); }

    void Consider(const TSite& site, int id) {
        if (id == Best) {
            return;
        }
        if (Best >= 0) {
            const double fx = BestCentreX - site.X;
            const double fy = BestCentreY - site.Y;
            if (fx * fx + fy * fy > OutsideBound || !IsCandidate(site) || !ReplacesBest(site)) {
                return;
            }
        } else if (!IsCandidate(site)) {
            return;
        }
        TakeBest(id);
    }

    double QueryX = 0;
    double QueryY = 0;
    int Best = -1;

private:
    // The circle through A, B and the probe point 256 edge lengths to the
    // left of the integer midpoint. It only bounds the search, so it is
    // computed without CircumCircle's accuracy check, which a circle of that
    // size may fail on wide data although no result depends on its precision.
    void SetProbeCircle(int64_t dx, int64_t dy) {
        const double mx = double((int64_t(A.X) + B.X) / 2);
        const double my = double((int64_t(A.Y) + B.Y) / 2);
        double ux = 0, uy = 0;
        CircleCentre(EdgeDx, EdgeDy, mx - kLargestProbe * double(dy) - A.X,
                     my + kLargestProbe * double(dx) - A.Y, &ux, &uy);
        ProbeX = A.X + ux;
        ProbeY = A.Y + uy;
        const double radius = std::sqrt(ux * ux + uy * uy) + kProbeMargin;
        ProbeRadiusSquared = radius * radius;
        RegionX = ProbeX;
        RegionY = ProbeY;
        RegionRadius = radius + kPruneMargin;
    }

    // The centre, relative to A, of the circle through A and the points at
    // (bx, by) and (cx, cy) from A, which do not lie on one line with A.
    static void CircleCentre(double bx, double by, double cx, double cy, double* ux, double* uy) {
        const double twiceArea = 2 * (bx * cy - by * cx);
        const double bb = bx * bx + by * by;
        const double cc = cx * cx + cy * cy;
        *ux = (cy * bb - by * cc) / twiceArea;
        *uy = (bx * cc - cx * bb) / twiceArea;
    }

    // Where the search looks first: half an edge length to the left of the
    // midpoint, or next to the data end of an edge from a corner node, whose
    // far end lies in the empty margin around the data.
    void SetQueryPoint(const TTriangulationSites& owner, int a, int b, int64_t dx, int64_t dy) {
        const bool cornerA = owner.CornerFlags[a] != 0;
        const bool cornerB = owner.CornerFlags[b] != 0;
        double baseX = 0.5 * (double(A.X) + double(B.X));
        double baseY = 0.5 * (double(A.Y) + double(B.Y));
        double reach = 0.5;
        if (cornerA != cornerB) {
            const TSite& inner = cornerA ? B : A;
            baseX = inner.X;
            baseY = inner.Y;
            reach = 1e-3;
        }
        QueryX = baseX - reach * double(dy);
        QueryY = baseY + reach * double(dx);
    }

    // CrossProduct(A, B, site) >= 1e-7; on a small span the same integer
    // value, formed exactly in 64 bits, is at least 1.
    bool IsLeftOfEdge(const TSite& site) const {
        if (Owner.SmallSpan) {
            return Dx * (int64_t(site.Y) - A.Y) - Dy * (int64_t(site.X) - A.X) >= 1;
        }
        return Turn(A, B, site) >= kSideTolerance;
    }

    bool IsCandidate(const TSite& site) const {
        if (!IsLeftOfEdge(site) || site.Nr == A.Nr || site.Nr == B.Nr) {
            return false;
        }
        const double ex = double(site.X) - ProbeX;
        const double ey = double(site.Y) - ProbeY;
        return ProbeRadiusSquared >= ex * ex + ey * ey;
    }

    // A candidate replaces the best when it lies inside the circle of A, B
    // and the best, by the exact sign of the in-circle determinant. On the
    // circle the position of the (X, Y)-first of the four sites decides,
    // which makes every co-circular polygon fan out the same way whatever the
    // search order. Where the squared distances of the rule (0.01 cm^2 band)
    // are precise, they agree with this sign; the sign alone keeps the
    // choice consistent where they are not.
    bool ReplacesBest(const TSite& site) const {
        const TSite& best = Owner.Sites[Best];
        const int sign = Owner.SmallSpan ? ExactInCircleSign(A, B, best, site)
                                         : ApproximateInCircleSign(A, B, best, site);
        if (sign != 0) {
            return sign > 0;
        }
        const TSite* first = &A;
        for (const TSite* other : {&B, &best, &site}) {
            if (PrecedesInXY(*other, *first)) {
                first = other;
            }
        }
        if (first == &site || first == &best) {
            return first == &site;
        }
        const bool leftOfBest = Turn(A, best, site) >= kSideTolerance;
        return first == &A ? !leftOfBest : leftOfBest;
    }

    void TakeBest(int id) {
        const TSite& site = Owner.Sites[id];
        Best = id;
        double ux = 0, uy = 0;
        CircleCentre(EdgeDx, EdgeDy, double(site.X) - A.X, double(site.Y) - A.Y, &ux, &uy);
        BestCentreX = A.X + ux;
        BestCentreY = A.Y + uy;
        BestRadiusSquared = ux * ux + uy * uy;
        // Sites beyond this squared distance from the centre lie outside the
        // circle whatever the rounding; the others go to the exact test.
        OutsideBound = BestRadiusSquared * (1 + 1e-9) + 1e-6;
        const double radius = std::sqrt(BestRadiusSquared) + kPruneMargin;
        if (radius < RegionRadius) {
            RegionX = BestCentreX;
            RegionY = BestCentreY;
            RegionRadius = radius;
            UpdateQueryInRegion();
        }
    }

    void UpdateQueryInRegion() {
        const double* bound = Owner.Bounds.Bound;
        const double ex = QueryX - RegionX;
        const double ey = QueryY - RegionY;
        QueryInRegion = QueryX >= bound[0] && QueryX <= bound[2] && QueryY >= bound[1] &&
                        QueryY <= bound[3] && ex * ex + ey * ey <= RegionRadius * RegionRadius &&
                        EdgeDx * (QueryY - A.Y) - EdgeDy * (QueryX - A.X) >= 0;
    }

    const TTriangulationSites& Owner;
    const TSite& A;
    const TSite& B;
    int64_t Dx = 0;
    int64_t Dy = 0;
    double EdgeDx = 0;
    double EdgeDy = 0;
    double SideSlack = 0;
    int LeftmostX = 0;
    int LeftmostY = 0;
    double ProbeX = 0;
    double ProbeY = 0;
    double ProbeRadiusSquared = 0;
    double RegionX = 0;
    double RegionY = 0;
    double RegionRadius = 0;
    double BestCentreX = 0;
    double BestCentreY = 0;
    double BestRadiusSquared = 0;
    double OutsideBound = 0;
};

TTriangulationSites::TTriangulationSites(TNodeList* nodes) {
    std::vector<TNode*> firstNodes;
    std::vector<TSiteOfNode> collected = FirstNodeAtEachPlace(nodes, &firstNodes);
    if (!collected.empty()) {
        const auto [minX, maxX] = std::minmax_element(
            collected.begin(), collected.end(),
            [](const TSiteOfNode& p, const TSiteOfNode& q) { return p.Site.X < q.Site.X; });
        const auto [minY, maxY] = std::minmax_element(
            collected.begin(), collected.end(),
            [](const TSiteOfNode& p, const TSiteOfNode& q) { return p.Site.Y < q.Site.Y; });
        Bounds = {{double(minX->Site.X), double(minY->Site.Y), double(maxX->Site.X),
                   double(maxY->Site.Y)}};
        SmallSpan = int64_t(maxX->Site.X) - minX->Site.X < kSmallSpan &&
                    int64_t(maxY->Site.Y) - minY->Site.Y < kSmallSpan;
    }
    Splits.resize(collected.size());
    BuildOrder(collected, Splits, 0, int(collected.size()), 0);
    Sites.reserve(collected.size());
    Nodes.reserve(collected.size());
    CornerFlags.reserve(collected.size());
    for (const TSiteOfNode& entry : collected) {
        Sites.push_back(entry.Site);
        TNode* node = firstNodes[entry.Source];
        Nodes.push_back(node);
        CornerFlags.push_back(node->Z == kCornerNodeZ ? 1 : 0);
    }
    BuildGrid();
}

int TTriangulationSites::IdOf(const TNode* node) const {
    const auto found = std::find(Nodes.begin(), Nodes.end(), node);
    return found == Nodes.end() ? -1 : int(found - Nodes.begin());
}

int TTriangulationSites::FindThirdSite(int a, int b) const {
    TSearch search(*this, a, b);
    if (!SearchGrid(search)) {
        SearchTree(search, 0, int(Sites.size()), 0, Bounds);
    }
    if (search.Best >= 0) {
        // The circle of the triangle made must pass CircumCircle's accuracy
        // check, as every circle of the choice does in the plain rule.
        const TSite &p = Sites[a], &q = Sites[b], &r = Sites[search.Best];
        long double cx = 0, cy = 0, r2 = 0;
        CircumCircle(p.X, p.Y, q.X, q.Y, r.X, r.Y, cx, cy, r2);
    }
    return search.Best;
}

void TTriangulationSites::BuildGrid() {
    bool any = false;
    for (size_t id = 0; id < Sites.size(); ++id) {
        if (CornerFlags[id] != 0) {
            continue;
        }
        const double x = Sites[id].X, y = Sites[id].Y;
        if (!any) {
            GridBox = {{x, y, x, y}};
            any = true;
        }
        GridBox.Bound[0] = std::min(GridBox.Bound[0], x);
        GridBox.Bound[1] = std::min(GridBox.Bound[1], y);
        GridBox.Bound[2] = std::max(GridBox.Bound[2], x);
        GridBox.Bound[3] = std::max(GridBox.Bound[3], y);
    }
    if (!any) {
        return;
    }
    const double width = GridBox.Bound[2] - GridBox.Bound[0] + 1;
    const double height = GridBox.Bound[3] - GridBox.Bound[1] + 1;
    CellSize = std::max(1.0, std::sqrt(width * height * kSitesPerCell / double(Sites.size())));
    Columns = int(width / CellSize) + 1;
    Rows = int(height / CellSize) + 1;
    std::vector<int> cellOf(Sites.size(), -1);
    CellStart.assign(size_t(Columns) * Rows + 1, 0);
    for (size_t id = 0; id < Sites.size(); ++id) {
        const double x = Sites[id].X, y = Sites[id].Y;
        if (x < GridBox.Bound[0] || x > GridBox.Bound[2] || y < GridBox.Bound[1] ||
            y > GridBox.Bound[3]) {
            OutsideSites.push_back(int(id));
            continue;
        }
        const int column = std::min(Columns - 1, int((x - GridBox.Bound[0]) / CellSize));
        const int row = std::min(Rows - 1, int((y - GridBox.Bound[1]) / CellSize));
        cellOf[id] = row * Columns + column;
        ++CellStart[cellOf[id] + 1];
    }
    for (size_t cell = 1; cell < CellStart.size(); ++cell) {
        CellStart[cell] += CellStart[cell - 1];
    }
    CellSites.resize(CellStart.back());
    std::vector<int> filled(CellStart.begin(), CellStart.end() - 1);
    for (size_t id = 0; id < Sites.size(); ++id) {
        if (cellOf[id] >= 0) {
            CellSites[filled[cellOf[id]]++] = {Sites[id], int(id)};
        }
    }
}

void TTriangulationSites::ConsiderCell(TSearch& search, int column, int row) const {
    const int index = row * Columns + column;
    for (int at = CellStart[index]; at < CellStart[index + 1]; ++at) {
        search.Consider(CellSites[at].Site, CellSites[at].Id);
    }
}

// Looks at the cells in growing rings around the query point until one of
// them yields a candidate: the first best, whose circle bounds the search.
void TTriangulationSites::SeedFromCells(TSearch& search) const {
    const int column = CellIndex(search.QueryX, 0, Columns);
    const int row = CellIndex(search.QueryY, 1, Rows);
    for (int ring = 0; ring <= kSeedRings && search.Best < 0; ++ring) {
        for (int r = std::max(0, row - ring); r <= std::min(Rows - 1, row + ring); ++r) {
            const bool edgeRow = r == row - ring || r == row + ring;
            for (int c = std::max(0, column - ring); c <= std::min(Columns - 1, column + ring);
                 ++c) {
                if (edgeRow || c == column - ring || c == column + ring) {
                    ConsiderCell(search, c, r);
                }
            }
        }
    }
}

int TTriangulationSites::CellIndex(double value, int axis, int count) const {
    const double cell = std::floor((value - GridBox.Bound[axis]) / CellSize);
    return int(std::max(0.0, std::min(double(count - 1), cell)));
}

// The cells that hold the best site's left cap; false when they are more
// than kGridCellLimit.
bool TTriangulationSites::CapCells(const TSearch& search, TCellRange* range) const {
    const TBox cap = search.LeftCapBox();
    range->Column0 = CellIndex(cap.Bound[0], 0, Columns);
    range->Column1 = CellIndex(cap.Bound[2], 0, Columns);
    range->Row0 = CellIndex(cap.Bound[1], 1, Rows);
    range->Row1 = CellIndex(cap.Bound[3], 1, Rows);
    range->LeavesGrid = cap.Bound[0] < GridBox.Bound[0] || cap.Bound[1] < GridBox.Bound[1] ||
                        cap.Bound[2] > GridBox.Bound[2] || cap.Bound[3] > GridBox.Bound[3];
    return (range->Column1 - range->Column0 + 1) * (range->Row1 - range->Row0 + 1) <=
           kGridCellLimit;
}

bool TTriangulationSites::SearchGrid(TSearch& search) const {
    if (Columns == 0) {
        return false;
    }
    SeedFromCells(search);
    TCellRange range;
    if (search.Best < 0 || !CapCells(search, &range)) {
        return false;
    }
    if (range.LeavesGrid) {
        for (int id : OutsideSites) {
            search.Consider(id);
        }
    }
    // Every new best shrinks the cap, and with it the cells still to visit.
    int best = search.Best;
    for (int row = range.Row0; row <= range.Row1; ++row) {
        for (int column = range.Column0; column <= range.Column1; ++column) {
            const TBox cell = {{GridBox.Bound[0] + column * CellSize - kCellMargin,
                                GridBox.Bound[1] + row * CellSize - kCellMargin,
                                GridBox.Bound[0] + (column + 1) * CellSize + kCellMargin,
                                GridBox.Bound[1] + (row + 1) * CellSize + kCellMargin}};
            if (search.MayHoldBetter(cell)) {
                ConsiderCell(search, column, row);
            }
            if (search.Best != best) {
                best = search.Best;
                CapCells(search, &range);
            }
        }
    }
    return true;
}

void TTriangulationSites::SearchTree(TSearch& search, int low, int high, int depth,
                                     const TBox& box) const {
    TBox current = box;
    while (high - low > kLeafSize) {
        const int middle = low + (high - low) / 2;
        const int axis = depth % 2;
        const double split = Splits[middle];
        // The half that holds the query point first: its sites shrink the
        // circle most, so that the other half is often skipped.
        const bool lowFirst = (axis == 0 ? search.QueryX : search.QueryY) < split;
        TBox nearBox = current;
        nearBox.Bound[lowFirst ? 2 + axis : axis] = split;
        if (search.QueryInRegion || search.MayHoldBetter(nearBox)) {
            lowFirst ? SearchTree(search, low, middle, depth + 1, nearBox)
                     : SearchTree(search, middle, high, depth + 1, nearBox);
        }
        current.Bound[lowFirst ? axis : 2 + axis] = split;
        if (!search.MayHoldBetter(current)) {
            return;
        }
        (lowFirst ? low : high) = middle;
        ++depth;
    }
    for (int id = low; id < high; ++id) {
        search.Consider(id);
    }
}
