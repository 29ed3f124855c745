// Samples of the tools suite: a small river mesh with two traces, their
// water levels, the river axis and a dam, and a terrain for the edge list.
//
// The mesh is an 11 x 11 grid of 10 m cells across a valley whose floor runs
// along y = 50 m; the river flows towards -x. The trace at x = 24 m (station
// 0.5 km, level 102.5 m) wets the nodes of columns 20 m and 30 m in the rows
// 30 to 70 m (ten nodes); the trace at x = 74 m (station 1.0 km, level
// 103.5 m) would wet rows 20 to 80 m of columns 70 m and 80 m, but the dam
// along y = 35 m keeps rows 20 and 30 dry (ten nodes). Twenty in all.

#include "samples.h"
#include "support/shape_fixture.h"

#include <cmath>
#include <cstdio>
#include <shapefil.h>
#include <string>
#include <vector>

namespace floodlib {

namespace {

constexpr double kOriginX = 3500000.0;
constexpr double kOriginY = 5870000.0;
constexpr int kGridSize = 11;
constexpr double kCell = 10.0;

double ValleyHeight(double y) {
    return 100.0 + 0.1 * std::fabs(y - 50.0);
}

int NodeNumber(int column, int row) {
    return row * kGridSize + column + 1;
}

void WriteMesh(const std::string& folder) {
    const std::string name = folder + "/dgm2.2dm";
    FILE* file = CreateSampleFile(name);
    std::fprintf(file, "MESH2D\n");
    int element = 0;
    for (int row = 0; row + 1 < kGridSize; ++row) {
        for (int column = 0; column + 1 < kGridSize; ++column) {
            const int a = NodeNumber(column, row);
            const int b = NodeNumber(column + 1, row);
            const int c = NodeNumber(column + 1, row + 1);
            const int d = NodeNumber(column, row + 1);
            std::fprintf(file, "E3T %d %d %d %d 1\n", ++element, a, b, c);
            std::fprintf(file, "E3T %d %d %d %d 1\n", ++element, a, c, d);
        }
    }
    for (int row = 0; row < kGridSize; ++row) {
        for (int column = 0; column < kGridSize; ++column) {
            const double x = column * kCell;
            const double y = row * kCell;
            std::fprintf(file, "ND %d %.3f %.3f %.3f\n", NodeNumber(column, row), kOriginX + x,
                         kOriginY + y, ValleyHeight(y));
        }
    }
    std::fclose(file);
}

DBFHandle CreateToolsTable(const std::string& name, const std::vector<TFixtureField>& fields) {
    DBFHandle dbf = CreateFixtureTable(name, fields);
    if (dbf == nullptr) {
        FailSamples("cannot write " + name);
    }
    return dbf;
}

// An arc shapefile of polylines given in local metres.
void WriteArcs(const std::string& path, const std::vector<std::vector<double>>& lines) {
    std::vector<TFixtureShape> shapes;
    for (const std::vector<double>& line : lines) {
        TFixturePart part;
        for (size_t i = 0; i + 1 < line.size(); i += 2) {
            part.push_back({kOriginX + line[i], kOriginY + line[i + 1]});
        }
        shapes.push_back({part});
    }
    if (!WriteFixtureShapes(path + ".shp", SHPT_ARC, shapes)) {
        FailSamples("cannot write " + path + ".shp");
    }
}

void WriteTraces(const std::string& folder) {
    WriteArcs(folder + "/profile2", {{24, 0, 24, 100}, {74, 0, 74, 100}});
    DBFHandle dbf = CreateToolsTable(folder + "/profile2.dbf",
                                     {{"STATION", FTDouble, 12, 4}, {"WSP", FTDouble, 12, 3}});
    const int station = 0;
    const int level = 1;
    DBFWriteDoubleAttribute(dbf, 0, station, 0.5);
    DBFWriteDoubleAttribute(dbf, 0, level, 102.5);
    DBFWriteDoubleAttribute(dbf, 1, station, 1.0);
    DBFWriteDoubleAttribute(dbf, 1, level, 103.5);
    DBFClose(dbf);
    WriteSampleProjection(folder, "profile2");
}

void WriteAxis(const std::string& folder) {
    WriteArcs(folder + "/achse2", {{100, 50, 50, 50, 0, 50}});
    DBFHandle dbf = CreateToolsTable(folder + "/achse2.dbf", {{"ID", FTInteger, 4, 0}});
    DBFWriteIntegerAttribute(dbf, 0, 0, 1);
    DBFClose(dbf);
    WriteSampleProjection(folder, "achse2");
}

void WriteDam(const std::string& folder) {
    WriteArcs(folder + "/linien2", {{55, 35, 95, 35}});
    DBFHandle dbf = CreateToolsTable(folder + "/linien2.dbf", {{"TYP", FTString, 16, 0}});
    DBFWriteStringAttribute(dbf, 0, 0, "Damm");
    DBFClose(dbf);
    WriteSampleProjection(folder, "linien2");
}

// Four hull nodes at the corners of a 40 m square and eight nodes well inside
// it, none four on a circle: 3 * 12 - 3 - 4 = 29 edges once triangulated.
void WriteEdgeListTerrain(const std::string& folder) {
    const double points[][3] = {{0, 0, 101.2},     {40, 0, 101.9},    {40, 40, 102.4},
                                {0, 40, 101.6},    {13, 14, 100.3},   {21, 12.5, 100.1},
                                {28.5, 15, 100.4}, {15.5, 21, 100.2}, {23, 19.5, 99.8},
                                {27, 24, 100.5},   {14, 27.5, 100.6}, {22, 28, 100.9}};
    const std::string name = folder + "/test_buildedgelist.xyz";
    FILE* file = CreateSampleFile(name);
    std::fprintf(file, "X Y Z\n");
    for (const auto& p : points) {
        std::fprintf(file, "%.2f %.2f %.2f\n", kOriginX + p[0], kOriginY + p[1], p[2]);
    }
    std::fclose(file);
}

} // namespace

void WriteToolsSamples(const std::string& folder) {
    WriteMesh(folder);
    WriteTraces(folder);
    WriteAxis(folder);
    WriteDam(folder);
    WriteEdgeListTerrain(folder);
}

} // namespace floodlib
