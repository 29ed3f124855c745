#pragma once
// The shapefile writers: a boundary polygon, the result polygons grouped by
// water depth, the terrain nodes with height, water level and depth (as a
// plain dump, and as the flood computation's node layer), and the mesh
// elements.
// Each writes the projection file beside its output first (SavePrj), then
// creates the ".shp", ".shx" and ".dbf" of fileName's base name (names as
// given, with '\' allowed as separator) and converts centimetres to metres.
//
// Errors (WriteError, thrown): 4201 "Kann Datei '%s' nicht zum Schreiben
// öffnen\n" when the table or the shapefile cannot be created (whatever was
// created stays), 4204 "Kann bei Datei '%s' das Attribut '<name>' nicht
// erzeugen\n" when a column cannot be added. A failed write inside the
// shapefile layer is a critical error of the "shape" module. Whatever ends a
// writer, the files it created are closed first, so their headers are
// written. debug (0 to 9) only sets the amount of progress output. Each
// returns true.

#include "tools/wsp.h"

#include <cstdint>
#include <string>
#include <vector>

namespace floodlib {

class TXYZList;
class TNodeList;
class TErgebnisPolygonList;
class TElementList;

// One SHPT_POLYGON record: the points in their order and the first point
// once more (not reoriented), with the column "ID" (integer, 10) = 0. A
// polygon without points is written as one null shape.
bool SaveBoundaryPolygon(const std::string& fileName, TXYZList* polygon, int debug);

// Rings under one square metre are dropped first. Then one SHPT_POLYGON
// record per distinct Diff, in the order the depths first occur, with every
// ring of that depth as one closed part (rewound: outer rings clockwise,
// holes anticlockwise) and the column "DIFF" (double, 12, 4) = Diff in metres.
// Afterwards every ring's Diff is kNoDiff; a ring whose Diff is not a number
// is never written.
bool SaveResultPolygons(const std::string& fileName, TErgebnisPolygonList* polygons, int debug);

// One SHPT_POINT record per node in list order, except the corner nodes of
// the triangulation (Z kCornerNodeZ), with the columns "Topo" (Z), "Wsp" and
// "Depth" (Wsp − Z; both 0.0 for a node without water level), each double,
// 10, 2, in metres.
bool SaveNodes(const std::string& fileName, TNodeList* nodes, int debug);

// The level transfer's work lists at debug 9 (TransferWsp) as node layers in
// the working folder, each overwritten at every step: the front as
// "temp1.shp", the candidates as "temp2.shp" (SaveNodes, at debug 8).
class TTransferNodeFiles : public TTransferObserver {
public:
    void ShowFront(TNodeList* front) const override;
    void ShowCandidates(TNodeList* candidates) const override;
};

// The node layer of a flood computation: the records of SaveNodes with the
// columns "Topo" (Z), "Wsp" (the level of levels, NULL for a node without
// one) and "Depth" (Wsp − Z for a wet node with a level, NULL for every other
// node), each double, 10, 2, in metres, and "Nass" (integer, 1) = 1 for a wet
// node, 0 for a dry one. levels[i] (cm, kNoWsp for none) and wet[i] belong to
// the i-th node of the list (corner nodes included); a node beyond the end of
// levels has no level, one beyond the end of wet is dry. With the wet nodes
// of a flood computation the layer shows a depth only where its result
// polygons show water: a dry node whose level lies above its ground (behind
// a dam) shows its level but no depth. Progress "->Speichern der Knoten mit
// Wasserständen gestartet" and the counter lines of SaveNodes.
bool SaveSolutionNodes(const std::string& fileName, TNodeList* nodes,
                       const std::vector<int>& levels, const std::vector<uint8_t>& wet, int debug);

// One SHPT_POLYGON record per element of Type 1 or 2 in list order: its
// corners in their order and the first once more (not reoriented), with the
// column "ID" (integer, 10) = the element's number among those written,
// from 1. Deleted elements (Type 0) are left out.
bool SaveElementPolygons(const std::string& fileName, TElementList* elements, int debug);

} // namespace floodlib
