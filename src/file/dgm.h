#pragma once
// The terrain model (DGM) readers. Every reader appends new nodes (water
// level -999999, coordinates and heights converted from metres to whole
// centimetres) to the caller's node list, which owns them; the meshed
// formats also append elements to the caller's element list. A boundary
// polygon with more than two points limits the area: only points inside it
// or on its outline are loaded, numbered without gaps. Every failure is
// reported with WriteError (or WriteCriticalError) and throws; nodes and
// elements read before it stay in the lists.

#include <cstdio>
#include <string>

namespace floodlib {

class TNodeList;
class TElementList;
class TXYZList;

// Empties both lists, reads fileName with the reader of its extension
// (.ADF, .2DM, .GRD/.ASC, .XYZ/.TXT, .SHP, in any letter case) and removes
// duplicate nodes. A file of any other name is read as a raster through
// GDAL (GeoTIFF, VRT mosaics, ...: band 1, a node at the centre of every
// cell with data, numbered as the ESRI grid reader numbers them, only the
// blocks that meet the boundary's bounding box read) when floodlib is built
// with GDAL and GDAL opens or recognises it; otherwise it is error 1222.
// Null lists are critical errors. Returns true.
bool LoadDgm(const std::string& fileName, TNodeList* nodes, TElementList* elements,
             TXYZList* boundary, int debug);

// A text file of one header line and then x y z in metres per line (blanks
// or tabs between, a comma counts as decimal point); blank lines are
// skipped. Errors 2201 (cannot open), 2298 (no header line), 2297 (a line
// without three numbers). Returns true.
bool LoadDgmXyz(const std::string& fileName, TNodeList* nodes, TXYZList* boundary, int debug);

// An ESRI ASCII grid: one node at the centre of every cell whose value is
// not the NODATA value, rows from the north, each from the west. Errors
// 2201, 2298 (a header line or a value missing), 2215 (a header line
// without its keyword and number), 3209 (ncols or nrows not positive, or
// more than 2^31 - 1 cells), 3211 (cellsize not positive). Returns true.
bool LoadDgmGrd(const std::string& fileName, TNodeList* nodes, TXYZList* boundary, int debug);

// A triangulated terrain directory (the directory part of fileName holds
// tnxy.adf, tnz.adf, tnod.adf and, without a boundary, thul.adf). Nodes keep
// their TIN numbers; a node shared by several triangles is created once.
// Triangles with a node without height, outside the area's box, or whose
// centroid lies outside the area (the boundary, else the hull) are skipped.
// Errors 2201, 2226 and 2227 (node data missing). Returns true.
bool LoadDgmTin(const std::string& fileName, TNodeList* nodes, TElementList* elements,
                TXYZList* boundary, int debug);

// A point shapefile (POINT, POINTZ or POINTM) with its dBASE table; the
// height comes from the first column named Z, z, Topo, TOPO, topo, mNN,
// Höhe, Hoehe or HOEHE, or from the points of a POINTZ file. Errors 2201,
// 2204, 2205, 2206, 2207, 2209, 2213; warning 2219 when a POINTZ file also
// has a height column (the column wins). Both files are closed on every
// path. Returns true.
bool LoadDgmShp(const std::string& fileName, TNodeList* nodes, TXYZList* boundary, int debug);

// A 2DM mesh (first line MESH2D; ND, E3T and E4Q lines in any order).
// Elements naming a missing node are skipped; with a boundary, elements
// with an edge midpoint outside it get Type 0. Errors 2201, 2298 (header
// missing or wrong), 2297 (an ND, E3T or E4Q line with too few numbers).
// Leaves the node list sorted by number. Returns true.
bool LoadDgm2dm(const std::string& fileName, TNodeList* nodes, TElementList* elements,
                TXYZList* boundary, int debug);

// The open coordinate and height files of a TIN and their names.
struct TTinNodeFiles {
    FILE* Xy;
    FILE* Z;
    const char* XyName;
    const char* ZName;
};

// Reads node n (counted from 1) of a TIN from its open coordinate and height
// files into *x, *y, *z (cm). False when the node has no height (a value
// above 1e30, below -1e30 or not a number). Errors 2226 and 2227 when its
// data cannot be read, also for n <= 0; error 3250 naming the file, the node
// and the value when a value does not fit in centimetres.
bool ReadTinNode(const TTinNodeFiles& files, int n, int* x, int* y, int* z);

} // namespace floodlib
