#pragma once
// Water levels of the cross-section traces and their transfer onto the mesh
// nodes next to each trace.

#include "xy/achse.h"
#include "xy/nodes.h"
#include "xy/points.h"
#include "xy/profiles.h"

#include <functional>

namespace floodlib {

// Sets Wsp (cm) of every profile from levels (profiles without vertices,
// station and level only): the level of the same station, or the level
// interpolated linearly between the neighbouring stations, in integer
// arithmetic truncating toward zero. Throws error 2203 for a station outside
// the stations of levels (with an empty levels at the first profile).
void InterpolateWsp(TProfilList* profiles, const TProfilList* levels, int debug);

// Replaces the points of polygon by the convex hull of all vertices of all
// profiles (leftmost vertex first, clockwise, not closed; new points with Z
// 0, owned by polygon). Throws error 3205 for fewer than 2 profiles and the
// errors of ConvexHull (3221, 3222).
void BuildBoundaryPolygon(const TProfilList* profiles, TXYZList* polygon, int debug);

// What the level transfer shows of its work at debug 9: the two work lists
// of every step of the spreading from a trace, which only borrow their
// nodes. floodextent writes them as node layers (TTransferNodeFiles of
// file/writers.h).
class TTransferObserver {
public:
    virtual ~TTransferObserver() = default;
    // The front before the step: the nodes reached last, at first the node
    // nearest to the trace.
    virtual void ShowFront(TNodeList* front) const = 0;
    // The front's neighbours across no dam that may take the level.
    virtual void ShowCandidates(TNodeList* candidates) const = 0;
};

// Carries the level of every profile with a level onto the nodes: from the
// node nearest to the trace's crossing with the river axis along the mesh
// edges to the nodes that have an edge crossing the trace, never across an
// edge that crosses a dam, only to nodes without a level and, with wetOnly,
// only to nodes below the level. The nearest node itself takes the level
// whenever it lies below it. Every node reached by the spreading is appended
// to wetNodes, which only borrows them. nodes must carry its index (Sort)
// and the edge index of the undirected edge list. With wetOnly, afterwards
// every node above its level loses it. At debug 9 the work lists go to
// observer (when given) at every step. Throws error 3206 when the axis does
// not cross a trace with a level, 3230 when no node can be found near a trace
// (an empty node list or one without index), and passes on the errors of
// IntersectAxis, IntersectEdge and the observer.
void TransferWsp(TProfilList* profiles, TNodeList* nodes, TGewaesserAchseList* axes,
                 TProfilList* dams, TNodeList* wetNodes, bool wetOnly, int debug,
                 const TTransferObserver* observer = nullptr);

// The node nearest to a point as the level transfer finds it, and how often
// the search doubled its radius until then.
struct TNearestNode {
    TNode* Node = nullptr;
    int Doublings = 0;
};

// The node nearest to (x, y) in the list's index: the circles of radius
// 1 m, 2 m, 4 m ... until one holds a node (FindInCircle), of its nodes the
// nearest (the first of equal distances). Null for an empty list, and for a
// list without index once the radius has no finite value left.
TNearestNode FindNearestNode(TNodeList* nodes, double x, double y);

// The edges at a node as the level transfer walks them, and the node it
// starts from on a trace.
class TEdgeWalk {
public:
    virtual ~TEdgeWalk() = default;
    // Calls visit with the two nodes (Node1, Node2) of every edge at node,
    // one edge after the other, until visit answers true.
    virtual void ForEachEdge(TNode* node,
                             const std::function<bool(TNode*, TNode*)>& visit) const = 0;
    // The node nearest to (x, y), where trace crosses the axis:
    // FindNearestNode.
    virtual TNearestNode NearestNode(TNodeList* nodes, const TProfil* trace, double x,
                                     double y) const;
};

// The walk over the nodes' edge index (latest edge first).
class TEdgeIndexWalk : public TEdgeWalk {
public:
    void ForEachEdge(TNode* node, const std::function<bool(TNode*, TNode*)>& visit) const override;
};

// TransferWsp over the edges and from the nodes that walk answers instead of
// the nodes' edge index; the same result and the same lines for a walk that
// answers the edges in the order of the index and the nodes of
// FindNearestNode. nodes need their index (Sort) only for that search.
void TransferWsp(TProfilList* profiles, TNodeList* nodes, TGewaesserAchseList* axes,
                 TProfilList* dams, const TEdgeWalk& walk, TNodeList* wetNodes, bool wetOnly,
                 int debug, const TTransferObserver* observer = nullptr);

} // namespace floodlib
