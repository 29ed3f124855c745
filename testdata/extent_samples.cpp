// The sample case of the flood-extent computation: a meandering valley with
// its terrain as XYZ points, the river axis, 21 cross-section traces, the
// water levels along the axis, a dike with a low polder behind it, a
// hydraulic boundary and the parameter file tal.par that joins them.
//
// Local coordinates: x runs down the valley (metres from the upstream end of
// the terrain), the valley's centre line meanders around y = 0. The offset d
// of a point is its y distance from the centre line (positive: left bank).
// The valley floor falls 0.8 m per km; the banks rise 2 cm per metre of
// offset, with a gentle undulation. The water stands 2.85 m above the floor.
// On the left bank a polder (floor 1.2 m above the valley floor) is joined to
// the river by a ditch, which the dike closes.

#include "samples.h"
#include "support/random.h"
#include "support/shape_fixture.h"

#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace floodlib {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kOriginX = 3456000.0;
constexpr double kOriginY = 5432000.0;

constexpr double kTerrainFirstX = -300.0;
constexpr double kTerrainLastX = 2350.0;
constexpr double kTerrainHalfWidth = 450.0;
constexpr double kTerrainStep = 5.0;   // metres between grid points
constexpr double kTerrainJitter = 1.0; // each point moved by up to this, in x and y

constexpr double kAxisFirstX = -100.0;
constexpr double kAxisLastX = 2100.0;
constexpr double kAxisStep = 10.0;
constexpr double kFirstKm = 5.0; // station at the upstream end of the axis

constexpr double kTraceSpacing = 100.0;    // metres along the axis
constexpr double kTraceHalfLength = 340.0; // metres to each bank
constexpr double kTraceVertexStep = 20.0;
constexpr int kTraceCount = 21;

constexpr double kWaterAboveFloor = 2.85;
constexpr double kBankSlope = 0.02;
constexpr double kBoundaryOffset = 300.0;  // hydraulic boundary, both banks
constexpr double kBoundaryFirstX = -250.0; // well beyond the first and last trace
constexpr double kBoundaryLastX = 2300.0;

// An axis-parallel rectangle in (x, d).
struct TBasinRect {
    double FromX, ToX, FromD, ToD;
};
constexpr TBasinRect kPolder = {800.0, 1150.0, 190.0, 260.0};
constexpr TBasinRect kDitch = {950.0, 980.0, 0.0, 190.0};
constexpr double kBasinFloor = 1.2;  // above the valley floor
constexpr double kBasinSlope = 0.08; // of the basin's sides

// The dike on the left bank, across the ditch; its crest stands 4.5 m above
// the valley floor.
constexpr double kDikeOffset = 170.0;
constexpr double kDikeFromX = 900.0;
constexpr double kDikeToX = 1030.0;
constexpr double kDikeAboveFloor = 4.5;

struct TPlanePoint {
    double X, Y; // local metres
};

double CentreY(double x) {
    return 80.0 * std::sin(2.0 * kPi * x / 1200.0);
}

double CentreSlope(double x) {
    return 80.0 * 2.0 * kPi / 1200.0 * std::cos(2.0 * kPi * x / 1200.0);
}

double FloorHeight(double x) {
    return 40.0 - 0.0008 * x;
}

double DistanceToRect(const TBasinRect& r, double x, double d) {
    const double dx = std::max({r.FromX - x, 0.0, x - r.ToX});
    const double dd = std::max({r.FromD - d, 0.0, d - r.ToD});
    return std::hypot(dx, dd);
}

// Terrain height in metres at the local point (x, y).
double TerrainHeight(double x, double y) {
    const double d = y - CentreY(x);
    const double bank = kBankSlope * std::fabs(d) + 0.25 * std::sin(x / 130.0) * std::cos(d / 70.0);
    const double basin = kBasinFloor + kBasinSlope * std::min(DistanceToRect(kPolder, x, d),
                                                              DistanceToRect(kDitch, x, d));
    return FloorHeight(x) + std::min(bank, basin);
}

double GlobalX(double x) {
    return kOriginX + x;
}

double GlobalY(double y) {
    return kOriginY + y;
}

// Whole centimetres, so that the loaders give the coordinates back exactly.
double ToCentimetres(double metres) {
    return std::round(metres * 100.0) / 100.0;
}

// ------------------------------------------------------------------ shapes

using TSampleLine = std::vector<TPlanePoint>;

