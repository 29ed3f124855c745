#pragma once
// The terrain reader of rasters that GDAL opens (GeoTIFF, VRT mosaics of
// tiles, ...): present when floodlib is built with GDAL, and then the reader
// that LoadDgm tries for every file that is none of its own formats.

#include <string>

namespace floodlib {

class TNodeList;
class TXYZList;

// Reads band 1 of the raster fileName: one node at the centre of every cell
// that holds a number other than the band's NoData value (NaN cells are
// skipped as well), its height the cell value with the band's scale and
// offset applied, placed, rounded and numbered as LoadDgmGrd places, rounds
// and numbers the cells of an ESRI grid: rows in the raster's order (from
// the north), each row in its own order (from the west), nodes numbered
// from 1 without gaps. The cells are read block row by block row; with a
// boundary only the cells whose centres may lie in its bounding box, and so
// only the blocks that meet the box, and only nodes inside the boundary or
// on its outline are kept. The raster's coordinate system (its horizontal
// part) counts as a projection file read, in the ESRI form of a ".prj", or
// as the first projection's own text when it is the same system; a raster
// without one is only reported in the progress log.
// Returns false, having read nothing, when GDAL neither opens nor recognises
// the file. Errors 2240 (GDAL recognises the file but cannot open it, or
// cannot read its cells), 2241 (no band), 3260 (no georeference with cells
// parallel to the axes), 3209 (more than 2^31 - 1 cells to read), 3250 (a
// coordinate or height beyond the centimetre range). Returns true otherwise.
bool LoadDgmRaster(const std::string& fileName, TNodeList* nodes, TXYZList* boundary, int debug);

} // namespace floodlib
