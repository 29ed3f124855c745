#pragma once
// What the terrain model readers share: files that close on every path,
// the line buffer, the boundary filter and the new terrain node.

#include <cstdio>
#include <memory>
#include <string>

class TNodeList;
class TXYZList;

// fgets with this buffer reads at most 998 characters including the line
// feed; the rest of a longer line arrives as the next piece.
constexpr int kLineBufferSize = 999;

struct TFileClose {
    void operator()(FILE* file) const { std::fclose(file); }
};
using TFileHandle = std::unique_ptr<FILE, TFileClose>;

// Opens fileName (OpenFile) or reports error 2201 with name.
TFileHandle OpenForReading(const std::string& fileName, const char* mode, const std::string& name);

// The boundary limits the area only with more than two points.
bool UsesBoundary(const TXYZList* boundary);

// True when (x, y) is inside or on a boundary that limits the area, or when
// none does.
bool InsideBoundary(const TXYZList* boundary, int x, int y);

// Appends a node without water level.
void AddTerrainNode(TNodeList* nodes, int nr, int x, int y, int z);