// One record per line, in local metres; heights (metres) only for 3-D types.
void WriteLines(const std::string& folder, const std::string& base, int shapeType,
                const std::vector<TSampleLine>& lines,
                const std::vector<std::vector<double>>& heights = {}) {
    std::vector<TFixtureShape> shapes;
    for (size_t i = 0; i < lines.size(); ++i) {
        TFixturePart part;
        for (size_t k = 0; k < lines[i].size(); ++k) {
            const TPlanePoint& p = lines[i][k];
            part.push_back({ToCentimetres(GlobalX(p.X)), ToCentimetres(GlobalY(p.Y)),
                            heights.empty() ? 0.0 : heights[i][k]});
        }
        shapes.push_back({part});
    }
    WriteSampleShapes(folder, base, shapeType, shapes);
}

// ------------------------------------------------------------------ terrain

// A 5 m grid with every point moved at random by up to 1 m in x and y, so
// that no four points lie on one circle.
void WriteTerrain(const std::string& folder) {
    TSampleRandom random(0x7A1E);
    FILE* file = CreateSampleFile(folder + "/tal_dgm.xyz");
    std::fputs("X Y Z\n", file);
    for (double x = kTerrainFirstX; x <= kTerrainLastX; x += kTerrainStep) {
        for (double y = -kTerrainHalfWidth; y <= kTerrainHalfWidth; y += kTerrainStep) {
            const double px = x + kTerrainJitter * (2.0 * random.Uniform() - 1.0);
            const double py = y + kTerrainJitter * (2.0 * random.Uniform() - 1.0);
            std::fprintf(file, "%.2f %.2f %.2f\n", GlobalX(px), GlobalY(py), TerrainHeight(px, py));
        }
    }
    std::fclose(file);
}

// ------------------------------------------------------- axis and stations

// The centre line from its upstream end with the distance along it.
struct TAxisVertex {
    TPlanePoint Point;
    double Along; // metres from the upstream end
};

std::vector<TAxisVertex> AxisVertices() {
    std::vector<TAxisVertex> axis;
    for (double x = kAxisFirstX; x <= kAxisLastX + 1e-9; x += kAxisStep) {
        const TPlanePoint p = {x, CentreY(x)};
        const double along = axis.empty()
                                 ? 0.0
                                 : axis.back().Along + std::hypot(p.X - axis.back().Point.X,
                                                                  p.Y - axis.back().Point.Y);
        axis.push_back({p, along});
    }
    return axis;
}

double StationKm(double along) {
    return kFirstKm + along / 1000.0;
}

// The x of the axis point at the given distance along it.
double AxisXAt(const std::vector<TAxisVertex>& axis, double along) {
    for (size_t i = 1; i < axis.size(); ++i) {
        if (axis[i].Along >= along) {
            const double t = (along - axis[i - 1].Along) / (axis[i].Along - axis[i - 1].Along);
            return axis[i - 1].Point.X + t * (axis[i].Point.X - axis[i - 1].Point.X);
        }
    }
    return axis.back().Point.X;
}

void WriteAxis(const std::string& folder, const std::vector<TAxisVertex>& axis) {
    TSampleLine line;
    for (const TAxisVertex& v : axis) {
        line.push_back(v.Point);
    }
    WriteLines(folder, "tal_achse", SHPT_ARC, {line});
    DBFHandle dbf = CreateSampleTable(folder, "tal_achse", {{"GEW", FTString, 20, 0}});
    DBFWriteStringAttribute(dbf, 0, 0, "Mäanderbach");
    DBFClose(dbf);
}

// ------------------------------------------------------------------- traces

double TraceAlong(int k) {
    return 150.0 + kTraceSpacing * k;
}

// A trace across the valley at right angles to the centre line, from the
// left bank to the right one.
TSampleLine Trace(double x) {
    const double slope = CentreSlope(x);
    const double length = std::hypot(1.0, slope);
    const double leftX = -slope / length, leftY = 1.0 / length;
    TSampleLine trace;
    for (double offset = kTraceHalfLength; offset >= -kTraceHalfLength - 1e-9;
         offset -= kTraceVertexStep) {
        trace.push_back({x + offset * leftX, CentreY(x) + offset * leftY});
    }
    return trace;
}

void WriteTraces(const std::string& folder, const std::vector<TAxisVertex>& axis) {
    std::vector<TSampleLine> traces;
    for (int k = 0; k < kTraceCount; ++k) {
        traces.push_back(Trace(AxisXAt(axis, TraceAlong(k))));
    }
    WriteLines(folder, "tal_profile", SHPT_ARC, traces);
    DBFHandle dbf = CreateSampleTable(folder, "tal_profile",
                                      {{"STATION", FTDouble, 12, 4}, {"NAME", FTString, 20, 0}});
    for (int k = 0; k < kTraceCount; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "QP %02d", k + 1);
        DBFWriteDoubleAttribute(dbf, k, 0, StationKm(TraceAlong(k)));
        DBFWriteStringAttribute(dbf, k, 1, name);
    }
    DBFClose(dbf);
}

// -------------------------------------------------------------- water levels

