#pragma once
// The quick-look of a flood map: a PNG image of the terrain's hillshade with
// the water classes in blues and the traces and dams on it.

#include "extent/mesh_graph.h"
#include "extent/rasterize.h"

#include <string>
#include <vector>

namespace floodlib {

class TErgebnisPolygonList;
class TProfil;

// Longest side of the preview (pixels).
constexpr int kPreviewLongestSide = 1600;
// How much the hillshade exaggerates the heights: flood plains are flat.
constexpr double kPreviewExaggeration = 3;

// Writes the PNG fileName through GDAL, of the box of the triangles
// (MeshTriangles), its longer side kPreviewLongestSide pixels at most and
// its pixels square, on multiples of their size: the hillshade of the
// ground (the nodes' Z, linear over the triangles; light from the
// north-west, heights exaggerated kPreviewExaggeration times) in greys,
// white beyond the mesh; over it every pixel whose centre lies inside the
// rings of a water class (Diff >= 0; TRingScan's rule) in that class's blue,
// from light for the shallowest class to dark for the deepest, shaded by the
// hillshade; the dry classes (Diff < 0) are not drawn. Then the traces as
// dark red lines of 2 pixels and the dams as black lines of 3 pixels (their
// vertices in cm). Error 4702 when GDAL fails to write the file (what it
// left is removed).
void WritePreview(const TMeshGraph& graph, const std::vector<TMeshTriangle>& triangles,
                  const TErgebnisPolygonList& rings, const std::vector<const TProfil*>& traces,
                  const std::vector<const TProfil*>& dams, const std::string& fileName);

} // namespace floodlib
