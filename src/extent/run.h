#pragma once
// One flood-extent computation from its parameter set to the written
// result: the run state that owns every list, the steps in their order, and
// the program body of floodextent.

#include "extent/event.h"
#include "extent/mesh_graph.h"
#include "extent/surface.h"
#include "xy/achse.h"
#include "xy/elements.h"
#include "xy/ergebnis.h"
#include "xy/nodes.h"
#include "xy/points.h"
#include "xy/profiles.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace floodlib {

class TParameter;

// Wall-clock milliseconds of the phases of one run; 0 for a phase not run.
struct TExtentTimes {
    // River data, area and terrain loading.
    double Load = 0;
    // Triangulate (0 for a meshed terrain) and the graph of the edges.
    double Triangulate = 0;
    // TransferWsp, the water surface and the wet nodes.
    double Levels = 0;
    // Depth classes and rings.
    double Contour = 0;
    // Every output file.
    double Write = 0;
    double Total = 0;
};

// Everything one computation holds; the lists own their contents.
class TExtentRun {
public:
    // Borrows the parameter set, which must outlive the run.
    explicit TExtentRun(const TParameter* parameter);
    TExtentRun(const TExtentRun&) = delete;
    TExtentRun& operator=(const TExtentRun&) = delete;

    const TParameter* Parameter;
    // The library's debug level (OutputLevel).
    int Debug;
    TGewaesserAchseList Axes;
    // The traces, intermediate traces included; their levels are those of
    // the event being computed.
    TProfilList Profiles;
    TProfilList Dams;
    TProfilList Ditches;
    // The pipes of type ROHR (Rohr, Rohr 1) and of type GRADIENT (Gradient,
    // Rohr 2) as LoadLinien sorts them; the computation treats both alike.
    TProfilList Pipes;
    TProfilList GradientPipes;
    // The area of the computation.
    TXYZList Area;
    // The area grown by the terrain's margin: the terrain is loaded and
    // meshed inside it.
    TXYZList LoadArea;
    TNodeList Nodes;
    TElementList Elements;
    // The edges, built from the elements (no TEdgeList is kept).
    TMeshGraph Graph;
    // Where each trace's level transfer starts, for every flood.
    TTraceStarts TraceStarts;
    // The edges that cross a dam, and per edge index: closed by a dam.
    std::vector<TLineCrossing> DamCrossings;
    std::vector<uint8_t> DamClosed;
    // The node pairs that pipes join.
    std::vector<std::pair<int, int>> PipeLinks;
    // Per node index: never wet with the terrain as barrier (it lies on a
    // dam, or outside the area).
    std::vector<uint8_t> Blocked;
    // Per node index: a line (a dam, the area's outline) cuts it off from
    // the water: blocked, or at an edge across a dam.
    std::vector<uint8_t> CutOff;
    // Which traces the nodes reach, kept for the floods after the first.
    std::unique_ptr<TTraceSearch> TraceSearch;
    // The floods, one per level column, in the order of -WSPTAG.
    std::vector<std::unique_ptr<TFloodEvent>> Events;
    TExtentTimes Times;
};

// Each step writes its "->...gestartet" / "<-...beendet" lines and throws
// through the library's error reporting.

// LoadAchse, LoadProfiles (station range), LoadWsp of every level column
// into its event, InterpolateWsp of the first, every -LIN file through
// LoadLinien and, with -DIST, DensifyProfiles. Error 3420 for a trace of
// fewer than two different points.
void LoadRiver(TExtentRun* run);
// The area (BuildArea), with -GEBIET from LoadHydGrenze.
void BuildRunArea(TExtentRun* run);
// LoadDgm inside the area grown by a margin of kMarginSpacings node
// spacings (a first margin from the area's size, loaded once more with a
// wider one when the terrain's spacing asks for it).
void LoadTerrain(TExtentRun* run);
// Triangulate inside the grown area when the terrain brought no elements,
// the start of every trace's level transfer (TraceStarts) and then the
// nodes' index dropped, the graph of the edges
// (TMeshGraph::BuildFromElements). Error 3401 when no element of the
// terrain lies in the area.
void MeshTerrain(TExtentRun* run);
// What the dams, the pipes and the area's outline do to the mesh, the same
// for every flood: dam crossings, closed edges, pipe links, blocked and cut
// off nodes.
void FindBarriers(TExtentRun* run);
// The event's levels on the traces (InterpolateWsp, for every event but the
// first), TransferWsp, the water surface and the wet nodes, all by node
// index into the event; the nodes' own levels are left empty. With the
// terrain as barrier, nodes outside the area are never wet; without, every
// node under its level is, and the overlay cuts the map at the area.
// Warning 3402 when no node is wet.
void ComputeLevels(TExtentRun* run, TFloodEvent* event);
// Depth classes, rings cut to the area and to the wet side of the dams,
// class areas and the summary on the log; warning 3405 for every stretch of
// at least 1 m where the water reaches the area's outline away from the
// first and the last trace.
void ComputeContours(TExtentRun* run, TFloodEvent* event);
// Per event SaveResultPolygons (-AUSGABE; "<base>_<tag>.shp" with several
// events) and -SAVESOL ("<event base>_sol.shp"), once the mesh outputs of
// -SAVETRI and -SAVE2DM and the area table "<base>_flaechen.csv", as one
// TOutputSet (extent/output_set.h): written beside their final names and
// put in place only when all are written. A writer that fails is followed
// by error 4412 when a write failure was noted. Empties
// the rings' Diff (SaveResultPolygons).
void WriteResults(TExtentRun* run);
// All steps in order, with their times in run->Times, on the threads of
// -THREADS (the machine's cores without it).
void RunExtentSteps(TExtentRun* run);

// The largest trace spacing of -DIST in cm (TParameter::Dist holds the
// kilometres × 10^6).
double DensifyDistanceCm(const TParameter& parameter);

// -AUSGABE without its extension: "out/KAVENTO.SHP" -> "out/KAVENTO".
std::string OutputBase(const std::string& fileName);

// The program: the usage where the command line asks for it or is empty
// (WriteUsageIfWanted; 0 after -h or --help), the parameter set from the
// command line, the claim on its outputs (TOutputClaim: names, inputs,
// locks), every step, and the caught errors as the library reports them. A
// file-size limit makes writes fail (SIGXFSZ is ignored). Answers
// ReturnCode.
int RunExtent(int argc, const char* const* argv);

} // namespace floodlib
