#pragma once
// What the terrain model readers share besides their text files
// (file/text_file.h): the boundary filter and the new terrain node.

#include "file/text_file.h"

class TNodeList;
class TXYZList;

// The boundary limits the area only with more than two points.
bool UsesBoundary(const TXYZList* boundary);

// True when (x, y) is inside or on a boundary that limits the area, or when
// none does.
bool InsideBoundary(const TXYZList* boundary, int x, int y);

// Appends a node without water level.
void AddTerrainNode(TNodeList* nodes, int nr, int x, int y, int z);
