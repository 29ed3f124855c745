#pragma once
// Advancing-front Delaunay triangulation of the terrain nodes.

class TNodeList;
class TElementList;
class TXYZList;

// Triangulates the nodes and appends the triangles (Type 1, counter-clockwise)
// to elements; earlier elements stay. The node list receives four corner
// nodes around the data (Z = kCornerNodeZ, no water level, consecutive numbers
// above MaxNr) and keeps them; its quadtree is rebuilt with them and its edge
// indexes are cleared. n distinct nodes give 2n + 2 triangles. Afterwards every
// element of the list that touches a corner node, and with a boundary polygon
// of at least one point every element with a side midpoint outside it, gets
// Type 0. Nodes at the place of an earlier node stay outside the mesh. debug
// (0 to 9) sets the amount of progress output; from 8 on the new triangle
// sides are checked against the existing ones.
// Throws error 1234 (nothing changed) for fewer than 3 nodes, the critical
// error of the tri module (lines 272, 276) when a consistency check fails, and
// the critical errors of CircumCircle and of the TEdge constructor.
// Always returns true.
bool Triangulate(TNodeList* nodes, TElementList* elements, TXYZList* boundary, int debug);
