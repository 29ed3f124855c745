#pragma once
// The mesh as flat arrays for the flood computation: nodes by their position
// in the node list, edges by their position in the edge list, the edges
// around every node, and the crossings of the edges with line objects
// (cross-section traces, dams).

#include "tools/wsp.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace floodlib {

class TNode;
class TNodeList;
class TElement;
class TElementList;
class TEdgesByFrom;
class TEdgeList;
class TProfil;
class TProfilList;

// A water level (cm, kNoWsp for none) per node index: the levels of one
// flood beside the mesh, which the mesh's nodes do not hold.
using TNodeLevels = std::vector<int>;

// The nodes of a node list by position, borrowed from its array.
struct TNodeArray {
    TNode* const* Data = nullptr;
    size_t Count = 0;
    TNode* operator[](size_t v) const { return Data[v]; }
    size_t size() const { return Count; }
};

// Node index = position in the node list; edge index = position in
// TEdgeList::Edges. Borrows the nodes and the node list's array, which must
// not change while the graph is used; holds no pointer to the edges.
class TMeshGraph {
public:
    // Rebuilds every array from the nodes and the edges. Nodes are found by
    // number while the numbers follow the list order or are dense, else (and
    // for a number taken twice) by address. Throws the critical error of the extent module (line
    // 1161) for an edge with a node outside the list.
    void Build(TNodeList* nodes, const TEdgeList* edges);
    // Builds every array from the elements, with the edges, their order and
    // their direction that BuildEdgeList gives and its progress lines, but
    // without the edge list: clears the nodes' edge index, sets Type 0 for
    // elements with a corner node and passes over elements of Type 0; the
    // elements that give edges are kept by their corners and sides
    // (ForEachElement). Throws the critical errors of the TEdge constructor,
    // of the extent module (line 1161) for an element with a node outside
    // the list and, at debug 9, for a reverse edge (line 1162, possible only
    // with repeated node numbers).
    void BuildFromElements(TNodeList* nodes, TElementList* elements, int debug);

    int NodeCount() const { return static_cast<int>(Node.size()); }
    int EdgeCount() const { return static_cast<int>(From.size()); }
    // The index of a node of the list; -1 for a node the graph does not know.
    int IndexOf(const TNode* node) const;
    // The other end of edge e seen from node index v.
    int Across(int e, int v) const { return From[e] ^ To[e] ^ v; }
    // Plane length of edge e (cm).
    double Length(int e) const;
    // Calls visit(const TGraphElement&) for every element that gave edges
    // (BuildFromElements), in list order; for none after Build.
    template <typename F> void ForEachElement(F visit) const {
        ForEachElement(0, ElementCount(), visit);
    }
    // The same for the elements from begin up to, not including, end.
    template <typename F> void ForEachElement(size_t begin, size_t end, F visit) const;
    size_t ElementCount() const { return ElementType.size(); }

    // The nodes in list order.
    TNodeArray Node;
    // Their coordinates (cm), copied so that walks over the edges stay in
    // flat memory.
    std::vector<int> X;
    std::vector<int> Y;
    // The two node indexes of every edge (From = Node1 of the edge).
    std::vector<int> From;
    std::vector<int> To;
    // The edges around node v are Around[First[v]] .. Around[First[v + 1] - 1].
    std::vector<int> First;
    std::vector<int> Around;
    // Per element that gave edges, in list order: its Type.
    std::vector<uint8_t> ElementType;
    // Per such element the edges of its sides, side k from corner k to
    // corner k + 1: three for a triangle, for a quadrilateral (Type 2) its
    // four sides and its four corners (node indexes; the sides of a folded
    // quadrilateral do not tell its corners).
    std::vector<int> ElementSides;

private:
    friend class TParallelEdges;

    void IndexNodes(TNodeList* nodes);
    // IndexOf, with the critical error (line 1161) for a node not known.
    int KnownIndexOf(const TNode* node) const;
    // IndexOf for a node known to be in the list.
    int ListedIndexOf(const TNode* node) const;
    // First and Around from From and To.
    void LinkAround();
    // The node that edges s and t share (s and t join three distinct nodes).
    int SharedNode(int s, int t) const {
        return From[s] == From[t] || From[s] == To[t] ? From[s] : To[s];
    }
    int AddSide(TNode* const* nodes, int* index, int p, int q, TEdgesByFrom* found);
    void AddElementSides(const TElement* element, TEdgesByFrom* found);
    // BuildFromElements element by element, for what the threads leave to it.
    void AddEdgesInOrder(TElementList* elements, int debug);
    // Room in ElementType and ElementSides for every element not of Type 0.
    void ReserveElements(const TElementList& elements);
    void CheckNoReverseEdges(const TEdgesByFrom& found) const;

