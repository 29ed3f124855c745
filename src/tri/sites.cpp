#include "tri/sites.h"

#include "base/parallel.h"
#include "plane/geometry.h"
#include "tri/tri.h"
#include "xy/nodes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>

namespace floodlib {

namespace {

constexpr double kSitesPerCell = 2;
// About so many bands of cells take the sites on their way into the cells.
constexpr size_t kBands = 1024;
constexpr double kCoarseSitesPerCell = 32;
constexpr double kMostCellsPerNode = 4;
constexpr double kLargestProbe = 256;
constexpr double kProbeMargin = 0.001;
// The search prunes cells and sites in double arithmetic before the exact
// tests decide; every pruning bound is widened by a slack so that rounding
// never drops a site that the exact tests would accept:
// - kCellMargin (cm) widens the bounds of cells and the radius of the region
//   still to visit: on spans below 2^31 cm their double values err by far
//   less than a centimetre.
// - kSideSlack + kSideSlackPerSpan * (|dx| + |dy|) * span (cm^2) widens the
//   side test of points that are not sites (the extremes of a circle, the
//   ends of a band), whose double cross product errs by a few units in the
//   last place of its terms.
// - kOutsideFactor and kOutsideMargin (cm^2) widen the squared radius of the
//   best site's circle: a site farther from the double centre lies outside
//   the exact circle whatever the rounding, nearer ones go to the exact test.
constexpr double kCellMargin = 1;
constexpr double kSideSlack = 1;
constexpr double kSideSlackPerSpan = 1e-12;
constexpr double kOutsideFactor = 1 + 1e-9;
constexpr double kOutsideMargin = 1e-6;

bool PrecedesInXY(const TSite& a, const TSite& b) {
    return a.X < b.X || (a.X == b.X && a.Y < b.Y);
}

long double Turn(const TSite& a, const TSite& b, const TSite& c) {
    return CrossProduct(a.X, a.Y, b.X, b.Y, c.X, c.Y);
}

int SiteInCircleSign(const TSite& a, const TSite& b, const TSite& c, const TSite& d, bool exact) {
    return InCircleSign(a.X, a.Y, b.X, b.Y, c.X, c.Y, d.X, d.Y, exact);
}

// Most groups hold a few sites, for which an insertion sort beats the
// buffer that std::stable_sort allocates.
template <class TLess> void SortStably(TSite* begin, TSite* end, TLess less) {
    constexpr ptrdiff_t kFewSites = 16;
    if (end - begin > kFewSites) {
        std::stable_sort(begin, end, less);
        return;
    }
    for (TSite* next = begin + 1; next < end; ++next) {
        const TSite moving = *next;
        TSite* at = next;
        for (; at > begin && less(moving, at[-1]); --at) {
            *at = at[-1];
        }
        *at = moving;
    }
}

// Whether c, near a and b, lies on the left of a -> b and sees the edge under
// a wide angle, of a cotangent of at most kWideCotangent; the probe circle's
// arc has one of about kLargestProbe. Every circle through a and b holds, on
// the left of the edge, the points that see it under more than its arc's
// angle, so c then lies inside the probe circle, by a power of at least
// (kLargestProbe - kWideCotangent) x twice the triangle's area (cm^2): far
// beyond the rounding of the circle test and of the edge's integer midpoint
// when every difference stays below kNearSpan cm.
bool SeesEdgeWide(const TSite& a, const TSite& b, const TSite& c) {
    constexpr int64_t kNearSpan = int64_t(1) << 14;
    constexpr int64_t kWideCotangent = 128;
    const int64_t ax = int64_t(a.X) - c.X, ay = int64_t(a.Y) - c.Y;
    const int64_t bx = int64_t(b.X) - c.X, by = int64_t(b.Y) - c.Y;
    for (const int64_t difference : {ax, ay, bx, by}) {
        if (difference <= -kNearSpan || difference >= kNearSpan) {
            return false;
        }
    }
    const int64_t twiceArea = ax * by - ay * bx;
    const int64_t dot = ax * bx + ay * by;
    return twiceArea >= 1 && dot <= kWideCotangent * twiceArea;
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
        SideSlack =
            kSideSlack + kSideSlackPerSpan * (std::fabs(EdgeDx) + std::fabs(EdgeDy)) * owner.Span;
        SetProbeCircle();
        SetQueryPoint(A.Corner != 0, B.Corner != 0);
    }

