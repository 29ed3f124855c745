#include "file/dgm_read.h"

#include "xy/nodes.h"
#include "xy/points.h"

bool UsesBoundary(const TXYZList* boundary) {
    return boundary != nullptr && boundary->size() > 2;
}

bool InsideBoundary(const TXYZList* boundary, int x, int y) {
    return !UsesBoundary(boundary) || boundary->LocatePoint(x, y) != 0;
}

void AddTerrainNode(TNodeList* nodes, int nr, int x, int y, int z) {
    nodes->Add(new TNode(nr, x, y, z, kNoWsp));
}
