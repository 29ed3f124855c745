#include "tri/delaunay.h"

#include "tri/delaunay_strips.h"

#include "base/radix_sort.h"
#include "plane/geometry.h"
#include "tri/sites.h"

#include <algorithm>
#include <cstdint>

namespace floodlib {

namespace {

// Below this many sites a round is not thinned further.
constexpr size_t kSmallestRound = 1000;

// The Hilbert curve read four levels at a time. Below the levels read so far
// the curve runs in one of four orientations (state): bit 0 exchanges x and
// y, bit 1 mirrors both. An entry for a state and four bits each of x and y
// (x in the high half) holds the curve's eight bits of position and, in its
// low two bits, the orientation below them.
struct THilbertTable {
    uint16_t Entry[4][256];
};

constexpr THilbertTable MakeHilbertTable() {
    THilbertTable table{};
    for (int state = 0; state < 4; ++state) {
        for (int bits = 0; bits < 256; ++bits) {
            int orientation = state;
            int position = 0;
            for (int level = 3; level >= 0; --level) {
                int rx = (bits >> (4 + level)) & 1, ry = (bits >> level) & 1;
                if ((orientation & 1) != 0) {
                    const int swapped = rx;
                    rx = ry;
                    ry = swapped;
                }
                if ((orientation & 2) != 0) {
                    rx ^= 1;
                    ry ^= 1;
                }
                position = position << 2 | ((3 * rx) ^ ry);
                if (ry == 0) {
                    orientation ^= rx == 1 ? 3 : 1;
                }
            }
            table.Entry[state][bits] = uint16_t(position << 2 | orientation);
        }
    }
    return table;
}

constexpr THilbertTable kHilbertTable = MakeHilbertTable();

// Position along a Hilbert curve over a 2^16 x 2^16 grid.
uint32_t HilbertIndex(uint32_t x, uint32_t y) {
    uint32_t index = 0;
    int state = 0;
    for (int shift = 12; shift >= 0; shift -= 4) {
        const uint32_t bits = ((x >> shift) & 15) << 4 | ((y >> shift) & 15);
        const uint32_t entry = kHilbertTable.Entry[state][bits];
        index = index << 8 | entry >> 2;
        state = int(entry & 3);
    }
    return index;
}

// A well-mixed 64-bit value of i (the finaliser of SplitMix64): the same
// for the same i on every machine.
uint64_t Mixed(uint64_t i) {
    uint64_t z = i + 0x9e3779b97f4a7c15u;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

// The insertion round of site i out of rounds: about one site in eight
// of each round is held back for the one before it, so every round refines
// a sample that already covers the whole box evenly.
int InsertionRound(size_t i, int rounds) {
    uint64_t bits = Mixed(i);
    int round = rounds - 1;
    while (round > 0 && (bits & 7) == 0) {
        bits >>= 3;
        --round;
    }
    return round;
}

// The ids of the sites in rounds of growing size, each round ordered along
// the Hilbert curve over the box of the sites (one scale for both axes):
// consecutive insertions lie close together, and every site lands among
// triangles of a well-spread sample rather than in the slivers at the rim
// of a region filled so far. One key per site: the round in the top four
// bits (2^31 sites make eight rounds), the curve position on a 2^14 x 2^14
// grid in the next 28 and the id in the low 32, radix sorted on the upper 32.
void InsertionOrder(const std::vector<TSite>& sites, const TMeshSiteIds& ids, TInsertionRoom* room,
                    std::vector<int>* order) {
    int64_t minX = sites[size_t(ids[0])].X, minY = sites[size_t(ids[0])].Y, maxX = minX,
            maxY = minY;
    for (size_t i = 0; i < ids.Count; ++i) {
        const TSite& site = sites[size_t(ids[i])];
        minX = std::min<int64_t>(minX, site.X);
        minY = std::min<int64_t>(minY, site.Y);
        maxX = std::max<int64_t>(maxX, site.X);
        maxY = std::max<int64_t>(maxY, site.Y);
    }
    const double scale = 65535.0 / double(std::max<int64_t>(1, std::max(maxX - minX, maxY - minY)));
    const size_t count = ids.Count;
    int rounds = 1;
    for (size_t sample = count; sample > kSmallestRound; sample /= 8) {
        ++rounds;
    }
    std::vector<uint64_t>& keyed = room->Keys;
    keyed.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const TSite& site = sites[size_t(ids[i])];
        const uint32_t x = uint32_t(double(site.X - minX) * scale);
        const uint32_t y = uint32_t(double(site.Y - minY) * scale);
        const uint64_t position = HilbertIndex(x, y) >> 4;
        keyed[i] = (uint64_t(InsertionRound(i, rounds)) << 28 | position) << 32 | uint32_t(i);
    }
    SortStablyByBits(
        &keyed, 32, 32, [](uint64_t key) { return key; }, &room->Spare);
    order->resize(count);
    for (size_t i = 0; i < count; ++i) {
        (*order)[i] = int(keyed[i] & 0xffffffffu);
    }
}

// The mesh's ids of the sites by rank: the four corners first, in their
// order, then the other sites in the order of insertion.
void SitesByRank(const std::vector<TSite>& sites, const TMeshSiteIds& ids, const int corners[4],
                 TInsertionRoom* room, std::vector<int>* siteOfRank) {
    InsertionOrder(sites, ids, room, siteOfRank);
    std::vector<int>& order = *siteOfRank;
    // From the back, so that each id moves up before its place is taken.
    size_t place = order.size();
    for (size_t i = order.size(); i-- > 0;) {
        const int site = order[i];
        if (!IsCornerId(corners, site)) {
            order[--place] = site;
        }
    }
    std::copy(corners, corners + 4, order.begin());
}

} // namespace

TDelaunayMesh::TDelaunayMesh(const std::vector<TSite>& sites, const int corners[4])
    : TDelaunayMesh(sites, corners, MeshStripCount(sites.size())) {}

TDelaunayMesh::TDelaunayMesh(const std::vector<TSite>& sites, const int corners[4], int strips,
                             double haloSpacings) {
    FromStrips = strips > 1 && TStripBuild::Build(sites, corners, strips, haloSpacings, this);
    if (!FromStrips) {
        RestSites = 0;
        BuildInOrder(sites, TMeshSiteIds{corners, nullptr, sites.size()}, corners);
    }
}

// The mesh is built on ranks, so that the coordinates of sites inserted one
// after the other lie together in memory, and then renamed to site ids.
void TDelaunayMesh::BuildInOrder(const std::vector<TSite>& sites, const TMeshSiteIds& ids,
                                 const int corners[4]) {
    std::vector<int> siteOfRank;
    {
        TInsertionRoom room;
        SitesByRank(sites, ids, corners, &room, &siteOfRank);
    }
    BuildOnRanks(sites, ids, siteOfRank);
}

void TDelaunayMesh::InsertionRanks(const std::vector<TSite>& sites, const TMeshSiteIds& ids,
                                   const int corners[4], TInsertionRoom* room,
                                   std::vector<int>* siteOfRank) {
    SitesByRank(sites, ids, corners, room, siteOfRank);
}

void TDelaunayMesh::BuildOnRanks(const std::vector<TSite>& sites, const TMeshSiteIds& ids,
                                 const std::vector<int>& siteOfRank) {
    Triangles = 0;
    const int count = int(ids.Count);
    Points.resize(ids.Count);
    for (int rank = 0; rank < count; ++rank) {
        const TSite& site = sites[size_t(ids[size_t(siteOfRank[rank])])];
        Points[rank] = {site.X, site.Y};
    }
    // n sites inside the square give 2n + 2 triangles.
    const size_t halfEdges = 3 * (2 * ids.Count + 2);
    HalfEdges.resize(halfEdges);
    StartWithSquare();
    for (int rank = 4; rank < count; ++rank) {
        Insert(rank);
    }
    HalfEdges.resize(3 * size_t(Triangles));
    for (THalfEdge& half : HalfEdges) {
        half.Start = siteOfRank[half.Start];
    }
    std::vector<TMeshPoint>().swap(Points);
}

int TDelaunayMesh::FindHalfEdge(int from, int to) const {
    for (int h = 0; h < int(HalfEdges.size()); ++h) {
        if (HalfEdges[h].Start == from && HalfEdges[Next(h)].Start == to) {
            return h;
        }
    }
    return -1;
}

// The two triangles of the square of the ranks 0 to 3, with the diagonal
// that the in-circle rule keeps: the square's corners lie on one circle.
void TDelaunayMesh::StartWithSquare() {
    const int lowerLeft = 0, upperLeft = 1, upperRight = 2, lowerRight = 3;
    const int first = 3 * AddTriangle();
    const int second = 3 * AddTriangle();
    // Both start with the diagonal.
    const int triangles[2][3] = {{upperRight, lowerLeft, lowerRight},
                                 {lowerLeft, upperRight, upperLeft}};
    for (int k = 0; k < 3; ++k) {
        HalfEdges[first + k] = {triangles[0][k], -1};
        HalfEdges[second + k] = {triangles[1][k], -1};
    }
    Link(first, second);
    LastTriangle = first / 3;
    if (FlipImproves(Points[upperRight], Points[lowerLeft], Points[lowerRight],
                     Points[upperLeft])) {
        Flip(first, second);
    }
}

// The storage holds all triangles from the start.
int TDelaunayMesh::AddTriangle() {
    return Triangles++;
}

void TDelaunayMesh::Link(int h, int twin) {
    HalfEdges[h].Twin = twin;
    if (twin >= 0) {
        HalfEdges[twin].Twin = h;
    }
}

void TDelaunayMesh::Insert(int site) {
    int onEdge = -1;
    const int triangle = Locate(site, &onEdge);
    if (onEdge >= 0) {
        SplitEdge(onEdge, site);
    } else {
        SplitTriangle(triangle, site);
    }
}

// Walks from the triangle of the last insertion towards the site, always
// across a side that has the site strictly on its outer side; in a Delaunay
// triangulation this ends. Answers the triangle that holds the site and, in
// onEdge, the half-edge the site lies on (-1 when strictly inside).
int TDelaunayMesh::Locate(int site, int* onEdge) const {
    const TMeshPoint p = Points[site];
    int t = 3 * LastTriangle;
    int cameFrom = -1;
    for (;;) {
        const TMeshPoint c0 = Points[HalfEdges[t].Start], c1 = Points[HalfEdges[t + 1].Start];
        const TMeshPoint c2 = Points[HalfEdges[t + 2].Start];
        const int64_t turn0 = t == cameFrom ? 1 : ExactTurn(c0.X, c0.Y, c1.X, c1.Y, p.X, p.Y);
        int next = t;
        if (turn0 >= 0) {
            const int64_t turn1 =
                t + 1 == cameFrom ? 1 : ExactTurn(c1.X, c1.Y, c2.X, c2.Y, p.X, p.Y);
            next = t + 1;
            if (turn1 >= 0) {
                const int64_t turn2 =
                    t + 2 == cameFrom ? 1 : ExactTurn(c2.X, c2.Y, c0.X, c0.Y, p.X, p.Y);
                next = t + 2;
                if (turn2 >= 0) {
                    *onEdge = turn0 == 0 ? t : (turn1 == 0 ? t + 1 : (turn2 == 0 ? t + 2 : -1));
                    return t / 3;
                }
            }
        }
        cameFrom = HalfEdges[next].Twin;
        t = FirstOf(cameFrom);
    }
}

void TDelaunayMesh::SplitTriangle(int triangle, int site) {
    const int t = 3 * triangle;
    const int v0 = HalfEdges[t].Start, v1 = HalfEdges[t + 1].Start, v2 = HalfEdges[t + 2].Start;
    const int outer1 = HalfEdges[t + 1].Twin, outer2 = HalfEdges[t + 2].Twin;
    const int u = 3 * AddTriangle();
    const int w = 3 * AddTriangle();
    HalfEdges[t + 2].Start = site;
    HalfEdges[u].Start = v1;
    HalfEdges[u + 1].Start = v2;
    HalfEdges[u + 2].Start = site;
    HalfEdges[w].Start = v2;
    HalfEdges[w + 1].Start = v0;
    HalfEdges[w + 2].Start = site;
    Link(t + 1, u + 2);
    Link(u + 1, w + 2);
    Link(w + 1, t + 2);
    Link(u, outer1);
    Link(w, outer2);
    LastTriangle = triangle;
    LegalizeAround(t, 3);
}

// The site lies on the half-edge h from a to b, inside the triangle a, b, c
// and its neighbour b, a, d: four triangles c a p, b c p, a d p, d b p.
void TDelaunayMesh::SplitEdge(int h, int site) {
    const int twin = HalfEdges[h].Twin;
    const int a = HalfEdges[h].Start, b = HalfEdges[Next(h)].Start,
              c = HalfEdges[Previous(h)].Start;
    const int d = HalfEdges[Previous(twin)].Start;
    const int outerBC = HalfEdges[Next(h)].Twin, outerCA = HalfEdges[Previous(h)].Twin;
    const int outerAD = HalfEdges[Next(twin)].Twin, outerDB = HalfEdges[Previous(twin)].Twin;
    const int t = 3 * (h / 3);
    const int w = 3 * (twin / 3);
    const int u = 3 * AddTriangle();
    const int x = 3 * AddTriangle();
    const int layout[4][4] = {
        {t, c, a, outerCA}, {u, b, c, outerBC}, {w, a, d, outerAD}, {x, d, b, outerDB}};
    for (const auto& triangle : layout) {
        HalfEdges[triangle[0]].Start = triangle[1];
        HalfEdges[triangle[0] + 1].Start = triangle[2];
        HalfEdges[triangle[0] + 2].Start = site;
        Link(triangle[0], triangle[3]);
    }
    Link(t + 1, w + 2);
    Link(t + 2, u + 1);
    Link(u + 2, x + 1);
    Link(w + 1, x + 2);
    LastTriangle = t / 3;
    LegalizeAround(t, 4);
}

// Flips the sides opposite the site p just inserted until every one passes
// the in-circle rule, going counter-clockwise around p from the triangle
// whose first half-edge is t through the count triangles around p not yet
// checked. A flip replaces the triangle by two, both around p and unchecked;
// a side that passes stays, as the flips of the others do not touch it.
// Every triangle around p holds p as its third corner (the splits and flips
// place it there), so its first half-edge, from a to b, is the side opposite
// p.
void TDelaunayMesh::LegalizeAround(int t, int count) {
    const TMeshPoint p = Points[HalfEdges[t + 2].Start];
    TMeshPoint a = Points[HalfEdges[t].Start];
    TMeshPoint b = Points[HalfEdges[t + 1].Start];
    while (count > 0) {
        const int twin = HalfEdges[t].Twin;
        if (twin >= 0) {
            const TMeshPoint d = Points[HalfEdges[Previous(twin)].Start];
            if (FlipImproves(a, b, p, d)) {
                // t now holds a d p.
                Flip(t, twin);
                b = d;
                ++count;
                continue;
            }
        }
        // The next triangle around p shares the side b p; its third
        // half-edge runs from p to b.
        t = HalfEdges[t + 1].Twin - 2;
        a = b;
        b = Points[HalfEdges[t + 1].Start];
        --count;
    }
}

// The triangles a b p, whose first half-edge t runs from a to b, and b a d,
// of t's twin, become a d p in t's place and d b p in the twin's, each
// starting with the half-edge named first.
inline void TDelaunayMesh::Flip(int t, int twin) {
    const int b = HalfEdges[t + 1].Start, p = HalfEdges[t + 2].Start;
    const int d = HalfEdges[Previous(twin)].Start;
    const int outerPA = HalfEdges[t + 2].Twin, outerBP = HalfEdges[t + 1].Twin;
    const int outerAD = HalfEdges[Next(twin)].Twin, outerDB = HalfEdges[Previous(twin)].Twin;
    const int w = FirstOf(twin);
    HalfEdges[t + 1].Start = d;
    HalfEdges[w].Start = d;
    HalfEdges[w + 1].Start = b;
    HalfEdges[w + 2].Start = p;
    Link(t, outerAD);
    Link(t + 1, w + 2);
    Link(t + 2, outerPA);
    Link(w, outerDB);
    Link(w + 1, outerBP);
}

inline bool TDelaunayMesh::Precedes(const TMeshPoint& p, const TMeshPoint& q) {
    return p.X < q.X || (p.X == q.X && p.Y < q.Y);
}

// Whether the side a b of the triangle a, b, apex should give way to the
// side apex, across: across lies inside the circle, or on it while apex or
// across is the (X, Y)-first of the four.
inline bool TDelaunayMesh::FlipImproves(const TMeshPoint& a, const TMeshPoint& b,
                                        const TMeshPoint& apex, const TMeshPoint& across) {
    const int sign = FilteredInCircleSign(a.X, a.Y, b.X, b.Y, apex.X, apex.Y, across.X, across.Y);
    return sign != 0 ? sign > 0
                     : Precedes(Precedes(across, apex) ? across : apex, Precedes(b, a) ? b : a);
}

} // namespace floodlib
