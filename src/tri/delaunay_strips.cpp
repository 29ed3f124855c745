#include "tri/delaunay_strips.h"

#include "base/parallel.h"
#include "report/memory.h"
#include "tri/sites.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

// A strip triangulates the sites of a range of x, [Left, Right], with the four
// corners. A triangle of its mesh whose closed circumcircle lies within that
// range has on and inside its circle the same sites as in the whole set, so it
// is a triangle of the whole mesh, with the same tie-break on the circle. Each
// strip keeps such triangles whose (X, Y)-first corner lies in its core; the
// cores do not overlap, so the kept triangles C are the whole mesh's, each
// once.
//
// Every triangle of the whole mesh that is not in C has its corners among the
// sites S that are not enclosed by C (a site is enclosed when each half-edge
// of C from it has its twin in C: then its triangles, walked around it from
// twin to twin, are all in C). Such a triangle has no site of S inside its
// circle, and on the circle the (X, Y)-first site of all the sites there is
// one of its corners, being the corner its fan starts from, so the same first
// site decides among the sites of S on it: it is a triangle of the mesh of S.
// These triangles tile the region C leaves, so the triangles of the mesh of S
// in that region are exactly the rest of the whole mesh; they are found by a
// flood from the far side of each border edge of C that crosses no such edge.

namespace floodlib {

namespace {

// Below this many sites inserting them one by one beats setting up the strips.
constexpr size_t kStripSites = 200000;
// The non-corner sites are sorted into columns of equal width by x; a strip
// is made of whole columns.
constexpr int kColumns = 4096;

// A bound of the relative rounding of a circle's centre and radius in long
// double, far above what their few operations make.
constexpr long double kCircleRounding = 1e-15L;
// The fewest half-edges a thread copies into the whole mesh.
constexpr size_t kHalfEdgesPerRange = 1 << 18;
// The fewest sites a thread sorts into columns.
constexpr size_t kSitesPerRange = 1 << 16;
// The site states beside 0, at no kept triangle.
constexpr unsigned char kEnclosed = 1;
constexpr unsigned char kAtBorder = 2;
// The ids of the corners in the mesh of a strip and in the mesh of the rest.
constexpr int kLocalCorners[4] = {0, 1, 2, 3};

} // namespace

// The non-corner sites sorted into columns by x.
struct TColumns {
    int64_t MinX = 0;
    // The x range of the corner square: its right x less MinX, plus 1.
    int64_t Width = 1;
    // The ids of the non-corner sites, by column, and by id in a column.
    std::vector<int> Ids;
    // Where the ids of each column start in Ids, and their end.
    std::vector<size_t> Starts;

