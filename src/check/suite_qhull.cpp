#include "check/check.h"
#include "check/suites.h"
#include "tools/hull.h"
#include "xy/points.h"

#include <initializer_list>
#include <utility>

namespace floodlib {

namespace {

// Hull size of the points, appended with the vector's own push_back.
size_t HullSize(std::initializer_list<std::pair<int, int>> coordinates) {
    TXYZList* points = new TXYZList;
    for (const auto& xy : coordinates) {
        points->push_back(new TXYZ(xy.first, xy.second, 0));
    }
    TXYZList* hull = new TXYZList;
    ConvexHull(points, hull, 8);
    const size_t size = hull->size();
    delete points;
    // The hull only borrowed the points, which are gone with their list.
    hull->clear();
    delete hull;
    return size;
}

} // namespace

void TestQHull() {
    BeginSuite("Test Konvexe Hülle\n");
    RunCase("Test QHull 3 Knoten:", [] { return HullSize({{1, 1}, {2, 9}, {3, 5}}) == 3; });
    RunCase("Test QHull 5 Knoten:", [] {
        return HullSize({{1, 1}, {2, 9}, {3, 5}, {2, 4}, {5, 3}}) == 3;
    });
    RunCase("Test QHull 5 Knoten (Quadrat):", [] {
        return HullSize({{1, 1}, {3, 1}, {3, 3}, {1, 3}, {2, 2}}) == 4;
    });
    RunCase("Test QHull 5 Knoten (Raute):", [] {
        return HullSize({{1, 1}, {3, 1}, {2, 3}, {0, 3}, {2, 2}}) == 4;
    });
    EndSuite();
}

} // namespace floodlib
