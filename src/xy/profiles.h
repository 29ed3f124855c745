#pragma once
// Cross-section profiles: polylines across the river at a station, with the
// distance of every vertex along the line, and the profile set ordered by
// station. A profile is also a line structure (dam, ditch, pipe) or a bare
// water level at a station without any vertex.

#include "xy/nodes.h"
#include "xy/points.h"

#include <set>

namespace floodlib {

class TEdge;
class TGewaesserAchseList;

// A vertex of a polyline: a point (cm) with its distance along the line from
// the first vertex (cm, summed over the segments).
class TPoint : public TXYZ {
public:
    TPoint(int x, int y, int z, int meter) : TXYZ(x, y, z), Meter(meter) {}

    int Meter;
};

// The Meter of a vertex at (x, y) (cm) that follows last along a line at
// distance (cm): last's Meter plus distance plus 0.5, truncated. Error 3255
// naming the vertex when the line grows beyond the int range of centimetres.
int NextMeter(const TPoint* last, double distance, int x, int y);

// Orders vertices by Meter (exact integer comparison).
struct TPointCompMeter {
    bool operator()(const TPoint* a, const TPoint* b) const { return a->Meter < b->Meter; }
};

// The vertices of a polyline from its start to its end; two vertices with
// equal Meter cannot both be members. Owns its vertices: the destructor
// deletes them, so deleting the list deletes the vertices too.
class TPointList : public std::set<TPoint*, TPointCompMeter> {
public:
    TPointList() = default;
    ~TPointList();
    TPointList(const TPointList&) = delete;
    TPointList& operator=(const TPointList&) = delete;
};

// A cross-section trace (or line structure, or water level) at a station.
// Owns its PointList.
class TProfil {
public:
    // station in 1/10000 km, wsp in cm (kNoWsp for none); box 0, no
    // vertices.
    TProfil(int station, int wsp);
    // Same station, water level and box, with new copies of all vertices.
    TProfil(const TProfil& other);
    TProfil& operator=(const TProfil&) = delete;
    ~TProfil();

    // Appends the vertex (cm) at the end of the trace; its Meter is the last
    // vertex's Meter plus the rounded segment length. A vertex at the place
    // of the last one is dropped. Widens the box (the first vertex sets it).
    void AddPoint(int x, int y, int z);

    // The point (cm, rounded to whole cm) at distance meter (cm) along the
    // trace. True when it lies on the trace; false when it was extrapolated
    // along the first segment (meter before the start) or the last segment
    // (meter behind the end). Throws the critical error of the xy module for
    // fewer than 2 vertices (line 2480) and on inconsistent vertex distances
    // (lines 2514, 2533, 2552, 2562).
    bool GetXY(int meter, int* x, int* y) const;

    // Whether the trace crosses one of the axes: the first crossing in the
    // order axis, trace segment, axis segment decides, and *x, *y receive it
    // (cm). Axes whose box misses the profile's box are skipped. Throws error
    // 3207 for two coincident consecutive trace vertices and 3208 for two
    // coincident consecutive axis vertices.
    bool IntersectAxis(const TGewaesserAchseList* axes, double* x, double* y) const;

    // Whether the trace crosses the segment between the edge's two nodes
    // (end points included). Throws error 3207 for two coincident
    // consecutive trace vertices and 3220 when the edge's nodes coincide.
    bool IntersectEdge(const TEdge* edge) const;
    // IntersectEdge for the segment from node1 to node2.
    bool IntersectSegment(const TNode* node1, const TNode* node2) const;

    // Bounding box of the vertices (cm); all 0 while there is no vertex.
    int MinX = 0;
    int MaxX = 0;
    int MinY = 0;
    int MaxY = 0;
    // Station in 1/10000 km.
    int Station;
    // The vertices; null until the first AddPoint. Owned by the profile.
    TPointList* PointList = nullptr;
    // Water level in cm; kNoWsp for none.
    int Wsp;
};

// Orders profiles by Station (exact integer comparison).
struct TProfilCompStation {
    bool operator()(const TProfil* a, const TProfil* b) const { return a->Station < b->Station; }
};

// Profiles in ascending station order, at most one per station: inserting a
// profile whose station is present leaves the list unchanged (the insert
// result says so, and the profile stays the caller's). Owns its profiles.
class TProfilList : public std::set<TProfil*, TProfilCompStation> {
public:
    TProfilList() = default;
    // Clear, then the set.
    ~TProfilList();
    TProfilList(const TProfilList&) = delete;
    TProfilList& operator=(const TProfilList&) = delete;

    // The profile with exactly this station, or null.
    TProfil* FindByStation(int station) const;
    // Deletes every profile in station order and empties the list; reports
    // the count freed (every 10000th as "%d von %d", then the total). An
    // empty list writes nothing.
    void Clear();
};

} // namespace floodlib
