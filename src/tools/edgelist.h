#pragma once
// The undirected edges of a mesh, and the removal of duplicate nodes.

namespace floodlib {

class TNodeList;
class TElementList;
class TEdgeList;
class TElement;

// Whether one of the element's nodes is a corner node (Z -1000000).
bool HasCornerNode(const TElement* element);

// Whether the element gives its sides to the mesh edges: a switched-off
// element (Type 0) does not, and one with a corner node is switched off here.
bool GivesEdges(TElement* element);

// Empties edges (and the nodes' edge indexes) and fills them anew from the
// elements: one edge per pair of adjacent nodes, Node1 the one with the
// smaller number, IsBoundary true exactly for the edges of one element only,
// every edge indexed at both nodes. Elements with a corner node (Z -1000000)
// get Type 0 and contribute nothing, as do elements of Type 0. At debug 9 a
// reverse edge (possible only with repeated node numbers) throws the critical
// error of the tools module (line 1556).
void BuildEdgeList(TNodeList* nodes, TElementList* elements, TEdgeList* edges, int debug);

// Deletes every node that lies at exactly the place of a node earlier in the
// list. With elements (not null, not empty) only the nodes used as Node1 to
// Node3 of an element are examined; the elements are redirected to the
// surviving node, and afterwards every element with a repeated node gets
// Type 0. Node number 0 marks a node for deletion: once a duplicate was
// found, nodes numbered 0 are deleted too, except those an element still
// uses. Without elements every node is examined. Rebuilds the node list's
// quadtree.
void RemoveDuplicateNodes(TNodeList* nodes, TElementList* elements, int debug);

} // namespace floodlib
