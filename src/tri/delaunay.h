#pragma once
// The Delaunay triangulation of the triangulation's sites, built by inserting
// them one by one, in rounds of growing size along a space-filling curve
// (the mesh is the same for every order). Every in-circle decision is
// the exact sign; four co-circular sites are decided for the diagonal at the
// (X, Y)-first of them, so that every co-circular polygon is fanned out from
// its (X, Y)-first corner. This is the triangulation that the third-site
// search of TTriangulationSites chooses triangle by triangle, so the
// advancing front can read each triangle here in constant time.
// The triangulation is local: a triangle belongs to it exactly when its
// circumcircle holds no site inside and the tie-break picks it among the
// sites on the circle. So a large set is triangulated in vertical strips on
// the threads, each strip keeping the triangles whose circles lie well within
// its sites, and the few left at the seams and the outline are taken from the
// triangulation of the sites around them (see delaunay_strips.cpp).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace floodlib {

struct TSite;

// Whether site id is one of the four corner sites.
inline bool IsCornerId(const int corners[4], int id) {
    return id == corners[0] || id == corners[1] || id == corners[2] || id == corners[3];
}

// The sites a mesh is built of, by their ids in the mesh: the corners first,
// then the others; without Others the mesh's ids are the site ids.
struct TMeshSiteIds {
    const int* Corners = nullptr;
    const int* Others = nullptr;
    size_t Count = 0;

    int operator[](size_t id) const {
        return Others == nullptr ? int(id) : (id < 4 ? Corners[id] : Others[id - 4]);
    }
};

// The room for the order of insertion: its sort keys and their second
// buffer, for count sites where reserved for count.
struct TInsertionRoom {
    std::vector<uint64_t> Keys;
    std::vector<uint64_t> Spare;
};

// A strip holds the sites this many average spacings beyond its core on
// either side, so that the circles of nearly all triangles at its core lie
// within them.
constexpr double kStripHaloSpacings = 6;

// The strips a mesh of siteCount sites is built in: one (the sites inserted
// one by one on the calling thread) for one thread or a small set, else one
// per thread.
int MeshStripCount(size_t siteCount);

class TDelaunayMesh {
public:
    // Triangulates the sites inside the square of the four corner sites
    // corners (ids in the order lower left, upper left, upper right, lower
    // right). Every other site lies strictly inside the square, no two sites
    // share a place and all coordinate differences are below kExactSpan.
    // Built in MeshStripCount(sites.size()) strips.
    TDelaunayMesh(const std::vector<TSite>& sites, const int corners[4]);
    // The same in the given number of strips, each with the given halo; the
    // triangles are the same for every number, halo and thread count, only
    // their order differs.
    TDelaunayMesh(const std::vector<TSite>& sites, const int corners[4], int strips,
                  double haloSpacings = kStripHaloSpacings);

    // Whether the mesh was built in strips: with one strip, or where too few
    // triangles were kept in the strips, the sites were inserted one by one.
    bool FromStrips = false;
    // The sites, corners included, whose triangles were not all kept in the
    // strips and were triangulated once more (0 where not built in strips).
    size_t RestSites = 0;

    int TriangleCount() const { return Triangles; }

    // The half-edge from site from to site to, or -1; scans the whole mesh.
    int FindHalfEdge(int from, int to) const;

    // Half-edges run counter-clockwise around their triangle: h, Next(h),
    // Next(Next(h)); the triangle lies on the left of each of them.
    static int Next(int h) { return h % 3 == 2 ? h - 2 : h + 1; }
    static int Previous(int h) { return h % 3 == 0 ? h + 2 : h - 1; }
    // The site where h starts.
    int Start(int h) const { return HalfEdges[h].Start; }
    // The site of h's triangle that is not on h.
    int Apex(int h) const { return HalfEdges[Previous(h)].Start; }
    // The half-edge of the opposite direction, in the triangle on the other
    // side; -1 on the outline of the square.
    int Twin(int h) const { return HalfEdges[h].Twin; }
    // Starts loading the triangle of h, which is read a little later.
    void Prefetch(int h) const {
        const int first = FirstOf(h);
        __builtin_prefetch(&HalfEdges[first]);
        __builtin_prefetch(&HalfEdges[first + 2]);
    }

private:
    friend class TStripBuild;

    TDelaunayMesh() = default;
    // Inserts the sites of ids one by one; corners are their ids in the mesh,
    // which keeps these ids.
    void BuildInOrder(const std::vector<TSite>& sites, const TMeshSiteIds& ids,
                      const int corners[4]);
    // The mesh's ids of the sites in the order of insertion, the corners
    // first, in siteOfRank, sorted in room.
    static void InsertionRanks(const std::vector<TSite>& sites, const TMeshSiteIds& ids,
                               const int corners[4], TInsertionRoom* room,
                               std::vector<int>* siteOfRank);
    // Inserts the sites in the order of siteOfRank.
    void BuildOnRanks(const std::vector<TSite>& sites, const TMeshSiteIds& ids,
                      const std::vector<int>& siteOfRank);

    // The first half-edge of h's triangle.
    static int FirstOf(int h) { return h - h % 3; }

    struct TMeshPoint {
        int X;
        int Y;
    };

    void StartWithSquare();
    void Insert(int site);
    int Locate(int site, int* onEdge) const;
    void SplitTriangle(int triangle, int site);
    void SplitEdge(int h, int site);
    void LegalizeAround(int t, int count);
    void Flip(int t, int twin);
    // Whether p comes before q in (X, Y) order.
    static bool Precedes(const TMeshPoint& p, const TMeshPoint& q);
    static bool FlipImproves(const TMeshPoint& a, const TMeshPoint& b, const TMeshPoint& apex,
                             const TMeshPoint& across);
    int AddTriangle();
    void Link(int h, int twin);

    // The plane coordinates of the sites by rank (the corners first, then the
    // others in the order of insertion), while the mesh is built.
    std::vector<TMeshPoint> Points;
    // Per half-edge: its start site, and its twin or -1; the three half-edges
    // of a triangle lie together.
    struct THalfEdge {
        // Left unset: the builds write every half-edge they keep, and the
        // storage is not cleared first.
        THalfEdge() {}
        THalfEdge(int start, int twin) : Start(start), Twin(twin) {}
        int Start;
        int Twin;
    };
    std::vector<THalfEdge> HalfEdges;
    int Triangles = 0;
    int LastTriangle = 0;
};

} // namespace floodlib
