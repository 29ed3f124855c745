#pragma once
// What the terrain model readers share besides their text files
// (file/text_file.h): the boundary filter and the new terrain node.

#include "file/text_file.h"

namespace floodlib {

class TNodeList;
class TXYZList;
struct TValuePlace;

// The boundary limits the area only with more than two points.
bool UsesBoundary(const TXYZList* boundary);

// True when (x, y) is inside or on a boundary that limits the area, or when
// none does.
bool InsideBoundary(const TXYZList* boundary, int x, int y);

// Appends a node without water level.
void AddTerrainNode(TNodeList* nodes, int nr, int x, int y, int z);

// Converts the point (x, y, z) from metres to centimetres (x first; a value
// beyond the int range is the error of place, thrown) and, when it lies
// inside the boundary, appends it as node nr; answers whether it did.
bool AddTerrainPoint(TNodeList* nodes, const TXYZList* boundary, int nr, double x, double y,
                     double z, const TValuePlace& place);

} // namespace floodlib
