#pragma once
// What the tests of the flood computation share: in-memory flood cases
// (terrain on a regular grid in cm, traces across the valley, an axis along
// it, and a run of the computation's steps on them without any file), small
// meshes, the sample valley of test_daten and the thread count.

#include "extent/contour.h"
#include "extent/rings.h"
#include "extent/run.h"
#include "parameter/parameter.h"
#include "support/capture.h"
#include "support/threads.h"
#include "tools/edgelist.h"
#include "xy/achse.h"
#include "xy/elements.h"
#include "xy/ergebnis.h"
#include "xy/nodes.h"
#include "xy/profiles.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace floodlib {

// A grid of nx × ny nodes from (x0, y0) with spacing step (all cm), heights
// from height(x, y) in cm, numbered from 1 row by row.
struct TGrid {
    int X0, Y0, Nx, Ny, Step;
    int X(int i) const { return X0 + i * Step; }
    int Y(int j) const { return Y0 + j * Step; }
    int Index(int i, int j) const { return j * Nx + i; }
};

inline void AddGridNodes(TNodeList* nodes, const TGrid& g,
                         const std::function<int(int, int)>& height) {
    for (int j = 0; j < g.Ny; ++j) {
        for (int i = 0; i < g.Nx; ++i) {
            nodes->Add(
                new TNode(g.Index(i, j) + 1, g.X(i), g.Y(j), height(g.X(i), g.Y(j)), kNoWsp));
        }
    }
}

// One counter-clockwise quadrilateral per grid cell.
inline void AddGridQuads(TElementList* elements, const TNodeList& nodes, const TGrid& g) {
    for (int j = 0; j + 1 < g.Ny; ++j) {
        for (int i = 0; i + 1 < g.Nx; ++i) {
            elements->Add(new TElement(nodes[g.Index(i, j)], nodes[g.Index(i + 1, j)],
                                       nodes[g.Index(i + 1, j + 1)], nodes[g.Index(i, j + 1)]));
        }
    }
}

// A line object (trace, dam, pipe) through the points (cm).
inline TProfil* MakeLine(int station, int wsp, std::initializer_list<std::pair<int, int>> points) {
    TProfil* line = new TProfil(station, wsp);
    for (const auto& p : points) {
        line->AddPoint(p.first, p.second, 0);
    }
    return line;
}

inline TGewaesserAchse* MakeAxis(std::initializer_list<std::pair<int, int>> points) {
    TGewaesserAchse* axis = new TGewaesserAchse();
    for (const auto& p : points) {
        axis->AddPoint(p.first, p.second, 0);
    }
    return axis;
}

// A parameter set from options (file names are never opened here).
inline std::unique_ptr<TParameter> MakeParameter(std::vector<std::string> options) {
    std::vector<std::string> all = {"floodextent", "-DGM=m.xyz", "-PRO=p.shp", "-WSP=w.dbf",
                                    "-ACHSE=a.shp"};
    all.insert(all.end(), options.begin(), options.end());
    std::vector<const char*> argv;
    for (const std::string& a : all) {
        argv.push_back(a.c_str());
    }
    return std::make_unique<TParameter>(static_cast<int>(argv.size()), argv.data());
}

// A run over an in-memory case: fill Axes, Profiles, Dams, Pipes, Nodes and
// (for a mesh) Elements, then Compute().
class TMemoryCase {
public:
    // One flood, whose levels are the traces' own.
    explicit TMemoryCase(std::vector<std::string> options)
        : Parameter(MakeParameter(std::move(options))), Run(Parameter.get()) {
        Run.Events.push_back(std::make_unique<TFloodEvent>(""));
    }

    // Mesh (triangulating nodes without elements), levels and contours.
    void Compute() {
        Run.Nodes.Sort();
        MeshTerrain(&Run);
        FindBarriers(&Run);
        ComputeLevels(&Run, &Event());
        ComputeContours(&Run, &Event());
    }

    TFloodEvent& Event() const { return *Run.Events.front(); }

