#pragma once
// The advancing fronts that make the triangles of the sites, and the choice
// between them. Both start from the left side of the corner square and
// process their edges in the order appended, each edge giving the triangle on
// its side that has none yet, so both make the same triangles in the same
// order. The search front finds every third site with the search of the
// sites; the mesh front reads it from the Delaunay mesh and asks the search
// only to confirm it, handing over to the search front where the search
// disagrees.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace floodlib {

class TDelaunayMesh;
class TElementList;
class TMadeTriangles;
class TTriangulationSites;

// The elements reserved per node, and the front edges reserved per element.
constexpr double kElementsPerNode = 2.2;

// Where the triangles of a front go, and so how they become elements.
struct TElementSink {
    enum class TMode : uint8_t {
        // Each triangle becomes an element of Elements at once.
        AtOnce,
        // The triangles wait in Waiting as the node list positions of their
        // nodes.
        ByNodePosition,
        // The triangles wait in Waiting as the ids of their sites.
        BySiteId,
    };

    TElementList* Elements;
    TMadeTriangles* Waiting;
    TMode Mode;

    // Takes the triangle of the sites a, b, c (counter-clockwise).
    void Add(const TTriangulationSites& sites, int a, int b, int c) const;
    // The elements in the list and the triangles waiting.
    size_t Count() const;
    // The same list and store, with each triangle an element at once.
    TElementSink AtOnce() const { return {Elements, Waiting, TMode::AtOnce}; }
};

// What a front triangulates: the sites, the ids of the corner sites (lower
// left, upper left, upper right, lower right), the number of nodes in the
// list with the corner nodes, on which the edges reserved and the progress
// lines' estimate rest, and the debug level (progress lines every second from
// 2 on, every five seconds below; from 8 on the search front checks every new
// side).
struct TFrontTask {
    const TTriangulationSites& Sites;
    std::array<int, 4> Corners;
    size_t NodeCount;
    int Debug;
};

// What a front made: whether each triangle, in the order made, has a corner
// node, and the number of edges the front held.
struct TFrontResult {
    std::vector<uint8_t> WithCorner;
    size_t Edges = 0;
};

// Whether the mesh can supply the triangles: the sites' predicates are exact
// and every other site lies strictly inside the corner square.
bool MeshApplies(const TTriangulationSites& sites, const std::array<int, 4>& corners);

// The triangles with the search for every third site.
TFrontResult RunSearchFront(const TFrontTask& task, const TElementSink& sink);

// The triangles read from the mesh. The mesh's third site stands wherever it
// is among the search's candidates; elsewhere the search decides, and where
// it then finds a site the mesh no longer applies: nothing is answered, the
// elements added are deleted and the waiting triangles dropped.
std::optional<TFrontResult> RunMeshFront(const TFrontTask& task, const TDelaunayMesh& mesh,
                                         const TElementSink& sink);

// The triangles of the task into sink, with the progress lines of the front,
// answering for each whether it has a corner node. Where the mesh applies,
// the mesh front makes them, its triangles waiting in the sink's mode when
// the element list has room for all of them and each an element at once
// otherwise; should it hand over, and where the mesh does not apply, the
// search front makes them all, each an element at once. The mesh is gone
// when it returns.
std::vector<uint8_t> MakeFrontTriangles(const TFrontTask& task, const TElementSink& sink);

} // namespace floodlib
