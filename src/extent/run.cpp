#include "extent/run.h"

#include "extent/area.h"
#include "extent/densify.h"
#include "extent/output_claim.h"
#include "extent/output_set.h"
#include "extent/surface.h"
#include "extent/wetting.h"
#include "file/achse_loader.h"
#include "file/dgm.h"
#include "file/linien.h"
#include "file/mesh_writer.h"
#include "file/profil_loader.h"
#include "file/writers.h"
#include "file/wsp_loader.h"
#include "parameter/parameter.h"
#include "report/report.h"
#include "tools/wsp.h"
#include "tri/tri.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <stdexcept>

namespace {

// -DIST arrives as kilometres × 10^6; the axis is measured in cm.
constexpr double kDistPerCm = 10.0;
constexpr double kCmPerM = 100;

using TClock = std::chrono::steady_clock;

double MillisecondsSince(TClock::time_point start) {
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

// Runs a step and adds its time to *ms.
template <typename F> void Timed(double* ms, F step) {
    const TClock::time_point start = TClock::now();
    step();
    *ms += MillisecondsSince(start);
}

// A node list that only borrows its nodes: emptied, never Cleared.
class TBorrowedNodes : public TNodeList {
public:
    ~TBorrowedNodes() { clear(); }
};

bool HasActiveElement(const TElementList& elements) {
    for (const TElement* element : elements) {
        if (element->Type == 1 || element->Type == 2) {
            return true;
        }
    }
    return false;
}

std::vector<const TProfil*> PipesOf(const TExtentRun& run) {
    std::vector<const TProfil*> pipes = LinesOf(&run.Pipes1);
    for (const TProfil* pipe : LinesOf(&run.Pipes2)) {
        pipes.push_back(pipe);
    }
    return pipes;
}

void WriteSummary(const TExtentRun& run) {
    WriteProgress("->Zusammenfassung gestartet\n");
    const std::vector<int>& lower = run.Classes.Lower;
    for (size_t k = 0; k < lower.size(); ++k) {
        if (run.Classes.Bounded(static_cast<int>(k))) {
            WriteProgress("Wassertiefe %.2f m bis %.2f m: %.2f m²\n", lower[k] / kCmPerM,
                          lower[k + 1] / kCmPerM, static_cast<double>(run.ClassArea[k]));
        } else {
            WriteProgress("Wassertiefe ab %.2f m: %.2f m²\n", lower[k] / kCmPerM,
                          static_cast<double>(run.ClassArea[k]));
        }
    }
    WriteProgress("Überschwemmte Fläche insgesamt: %.2f m²\n", static_cast<double>(run.WetArea));
    WriteProgress("<-Zusammenfassung beendet\n");
}

// A trace of one point (AddPoint merges equal vertices) can neither be
// crossed by the axis nor cut the area.
void RequireTraceLines(const TProfilList& profiles, const std::string& fileName) {
    for (const TProfil* trace : profiles) {
        if (trace->PointList == nullptr || trace->PointList->size() < 2) {
            WriteError(3420,
                       "Die Profilspur %.4f in '%s' hat weniger als zwei verschiedene Punkte.\n"
                       "Jede Profilspur muss eine Linie über das Tal sein; korrigieren oder "
                       "entfernen Sie sie.\n",
                       trace->Station * 0.0001, fileName.c_str());
        }
    }
}

} // namespace

TExtentRun::TExtentRun(const TParameter* parameter)
    : Parameter(parameter), Debug(parameter->OutputLevel) {}

void LoadRiver(TExtentRun* run) {
    const TParameter& p = *run->Parameter;
    LoadAchse(p.AchseFileName, &run->Axes, run->Debug);
    LoadProfiles(p.ProFileName, &run->Profiles, &run->Axes, p.StreckeVon, p.StreckeBis, run->Debug);
    RequireTraceLines(run->Profiles, p.ProFileName);
    LoadWsp(p.WspFileName, &run->Levels, p.WspTag, run->Debug);
    InterpolateWsp(&run->Profiles, &run->Levels, run->Debug);
    for (const std::string& fileName : p.LinFileNames) {
        LoadLinien(fileName, &run->Dams, &run->Ditches, &run->Pipes1, &run->Pipes2, run->Debug);
    }
    if (p.DistGiven) {
        DensifyProfiles(&run->Profiles, &run->Levels, &run->Axes, p.Dist / kDistPerCm, run->Debug);
    }
}

void BuildRunArea(TExtentRun* run) {
    const TParameter& p = *run->Parameter;
    TXYZList boundary;
    if (p.GebietGiven) {
        LoadHydGrenze(p.GebietFileName, &boundary, run->Debug);
    }
    BuildArea(&run->Profiles, p.GebietGiven ? &boundary : nullptr, &run->Area, run->Debug);
}

void LoadTerrain(TExtentRun* run) {
    LoadDgm(run->Parameter->DgmFileName, &run->Nodes, &run->Elements, &run->Area, run->Debug);
}

void MeshTerrain(TExtentRun* run) {
    if (run->Elements.empty()) {
        Triangulate(&run->Nodes, &run->Elements, &run->Area, run->Debug);
    }
    if (!HasActiveElement(run->Elements)) {
        WriteError(3401, "Im Berechnungsgebiet liegt kein Element des DGM '%s'.\n",
                   run->Parameter->DgmFileName.c_str());
    }
    run->Graph.BuildFromElements(&run->Nodes, &run->Elements, run->Debug);
}

void ComputeLevels(TExtentRun* run) {
    const TParameter& p = *run->Parameter;
    {
        TBorrowedNodes seeds;
        TransferWsp(&run->Profiles, &run->Nodes, &run->Axes, &run->Dams,
                    TGraphEdgeWalk(&run->Graph), &seeds, p.Sperre, run->Debug);
    }
    const TMeshGraph& graph = run->Graph;
    run->Seed.assign(graph.NodeCount(), 0);
    for (int v = 0; v < graph.NodeCount(); ++v) {
        run->Seed[v] = graph.Node[v]->Wsp != kNoWsp;
    }
    const std::vector<const TProfil*> dams = LinesOf(&run->Dams);
    const std::vector<TLineCrossing> damCrossings = FindCrossings(graph, dams);
    const std::vector<uint8_t> closed = CrossedEdges(graph, damCrossings);
    ComputeWaterSurface(graph, LinesOf(&run->Profiles), closed, run->Debug);
    WriteProgress("->Ermittlung der nassen Knoten gestartet\n");
    WriteProgress("%d Kanten schneiden einen Damm\n", static_cast<int>(damCrossings.size()));
    const auto links = PipeLinks(graph, PipesOf(*run));
    WriteProgress("%d Rohre verbinden Knoten\n", static_cast<int>(links.size()));
    run->Wet = FindWetNodes(graph, run->Seed, closed, NodesOnLines(graph, damCrossings, dams),
                            links, p.Sperre);
    int wet = 0;
    for (uint8_t flag : run->Wet) {
        wet += flag;
    }
    WriteProgress("%d von %d Knoten nass\n", wet, graph.NodeCount());
    WriteProgress("<-Ermittlung der nassen Knoten beendet\n");
    if (wet == 0) {
        WriteWarning(3402, "Kein Knoten liegt unter dem Wasserspiegel.\n"
                           "Die Ergebnisdatei enthält keine Flächen.\n");
    }
}

void ComputeContours(TExtentRun* run) {
    const TParameter& p = *run->Parameter;
    const int largest = LargestWetDepth(run->Graph, run->Wet);
    run->Classes = MakeDepthClasses(p.DeltaVonGiven, p.DeltaVon, p.DeltaBisGiven, p.DeltaBis,
                                    p.DeltaDiffGiven, p.DeltaDiff, largest);
    const std::vector<int> depth = ContourDepths(run->Graph, run->Wet);
    run->ClassArea = ContourClasses(run->Graph, &run->Elements, depth, run->Wet, run->Classes,
                                    &run->Rings, run->Debug);
    run->WetArea = 0;
    for (long double area : run->ClassArea) {
        run->WetArea += area;
    }
    WriteSummary(*run);
}

void WriteResults(TExtentRun* run) {
    const TParameter& p = *run->Parameter;
    TOutputSet outputs(OutputBase(p.AusgabeFileName));
    try {
        SaveResultPolygons(outputs.Shapefile(""), &run->Rings, run->Debug);
        if (p.SaveSol) {
            SaveNodes(outputs.Shapefile("_sol"), &run->Nodes, run->Debug);
        }
        if (p.SaveTri) {
            SaveElementPolygons(outputs.Shapefile("_tri"), &run->Elements, run->Debug);
        }
        if (p.Save2dm) {
            SaveMesh2dm(outputs.File(".2dm"), &run->Nodes, &run->Elements, run->Debug);
        }
    } catch (const std::runtime_error&) {
        // After the writer's own report, the file and the system's reason.
        outputs.RequireWritten();
        throw;
    }
    outputs.Commit();
}

void RunExtentSteps(TExtentRun* run) {
    const TClock::time_point start = TClock::now();
    WriteProgress("->Berechnung der Überschwemmungsfläche gestartet\n");
    TExtentTimes& t = run->Times;
    Timed(&t.Load, [&] {
        LoadRiver(run);
        BuildRunArea(run);
        LoadTerrain(run);
    });
    Timed(&t.Triangulate, [&] { MeshTerrain(run); });
    Timed(&t.Levels, [&] { ComputeLevels(run); });
    Timed(&t.Contour, [&] { ComputeContours(run); });
    Timed(&t.Write, [&] { WriteResults(run); });
    t.Total = MillisecondsSince(start);
    WriteProgress("<-Berechnung der Überschwemmungsfläche beendet\n");
}

double DensifyDistanceCm(const TParameter& parameter) {
    return parameter.Dist / kDistPerCm;
}

std::string OutputBase(const std::string& fileName) {
    const size_t dot = fileName.find_last_of('.');
    const size_t separator = fileName.find_last_of("/\\");
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) {
        return fileName;
    }
    return fileName.substr(0, dot);
}

int RunExtent(int argc, const char* const* argv) {
    ProgressStream = stderr;
    ErrorStream = stderr;
    // Beyond a file-size limit a write fails with EFBIG and is reported like
    // every failed write, instead of the signal ending the run unannounced.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        const TParameter parameter(argc, argv);
        const TOutputClaim claim(parameter);
        TExtentRun run(&parameter);
        RunExtentSteps(&run);
    } catch (const std::runtime_error&) {
        WriteRunAborted();
    } catch (const std::length_error&) {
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
    return ReturnCode;
}