    // The node at (x, y) cm.
    const TNode* NodeAt(int x, int y) const {
        for (const TNode* node : Run.Nodes) {
            if (node->X == x && node->Y == y) {
                return node;
            }
        }
        return nullptr;
    }
    bool WetAt(int x, int y) const {
        const TNode* node = NodeAt(x, y);
        return node != nullptr && Event().Wet[Run.Graph.IndexOf(node)] != 0;
    }
    // The level of the node at (x, y) cm.
    int LevelAt(int x, int y) const { return Event().Wsp[Run.Graph.IndexOf(NodeAt(x, y))]; }

    TCapturedReports Reports;
    std::unique_ptr<TParameter> Parameter;
    TExtentRun Run;
};

// The valley used by several cases: axis along x = 0, traces across at
// every 25 m from y = 0 to 100 m, spanning x = -40 .. 40 m; level at y is
// g·y + h (cm).
inline void AddValleyRiver(TExtentRun* run, int h, int gCmPerM) {
    run->Axes.push_back(MakeAxis({{0, -500}, {0, 10500}}));
    for (int k = 0; k <= 4; ++k) {
        const int y = k * 2500;
        run->Profiles.insert(MakeLine(k * 250, h + gCmPerM * y / 100, {{4000, y}, {-4000, y}}));
    }
}

// The V-valley of several cases: banks of kVValleySlope cm/m on either side
// of x = 0 and the floor rising 1 cm/m along y; with AddValleyRiver(run,
// kVValleyFloorDepth, 1) the water stands 2.37 m above the floor, the depth
// 237 - 6 |x| cm. Its grid spans x = -60 .. 60 m and y = 0 .. 100 m, a node
// every metre.
constexpr int kVValleyFloorDepth = 237;
constexpr int kVValleySlope = 6;
inline constexpr TGrid kVValleyGrid{-6000, 0, 121, 101, 100};

inline int VValleyHeight(int x, int y) {
    return kVValleySlope * std::abs(x) / 100 + y / 100;
}

// A small mesh that a test builds: its nodes and elements, the library's
// edge list and the graph, the levels by node index, and the reports of
// everything done with them.
struct TTestMesh {
    // The graph over the library's edge list of the elements.
    void BuildGraphFromEdgeList() {
        BuildEdgeList(&Nodes, &Elements, &Edges, 0);
        Graph.Build(&Nodes, &Edges);
    }

    TCapturedReports Reports;
    TNodeList Nodes;
    TElementList Elements;
    TEdgeList Edges;
    TMeshGraph Graph;
    TNodeLevels Levels;
};

// A mesh with given contouring depths per node (cm, in node order): nodes
// of depth > 0 are wet, and every node has a level.
class TDepthMesh : public TTestMesh {
public:
    void Finish(const std::vector<int>& depths) {
        Graph.BuildFromElements(&Nodes, &Elements, 0);
        Depth = depths;
        Levels.assign(Depth.size(), 0);
        Wet.assign(Depth.size(), 0);
        for (size_t v = 0; v < Depth.size(); ++v) {
            Wet[v] = Depth[v] > 0;
        }
    }
    std::vector<long double> Contour(const std::vector<int>& lower) {
        Rings.Clear();
        TDepthClasses classes;
        classes.Lower = lower;
        return BuildRings(ClassBoundaries(Graph, Depth, Levels, Wet, classes), classes, &Rings);
    }

    std::vector<int> Depth;
    std::vector<uint8_t> Wet;
    TErgebnisPolygonList Rings;
};

// Enters the build directory before the members after it are made.
struct TInBuildDirectory {
    explicit TInBuildDirectory(const std::string& folder) {
        if (chdir(folder.c_str()) != 0) {
            throw std::runtime_error("no build directory " + folder);
        }
    }
};

// The meandering sample valley of test_daten as tal.par gives it, whose
// paths are relative to the build directory: that is entered first.
class TSampleRun {
public:
    explicit TSampleRun(const std::string& buildDirectory) : InWorkDir(buildDirectory) {}

    // The sample's river, area and terrain loaded and meshed.
    void MeshSample() {
        LoadRiver(&Run);
        BuildRunArea(&Run);
        LoadTerrain(&Run);
        MeshTerrain(&Run);
    }

    TInBuildDirectory InWorkDir;
    TCapturedReports Reports;
    const std::vector<const char*> Argv{"floodextent", "-PAR=test_daten/tal.par"};
    TParameter Parameter{static_cast<int>(Argv.size()), Argv.data()};
    TExtentRun Run{&Parameter};
};

} // namespace floodlib
