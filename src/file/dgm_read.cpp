/*
 * Puts terrain points into the node list behind one boundary filter, which works in whole
 * centimetres, so metre values are converted before they are tested.
 */
#include "file/dgm_read.h"

#include "xy/nodes.h"
#include "xy/points.h"
#include "xy/units.h"

namespace floodlib {

bool UsesBoundary(const TXYZList* boundary) {
    return boundary != nullptr && boundary->size() > 2;
}

bool InsideBoundary(const TXYZList* boundary, int x, int y) {
    return !UsesBoundary(boundary) || boundary->LocatePoint(x, y) != 0;
}

void AddTerrainNode(TNodeList* nodes, int nr, int x, int y, int z) {
    nodes->Add(new TNode(nr, x, y, z, kNoWsp));
}

bool AddTerrainPoint(TNodeList* nodes, const TXYZList* boundary, int nr, double x, double y,
                     double z, const TValuePlace& place) {
    const int xCm = MetresToCm(x, place);
    const int yCm = MetresToCm(y, place);
    const int zCm = MetresToCm(z, place);
    // All three values are converted by now, so a point outside the boundary still raises the
    // range error.
    if (!InsideBoundary(boundary, xCm, yCm))
        return false;
    AddTerrainNode(nodes, nr, xCm, yCm, zCm);
    return true;
}

} // namespace floodlib
