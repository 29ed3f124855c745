/*
 * Runs a flood extent calculation from the command line to the output files. RunExtent parses the
 * parameters, claims the outputs and turns exceptions into a return code; RunExtentSteps drives
 * the steps in a fixed order. River, area, terrain, mesh and barriers are prepared once in
 * TExtentRun, then every event passes through ComputeLevels and ComputeContours, which fill its
 * TFloodEvent. The events share the traces, the nodes and the search over the traces, so they run
 * one after another. WriteResults comes last and commits the outputs when the writers have
 * succeeded.
 */
#include "extent/run.h"

#include "base/parallel.h"
#include "extent/area.h"
#include "extent/area_table.h"
#include "extent/contour.h"
#include "extent/densify.h"
#include "extent/depth_classes.h"
#include "extent/output_claim.h"
#include "extent/output_set.h"
#include "extent/overlay.h"
#include "extent/rings.h"
#include "extent/surface.h"
#include "extent/usage.h"
#include "extent/wetting.h"
#include "file/achse_loader.h"
#include "file/dgm.h"
#include "file/linien.h"
#include "file/mesh_writer.h"
#include "file/profil_loader.h"
#include "file/writers.h"
#include "file/wsp_loader.h"
#include "parameter/parameter.h"
#include "report/memory.h"
#include "report/report.h"
#include "tools/wsp.h"
#include "tri/tri.h"
#include "xy/units.h"