    // The column of x; the corners lie in the first or the last.
    int Of(int x) const {
        return int(std::clamp<int64_t>((int64_t(x) - MinX) * kColumns / Width, 0, kColumns - 1));
    }
    // The smallest x in column (the end of the last for kColumns).
    int64_t FirstX(int column) const {
        return MinX + (int64_t(column) * Width + kColumns - 1) / kColumns;
    }
};

namespace {

// A counting sort on the threads: each range counts its sites per column,
// and places them after those of the ranges before it.
TColumns SortIntoColumns(const std::vector<TSite>& sites, const int corners[4]) {
    TColumns columns;
    columns.MinX = sites[size_t(corners[0])].X;
    columns.Width = int64_t(sites[size_t(corners[2])].X) - columns.MinX + 1;
    const int parts = RangeCount(sites.size(), kSitesPerRange);
    std::vector<size_t> places(size_t(parts) * kColumns);
    ForRanges(sites.size(), kSitesPerRange, [&](int part, size_t begin, size_t end) {
        size_t* counts = &places[size_t(part) * kColumns];
        for (size_t id = begin; id < end; ++id) {
            if (!IsCornerId(corners, int(id))) {
                ++counts[columns.Of(sites[id].X)];
            }
        }
    });
    columns.Starts.resize(kColumns + 1);
    size_t place = 0;
    for (int column = 0; column < kColumns; ++column) {
        columns.Starts[size_t(column)] = place;
        for (int part = 0; part < parts; ++part) {
            place += std::exchange(places[size_t(part) * kColumns + size_t(column)], place);
        }
    }
    columns.Starts[kColumns] = place;
    columns.Ids.resize(place);
    ForRanges(sites.size(), kSitesPerRange, [&](int part, size_t begin, size_t end) {
        size_t* next = &places[size_t(part) * kColumns];
        for (size_t id = begin; id < end; ++id) {
            if (!IsCornerId(corners, int(id))) {
                columns.Ids[next[columns.Of(sites[id].X)]++] = int(id);
            }
        }
    });
    return columns;
}

bool Precedes(const TSite& p, const TSite& q) {
    return p.X < q.X || (p.X == q.X && p.Y < q.Y);
}

// Whether the closed circumcircle of the counter-clockwise triangle a, b, c
// lies within left <= x <= right, with room for the rounding of its centre
// and radius. The centre relative to a is ((vy uu - uy vv), (ux vv - vx uu))
// / (2 det) for u = b - a, v = c - a; det and the squares are exact.
bool CircleWithin(const TSite& a, const TSite& b, const TSite& c, long double left,
                  long double right) {
    const long double ux = (long double)b.X - a.X, uy = (long double)b.Y - a.Y;
    const long double vx = (long double)c.X - a.X, vy = (long double)c.Y - a.Y;
    const long double twiceDet = 2 * (ux * vy - uy * vx);
    if (twiceDet <= 0) {
        return false;
    }
    const long double uu = ux * ux + uy * uy, vv = vx * vx + vy * vy;
    const long double ox = (vy * uu - uy * vv) / twiceDet;
    const long double oy = (ux * vv - vx * uu) / twiceDet;
    const long double radius = std::sqrt(ox * ox + oy * oy);
    const long double centre = a.X + ox;
    const long double terms =
        (std::fabs(vy) * uu + std::fabs(uy) * vv + std::fabs(ux) * vv + std::fabs(vx) * uu) /
        twiceDet;
    const long double error = kCircleRounding * (terms + radius + std::fabs(centre));
    return centre - radius - error >= left && centre + radius + error <= right;
}

} // namespace

int MeshStripCount(size_t siteCount) {
    return ThreadCount() > 1 && siteCount >= kStripSites ? ThreadCount() : 1;
}

struct TStripBuild::TStrip {
    const TColumns* Columns = nullptr;
    const int* Corners = nullptr;
    // The columns of its core.
    int CoreFirst = 0;
    int CoreEnd = 0;
    // The x range of its sites (infinite at the outer ends).
    long double Left = 0;
    long double Right = 0;
    // Its non-corner sites, in the ids sorted into columns.
    size_t SiteBegin = 0;
    size_t SiteEnd = 0;
    std::unique_ptr<TDelaunayMesh> Mesh;
    // The order of insertion, while the mesh is built.
    TInsertionRoom Room;
    std::vector<int> Ranks;

    // Per triangle of its mesh: its triangle in the whole mesh, or -1.
    std::vector<int> Kept;
    int KeptCount = 0;
    // The first triangle of the strip's in the whole mesh.
    int Offset = 0;
    // Its half-edges in the whole mesh whose twins are not kept by it.
    std::vector<int> Open;