// One level per axis vertex: the water stands kWaterAboveFloor above the
// valley floor there.
void WriteLevels(const std::string& folder, const std::vector<TAxisVertex>& axis) {
    FILE* file = CreateSampleFile(folder + "/tal_wsp.txt");
    std::fputs("Station WSP\n", file);
    for (const TAxisVertex& v : axis) {
        std::fprintf(file, "%.4f %.2f\n", StationKm(v.Along),
                     FloorHeight(v.Point.X) + kWaterAboveFloor);
    }
    std::fclose(file);
}

// The same levels as a WST table of three floods: HQ10 0.40 m lower, HQ100
// as above, HQextrem 0.35 m higher.
void WriteLevelTable(const std::string& folder, const std::vector<TAxisVertex>& axis) {
    FILE* file = CreateSampleFile(folder + "/tal_wsp.wst");
    std::fputs("3\n* Drei Hochwasser des Mäanderbachs\n", file);
    std::fprintf(file, "%-9s%-9s%-9s%-9s\n", "Station", "HQ10", "HQ100", "HQextrem");
    for (const TAxisVertex& v : axis) {
        const double level = FloorHeight(v.Point.X) + kWaterAboveFloor;
        std::fprintf(file, "%8.4f %8.2f %8.2f %8.2f\n", StationKm(v.Along), level - 0.40, level,
                     level + 0.35);
    }
    std::fclose(file);
}

// ---------------------------------------------------- dike and boundary

void WriteDike(const std::string& folder) {
    TSampleLine line;
    std::vector<double> crest;
    for (double x = kDikeFromX; x <= kDikeToX + 1e-9; x += 10.0) {
        line.push_back({x, CentreY(x) + kDikeOffset});
        crest.push_back(FloorHeight(x) + kDikeAboveFloor);
    }
    WriteLines(folder, "tal_deich", SHPT_ARCZ, {line}, {crest});
    DBFHandle dbf = CreateSampleTable(folder, "tal_deich",
                                      {{"TYP", FTString, 12, 0}, {"NAME", FTString, 30, 0}});
    DBFWriteStringAttribute(dbf, 0, 0, "DAMM");
    DBFWriteStringAttribute(dbf, 0, 1, "Polderdeich");
    DBFClose(dbf);
}

// A clockwise ring 300 m to either side of the centre line, closed by
// repeating its first corner.
void WriteBoundary(const std::string& folder) {
    TSampleLine ring;
    for (double x = kBoundaryFirstX; x <= kBoundaryLastX + 1e-9; x += 50.0) {
        ring.push_back({x, CentreY(x) + kBoundaryOffset});
    }
    for (double x = kBoundaryLastX; x >= kBoundaryFirstX - 1e-9; x -= 50.0) {
        ring.push_back({x, CentreY(x) - kBoundaryOffset});
    }
    ring.push_back(ring.front());
    WriteLines(folder, "tal_gebiet", SHPT_POLYGON, {ring});
    DBFHandle dbf = CreateSampleTable(folder, "tal_gebiet", {{"NAME", FTString, 30, 0}});
    DBFWriteStringAttribute(dbf, 0, 0, "Modellgebiet Mäanderbach");
    DBFClose(dbf);
}

// ----------------------------------------------------------- parameter file

// Paths are relative to the build directory, where test_daten lies.
void WriteParameterFile(const std::string& folder) {
    FILE* file = CreateSampleFile(folder + "/tal.par");
    std::fputs("# Überschwemmungsfläche im mäandrierenden Beispieltal\n"
               "'Beispielfall Mäanderbach: Deich mit Polder, hydraulische Grenze\n"
               "-DGM=test_daten/tal_dgm.xyz\n"
               "-PRO=test_daten/tal_profile.shp\n"
               "-ACHSE=test_daten/tal_achse.shp\n"
               "-WSP=test_daten/tal_wsp.txt\n"
               "-LIN=test_daten/tal_deich.shp\n"
               "-GEBIET=test_daten/tal_gebiet.shp\n"
               "-GEL=SPERRE\n"
               "-DELTA=0,2.5,0.5\n"
               "-DIST=0.05\n"
               "-AUSGABE=tal_flaeche.shp\n"
               "-SAVESOL\n"
               "-SAVETRI\n"
               "-SAVE2DM\n",
               file);
    std::fclose(file);
}

} // namespace

void WriteExtentSamples(const std::string& folder) {
    const std::vector<TAxisVertex> axis = AxisVertices();
    WriteTerrain(folder);
    WriteAxis(folder, axis);
    WriteTraces(folder, axis);
    WriteLevels(folder, axis);
    WriteLevelTable(folder, axis);
    WriteDike(folder);
    WriteBoundary(folder);
    WriteParameterFile(folder);
}

} // namespace floodlib
