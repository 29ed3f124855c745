#pragma once
// The flood rasters: the mesh's water depth and water level at the centre
// of every cell inside the rings of the water classes, written as
// cloud-optimised GeoTIFF through GDAL.

#include "extent/mesh_graph.h"
#include "extent/rasterize.h"

#include <string>
#include <vector>

namespace floodlib {

class TErgebnisPolygonList;

// The value of the cells without water in both rasters.
constexpr float kRasterNoData = -9999;
// Largest number of columns and of rows of a flood raster, and of its
// cells; more is error 4701.
constexpr long long kMostRasterSide = 1LL << 22;
constexpr long long kMostRasterCells = 1LL << 32;

// Whether a grid of a flood raster stays within those limits.
bool FitsRasterLimits(const TCellGrid& grid);

// Writes the depth raster depthFileName and the level raster levelFileName
// (m, Float32, NoData kRasterNoData, coordinates in m) as cloud-optimised
// GeoTIFF: tiles of 512 cells, DEFLATE with the floating-point predictor,
// overviews averaged down to the size of a tile.
//
// The cells are cellSizeM (m, above 0) wide, over the box of the rings of
// the water classes (Diff >= 0; the rings of the contouring before
// SaveResultPolygons empties their Diff), its edges moved outwards to
// multiples of the cell size; without such a ring the rasters are one
// NoData cell at the south-west corner of the mesh. A cell has a value
// exactly when its centre lies inside those rings by the even-odd rule over
// all of them (TRingScan's rule for a centre on a side). The value is the
// linear interpolation at the centre over the triangle of the contouring
// (ElementTriangles) that holds it: of depth (cm by node index, the
// contouring's depths, ContourDepths), never below 0, for the depth raster;
// of level (cm by node index; a node without level, kNoWsp, counts with its
// ground plus its depth) for the level raster. Only triangles with a corner
// of depth 0 or more count; a centre that lies in none of them (the rings'
// points are whole cm) takes the plane of one within 2 cm.
//
// projection is the text of the inputs' .prj (OGC or ESRI WKT, line end
// allowed); empty: the rasters get no coordinate system, and warning 4703
// when GDAL cannot read it. The raster is never held whole: strips of about
// a million cells go into an uncompressed temporary GeoTIFF "<file>.tmp"
// beside each file, which gets its overviews there and is removed after the
// copy to the cloud-optimised file; the two copies run side by side, each
// compressing with all of GDAL's threads. Error 4701 for a raster beyond the
// limits above, 4702 when GDAL fails to write a file (what it left of that
// file and the temporary files are removed).
void WriteFloodRasters(const TMeshGraph& graph, const std::vector<TMeshTriangle>& triangles,
                       const std::vector<int>& depth, const std::vector<int>& level,
                       const TErgebnisPolygonList& rings, double cellSizeM,
                       const std::string& projection, const std::string& depthFileName,
                       const std::string& levelFileName);

} // namespace floodlib
