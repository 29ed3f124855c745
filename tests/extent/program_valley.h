#pragma once
// A straight V-valley as a complete input set of floodextent, and the run of
// the built program on it.
//
// Local coordinates (m): the thalweg runs along x = 0 from y = 0 to y =
// Length; the banks rise with Slope per metre of |x|, the floor with Gradient
// per metre of y (the river flows towards -y). Nodes lie on a grid of Step m
// with a column on the thalweg, so the piecewise-linear surface is the V
// itself. The traces cross the valley at TraceY with the level Gradient * y +
// WaterDepth above the floor, which is exact in whole centimetres at every
// node: the wet width is 2 WaterDepth / Slope and the class areas follow
// from it. All coordinates are negative after the shift to the origin.
//
// Optional features on the left bank (x > 0): a polder (x 60..90 m, y
// 200..300 m, floor 1 m above the valley floor) and a ditch joining it to the
// river (y 240..260 m), with sides rising 0.5 m per metre; and line
// structures (dams, pipes) in one file.

#include "program_files.h"
#include "program_gdal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace floodlib {

#ifndef FLOODEXTENT_PATH
#error "FLOODEXTENT_PATH must name the floodextent executable"
#endif

enum class TTerrainFormat { Xyz, Triangles2dm, Quadrilaterals2dm };

struct TValleyStructure {
    std::string Type;
    TPlaneLine Line; // local metres
    double AboveFloor = 5.0;
};

struct TValleyCase {
    double HalfWidth = 100.0;
    double Length = 500.0;
    double Step = 2.0;
    double Slope = 0.05;
    double Gradient = 0.01;
    double WaterDepth = 2.35;
    double Floor = 50.0;
    double OriginX = -2500.0;
    double OriginY = -800.0;
    std::vector<double> TraceY = {0.0, 101.0, 201.0, 301.0, 401.0, 500.0};
    // The traces reach this far from the thalweg on both banks.
    double TraceHalfWidth = 100.0;
    TTerrainFormat Format = TTerrainFormat::Xyz;
    bool Polder = false;
    bool Ditch = false;
    std::vector<TValleyStructure> Structures;

    double FloorAt(double y) const { return Floor + Gradient * y; }

    double Height(double x, double y) const {
        double above = Slope * std::fabs(x);
        if (Polder) {
            above = std::min(above, 1.0 + 0.5 * DistanceToRect(x, y, 60.0, 90.0, 200.0, 300.0));
        }
        if (Ditch) {
            above = std::min(above, 1.0 + 0.5 * DistanceToRect(x, y, 0.0, 60.0, 240.0, 260.0));
        }
        return FloorAt(y) + above;
    }

    double GlobalX(double x) const { return OriginX + x; }
    double GlobalY(double y) const { return OriginY + y; }
    double StationKm(double y) const { return 1.0 + (Length - y) / 1000.0; }

    // The length of the reach from the first to the last trace.
    double ReachLength() const { return TraceY.back() - TraceY.front(); }
    // The level (m) at y: the traces' levels are linear in y.
    double LevelAt(double y) const { return FloorAt(y) + WaterDepth; }

    // The wet area of the V alone between the first and the last trace, and
    // of one depth band (m) inside it; a band below 0 is the dry ground up to
    // that height above the water surface.
    double WetArea() const { return 2.0 * WaterDepth / Slope * ReachLength(); }
    double BandArea(double lower, double upper) const {
        const double top = std::min(upper, WaterDepth);
        return top > lower ? 2.0 * (top - lower) / Slope * ReachLength() : 0.0;
    }

private:
    static double DistanceToRect(double x, double y, double x0, double x1, double y0, double y1) {
        return std::hypot(std::max({x0 - x, 0.0, x - x1}), std::max({y0 - y, 0.0, y - y1}));
    }
};

inline int GridColumns(const TValleyCase& valley) {
    return static_cast<int>(std::lround(2.0 * valley.HalfWidth / valley.Step)) + 1;
}

inline int GridRows(const TValleyCase& valley) {
    return static_cast<int>(std::lround(valley.Length / valley.Step)) + 1;
}

inline std::vector<TTerrainNode> ValleyNodes(const TValleyCase& valley) {
    std::vector<TTerrainNode> nodes;
    for (int row = 0; row < GridRows(valley); ++row) {
        for (int column = 0; column < GridColumns(valley); ++column) {
            const double x = -valley.HalfWidth + column * valley.Step;
            const double y = row * valley.Step;
            nodes.push_back({valley.GlobalX(x), valley.GlobalY(y), valley.Height(x, y)});
        }
    }
    return nodes;
}

// The grid cells as quadrilaterals or as two triangles each, anticlockwise.
inline std::vector<std::vector<int>> ValleyElements(const TValleyCase& valley) {
    const int columns = GridColumns(valley);
    std::vector<std::vector<int>> elements;
    for (int row = 0; row + 1 < GridRows(valley); ++row) {
        for (int column = 0; column + 1 < columns; ++column) {
            const int a = row * columns + column + 1, b = a + 1;
            const int d = a + columns, c = d + 1;
            if (valley.Format == TTerrainFormat::Quadrilaterals2dm) {
                elements.push_back({a, b, c, d});
            } else {
                elements.push_back({a, b, c});
                elements.push_back({a, c, d});
            }
        }
    }
    return elements;
}

