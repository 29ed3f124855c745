#pragma once
// In-memory flood cases: terrain on a regular grid (cm), traces across the
// valley, an axis along it, and a run of the computation's steps on them
// without any file.

#include "extent/contour.h"
#include "extent/rings.h"
#include "extent/run.h"
#include "parameter/parameter.h"
#include "support/capture.h"
#include "tools/edgelist.h"
#include "xy/achse.h"
#include "xy/elements.h"
#include "xy/ergebnis.h"
#include "xy/nodes.h"
#include "xy/profiles.h"

#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// A mesh with given contouring depths per node (cm, in node order): nodes
// of depth > 0 are wet, and every node has a level.
class TDepthMesh {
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

    TCapturedReports Reports;
    TNodeList Nodes;
    TElementList Elements;
    TEdgeList Edges;
    TMeshGraph Graph;
    std::vector<int> Depth;
    TNodeLevels Levels;
    std::vector<uint8_t> Wet;
    TErgebnisPolygonList Rings;
};
