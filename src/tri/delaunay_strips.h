#pragma once
// The build of a Delaunay mesh in vertical strips on the threads.

#include "tri/delaunay.h"

#include <atomic>
#include <vector>

namespace floodlib {

struct TSite;
struct TColumns;

class TStripBuild {
public:
    // Builds mesh from the sites (as for TDelaunayMesh) in the given number of
    // strips, at least two, with halos of haloSpacings average spacings.
    // Answers false where the triangles kept and found do not make the whole
    // mesh (mesh is then to be built otherwise).
    static bool Build(const std::vector<TSite>& sites, const int corners[4], int strips,
                      double haloSpacings, TDelaunayMesh* mesh);

private:
    struct TStrip;
    using THalfEdges = std::vector<TDelaunayMesh::THalfEdge>;
    // Per site: whether it lies at kept triangles, and whether at the border
    // of the kept ones; set by the strips at once.
    using TSiteStates = std::vector<std::atomic<unsigned char>>;

    static std::vector<TStrip> PlanStrips(const std::vector<TSite>& sites, const int corners[4],
                                          const TColumns& columns, int strips, double haloSpacings);
    static void BuildStrip(const std::vector<TSite>& sites, TStrip* strip);
    static void CompactKept(TStrip* strip, TSiteStates* state);
    static void JoinKept(std::vector<TStrip>* plan, int triangles, TDelaunayMesh* mesh);
    static std::vector<int> MatchOpen(const std::vector<int>& open, THalfEdges* whole);
    static bool AddTheRest(const std::vector<TSite>& sites, const int corners[4],
                           const TSiteStates& state, const std::vector<int>& boundary, int kept,
                           TDelaunayMesh* mesh);
};

} // namespace floodlib
