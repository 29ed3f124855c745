#pragma once
// Advancing-front Delaunay triangulation of the terrain nodes.
//
// The nodes, with four corner nodes around them, become sites (sites.h): a
// flat copy in the order of a grid's cells, of nodes at one place only the
// first. An advancing front starts from the left side of the corner square
// and takes its edges in the order appended, each giving the triangle on its
// side that has none yet; the third node of a triangle is the one the search
// of the sites chooses (empty circle, probe circle, node numbers, a fixed
// tie-break). Two fronts make this one sequence (fronts.h). Where the
// predicates are exact and every other site lies strictly inside the square
// of the corner sites, the Delaunay mesh of the sites (delaunay.h) supplies the triangles: the
// mesh front reads each one in constant time, and the search only checks that
// the mesh's third site is among its candidates. Where it is not, the search
// decides: finding no site, it leaves the edge as the search front would;
// finding one, it ends the mesh front, whose triangles are dropped, and the
// search front makes all triangles from the start, as it does alone where the
// mesh does not apply. When the element list has room for all of the mesh's
// triangles, they wait as keys (made_triangles.h: node list positions, from
// 2^20 nodes on site ids into a table of the nodes by site) and become
// elements once the mesh and the sites are freed; otherwise, and in the
// search front, each becomes an element at once.

namespace floodlib {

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

} // namespace floodlib