#ifdef FLOODLIB_WITH_GDAL
#include "extent/preview.h"
#include "extent/raster.h"
#include "extent/rasterize.h"
#include "file/prj.h"
#endif

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace floodlib {

namespace {

using TClock = std::chrono::steady_clock;

// The nodes a thread takes at least.
constexpr size_t kNodesPerRange = 65536;

double MillisecondsSince(TClock::time_point start) {
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

// Runs a step and adds its time to *ms.
template <typename F> void Timed(double* ms, F step) {
    // Adds to the sum instead of setting it, so one counter can collect several steps and all
    // events. A step that throws leaves the counter as it was.
    const TClock::time_point start = TClock::now();
    step();
    *ms += MillisecondsSince(start);
}

// A node list that only borrows its nodes: emptied, never Cleared.
class TBorrowedNodes : public TNodeList {
public:
    // Runs before the base class's destructor, which therefore finds no nodes in the list.
    ~TBorrowedNodes() { clear(); }
};

// Elements of other types do not count. An empty list gives false, which MeshTerrain reports as an
// error.
bool HasActiveElement(const TElementList& elements) {
    for (const TElement* element : elements) {
        if (element->Type == 1 || element->Type == 2) {
            return true;
        }
    }
    return false;
}

// The pipes of both types.
std::vector<const TProfil*> AllPipes(const TExtentRun& run) {
    // The plain pipes come first, then the gradient pipes. The pointers are borrowed from the
    // run's lists.
    std::vector<const TProfil*> pipes = LinesOf(&run.Pipes);
    for (const TProfil* pipe : LinesOf(&run.GradientPipes)) {
        pipes.push_back(pipe);
    }
    return pipes;
}

// The values of -DELTA that the parameter set holds.
TClassLimits ClassLimitsOf(const TParameter& p) {
    // An empty optional keeps an option left out apart from one given as 0.
    const auto given = [](bool isGiven, int value) {
        return isGiven ? std::optional<int>(value) : std::nullopt;
    };
    return {given(p.DeltaVonGiven, p.DeltaVon), given(p.DeltaBisGiven, p.DeltaBis),
            given(p.DeltaDiffGiven, p.DeltaDiff)};
}

// What -GEL makes of the terrain for the wet nodes.
TBarrierMode BarrierModeOf(const TParameter& p) {
    return p.Sperre ? TBarrierMode::TerrainBarrier : TBarrierMode::NoBarrier;
}

// Needs ClassArea and WetArea, so ComputeContours calls it after the rings are cut.
void WriteSummary(const TFloodEvent& event) {
    WriteProgress("->Zusammenfassung gestartet\n");
    const TDepthClasses& classes = event.Classes;
    const std::vector<int>& lower = classes.Lower;
    const int count = static_cast<int>(lower.size());
    for (int k = classes.FirstWetClass(); k < count; ++k) {
        // A class without an upper limit has no next entry in lower to print.
        if (classes.Bounded(k)) {
            WriteProgress("Wassertiefe %.2f m bis %.2f m: %.2f m²\n", CmToMetres(lower[k]),
                          CmToMetres(lower[k + 1]), static_cast<double>(event.ClassArea[k]));
        } else {
            WriteProgress("Wassertiefe ab %.2f m: %.2f m²\n", CmToMetres(lower[k]),
                          static_cast<double>(event.ClassArea[k]));
        }
    }
    WriteProgress("Überschwemmte Fläche insgesamt: %.2f m²\n", static_cast<double>(event.WetArea));
    // Dry classes end at 0 at the latest: 0 is a limit of every class set
    // that begins below it.
    for (int k = 0; k < classes.FirstWetClass(); ++k) {
        // Dry limits are negative depths, so the signs and the order of the two limits are turned
        // round: a class from -100 to -50 cm is printed as 0.50 m to 1.00 m above the water level.
        WriteProgress("Trockenes Gelände %.2f m bis %.2f m über dem Wasserspiegel: %.2f m²\n",
                      CmToMetres(-lower[k + 1]), CmToMetres(-lower[k]),
                      static_cast<double>(event.ClassArea[k]));
    }
    WriteProgress("<-Zusammenfassung beendet\n");
}

// The trace whose polyline lies nearest to (x, y), and whether (x, y) lies
// nearer to its last vertex than to its first.
const TProfil* NearestTrace(const TProfilList& traces, int x, int y, bool* atEnd) {
    // Stays null when there are no traces; at equal distance the earlier trace is kept.
    const TProfil* nearest = nullptr;
    long double best = 0;
    for (const TProfil* trace : LinesOf(&traces)) {
        const long double d = DistanceToLine(trace, x, y);
        if (nearest == nullptr || d < best) {
            nearest = trace;
            best = d;
        }
    }
    // Compares the trace's two end vertices alone. Both are read without a check, which rests on
    // RequireTraceLines having turned away traces of fewer than two points. At equal distance
    // *atEnd is false.
    const auto distance = [&](const TPoint* p) {
        return std::hypot(static_cast<long double>(p->X) - x, static_cast<long double>(p->Y) - y);
    };
    *atEnd = nearest != nullptr &&
             distance(*nearest->PointList->rbegin()) < distance(*nearest->PointList->begin());
    return nearest;
}

// Tells the user where the flooded area runs into the edge of the calculation area, one warning
// per reach.
void WarnCutMap(const TExtentRun& run, const std::vector<TOutlineReach>& reaches) {
    constexpr double kShortestReachM = 1;
    for (const TOutlineReach& reach : reaches) {
        // Contacts shorter than 1 m are passed over: a reach of 0.80 m gives no warning, one of
        // 1.00 m does.
        if (reach.Length < kShortestReachM) {
            continue;
        }
        bool atEnd = false;
        const TProfil* trace = NearestTrace(run.Profiles, reach.X, reach.Y, &atEnd);
        // With a given boundary the edge is named as such; otherwise it is described by the nearer
        // end of the nearest trace.
        const char* where = run.Parameter->GebietGiven
                                ? "hydraulische Grenze"
                                : (atEnd ? "Ende der Profilspuren" : "Anfang der Profilspuren");
        WriteWarning(3405,
                     "Die Überschwemmungsfläche reicht auf %.2f m Länge an den Rand des "
                     "Berechnungsgebiets\n(%s bei Station %.4f).\n"
                     "Dort ist die Karte abgeschnitten: die Profilspuren verlängern oder das "
                     "Gebiet erweitern.\n",
                     reach.Length, where, trace != nullptr ? StationKm(trace->Station) : 0.0);
    }
}

// A trace of one point (AddPoint merges equal vertices) can neither be
// crossed by the axis nor cut the area.
void RequireTraceLines(const TProfilList& profiles, const std::string& fileName) {
    for (const TProfil* trace : profiles) {
        // The null test has to come first, as a trace may have no point list at all.
        if (trace->PointList == nullptr || trace->PointList->size() < 2) {
            WriteError(3420,
                       "Die Profilspur %.4f in '%s' hat weniger als zwei verschiedene Punkte.\n"
                       "Jede Profilspur muss eine Linie über das Tal sein; korrigieren oder "
                       "entfernen Sie sie.\n",
                       StationKm(trace->Station), fileName.c_str());
        }
    }
}

#ifdef FLOODLIB_WITH_GDAL
// The rasters (-RASTER) and the preview (-BILD) of every event, on the mesh's
// triangles made once for all of them.
class TEventPictures {
public:
    // Borrows the run, which has to outlive this object and have its graph built before Write is
    // called.
    explicit TEventPictures(const TExtentRun* run) : Run(run) {}

    void Write(const TFloodEvent& event, const std::string& suffix, TOutputSet* outputs) {
        const TParameter& p = *Run->Parameter;
        if (!p.RasterGiven && !p.Bild) {
            return;
        }
        // Built at the first event that wants a picture and kept for the later ones; a run without
        // pictures does not pay for the triangles.
        if (Triangles.empty()) {
            Triangles = MeshTriangles(Run->Graph);
        }
        if (p.RasterGiven) {
            // The same call with the same inputs as in ComputeContours, which does not keep its
            // depths. The event's levels, wet flags and the run's CutOff must be unchanged since
            // then, or raster and rings would disagree.
            const std::vector<int> depth =
                ContourDepths(Run->Graph, event.Wsp, event.Wet, Run->CutOff);
            WriteFloodRasters(Run->Graph, Triangles, depth, event.Wsp, event.Rings,
                              p.RasterCellSize, FirstProjection,
                              outputs->File(suffix + kDepthRasterSuffix),
                              outputs->File(suffix + kLevelRasterSuffix));
        }
        if (p.Bild) {
            WritePreview(Run->Graph, Triangles, event.Rings, LinesOf(&Run->Profiles),
                         LinesOf(&Run->Dams), outputs->File(suffix + kPreviewSuffix));
        }
    }

private:
    const TExtentRun* Run;
    std::vector<TMeshTriangle> Triangles;
};
#else
// Without GDAL a run that asks for rasters or previews ends before it starts
// (RequirePictureSupport).
class TEventPictures {
public:
    // Offers the same interface as the class above, so WriteResults needs no condition of its own.
    explicit TEventPictures(const TExtentRun*) {}
    void Write(const TFloodEvent&, const std::string&, TOutputSet*) {}
};
#endif

// Called before outputs are claimed and data is loaded, so a run that cannot deliver its pictures
// stops without having done any work. With GDAL the body is empty, hence the unused parameter.
void RequirePictureSupport([[maybe_unused]] const TParameter& parameter) {
#ifndef FLOODLIB_WITH_GDAL
    if (parameter.RasterGiven || parameter.Bild) {
        WriteError(1457, "Dieses floodextent wurde ohne GDAL gebaut und schreibt weder Raster "
                         "(-RASTER) noch Vorschaubilder (-BILD).\n"
                         "Bitte floodextent mit GDAL bauen oder die Optionen weglassen.\n");
    }
#endif
}

} // namespace

// Keeps the pointer, not a copy: the parameter has to outlive the run. RunExtent ensures this by
// declaring it first.
TExtentRun::TExtentRun(const TParameter* parameter)
    : Parameter(parameter), Debug(parameter->OutputLevel) {}

// The order matters: the profiles are loaded against the axes, and the levels of the first event
// have to be there before they are interpolated and the profiles densified.
void LoadRiver(TExtentRun* run) {
    const TParameter& p = *run->Parameter;
    LoadAchse(p.AchseFileName, &run->Axes, run->Debug);
    LoadProfiles(p.ProFileName, &run->Profiles, &run->Axes, p.StreckeVon, p.StreckeBis, run->Debug);
    RequireTraceLines(run->Profiles, p.ProFileName);
    for (const std::string& tag : EventTags(p.WspTag, p.WspFileName)) {
        // One event per tag. They are held by pointer, so an event keeps its address while the
        // vector grows.
        run->Events.push_back(std::make_unique<TFloodEvent>(tag));
        LoadWsp(p.WspFileName, &run->Events.back()->Levels, tag, run->Debug);
    }
    TProfilList& levels = run->Events.front()->Levels;
    // Done here for the first event alone, because DensifyProfiles works with these levels.
    // ComputeLevels therefore skips the call for that event and makes it for the later ones, on
    // the profiles as densified by then.
    InterpolateWsp(&run->Profiles, &levels, run->Debug);
    for (const std::string& fileName : p.LinFileNames) {
        LoadLinien(fileName, &run->Dams, &run->Ditches, &run->Pipes, &run->GradientPipes,
                   run->Debug);
    }
    if (p.DistGiven) {
        DensifyProfiles(&run->Profiles, &levels, &run->Axes, DensifyDistanceCm(p), run->Debug);
    }
}

void BuildRunArea(TExtentRun* run) {
    const TParameter& p = *run->Parameter;
    TXYZList boundary;
    // Without a given boundary BuildArea gets null and has the profiles alone to go by. The
    // boundary is local, so it exists for that call only.
    if (p.GebietGiven) {
        LoadHydGrenze(p.GebietFileName, &boundary, run->Debug);
    }
    BuildArea(&run->Profiles, p.GebietGiven ? &boundary : nullptr, &run->Area, run->Debug);
}

// Loads in up to two passes. The margin needed around the area is worked out from the number of
// nodes found, which is known only after a first load with an estimated margin.
void LoadTerrain(TExtentRun* run) {
    const std::string& fileName = run->Parameter->DgmFileName;
    double margin = FirstMarginCm(run->Area);
    GrowArea(run->Area, margin, &run->LoadArea);
    LoadDgm(fileName, &run->Nodes, &run->Elements, &run->LoadArea, run->Debug);
    const double needed = TerrainMarginCm(run->LoadArea, run->Nodes.size());
    if (needed > margin) {
        margin = needed;
        // Grown from the calculation area again, not from the load area: with a first margin of
        // 5000 cm and 8000 cm needed, the new one reaches 8000 cm out, not 13000.
        GrowArea(run->Area, margin, &run->LoadArea);
        LoadDgm(fileName, &run->Nodes, &run->Elements, &run->LoadArea, run->Debug);
    }
    WriteProgress("DGM bis %.2f m über das Berechnungsgebiet hinaus geladen\n", CmToMetres(margin));
}

void MeshTerrain(TExtentRun* run) {
    // Elements that came with the terrain are used as they are; triangulation is for terrain of
    // nodes alone.
    if (run->Elements.empty()) {
        Triangulate(&run->Nodes, &run->Elements, &run->LoadArea, run->Debug);
    }
    // Comes after the triangulation, so it covers both sources of elements.
    if (!HasActiveElement(run->Elements)) {
        WriteError(3401, "Im Berechnungsgebiet liegt kein Element des DGM '%s'.\n",
                   run->Parameter->DgmFileName.c_str());
    }
    // The starts of the level transfer are all that the floods ask of the
    // nodes' index: it is freed before the graph takes its memory.
    for (const TProfil* trace : run->Profiles) {
        double x = 0, y = 0;
        // A trace that does not cross the axis gets no entry in TraceStarts.
        if (trace->IntersectAxis(&run->Axes, &x, &y)) {
            run->TraceStarts[trace] = FindNearestNode(&run->Nodes, x, y);
        }
    }
    run->Nodes.DropIndex();
    // The lists' room beyond what they hold goes back with the index.
    run->Nodes.shrink_to_fit();
    run->Elements.shrink_to_fit();
    ReturnFreedMemory();
    // Comes after the lists have been shrunk. From here on the levels, wet flags and blocks are
    // indexed by the graph's node numbers.
    run->Graph.BuildFromElements(&run->Nodes, &run->Elements, run->Debug);
}

// Works out what depends on mesh, dams, pipes and area but not on a water level, so one call
// serves every event. DamClosed describes edges; Blocked and CutOff describe nodes.
void FindBarriers(TExtentRun* run) {
    const TMeshGraph& graph = run->Graph;
    const std::vector<const TProfil*> dams = LinesOf(&run->Dams);
    run->DamCrossings = FindCrossings(graph, dams);
    run->DamClosed = CrossedEdges(graph, run->DamCrossings);
    run->PipeLinks = PipeLinks(graph, AllPipes(*run));
    // Without an area (fewer than three points) every node lies in it.
    const std::vector<uint8_t> inArea = run->Area.size() >= 3
                                            ? InsidePolygon(run->Area, graph.X, graph.Y)
                                            : std::vector<uint8_t>(graph.NodeCount(), 1);
    run->Blocked = NodesOnLines(graph, run->DamCrossings, dams);
    for (int v = 0; v < graph.NodeCount(); ++v) {
        // Joins two reasons in one flag: the node lies on a dam, or outside the calculation area.
        run->Blocked[v] = run->Blocked[v] || !inArea[v];
    }
    // Copied only now, so CutOff includes the nodes outside the area. It then grows by both ends
    // of each edge that a dam crosses: if a dam cuts the edge from node 3 to node 4, both are in
    // CutOff, while Blocked stays as it was.
    run->CutOff = run->Blocked;
    for (const TLineCrossing& c : run->DamCrossings) {
        run->CutOff[graph.From[c.Edge]] = run->CutOff[graph.To[c.Edge]] = 1;
    }
}

// Takes one event from the levels on the traces to its wet nodes. It passes levels through the
// shared traces and nodes, so two events must not be in this function at once.
void ComputeLevels(TExtentRun* run, TFloodEvent* event) {
    const TParameter& p = *run->Parameter;
    // LoadRiver has already interpolated the first event's levels; a later event replaces those
    // its predecessor left on the traces.
    if (event != run->Events.front().get()) {
        InterpolateWsp(&run->Profiles, &event->Levels, run->Debug);
    }
    {
        // The block ends the list's life as soon as the transfer is over. The levels themselves
        // stay behind in the nodes and are collected below.
        TBorrowedNodes seeds;
        const TTransferNodeFiles workLists{};
        TransferWsp(&run->Profiles, &run->Nodes, &run->Axes, &run->Dams,
                    TGraphEdgeWalk(&run->Graph, &run->TraceStarts), &seeds, p.Sperre, run->Debug,
                    &workLists);
    }
    const TMeshGraph& graph = run->Graph;
    // The seeds' levels move into the event; the nodes are left without, for
    // the next event's transfer.
    event->Wsp.assign(graph.NodeCount(), kNoWsp);
    event->Seed.assign(graph.NodeCount(), 0);
    ForRanges(graph.NodeCount(), kNodesPerRange, [&](int, size_t begin, size_t end) {
        for (size_t v = begin; v < end; ++v) {
            // The level has to be read before it is reset. A node with a level becomes a seed; the
            // others carry kNoWsp into ComputeWaterSurface. Each pass touches the entries of its
            // own v, so the ranges can run side by side.
            event->Wsp[v] = graph.Node[v]->Wsp;
            event->Seed[v] = event->Wsp[v] != kNoWsp;
            graph.Node[v]->Wsp = kNoWsp;
        }
    });
    // The search over the traces serves every flood whose traces with a
    // level are the same.
    const std::vector<const TProfil*> traces = TracesWithLevel(LinesOf(&run->Profiles));
    // Compares the trace pointers and their order, not the levels. If one event has levels on
    // traces A, B and C and the next on A and C, the search is made anew.
    if (run->TraceSearch == nullptr || run->TraceSearch->Traces != traces) {
        run->TraceSearch =
            std::make_unique<TTraceSearch>(SearchTraces(graph, traces, run->DamClosed));
        // The last event has no successor that could reuse the search, so this step is left out
        // for it.
        if (event != run->Events.back().get()) {
            KeepDistances(graph, run->TraceSearch.get());
        }
        // The search's work arrays would stay resident beside what follows.
        ReturnFreedMemory();
    }
    // Works in place: Wsp goes in with the levels of the seeds and comes out as the water surface
    // that the wet nodes are judged by.
    ComputeWaterSurface(graph, *run->TraceSearch, &event->Wsp, run->Debug);
    WriteProgress("->Ermittlung der nassen Knoten gestartet\n");
    WriteProgress("%d Kanten schneiden einen Damm\n", static_cast<int>(run->DamCrossings.size()));
    WriteProgress("%d Rohre verbinden Knoten\n", static_cast<int>(run->PipeLinks.size()));
    event->Wet = FindWetNodes(graph, event->Wsp, event->Seed, run->DamClosed, run->Blocked,
                              run->PipeLinks, BarrierModeOf(p));
    int wet = 0;
    for (uint8_t flag : event->Wet) {
        // Counts correctly because the flags are 0 or 1.
        wet += flag;
    }
    WriteProgress("%d von %d Knoten nass\n", wet, graph.NodeCount());
    WriteProgress("<-Ermittlung der nassen Knoten beendet\n");
    // A warning, not an error: the run goes on and still writes its files.
    if (wet == 0) {
        WriteWarning(3402, "Kein Knoten liegt unter dem Wasserspiegel.\n"
                           "Die Ergebnisdatei enthält keine Flächen.\n");
    }
}

void ComputeContours(TExtentRun* run, TFloodEvent* event) {
    const TParameter& p = *run->Parameter;
    // The largest depth has to be known first, because the set of classes is made to suit it.
    const int largest = LargestWetDepth(run->Graph, event->Wsp, event->Wet);
    event->Classes = MakeDepthClasses(ClassLimitsOf(p), largest);
    const std::vector<int> depth = ContourDepths(run->Graph, event->Wsp, event->Wet, run->CutOff);
    // The areas returned here are not used: they hold for the rings before they are cut. ClassArea
    // is filled from CutClassRings below.
    ContourClasses(run->Graph, depth, event->Wsp, event->Wet, event->Classes, &event->Rings,
                   run->Debug);
    WriteProgress("->Verschneidung mit Gebiet und Dämmen gestartet\n");
    // Uses the wet flags together with the dam crossings; the pieces found are handed to
    // CutClassRings along with the area.
    const std::vector<TRing> dry =
        DryPiecesBehindDams(run->Graph, event->Wet, run->DamCrossings, LinesOf(&run->Dams));
    WriteProgress("%d Teilflächen hinter Dämmen\n", static_cast<int>(dry.size()));
    std::vector<TOutlineReach> reaches;
    // Changes the event's rings in place and answers the areas that are left. The first and the
    // last trace go in as well, and reaches comes back for WarnCutMap.
    event->ClassArea = CutClassRings(&event->Rings, event->Classes, run->Area, dry,
                                     *run->Profiles.begin(), *run->Profiles.rbegin(), &reaches);
    WriteProgress("%d Ringe nach der Verschneidung\n", static_cast<int>(event->Rings.size()));
    WriteProgress("<-Verschneidung mit Gebiet und Dämmen beendet\n");
    event->WetArea = 0;
    // Dry classes are left out: with class areas of 10, 30 and 20 m² and the first wet class at
    // index 1, the flooded area is 50 m².
    for (size_t k = event->Classes.FirstWetClass(); k < event->ClassArea.size(); ++k) {
        event->WetArea += event->ClassArea[k];
    }
    WriteSummary(*event);
    WarnCutMap(*run, reaches);
}

// Writes the files of every event first, then those that exist once per run: elements, mesh and
// area table.
void WriteResults(TExtentRun* run) {
    const TParameter& p = *run->Parameter;
    TOutputSet outputs(OutputBase(p.AusgabeFileName));
    const bool several = run->Events.size() > 1;
    try {
        TEventPictures pictures(run);
        for (const auto& event : run->Events) {
            // Computed once per event and put in front of each file's own ending, so the files of
            // one event share a name.
            const std::string suffix = EventSuffix(event->Tag, several);
            // Before the result polygons, which empty the rings' Diff.
            pictures.Write(*event, suffix, &outputs);
            SaveResultPolygons(outputs.Shapefile(suffix), &event->Rings, run->Debug);
            if (p.SaveSol) {
                SaveSolutionNodes(outputs.Shapefile(suffix + "_sol"), &run->Nodes, event->Wsp,
                                  event->Wet, run->Debug);
            }
        }
        if (p.SaveTri) {
            SaveElementPolygons(outputs.Shapefile("_tri"), &run->Elements, run->Debug);
        }
        if (p.Save2dm) {
            SaveMesh2dm(outputs.File(".2dm"), &run->Nodes, &run->Elements, run->Debug);
        }
        WriteAreaTable(outputs.File(kAreaTableSuffix), run->Events);
    } catch (const std::runtime_error&) {
        // After the writer's own report, the file and the system's reason.
        outputs.RequireWritten();
        // Passes the failure on to RunExtent and skips the commit.
        throw;
    }
    // Reached only when every writer has returned without an exception.
    outputs.Commit();
}

// The steps build on each other through the run and cannot be reordered: the mesh needs the loaded
// terrain, the barriers need the graph, and the levels need the barriers.
void RunExtentSteps(TExtentRun* run) {
    const TClock::time_point start = TClock::now();
    // Set before the first step, so the parallel loops find it in place.
    SetThreadCount(run->Parameter->ThreadsGiven ? run->Parameter->Threads : MachineCores());
    WriteProgress("->Berechnung der Überschwemmungsfläche gestartet\n");
    TExtentTimes& t = run->Times;
    Timed(&t.Load, [&] {
        LoadRiver(run);
        BuildRunArea(run);
        LoadTerrain(run);
    });
    Timed(&t.Triangulate, [&] { MeshTerrain(run); });
    // Counted with the levels, although it runs once and not per event.
    Timed(&t.Levels, [&] { FindBarriers(run); });
    const bool several = run->Events.size() > 1;
    for (const auto& event : run->Events) {
        if (several) {
            WriteProgress("->Ereignis '%s' gestartet\n", event->Tag.c_str());
        }
        Timed(&t.Levels, [&] { ComputeLevels(run, event.get()); });
        // Frees the search before the contours of the last event are made, so the two do not take
        // up memory together.
        if (event == run->Events.back()) {
            // No flood is left to use it.
            run->TraceSearch.reset();
            ReturnFreedMemory();
        }
        Timed(&t.Contour, [&] { ComputeContours(run, event.get()); });
        if (several) {
            WriteProgress("<-Ereignis '%s' beendet\n", event->Tag.c_str());
        }
    }
    // Nothing is written until all events are computed, so an exception in a later event leaves no
    // results of the earlier ones.
    Timed(&t.Write, [&] { WriteResults(run); });
    // Measured from the start, not summed, so it also holds what lies between the timed steps.
    t.Total = MillisecondsSince(start);
    WriteProgress("<-Berechnung der Überschwemmungsfläche beendet\n");
}

double DensifyDistanceCm(const TParameter& parameter) {
    return DistOptionToCm(parameter.Dist);
}

// Cuts off the last ending only: "out/karte.v2.shp" gives "out/karte.v2". In "out.d/karte" the
// last dot stands before the last separator and belongs to a directory, so the name is returned
// unchanged. Both kinds of slash count as separators.
std::string OutputBase(const std::string& fileName) {
    const size_t dot = fileName.find_last_of('.');
    const size_t separator = fileName.find_last_of("/\\");
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) {
        return fileName;
    }
    return fileName.substr(0, dot);
}

int RunExtent(int argc, const char* const* argv) {
    // Set before anything is written, so that usage, progress and errors go to the same stream.
    ProgressStream = stderr;
    ErrorStream = stderr;
    if (WriteUsageIfWanted(argc, argv)) {
        return 0;
    }
    // Beyond a file-size limit a write fails with EFBIG and is reported like
    // every failed write, instead of the signal ending the run unannounced.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        // Parameter, claim and run are destroyed in reverse order, also when an exception leaves
        // the block: the run goes first, while the parameter it points to still exists.
        const TParameter parameter(argc, argv);
        RequirePictureSupport(parameter);
        const TOutputClaim claim(parameter);
        TExtentRun run(&parameter);
        RunExtentSteps(&run);
    } catch (const std::runtime_error&) {
        // ReturnCode is left as it stands here, whereas the branches below set it to 2.
        WriteRunAborted();
    } catch (const std::length_error&) {
        // An oversized container request throws length_error, which is no runtime_error; it is
        // reported as lack of memory, like bad_alloc. Both have to stand before the branch for
        // std::exception, which would catch them too.
        ReturnCode = 2;
        WriteOutOfMemoryAbort();
    } catch (const std::bad_alloc&) {
        ReturnCode = 2;
        WriteOutOfMemoryAbort();
    } catch (const std::exception& e) {
        ReturnCode = 2;
        WriteUnexpectedAbort(e.what());
    } catch (...) {
        ReturnCode = 2;
        WriteUnknownAbort();
    }
    // Also the result of a run that went through, so a code set along the way reaches the caller.
    return ReturnCode;
}

} // namespace floodlib
