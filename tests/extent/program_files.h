#pragma once
// Input files of floodextent written by the tests themselves: terrain as
// XYZ text or 2DM mesh, traces, axis, structures and boundary as shapefiles
// (through shapelib directly, so the writers under test are not involved),
// levels as text and the parameter file. Coordinates are in metres.

#include "support/shape_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace floodlib {

struct TPlaneXY {
    double X, Y;
};
using TPlaneLine = std::vector<TPlaneXY>;

struct TTerrainNode {
    double X, Y, Z;
};

// One dBASE column and its values, one per record, as text (a double column
// converts them).
struct TTableColumn {
    std::string Name;
    DBFFieldType Type;
    int Width;
    int Decimals;
    std::vector<std::string> Values;
};

inline void WriteXyzTerrain(const std::string& path, const std::vector<TTerrainNode>& nodes) {
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr) << path;
    std::fputs("X Y Z\n", file);
    for (const TTerrainNode& n : nodes) {
        std::fprintf(file, "%.2f %.2f %.2f\n", n.X, n.Y, n.Z);
    }
    std::fclose(file);
}

// elements hold 3 or 4 node numbers (counted from 1), anticlockwise.
inline void Write2dmTerrain(const std::string& path, const std::vector<TTerrainNode>& nodes,
                            const std::vector<std::vector<int>>& elements) {
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr) << path;
    std::fputs("MESH2D\n", file);
    for (size_t i = 0; i < elements.size(); ++i) {
        const std::vector<int>& e = elements[i];
        if (e.size() == 3) {
            std::fprintf(file, "E3T %zu %d %d %d 1\n", i + 1, e[0], e[1], e[2]);
        } else {
            std::fprintf(file, "E4Q %zu %d %d %d %d 1\n", i + 1, e[0], e[1], e[2], e[3]);
        }
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        std::fprintf(file, "ND %zu %.2f %.2f %.2f\n", i + 1, nodes[i].X, nodes[i].Y, nodes[i].Z);
    }
    std::fclose(file);
}

// base.shp/.shx/.dbf: one record per line (heights in metres per vertex for
// the Z types, else empty) and the table's columns.
inline void WriteLineShapes(const std::string& base, int shapeType,
                            const std::vector<TPlaneLine>& lines,
                            const std::vector<std::vector<double>>& heights,
                            const std::vector<TTableColumn>& columns) {
    std::vector<TFixtureShape> shapes;
    for (size_t i = 0; i < lines.size(); ++i) {
        TFixturePart part;
        for (size_t k = 0; k < lines[i].size(); ++k) {
            part.push_back({lines[i][k].X, lines[i][k].Y, heights.empty() ? 0.0 : heights[i][k]});
        }
        shapes.push_back({part});
    }
    ASSERT_TRUE(WriteFixtureShapes(base + ".shp", shapeType, shapes)) << base;
    std::vector<TFixtureField> fields;
    for (const TTableColumn& column : columns) {
        fields.push_back({column.Name.c_str(), column.Type, column.Width, column.Decimals});
    }
    DBFHandle dbf = CreateFixtureTable(base + ".dbf", fields);
    ASSERT_NE(dbf, nullptr) << base;
    for (size_t field = 0; field < columns.size(); ++field) {
        const TTableColumn& column = columns[field];
        for (size_t i = 0; i < column.Values.size(); ++i) {
            const int record = static_cast<int>(i);
            if (column.Type == FTDouble) {
                DBFWriteDoubleAttribute(dbf, record, static_cast<int>(field),
                                        std::stod(column.Values[i]));
            } else {
                DBFWriteStringAttribute(dbf, record, static_cast<int>(field),
                                        column.Values[i].c_str());
            }
        }
    }
    DBFClose(dbf);
}

// A text level table: "Station WSP" and one line per (km, level in m).
inline void WriteLevelText(const std::string& path,
                           const std::vector<std::pair<double, double>>& levels,
                           const std::string& header = "Station WSP") {
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr) << path;
    std::fprintf(file, "%s\n", header.c_str());
    for (const auto& [km, level] : levels) {
        std::fprintf(file, "%.4f %.2f\n", km, level);
    }
    std::fclose(file);
}

inline void WriteTextFile(const std::string& path, const std::vector<std::string>& lines) {
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr) << path;
    for (const std::string& line : lines) {
        std::fprintf(file, "%s\n", line.c_str());
    }
    std::fclose(file);
}

} // namespace floodlib
