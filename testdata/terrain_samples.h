#pragma once
// The design of the triangulated terrain samples, shared by their writer.

#include "terrain_mesh.h"

#include <cstdint>
#include <vector>

// A sample point: X and Y in whole centimetres, Z in metres.
struct TTerrainPoint {
    long long X;
    long long Y;
    double Z;
};

// A triangulated terrain: its nodes (numbered from 1 in this order), its
// triangles and its hull, with the preamble that the hull file starts with.
struct TTinSample {
    std::vector<TTerrainPoint> Points;
    std::vector<TMeshTriangle> Triangles;
    std::vector<int> Hull;     // indices into Points, in the order of the hull polygon
    std::vector<int> NoHeight; // indices of the nodes written without height
    std::vector<int32_t> HullPreamble;
};

// The seeds under which the samples have the counts the suites expect:
// the node order of dgm.shp / dgmtin and the layout of dgmtin2.
constexpr uint64_t kTinOrderSeed = 5;
constexpr uint64_t kSmallTinSeed = 21;

TTinSample TinSample(uint64_t orderSeed);
TTinSample SmallTinSample(uint64_t seed);