    void Consider(int id) {
        if (id == Best) {
            return;
        }
        const TSite& site = Owner.Sites[id];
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

    // The box around the region's cap, the part of its circle on the left of
    // the edge: the ends of the edge and the extreme points of the circle
    // that lie on that side, widened by kCellMargin.
    void LeftCapBox(double* box) const {
        box[0] = std::min(A.X, B.X);
        box[1] = std::min(A.Y, B.Y);
        box[2] = std::max(A.X, B.X);
        box[3] = std::max(A.Y, B.Y);
        const double radius = std::sqrt(RegionRadiusSquared);
        const double extremes[4][2] = {{RegionX - radius, RegionY},
                                       {RegionX, RegionY - radius},
                                       {RegionX + radius, RegionY},
                                       {RegionX, RegionY + radius}};
        for (int side = 0; side < 4; ++side) {
            const double x = extremes[side][0], y = extremes[side][1];
            if (IsLeftWithinSlack(x, y)) {
                const double value = extremes[side][side % 2];
                box[side] = side < 2 ? std::min(box[side], value) : std::max(box[side], value);
            }
        }
        for (int side = 0; side < 4; ++side) {
            box[side] += side < 2 ? -kCellMargin : kCellMargin;
        }
    }

    // The x range (cm) of the band y0 .. y1 in which a site can still be
    // chosen: within the region's circle and on the left of the edge. False
    // when there is none.
    bool BandRange(double y0, double y1, double* x0, double* x1) const {
        const double radius = std::sqrt(RegionRadiusSquared) + kCellMargin;
        const double dy = RegionY < y0 ? y0 - RegionY : RegionY > y1 ? RegionY - y1 : 0.0;
        if (dy > radius) {
            return false;
        }
        const double half = std::sqrt(radius * radius - dy * dy);
        *x0 = RegionX - half;
        *x1 = RegionX + half;
        // The side test is linear: along the band it is loosest at this y.
        const double y = EdgeDx > 0 ? y1 : y0;
        const double lift = EdgeDx * (y - A.Y) + SideSlack;
        if (Dy > 0) {
            *x1 = std::min(*x1, A.X + lift / EdgeDy);
        } else if (Dy < 0) {
            *x0 = std::max(*x0, A.X + lift / EdgeDy);
        } else if (lift < 0) {
            return false;
        }
        return *x0 <= *x1;
    }

    // Left of the edge, numbered unlike A and B, and within the probe circle.
    bool IsCandidate(const TSite& site) const {
        if (!IsLeftOfEdge(site) || site.Nr == A.Nr || site.Nr == B.Nr) {
            return false;
        }
        const double ex = double(site.X) - ProbeX;
        const double ey = double(site.Y) - ProbeY;
        return ProbeRadiusSquared >= ex * ex + ey * ey;
    }

    double QueryX = 0;
    double QueryY = 0;
    int Best = -1;

private:
    // The circle through A, B and the probe point 256 edge lengths to the
    // left of the integer midpoint. It only bounds the candidates, so it is
    // computed without CircumCircle's accuracy check, which a circle of that
    // size may fail on wide data although no result depends on its precision.
    void SetProbeCircle() {
        const double mx = double((int64_t(A.X) + B.X) / 2);
        const double my = double((int64_t(A.Y) + B.Y) / 2);
        double ux = 0, uy = 0;
        CircleCentre(EdgeDx, EdgeDy, mx - kLargestProbe * EdgeDy - A.X,
                     my + kLargestProbe * EdgeDx - A.Y, &ux, &uy);
        ProbeX = A.X + ux;
        ProbeY = A.Y + uy;
        const double radius = std::sqrt(ux * ux + uy * uy) + kProbeMargin;
        ProbeRadiusSquared = radius * radius;
        RegionX = ProbeX;
        RegionY = ProbeY;
        RegionRadiusSquared = ProbeRadiusSquared;
    }

    // Where the search looks first: half an edge length to the left of the
    // midpoint, or next to the data end of an edge from a corner node, whose
    // far end lies in the empty margin around the data.
    void SetQueryPoint(bool cornerA, bool cornerB) {
        double baseX = 0.5 * (double(A.X) + double(B.X));
        double baseY = 0.5 * (double(A.Y) + double(B.Y));
        double reach = 0.5;
        if (cornerA != cornerB) {
            const TSite& inner = cornerA ? B : A;
            baseX = inner.X;
            baseY = inner.Y;
            reach = 1e-3;
        }
        QueryX = baseX - reach * EdgeDy;
        QueryY = baseY + reach * EdgeDx;
    }

    bool IsLeftWithinSlack(double x, double y) const {
        return EdgeDx * (y - A.Y) - EdgeDy * (x - A.X) >= -SideSlack;
    }

    // CrossProduct(A, B, site) >= 1e-7; on a small span the same integer
    // value, formed exactly in 64 bits, is at least 1.
    bool IsLeftOfEdge(const TSite& site) const {
        if (Owner.SmallSpan) {
            return ExactTurn(A.X, A.Y, B.X, B.Y, site.X, site.Y) >= 1;
        }
        return Turn(A, B, site) >= kSideTolerance;
    }

    // A candidate replaces the best when it lies inside the circle of A, B
    // and the best, by the exact sign of the in-circle determinant. On the
    // circle the position of the (X, Y)-first of the four sites decides: every
    // co-circular polygon is fanned out from its (X, Y)-first corner, whatever
    // the order in which the search meets the sites.
    bool ReplacesBest(const TSite& site) const {
        const TSite& best = Owner.Sites[Best];
        const int sign = SiteInCircleSign(A, B, best, site, Owner.SmallSpan);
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
        OutsideBound = BestRadiusSquared * kOutsideFactor + kOutsideMargin;
        RegionX = BestCentreX;
        RegionY = BestCentreY;
        RegionRadiusSquared = BestRadiusSquared;
    }

    const TTriangulationSites& Owner;
    const TSite& A;
    const TSite& B;
    int64_t Dx = 0;
    int64_t Dy = 0;
    double EdgeDx = 0;
    double EdgeDy = 0;
    double SideSlack = 0;
    double ProbeX = 0;
    double ProbeY = 0;
    double ProbeRadiusSquared = 0;
    double BestCentreX = 0;
    double BestCentreY = 0;
    double BestRadiusSquared = 0;
    double OutsideBound = 0;
    // The circle that bounds the sites still to look at: the probe circle
    // until there is a best site, then the best site's circle.
    double RegionX = 0;
    double RegionY = 0;
    double RegionRadiusSquared = 0;
};

TTriangulationSites::TTriangulationSites(const TNodeList* nodes) : Nodes(nodes) {
    BuildGrid(nodes);
}

// The box of all nodes gives Span, that of the nodes that are no corner
// nodes the grid; both come from one pass.
void TTriangulationSites::BuildGrid(const TNodeList* nodes) {
    int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    if (!nodes->empty()) {
        minX = maxX = nodes->front()->X;
        minY = maxY = nodes->front()->Y;
    }
    bool any = false;
    for (const TNode* node : *nodes) {
        minX = std::min<int64_t>(minX, node->X);
        maxX = std::max<int64_t>(maxX, node->X);
        minY = std::min<int64_t>(minY, node->Y);
        maxY = std::max<int64_t>(maxY, node->Y);
        if (node->Z == kCornerNodeZ) {
            continue;
        }
        const double x = node->X, y = node->Y;
        if (!any) {
            GridBox[0] = GridBox[2] = x;
            GridBox[1] = GridBox[3] = y;
            any = true;
        }
        GridBox[0] = std::min(GridBox[0], x);
        GridBox[1] = std::min(GridBox[1], y);
        GridBox[2] = std::max(GridBox[2], x);
        GridBox[3] = std::max(GridBox[3], y);
    }
    if (!nodes->empty()) {
        Span = double(std::max(maxX - minX, maxY - minY));
        SmallSpan = maxX - minX < kExactSpan && maxY - minY < kExactSpan;
    }
    if (any) {
        CellSize = FittingCellSize(nodes);
        Columns = int((GridBox[2] - GridBox[0] + 1) / CellSize) + 1;
        Rows = int((GridBox[3] - GridBox[1] + 1) / CellSize) + 1;
    }
    // A stable counting sort by cell keeps the list order within each cell,
    // where all nodes of one place meet; the nodes outside the grid form the
    // last group. It goes through bands of consecutive cells first, so that
    // neither the counts nor the sites are reached all over at once.
    const size_t groups = size_t(Columns) * Rows + 1;
    std::vector<int> groupStart(groups + 1, 0);
    SortBandsByGroup(SitesByBand(nodes, any, groups), &groupStart);
    groupStart.pop_back();
    KeepFirstAtEachPlace(std::move(groupStart));
}

// Each band's sites by group into Sites, stably, the bands on the threads:
// a band's groups are its own, and its sites begin where the band begins.
// groupStart[group + 1] counts the group's nodes, then holds where the group
// begins and moves along while it is filled, so that it ends where the next
// group begins.
void TTriangulationSites::SortBandsByGroup(const TBandedSites& banded,
                                           std::vector<int>* groupStart) {
    const size_t bands = banded.BandStart.size() - 1;
    const size_t groups = groupStart->size() - 1;
    Sites.resize(banded.Sites.size());
    std::vector<int>& start = *groupStart;
    ForRanges(bands, 1, [&](int, size_t firstBand, size_t endBand) {
        for (size_t band = firstBand; band < endBand; ++band) {
            const size_t begin = size_t(banded.BandStart[band]);
            const size_t end = size_t(banded.BandStart[band + 1]);
            const size_t firstGroup = band * banded.GroupsPerBand;
            const size_t endGroup = std::min(groups, firstGroup + banded.GroupsPerBand);
            for (size_t at = begin; at < end; ++at) {
                ++start[size_t(banded.Sites[at].Cell) + 1];
            }
            int next = int(begin);
            for (size_t group = firstGroup; group < endGroup; ++group) {
                const int count = start[group + 1];
                start[group + 1] = next;
                next += count;
            }
            for (size_t at = begin; at < end; ++at) {
                const TCelledSite& celled = banded.Sites[at];
                Sites[size_t(start[size_t(celled.Cell) + 1]++)] = celled.Site;
            }
        }
    });
}

// The sites of the nodes with their cells, stably sorted by bands of
// consecutive groups (cells, and the group outside the grid), about kBands
// of them: each thread counts and places the nodes of a range of the list,
// after those of the ranges before it in each band.
auto TTriangulationSites::SitesByBand(const TNodeList* nodes, bool inGrid, size_t groups) const
    -> TBandedSites {
    constexpr size_t kNodesPerRange = 65536;
    TBandedSites banded;
    banded.GroupsPerBand = std::max<size_t>(1, groups / kBands);
    const size_t bands = (groups + banded.GroupsPerBand - 1) / banded.GroupsPerBand;
    const size_t count = nodes->size();
    const int parts = RangeCount(count, kNodesPerRange);
    std::vector<int> cellOf(count);
    // Per part and band: the part's nodes in the band, then where they go.
    std::vector<int> slot(size_t(parts) * bands, 0);
    ForRanges(count, kNodesPerRange, [&](int part, size_t begin, size_t end) {
        int* counts = &slot[size_t(part) * bands];
        for (size_t i = begin; i < end; ++i) {
            cellOf[i] = CellOf((*nodes)[i], inGrid);
            ++counts[size_t(cellOf[i]) / banded.GroupsPerBand];
        }
    });
    banded.BandStart.assign(bands + 1, 0);
    int next = 0;
    for (size_t band = 0; band < bands; ++band) {
        banded.BandStart[band] = next;
        for (int part = 0; part < parts; ++part) {
            const int counted = slot[size_t(part) * bands + band];
            slot[size_t(part) * bands + band] = next;
            next += counted;
        }
    }
    banded.BandStart[bands] = next;
    banded.Sites.resize(count);
    ForRanges(count, kNodesPerRange, [&](int part, size_t begin, size_t end) {
        int* place = &slot[size_t(part) * bands];
        for (size_t i = begin; i < end; ++i) {
            const TNode* node = (*nodes)[i];
            banded.Sites[size_t(place[size_t(cellOf[i]) / banded.GroupsPerBand]++)] = {
                {node->X, node->Y, node->Nr, unsigned(i), node->Z == kCornerNodeZ ? 1u : 0u},
                cellOf[i]};
        }
    });
    return banded;
}

// The node's cell, row * Columns + column, or Columns * Rows outside the
// grid box (always when no node lies in the grid, inGrid false).
int TTriangulationSites::CellOf(const TNode* node, bool inGrid) const {
    const bool inside = inGrid && node->X >= GridBox[0] && node->X <= GridBox[2] &&
                        node->Y >= GridBox[1] && node->Y <= GridBox[3];
    return inside ? CellIndex(node->Y, 1, Rows) * Columns + CellIndex(node->X, 0, Columns)
                  : Columns * Rows;
}

// The cell size that gives about kSitesPerCell sites per cell where a typical
// node lies: the density is counted on a coarse grid and taken at the median
// node, so that clustered data does not crowd its cells, while the cells stay
// at most kMostCellsPerNode per node.
double TTriangulationSites::FittingCellSize(const TNodeList* nodes) const {
    const double width = GridBox[2] - GridBox[0] + 1;
    const double height = GridBox[3] - GridBox[1] + 1;
    const double count = double(nodes->size());
    const double coarse = std::max(1.0, std::sqrt(width * height * kCoarseSitesPerCell / count));
    const int columns = int(width / coarse) + 1;
    const int rows = int(height / coarse) + 1;
    std::vector<int> occupancy(size_t(columns) * rows, 0);
    int inside = 0;
    for (const TNode* node : *nodes) {
        if (node->X >= GridBox[0] && node->X <= GridBox[2] && node->Y >= GridBox[1] &&
            node->Y <= GridBox[3]) {
            ++occupancy[size_t((node->Y - GridBox[1]) / coarse) * columns +
                        size_t((node->X - GridBox[0]) / coarse)];
            ++inside;
        }
    }
    std::sort(occupancy.begin(), occupancy.end(), std::greater<int>());
    int median = 1;
    for (int counted = 0, cell = 0; counted < (inside + 1) / 2; ++cell) {
        median = std::max(1, occupancy[cell]);
        counted += occupancy[cell];
    }
    const double fitting = coarse * std::sqrt(kSitesPerCell / median);
    const double smallest = std::sqrt(width * height / (kMostCellsPerNode * count));
    return std::max({1.0, fitting, smallest});
}

// Leaves out every site at the place of an earlier one in the list: all
// nodes of one place share a group, in list order. groupStart holds where
// each group begins in Sites; it becomes CellStart, each entry overwritten
// once the group it begins has been read.
void TTriangulationSites::KeepFirstAtEachPlace(std::vector<int> groupStart) {
    const auto byPlace = [](const TSite& p, const TSite& q) {
        return p.X != q.X ? p.X < q.X : p.Y < q.Y;
    };
    CellStart = std::move(groupStart);
    size_t kept = 0;
    for (size_t group = 0; group < CellStart.size(); ++group) {
        const size_t begin = CellStart[group];
        const size_t end = group + 1 < CellStart.size() ? CellStart[group + 1] : Sites.size();
        SortStably(Sites.data() + begin, Sites.data() + end, byPlace);
        CellStart[group] = int(kept);
        for (size_t at = begin; at < end; ++at) {
            if (at > begin && Sites[at].X == Sites[at - 1].X && Sites[at].Y == Sites[at - 1].Y) {
                continue;
            }
            Sites[kept++] = Sites[at];
        }
    }
    Sites.resize(kept);
}

// Searched from the end: the corner nodes, which are looked up, lie outside
// the grid box and so come last.
int TTriangulationSites::IdOf(const TNode* node) const {
    const auto found = std::find_if(Sites.rbegin(), Sites.rend(), [&](const TSite& site) {
        return (*Nodes)[site.NodeIndex] == node;
    });
    return found == Sites.rend() ? -1 : int(Sites.rend() - found) - 1;
}

TNode* TTriangulationSites::NodeOf(int id) const {
    return (*Nodes)[Sites[id].NodeIndex];
}

// The sites' entries of the list lie anywhere in it: they are loaded a few
// sites ahead.
std::vector<TNode*> TTriangulationSites::NodesById() const {
    constexpr size_t kAhead = 32;
    std::vector<TNode*> nodes(Sites.size());
    for (size_t id = 0; id < Sites.size(); ++id) {
        if (id + kAhead < Sites.size()) {
            __builtin_prefetch(&(*Nodes)[Sites[id + kAhead].NodeIndex]);
        }
        nodes[id] = NodeOf(int(id));
    }
    return nodes;
}

int TTriangulationSites::CellIndex(double value, int axis, int count) const {
    const double cell = std::floor((value - GridBox[axis]) / CellSize);
    return int(std::max(0.0, std::min(double(count - 1), cell)));
}

// The search in three steps: a first candidate from the cells next to the
// query point, then every cell that the shrinking cap still reaches, and
// CircumCircle's accuracy check on the circle of the triangle found.
int TTriangulationSites::FindThirdSite(int a, int b) const {
    TSearch search(*this, a, b);
    Seed(search);
    SearchCap(search);
    if (search.Best >= 0) {
        CheckCircleAccuracy(a, b, search.Best);
    }
    return search.Best;
}

// Raises CircumCircle's critical error when the circle of the triangle a, b,
// c fails its accuracy check.
void TTriangulationSites::CheckCircleAccuracy(int a, int b, int c) const {
    const TSite &p = Sites[a], &q = Sites[b], &r = Sites[c];
    if (!CircumCircleSurelyAccurate(p.X, p.Y, q.X, q.Y, r.X, r.Y)) {
        long double cx = 0, cy = 0, r2 = 0;
        CircumCircle(p.X, p.Y, q.X, q.Y, r.X, r.Y, cx, cy, r2);
    }
}

bool TTriangulationSites::IsCandidate(int a, int b, int c) const {
    if (SmallSpan && SeesEdgeWide(Sites[a], Sites[b], Sites[c])) {
        return Sites[c].Nr != Sites[a].Nr && Sites[c].Nr != Sites[b].Nr;
    }
    const TSearch search(*this, a, b);
    return search.IsCandidate(Sites[c]);
}

void TTriangulationSites::ConsiderCell(TSearch& search, int column, int row) const {
    const int index = row * Columns + column;
    for (int id = CellStart[index]; id < CellStart[index + 1]; ++id) {
        search.Consider(id);
    }
}

void TTriangulationSites::ConsiderOutside(TSearch& search) const {
    for (int id = CellStart.back(); id < int(Sites.size()); ++id) {
        search.Consider(id);
    }
}

// The cells at Chebyshev distance ring from (column, row).
void TTriangulationSites::ConsiderRing(TSearch& search, int column, int row, int ring) const {
    for (int r = std::max(0, row - ring); r <= std::min(Rows - 1, row + ring); ++r) {
        const bool fullRow = r == row - ring || r == row + ring;
        for (int c = std::max(0, column - ring); c <= std::min(Columns - 1, column + ring); ++c) {
            if (fullRow || c == column - ring || c == column + ring) {
                ConsiderCell(search, c, r);
            }
        }
    }
}

// Looks for a first candidate in the cells next to the query point, and
// among the corner nodes (the only ones beyond an edge of the data's hull).
// Its circle is then a far smaller bound than the probe circle.
void TTriangulationSites::Seed(TSearch& search) const {
    constexpr int kNearRings = 2;
    if (Columns > 0) {
        const int column = CellIndex(search.QueryX, 0, Columns);
        const int row = CellIndex(search.QueryY, 1, Rows);
        for (int ring = 0; ring < kNearRings && search.Best < 0; ++ring) {
            ConsiderRing(search, column, row, ring);
        }
    }
    if (search.Best < 0) {
        ConsiderOutside(search);
    }
}

// The columns of the row's cells that the region's cap reaches.
bool TTriangulationSites::RowColumns(const TSearch& search, int row, int* first, int* last) const {
    const double y0 = GridBox[1] + row * CellSize - kCellMargin;
    const double y1 = GridBox[1] + (row + 1) * CellSize + kCellMargin;
    double x0 = 0, x1 = 0;
    if (!search.BandRange(y0, y1, &x0, &x1) || x1 < GridBox[0] - kCellMargin ||
        x0 > GridBox[2] + kCellMargin) {
        return false;
    }
    *first = CellIndex(x0 - kCellMargin, 0, Columns);
    *last = CellIndex(x1 + kCellMargin, 0, Columns);
    return true;
}

// Visits every cell that the region's cap reaches, row by row; each new best
// shrinks the cap and with it the rows and columns still to visit.
void TTriangulationSites::SearchCap(TSearch& search) const {
    double cap[4];
    search.LeftCapBox(cap);
    if (cap[0] < GridBox[0] || cap[1] < GridBox[1] || cap[2] > GridBox[2] || cap[3] > GridBox[3] ||
        Columns == 0) {
        ConsiderOutside(search);
        search.LeftCapBox(cap);
    }
    if (Columns == 0 || cap[3] < GridBox[1] - kCellMargin || cap[1] > GridBox[3] + kCellMargin) {
        return;
    }
    int lastRow = CellIndex(cap[3], 1, Rows);
    for (int row = CellIndex(cap[1], 1, Rows); row <= lastRow; ++row) {
        int column = 0, lastColumn = -1;
        if (!RowColumns(search, row, &column, &lastColumn)) {
            continue;
        }
        for (; column <= lastColumn; ++column) {
            const int best = search.Best;
            ConsiderCell(search, column, row);
            if (search.Best != best) {
                search.LeftCapBox(cap);
                lastRow = std::min(lastRow, CellIndex(cap[3], 1, Rows));
                int unused = 0;
                if (!RowColumns(search, row, &unused, &lastColumn)) {
                    break;
                }
            }
        }
    }
}

} // namespace floodlib