    // Whether node v has the number FirstNr + v.
    bool InOrder = false;
    long long FirstNr = 0;
    // Node number -> index otherwise, while the numbers are dense enough.
    std::vector<int> IndexByNr;
    // Node -> index otherwise.
    std::unordered_map<const TNode*, int> IndexByNode;
};

// An element of the graph: Type, corner node indexes and side edges (side k
// from Corner[k] to Corner[k + 1]), Count of each (4 for Type 2, else 3).
struct TGraphElement {
    int Type;
    int Count;
    int Corner[4];
    int Side[4];
};

template <typename F> void TMeshGraph::ForEachElement(size_t begin, size_t end, F visit) const {
    TGraphElement element;
    // Three sides per element before begin, eight for a quadrilateral.
    size_t at = 3 * begin + 5 * static_cast<size_t>(std::count(ElementType.begin(),
                                                               ElementType.begin() + begin, 2));
    for (size_t e = begin; e < end; ++e) {
        const uint8_t type = ElementType[e];
        element.Type = type;
        element.Count = type == 2 ? 4 : 3;
        for (int k = 0; k < element.Count; ++k) {
            element.Side[k] = ElementSides[at + k];
        }
        if (type == 2) {
            for (int k = 0; k < 4; ++k) {
                element.Corner[k] = ElementSides[at + 4 + k];
            }
            at += 8;
        } else {
            // Corner k lies on the sides before and after it.
            for (int k = 0; k < 3; ++k) {
                element.Corner[k] = SharedNode(element.Side[(k + 2) % 3], element.Side[k]);
            }
            at += 3;
        }
        visit(static_cast<const TGraphElement&>(element));
    }
}

// The node each trace's level transfer starts from, found once for every
// flood while the nodes have their index (FindNearestNode at the trace's
// crossing with the axis); traces that cross no axis have none.
using TTraceStarts = std::unordered_map<const TProfil*, TNearestNode>;

// The graph's edges at a node for TransferWsp, latest edge first as in the
// nodes' edge index that BuildEdgeList makes; nothing for a node the graph
// does not know. The start of a trace from starts where given, else from
// the nodes' index. Borrows the graph and the starts.
class TGraphEdgeWalk : public TEdgeWalk {
public:
    explicit TGraphEdgeWalk(const TMeshGraph* graph, const TTraceStarts* starts = nullptr)
        : Graph(graph), Starts(starts) {}
    void ForEachEdge(TNode* node, const std::function<bool(TNode*, TNode*)>& visit) const override;
    TNearestNode NearestNode(TNodeList* nodes, const TProfil* trace, double x,
                             double y) const override;

private:
    const TMeshGraph* Graph;
    const TTraceStarts* Starts;
};

// An edge that crosses a line object: the edge index and the position of the
// line in the list searched.
struct TLineCrossing {
    int Edge;
    int Line;
};

// Every pair of an edge and a line it crosses (end points included, so an
// edge that only touches a line, or a node lying on it, counts), ordered by
// edge, then line. Lines without two vertices cross nothing. Uses a bucket
// grid over the nodes, so the work grows with the edges plus the length of
// the lines. Passes on the errors of Calc2Schnitt.
std::vector<TLineCrossing> FindCrossings(const TMeshGraph& graph,
                                         const std::vector<const TProfil*>& lines);

// The lines of a profile list that have vertices, in station order.
std::vector<const TProfil*> LinesOf(const TProfilList* profiles);

// Per edge: 1 when the edge is one of the crossings.
std::vector<uint8_t> CrossedEdges(const TMeshGraph& graph,
                                  const std::vector<TLineCrossing>& crossings);

// Per node: 1 when the node lies exactly on one of the lines that an edge of
// it crosses.
std::vector<uint8_t> NodesOnLines(const TMeshGraph& graph,
                                  const std::vector<TLineCrossing>& crossings,
                                  const std::vector<const TProfil*>& lines);

// Whether (x, y) lies exactly on the polyline (cm).
bool LiesOnLine(const TProfil* line, int x, int y);

} // namespace floodlib