inline std::string ValleyTerrainName(const TValleyCase& valley) {
    return valley.Format == TTerrainFormat::Xyz ? "tal.xyz" : "tal.2dm";
}

// Writes every input file of the valley into folder (with trailing slash).
inline void WriteValleyCase(const std::string& folder, const TValleyCase& valley) {
    const std::vector<TTerrainNode> nodes = ValleyNodes(valley);
    if (valley.Format == TTerrainFormat::Xyz) {
        WriteXyzTerrain(folder + ValleyTerrainName(valley), nodes);
    } else {
        Write2dmTerrain(folder + ValleyTerrainName(valley), nodes, ValleyElements(valley));
    }

    std::vector<TPlaneLine> traces;
    TTableColumn stations{"STATION", FTDouble, 12, 4, {}};
    std::vector<std::pair<double, double>> levels;
    for (double y : valley.TraceY) {
        TPlaneLine trace;
        for (double x = -valley.TraceHalfWidth; x <= valley.TraceHalfWidth + 1e-9;
             x += valley.TraceHalfWidth / 2) {
            trace.push_back({valley.GlobalX(x), valley.GlobalY(y)});
        }
        traces.push_back(trace);
        stations.Values.push_back(std::to_string(valley.StationKm(y)));
        levels.emplace_back(valley.StationKm(y), valley.LevelAt(y));
    }
    std::sort(levels.begin(), levels.end());
    WriteLineShapes(folder + "profile", SHPT_ARC, traces, {}, {stations});
    WriteLevelText(folder + "wsp.txt", levels);

    const TPlaneLine axis = {{valley.GlobalX(0.0), valley.GlobalY(valley.Length + 20.0)},
                             {valley.GlobalX(0.0), valley.GlobalY(-20.0)}};
    WriteLineShapes(folder + "achse", SHPT_ARC, {axis}, {}, {{"ID", FTInteger, 4, 0, {"1"}}});

    if (!valley.Structures.empty()) {
        std::vector<TPlaneLine> lines;
        std::vector<std::vector<double>> heights;
        TTableColumn types{"TYP", FTString, 12, 0, {}};
        for (const TValleyStructure& structure : valley.Structures) {
            TPlaneLine line;
            std::vector<double> z;
            for (const TPlaneXY& p : structure.Line) {
                line.push_back({valley.GlobalX(p.X), valley.GlobalY(p.Y)});
                z.push_back(valley.FloorAt(p.Y) + structure.AboveFloor);
            }
            lines.push_back(line);
            heights.push_back(z);
            types.Values.push_back(structure.Type);
        }
        WriteLineShapes(folder + "linien", SHPT_ARCZ, lines, heights, {types});
    }
}

// The command line that runs the valley without any warning, result in
// flaeche.shp; gel is "SPERRE" or "NOSPERRE" (structures force SPERRE).
inline std::vector<std::string> ValleyArguments(const TValleyCase& valley,
                                                const std::string& gel = "SPERRE") {
    std::vector<std::string> arguments = {"-DGM=" + ValleyTerrainName(valley),
                                          "-PRO=profile.shp",
                                          "-ACHSE=achse.shp",
                                          "-WSP=wsp.txt",
                                          "-GEL=" + gel,
                                          "-DELTA=0,2,0.5",
                                          "-AUSGABE=flaeche.shp"};
    if (!valley.Structures.empty()) {
        arguments.push_back("-LIN=linien.shp");
    }
    return arguments;
}

// The areas that the run's summary gives on the log (m²): per class by its
// lower limit (m; a dry class "a m bis b m über dem Wasserspiegel" by -b),
// and the flooded total under the key kLoggedTotal.
constexpr double kLoggedTotal = -1e9;

inline std::map<double, double> LoggedWetAreas(const std::string& log) {
    std::map<double, double> areas;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        const size_t depth = line.find("Wassertiefe ");
        const size_t dry = line.find("Trockenes Gelände ");
        const size_t total = line.find("Überschwemmte Fläche insgesamt: ");
        const size_t colon = line.rfind(": ");
        if (colon == std::string::npos || line.find(" m²", colon) == std::string::npos) {
            continue;
        }
        if (total != std::string::npos) {
            areas[kLoggedTotal] = std::strtod(line.c_str() + colon + 2, nullptr);
        } else if (depth != std::string::npos) {
            std::string lower = line.substr(depth + 12);
            if (lower.rfind("ab ", 0) == 0) {
                lower = lower.substr(3);
            }
            areas[std::strtod(lower.c_str(), nullptr)] =
                std::strtod(line.c_str() + colon + 2, nullptr);
        } else if (dry != std::string::npos) {
            const size_t upper = line.find(" bis ", dry);
            areas[-std::strtod(line.c_str() + upper + 5, nullptr)] =
                std::strtod(line.c_str() + colon + 2, nullptr);
        }
    }
    return areas;
}

inline TProgramRun RunFloodextent(const std::string& folder,
                                  const std::vector<std::string>& arguments) {
    return RunInFolder(FLOODEXTENT_PATH, arguments, folder);
}

} // namespace floodlib