    // The site id of a site of the strip's mesh.
    int Global(int local) const {
        return local < 4 ? Corners[local] : Columns->Ids[SiteBegin + size_t(local - 4)];
    }
    // Whether the triangle's (X, Y)-first corner lies in the core.
    bool Owns(const TSite& a, const TSite& b, const TSite& c) const {
        const TSite& first = Precedes(a, b) ? (Precedes(a, c) ? a : c) : (Precedes(b, c) ? b : c);
        const int column = Columns->Of(first.X);
        return column >= CoreFirst && column < CoreEnd;
    }
};

namespace {

// The columns where the cores of the strips start: each holds about as many
// sites as the others (none where one column holds more than a strip's).
std::vector<int> CoreStarts(const TColumns& columns, int strips) {
    std::vector<int> starts(size_t(strips) + 1, kColumns);
    const size_t count = columns.Ids.size();
    int column = 0;
    for (int strip = 0; strip < strips; ++strip) {
        const size_t target = count * size_t(strip) / size_t(strips);
        while (column < kColumns && columns.Starts[size_t(column)] < target) {
            ++column;
        }
        starts[size_t(strip)] = column;
    }
    return starts;
}

// The columns of a halo of the given average spacings of the sites in the
// square, at least one.
int HaloColumns(const std::vector<TSite>& sites, const int corners[4], const TColumns& columns,
                double spacings) {
    const TSite& lowerLeft = sites[size_t(corners[0])];
    const TSite& upperRight = sites[size_t(corners[2])];
    const long double area =
        ((long double)upperRight.X - lowerLeft.X) * ((long double)upperRight.Y - lowerLeft.Y);
    const long double halo = spacings * std::sqrt(area / (long double)sites.size());
    return int(std::min<long double>(kColumns, std::ceil(halo * kColumns / columns.Width) + 1));
}

} // namespace

bool TStripBuild::Build(const std::vector<TSite>& sites, const int corners[4], int strips,
                        double haloSpacings, TDelaunayMesh* mesh) {
    const size_t inside = sites.size() - 4;
    if (inside == 0) {
        return false;
    }
    const TColumns columns = SortIntoColumns(sites, corners);
    std::vector<TStrip> plan = PlanStrips(sites, corners, columns, strips, haloSpacings);
    ForItems(plan.size(), [&](size_t k) { BuildStrip(sites, &plan[k]); });
    int kept = 0;
    for (TStrip& strip : plan) {
        strip.Offset = kept;
        kept += strip.KeptCount;
    }
    TSiteStates state(sites.size());
    ForItems(plan.size(), [&](size_t k) { CompactKept(&plan[k], &state); });
    std::vector<int> open;
    for (const TStrip& strip : plan) {
        open.insert(open.end(), strip.Open.begin(), strip.Open.end());
    }
    JoinKept(&plan, int(2 * inside + 2), mesh);

    const std::vector<int> boundary = MatchOpen(open, &mesh->HalfEdges);
    for (const int h : boundary) {
        state[size_t(mesh->HalfEdges[size_t(h)].Start)].store(kAtBorder, std::memory_order_relaxed);
    }
    return AddTheRest(sites, corners, state, boundary, kept, mesh);
}

// The strips with their cores and sites. The large arrays are allocated
// here, on the calling thread: the strips' threads only fill them and give
// them back, and keep nothing on heaps of their own.
std::vector<TStripBuild::TStrip> TStripBuild::PlanStrips(const std::vector<TSite>& sites,
                                                         const int corners[4],
                                                         const TColumns& columns, int strips,
                                                         double haloSpacings) {
    const std::vector<int> coreStarts = CoreStarts(columns, strips);
    const int halo = HaloColumns(sites, corners, columns, haloSpacings);
    const size_t inside = columns.Ids.size();
    std::vector<TStrip> plan;
    for (int k = 0; k < strips; ++k) {
        TStrip strip;
        strip.Columns = &columns;
        strip.Corners = corners;
        strip.CoreFirst = coreStarts[size_t(k)];
        strip.CoreEnd = coreStarts[size_t(k) + 1];
        if (strip.CoreFirst == strip.CoreEnd) {
            continue;
        }
        const int first = std::max(0, strip.CoreFirst - halo);
        const int last = std::min(kColumns - 1, strip.CoreEnd - 1 + halo);
        const long double infinite = std::numeric_limits<long double>::infinity();
        strip.Left = first == 0 ? -infinite : (long double)columns.FirstX(first);
        strip.Right = last == kColumns - 1 ? infinite : (long double)(columns.FirstX(last + 1) - 1);
        strip.SiteBegin = columns.Starts[size_t(first)];
        strip.SiteEnd = columns.Starts[size_t(last) + 1];
        const size_t count = strip.SiteEnd - strip.SiteBegin;
        strip.Mesh.reset(new TDelaunayMesh());
        strip.Mesh->Points.reserve(4 + count);
        strip.Room.Keys.reserve(4 + count);
        strip.Room.Spare.reserve(4 + count);
        strip.Ranks.reserve(4 + count);
        // The first strip's half-edges become the whole mesh's: its room is
        // only taken as it is written.
        const size_t halfEdges = 3 * (2 * (4 + count) + 2);
        strip.Mesh->HalfEdges.reserve(plan.empty() ? std::max(halfEdges, 3 * (2 * inside + 2))
                                                   : halfEdges);
        strip.Kept.reserve(2 * count + 2);
        plan.push_back(std::move(strip));
    }
    return plan;
}

// The whole mesh of triangles grows from the first strip's half-edges; the
// others follow one after the other, each copied on the threads and given
// back before the next, so that the strips and the whole mesh are not held
// at once. The strips are gone then.
void TStripBuild::JoinKept(std::vector<TStrip>* plan, int triangles, TDelaunayMesh* mesh) {
    THalfEdges& whole = plan->front().Mesh->HalfEdges;
    whole.resize(3 * size_t(triangles));
    for (size_t k = 1; k < plan->size(); ++k) {
        const THalfEdges& own = (*plan)[k].Mesh->HalfEdges;
        const auto to = whole.begin() + 3 * (*plan)[k].Offset;
        ForRanges(own.size(), kHalfEdgesPerRange, [&](int, size_t begin, size_t end) {
            std::copy(own.begin() + long(begin), own.begin() + long(end), to + long(begin));
        });
        (*plan)[k].Mesh.reset();
        ReturnFreedMemory();
    }
    mesh->HalfEdges = std::move(whole);
    mesh->Triangles = triangles;
    std::vector<TStrip>().swap(*plan);
}

// Triangulates the strip's sites and marks the triangles it keeps.
void TStripBuild::BuildStrip(const std::vector<TSite>& sites, TStrip* strip) {
    const TMeshSiteIds ids{strip->Corners, strip->Columns->Ids.data() + strip->SiteBegin,
                           4 + strip->SiteEnd - strip->SiteBegin};
    TDelaunayMesh::InsertionRanks(sites, ids, kLocalCorners, &strip->Room, &strip->Ranks);
    // What the build no longer needs is given back at once: the strips are
    // built side by side.
    strip->Room = TInsertionRoom();
    ReturnFreedMemory();
    strip->Mesh->BuildOnRanks(sites, ids, strip->Ranks);
    std::vector<int>().swap(strip->Ranks);
    ReturnFreedMemory();

    const TDelaunayMesh& own = *strip->Mesh;
    strip->Kept.resize(size_t(own.Triangles));
    for (int t = 0; t < own.Triangles; ++t) {
        const TSite& a = sites[size_t(strip->Global(own.Start(3 * t)))];
        const TSite& b = sites[size_t(strip->Global(own.Start(3 * t + 1)))];
        const TSite& c = sites[size_t(strip->Global(own.Start(3 * t + 2)))];
        const bool keep = strip->Owns(a, b, c) && CircleWithin(a, b, c, strip->Left, strip->Right);
        strip->Kept[size_t(t)] = keep ? 0 : -1;
        strip->KeptCount += keep ? 1 : 0;
    }
}

// Numbers the kept triangles from the strip's offset on and moves them to
// the front of the strip's half-edges as they will be in the whole mesh: with
// site ids, and with the twins the strip keeps too; the others are left to be
// matched. Marks the sites of kept triangles.
void TStripBuild::CompactKept(TStrip* strip, TSiteStates* state) {
    int next = strip->Offset;
    for (int& triangle : strip->Kept) {
        if (triangle >= 0) {
            triangle = next++;
        }
    }
    // Each triangle moves to a place before it or its own.
    THalfEdges& own = strip->Mesh->HalfEdges;
    for (size_t t = 0; t < strip->Kept.size(); ++t) {
        if (strip->Kept[t] < 0) {
            continue;
        }
        const size_t place = 3 * size_t(strip->Kept[t] - strip->Offset);
        for (size_t k = 0; k < 3; ++k) {
            const int h = 3 * strip->Kept[t] + int(k);
            const int start = strip->Global(own[3 * t + k].Start);
            (*state)[size_t(start)].store(kEnclosed, std::memory_order_relaxed);
            const int twin = own[3 * t + k].Twin;
            const int keptTwin = twin >= 0 && strip->Kept[size_t(twin / 3)] >= 0
                                     ? 3 * strip->Kept[size_t(twin / 3)] + twin % 3
                                     : -1;
            own[place + k] = {start, keptTwin};
            if (twin >= 0 && keptTwin < 0) {
                strip->Open.push_back(h);
            }
        }
    }
    own.resize(3 * size_t(strip->KeptCount));
    std::vector<int>().swap(strip->Kept);
}

// Pairs the half-edges of open that are twins; answers the others: the
// border of the kept triangles inside the square.
std::vector<int> TStripBuild::MatchOpen(const std::vector<int>& open, THalfEdges* whole) {
    std::vector<std::pair<uint64_t, int>> keyed;
    keyed.reserve(open.size());
    for (const int h : open) {
        const uint32_t from = uint32_t((*whole)[size_t(h)].Start);
        const uint32_t to = uint32_t((*whole)[size_t(TDelaunayMesh::Next(h))].Start);
        keyed.push_back({uint64_t(std::min(from, to)) << 32 | std::max(from, to), h});
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<int> boundary;
    for (size_t i = 0; i < keyed.size(); ++i) {
        if (i + 1 < keyed.size() && keyed[i].first == keyed[i + 1].first) {
            (*whole)[size_t(keyed[i].second)].Twin = keyed[i + 1].second;
            (*whole)[size_t(keyed[i + 1].second)].Twin = keyed[i].second;
            ++i;
        } else {
            boundary.push_back(keyed[i].second);
        }
    }
    return boundary;
}

namespace {

uint64_t EdgeKey(int from, int to) {
    return uint64_t(uint32_t(from)) << 32 | uint32_t(to);
}

} // namespace

// Triangulates the sites that are not enclosed, with the corners, and adds
// its triangles in the region the kept ones leave after them. Answers false
// where these do not fill the mesh (which the argument above rules out).
bool TStripBuild::AddTheRest(const std::vector<TSite>& sites, const int corners[4],
                             const TSiteStates& state, const std::vector<int>& boundary, int kept,
                             TDelaunayMesh* mesh) {
    std::vector<int> ids(corners, corners + 4);
    for (size_t id = 0; id < sites.size(); ++id) {
        if (state[id].load(std::memory_order_relaxed) != kEnclosed &&
            !IsCornerId(corners, int(id))) {
            ids.push_back(int(id));
        }
    }
    TDelaunayMesh rest;
    rest.BuildInOrder(sites, TMeshSiteIds{ids.data(), ids.data() + 4, ids.size()}, kLocalCorners);
    mesh->RestSites = ids.size();
    THalfEdges& restHalves = rest.HalfEdges;
    for (TDelaunayMesh::THalfEdge& half : restHalves) {
        half.Start = ids[size_t(half.Start)];
    }

    // Each border edge of C is a side of a triangle of the rest, which the
    // flood starts from and does not cross.
    std::vector<std::pair<uint64_t, int>> byEnds(restHalves.size());
    for (size_t h = 0; h < restHalves.size(); ++h) {
        byEnds[h] = {
            EdgeKey(restHalves[h].Start, restHalves[size_t(TDelaunayMesh::Next(int(h)))].Start),
            int(h)};
    }
    std::sort(byEnds.begin(), byEnds.end());
    std::vector<int> keptTwin(restHalves.size(), -1);
    std::vector<int> triangleOf(size_t(rest.Triangles), -1);
    std::vector<int> queue;
    const THalfEdges& whole = mesh->HalfEdges;
    for (const int h : boundary) {
        const uint64_t key =
            EdgeKey(whole[size_t(TDelaunayMesh::Next(h))].Start, whole[size_t(h)].Start);
        const auto found = std::lower_bound(byEnds.begin(), byEnds.end(), std::make_pair(key, -1));
        if (found == byEnds.end() || found->first != key) {
            return false;
        }
        keptTwin[size_t(found->second)] = h;
        const int triangle = found->second / 3;
        if (triangleOf[size_t(triangle)] < 0) {
            triangleOf[size_t(triangle)] = 0;
            queue.push_back(triangle);
        }
    }
    for (size_t next = 0; next < queue.size(); ++next) {
        for (int h = 3 * queue[next]; h < 3 * queue[next] + 3; ++h) {
            const int twin = restHalves[size_t(h)].Twin;
            if (keptTwin[size_t(h)] < 0 && twin >= 0 && triangleOf[size_t(twin / 3)] < 0) {
                triangleOf[size_t(twin / 3)] = 0;
                queue.push_back(twin / 3);
            }
        }
    }
    if (kept + int(queue.size()) != mesh->Triangles) {
        return false;
    }

    int next = kept;
    for (int& triangle : triangleOf) {
        if (triangle >= 0) {
            triangle = next++;
        }
    }
    for (size_t h = 0; h < restHalves.size(); ++h) {
        const int triangle = triangleOf[h / 3];
        if (triangle < 0) {
            continue;
        }
        const int to = 3 * triangle + int(h % 3);
        const int twin = restHalves[h].Twin;
        int wholeTwin = -1;
        if (keptTwin[h] >= 0) {
            wholeTwin = keptTwin[h];
            mesh->HalfEdges[size_t(wholeTwin)].Twin = to;
        } else if (twin >= 0) {
            wholeTwin = 3 * triangleOf[size_t(twin / 3)] + twin % 3;
        }
        mesh->HalfEdges[size_t(to)] = {restHalves[h].Start, wholeTwin};
    }
    return true;
}

} // namespace floodlib
