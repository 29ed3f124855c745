#pragma once
// One flood-extent computation from its parameter set to the written
// result: the run state that owns every list, the steps in their order, and
// the program body of floodextent.

#include "extent/contour.h"
#include "extent/mesh_graph.h"
#include "xy/achse.h"
#include "xy/elements.h"
#include "xy/ergebnis.h"
#include "xy/nodes.h"
#include "xy/points.h"
#include "xy/profiles.h"

#include <cstdint>
#include <string>
#include <vector>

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
    // The traces with their levels, intermediate traces included.
    TProfilList Profiles;
    // The levels per station as read.
    TProfilList Levels;
    TProfilList Dams;
    TProfilList Ditches;
    TProfilList Pipes1;
    TProfilList Pipes2;
    // The area of the computation.
    TXYZList Area;
    TNodeList Nodes;
    TElementList Elements;
    // The edges, built from the elements (no TEdgeList is kept).
    TMeshGraph Graph;
    // Per node index: it received its level from TransferWsp.
    std::vector<uint8_t> Seed;
    // Per node index: wet.
    std::vector<uint8_t> Wet;
    TDepthClasses Classes;
    // The rings of every class, Diff = the class's lower limit (cm).
    TErgebnisPolygonList Rings;
    // Signed ring area per class (m²) and their sum.
    std::vector<long double> ClassArea;
    long double WetArea = 0;
    TExtentTimes Times;
};

// Each step writes its "->...gestartet" / "<-...beendet" lines and throws
// through the library's error reporting.

// LoadAchse, LoadProfiles (station range), LoadWsp, InterpolateWsp, every
// -LIN file through LoadLinien and, with -DIST, DensifyProfiles. Error 3420
// for a trace of fewer than two different points.
void LoadRiver(TExtentRun* run);
// The area (BuildArea), with -GEBIET from LoadHydGrenze.
void BuildRunArea(TExtentRun* run);
// LoadDgm with the area.
void LoadTerrain(TExtentRun* run);
// Triangulate when the terrain brought no elements, then the graph of the
// edges (TMeshGraph::BuildFromElements). Error 3401 when no element of the terrain lies in the
// area.
void MeshTerrain(TExtentRun* run);
// TransferWsp, the water surface and the wet nodes. Warning 3402 when no
// node is wet.
void ComputeLevels(TExtentRun* run);
// Depth classes, rings, class areas and the summary on the log.
void ComputeContours(TExtentRun* run);
// SaveResultPolygons to -AUSGABE and the outputs of -SAVESOL, -SAVETRI,
// -SAVE2DM, as one TOutputSet (extent/output_set.h): written beside their
// final names and put in place only when all are written. A writer that
// fails is followed by error 4412 when a write failure was noted. Empties
// the rings' Diff (SaveResultPolygons).
void WriteResults(TExtentRun* run);
// All steps in order, with their times in run->Times.
void RunExtentSteps(TExtentRun* run);

// The largest trace spacing of -DIST in cm (TParameter::Dist holds the
// kilometres × 10^6).
double DensifyDistanceCm(const TParameter& parameter);

// -AUSGABE without its extension: "out/KAVENTO.SHP" -> "out/KAVENTO".
std::string OutputBase(const std::string& fileName);

// The program: the parameter set from the command line, the claim on its
// outputs (TOutputClaim: names, inputs, locks), every step, and the caught
// errors as the library reports them. A file-size limit makes writes fail
// (SIGXFSZ is ignored). Answers ReturnCode.
int RunExtent(int argc, const char* const* argv);
