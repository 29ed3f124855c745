// The river samples: one valley with its axis drawn in pieces, cross-section
// traces across it, dams and ditches along its banks, a hydraulic boundary
// around one stretch, and water-level tables in the three formats.

#include "samples.h"
#include "support/random.h"
#include "support/shape_fixture.h"

#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace floodlib {

namespace {

// Vertices are whole centimetres (so that the loaders' rounding gives them
// back exactly) and are written in metres; Z is in metres.
struct TSampleVertex {
    long long X;
    long long Y;
    double Z;
};
using TSamplePart = std::vector<TSampleVertex>;
using TSampleShape = std::vector<TSamplePart>;

constexpr double kPi = 3.14159265358979323846;
constexpr double kOriginX = 3412000.0; // metres, upstream end of the valley
constexpr double kOriginY = 5520000.0;
constexpr double kFirstKm = 12.0; // river kilometre at the upstream end

// Centre line of the valley, s metres downstream of its upstream end.
void ValleyCentre(double s, double* x, double* y) {
    *x = kOriginX + 0.96 * s + 90.0 * std::sin(s / 2300.0);
    *y = kOriginY + 380.0 * std::sin(s / 1700.0) + 120.0 * std::sin(s / 530.0 + 0.7);
}

// The point offset metres to the left bank (negative: right bank) of the centre.
TSampleVertex ValleyPoint(double s, double offset, double z) {
    double x0, y0, x1, y1, x, y;
    ValleyCentre(s - 1.0, &x0, &y0);
    ValleyCentre(s + 1.0, &x1, &y1);
    ValleyCentre(s, &x, &y);
    double length = std::hypot(x1 - x0, y1 - y0);
    double leftX = -(y1 - y0) / length;
    double leftY = (x1 - x0) / length;
    return {std::llround((x + offset * leftX) * 100.0), std::llround((y + offset * leftY) * 100.0),
            z};
}

// Valley floor in metres above sea level, falling downstream.
double FloorHeight(double s) {
    return 24.0 - 0.0002 * s;
}

double MetresAlong(double km) {
    return (km - kFirstKm) * 1000.0;
}

void WriteShapes(const std::string& folder, const std::string& base, int shapeType,
                 const std::vector<TSampleShape>& shapes) {
    std::vector<TFixtureShape> inMetres;
    for (const TSampleShape& shape : shapes) {
        TFixtureShape fixture;
        for (const TSamplePart& part : shape) {
            fixture.emplace_back();
            for (const TSampleVertex& v : part) {
                fixture.back().push_back(
                    {static_cast<double>(v.X) / 100.0, static_cast<double>(v.Y) / 100.0, v.Z});
            }
        }
        inMetres.push_back(fixture);
    }
    WriteSampleShapes(folder, base, shapeType, inMetres);
}

FILE* CreateText(const std::string& folder, const std::string& fileName) {
    return CreateSampleFile(folder + "/" + fileName);
}

// German number text: the decimal point becomes a comma.
std::string WithDecimalComma(std::string text) {
    for (char& c : text) {
        if (c == '.') {
            c = ',';
        }
    }
    return text;
}

std::string Format(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// ---------------------------------------------------------------- river axis

// The centre line has kAxisLineVertices distinct vertices 10 m apart; it is
// drawn in seven pieces. At an exact junction both pieces hold the same
// vertex (the join keeps one), at a near junction the next piece starts 1 cm
// off (the join keeps both), so the joined axis has 4785 + 3 = 4788 vertices.
constexpr int kAxisLineVertices = 4785;
constexpr double kAxisStep = 10.0;

struct TAxisCut {
    int Vertex;    // last vertex of the piece before the cut
    int NextShift; // 0: next piece starts on that vertex; else 1 cm off in x (1) or y (2)
};
constexpr TAxisCut kAxisCuts[] = {{640, 0}, {1377, 1}, {2051, 0}, {2890, 2}, {3544, 0}, {4163, 1}};

// File order of the pieces (chain index from upstream) and whether each is
// drawn against the flow: the joins meet all four pairings of ends and the
// joined axis runs downstream.
struct TAxisPieceOrder {
    int Piece;
    bool Reversed;
};
constexpr TAxisPieceOrder kAxisFileOrder[] = {{3, false}, {4, true}, {0, true}, {5, false},
                                              {1, false}, {6, true}, {2, true}};

std::vector<TSampleVertex> AxisLine() {
    TSampleRandom random(0xA7C5E);
    std::vector<TSampleVertex> line;
    for (int k = 0; k < kAxisLineVertices; ++k) {
        double meander = 6.0 * std::sin(k * kAxisStep / 140.0) + (random.Uniform() - 0.5);
        line.push_back(ValleyPoint(k * kAxisStep, meander, 0.0));
    }
    return line;
}

std::vector<TSamplePart> AxisPieces() {
    const std::vector<TSampleVertex> line = AxisLine();
    std::vector<TSamplePart> pieces;
    TSamplePart piece;
    int shift = 0;
    size_t cut = 0;
    for (int k = 0; k < kAxisLineVertices; ++k) {
        if (piece.empty() && shift != 0) {
            piece.push_back(
                {line[k - 1].X + (shift == 1 ? 1 : 0), line[k - 1].Y + (shift == 2 ? 1 : 0), 0.0});
        }
        piece.push_back(line[k]);
        if (cut < std::size(kAxisCuts) && k == kAxisCuts[cut].Vertex) {
            pieces.push_back(piece);
            piece.clear();
            shift = kAxisCuts[cut].NextShift;
            if (shift == 0) {
                piece.push_back(line[k]);
            }
            ++cut;
        }
    }
    pieces.push_back(piece);
    return pieces;
}

void WriteAxis(const std::string& folder) {
    const std::vector<TSamplePart> pieces = AxisPieces();
    std::vector<TSampleShape> shapes;
    for (const TAxisPieceOrder& order : kAxisFileOrder) {
        TSamplePart piece = pieces[order.Piece];
        if (order.Reversed) {
            std::reverse(piece.begin(), piece.end());
        }
        shapes.push_back({piece});
    }
    WriteShapes(folder, "achse", SHPT_ARC, shapes);

    DBFHandle dbf =
        CreateSampleTable(folder, "achse", {{"GEW", FTString, 20, 0}, {"TEIL", FTInteger, 4, 0}});
    for (size_t i = 0; i < std::size(kAxisFileOrder); ++i) {
        DBFWriteStringAttribute(dbf, static_cast<int>(i), 0, "Talfluss");
        DBFWriteIntegerAttribute(dbf, static_cast<int>(i), 1, kAxisFileOrder[i].Piece + 1);
    }
    DBFClose(dbf);
}

// ---------------------------------------------------------- hydraulic boundary

// One clockwise ring of 14 corners (plus the closing repetition) around the
// stretch from 15 to 30 km below the upstream end: down the left edge of the
// floodplain, back up the right one.
void WriteHydraulicBoundary(const std::string& folder) {
    TSamplePart ring;
    for (int k = 0; k < 7; ++k) {
        ring.push_back(ValleyPoint(15000.0 + 2500.0 * k, 600.0 + 40.0 * (k % 2), 0.0));
    }
    for (int k = 6; k >= 0; --k) {
        ring.push_back(ValleyPoint(15000.0 + 2500.0 * k, -620.0 + 30.0 * (k % 3), 0.0));
    }
    ring.push_back(ring.front());
    WriteShapes(folder, "hydgrenze", SHPT_POLYGON, {{ring}});

    DBFHandle dbf = CreateSampleTable(folder, "hydgrenze", {{"NAME", FTString, 30, 0}});
    DBFWriteStringAttribute(dbf, 0, 0, "Modellgebiet");
    DBFClose(dbf);
}

// ----------------------------------------------------- cross-section traces

// A trace from the left bank to the right one (or back when reversed), with
// vertices every 320 / 6 m and a slight wobble along the valley.
TSamplePart Trace(double km, int halfCount, bool reversed, bool withHeights,
                  TSampleRandom* random) {
    const double s = MetresAlong(km);
    TSamplePart trace;
    for (int k = halfCount; k >= -halfCount; --k) {
        double offset = 320.0 * k / halfCount;
        double z = withHeights
                       ? FloorHeight(s) + 0.00004 * offset * offset + random->Uniform() * 0.3
                       : 0.0;
        trace.push_back(ValleyPoint(s + 4.0 * (random->Uniform() - 0.5), offset, z));
    }
    if (reversed) {
        std::reverse(trace.begin(), trace.end());
    }
    return trace;
}

// Splits a trace at its middle vertex, which is left out: the channel gap.
TSampleShape SplitAtChannel(const TSamplePart& trace) {
    const size_t middle = trace.size() / 2;
    return {TSamplePart(trace.begin(), trace.begin() + middle),
            TSamplePart(trace.begin() + middle + 1, trace.end())};
}

void WriteProfiles(const std::string& folder) {
    const double stations[] = {14.2, 18.65, 23.1, 27.55, 32.0, 36.45, 40.9, 45.35};
    TSampleRandom random(0x9F0F11);
    std::vector<TSampleShape> shapes;
    for (size_t i = 0; i < std::size(stations); ++i) {
        TSamplePart trace = Trace(stations[i], 6, i == 2 || i == 5, false, &random);
        shapes.push_back(i == 6 ? SplitAtChannel(trace) : TSampleShape{trace});
    }
    WriteShapes(folder, "profile", SHPT_ARC, shapes);

    DBFHandle dbf = CreateSampleTable(folder, "profile",
                                      {{"STATION", FTDouble, 12, 4}, {"NAME", FTString, 20, 0}});
    for (size_t i = 0; i < std::size(stations); ++i) {
        DBFWriteDoubleAttribute(dbf, static_cast<int>(i), 0, stations[i]);
        DBFWriteStringAttribute(dbf, static_cast<int>(i), 1,
                                ("Profil " + Format("%.3f", stations[i])).c_str());
    }
    DBFClose(dbf);
}

void WriteProfilesWithHeights(const std::string& folder) {
    const double stations[] = {16.4, 20.85, 25.3, 29.75, 34.2};
    TSampleRandom random(0x2F11E);
    std::vector<TSampleShape> shapes;
    for (double km : stations) {
        shapes.push_back({Trace(km, 7, false, true, &random)});
    }
    WriteShapes(folder, "profilez", SHPT_ARCZ, shapes);

    DBFHandle dbf = CreateSampleTable(folder, "profilez", {{"KM", FTDouble, 10, 3}});
    for (size_t i = 0; i < std::size(stations); ++i) {
        DBFWriteDoubleAttribute(dbf, static_cast<int>(i), 0, stations[i]);
    }
    DBFClose(dbf);
}

// ------------------------------------------------------------ line structures

constexpr double kUnknownHeight = -1000000.0;

struct TSampleStructure {
    const char* Type;
    double Offset;    // metres to the left bank at the start
    double OffsetEnd; // and at the end
    double From;      // metres along the valley
    double To;
    double AboveFloor; // crest or bottom relative to the valley floor
};

// Five dams (the Sperre without surveyed crest) and four ditches, one of
// them a breach across the third dam.
constexpr TSampleStructure kStructures[] = {
    {"Damm", 150.0, 150.0, 1000.0, 5500.0, 3.2},
    {"Graben", 260.0, 255.0, 2000.0, 2800.0, -1.5},
    {"Damm", -150.0, -150.0, 7000.0, 12500.0, 3.0},
    {"DAMM", 155.0, 150.0, 14000.0, 19000.0, 3.4},
    {"GRABEN", -265.0, -270.0, 9000.0, 10200.0, -1.2},
    {"Sperre", -145.0, -145.0, 21000.0, 24000.0, kUnknownHeight},
    {"Bruch", 130.0, 175.0, 16000.0, 16000.0, 0.0},
    {"damm", 150.0, 150.0, 26000.0, 32000.0, 3.1},
    {"graben", -270.0, -270.0, 28000.0, 29500.0, -1.4},
};

TSamplePart StructureLine(const TSampleStructure& structure, TSampleRandom* random) {
    const int steps = std::max(1, static_cast<int>((structure.To - structure.From) / 100.0));
    TSamplePart line;
    for (int k = 0; k <= steps; ++k) {
        double t = static_cast<double>(k) / steps;
        double s = structure.From + (structure.To - structure.From) * t;
        double offset = structure.Offset + (structure.OffsetEnd - structure.Offset) * t;
        double z = structure.AboveFloor == kUnknownHeight
                       ? kUnknownHeight
                       : FloorHeight(s) + structure.AboveFloor + 0.2 * random->Uniform();
        line.push_back(ValleyPoint(s, offset, z));
    }
    return line;
}

void WriteLineStructures(const std::string& folder) {
    TSampleRandom random(0xDA11);
    std::vector<TSampleShape> shapes;
    for (const TSampleStructure& structure : kStructures) {
        shapes.push_back({StructureLine(structure, &random)});
    }
    WriteShapes(folder, "linien", SHPT_ARCZ, shapes);

    DBFHandle dbf =
        CreateSampleTable(folder, "linien", {{"TYP", FTString, 12, 0}, {"NR", FTInteger, 4, 0}});
    for (size_t i = 0; i < std::size(kStructures); ++i) {
        DBFWriteStringAttribute(dbf, static_cast<int>(i), 0, kStructures[i].Type);
        DBFWriteIntegerAttribute(dbf, static_cast<int>(i), 1, static_cast<int>(i) + 1);
    }
    DBFClose(dbf);
}

// A clockwise ring of corners around a centre, closed by repeating the first
// corner; heights[k] is the height of corner k (the closing one repeats it).
TSamplePart Ring(double s, double offset, double radius, const std::vector<double>& heights) {
    TSamplePart ring;
    const int corners = static_cast<int>(heights.size());
    for (int k = 0; k < corners; ++k) {
        double angle = -2.0 * kPi * k / corners;
        ring.push_back(ValleyPoint(s + radius * std::cos(angle), offset + radius * std::sin(angle),
                                   heights[k]));
    }
    ring.push_back(ring.front());
    return ring;
}

// A ring dike around a village on the right bank (crest 21.90 / 22.10 m,
// ten vertices summing to 220 m) and the ditch around a gravel pit on the
// left bank (bottom 18.10 / 18.15 m, sixteen vertices summing to 290 m).
void WritePolygonStructures(const std::string& folder) {
    const std::vector<double> dike = {21.9, 22.1, 21.9, 22.1, 22.1, 21.9, 22.1, 21.9, 22.1};
    const std::vector<double> ditch = {18.1,  18.15, 18.1,  18.15, 18.15, 18.1, 18.15, 18.1,
                                       18.15, 18.1,  18.15, 18.1,  18.15, 18.1, 18.15};
    WriteShapes(folder, "linien3", SHPT_POLYGONZ,
                {{Ring(10500.0, -380.0, 90.0, dike)}, {Ring(15000.0, 420.0, 70.0, ditch)}});

    DBFHandle dbf =
        CreateSampleTable(folder, "linien3", {{"Typ", FTString, 12, 0}, {"NAME", FTString, 30, 0}});
    DBFWriteStringAttribute(dbf, 0, 0, "Ringdeich");
    DBFWriteStringAttribute(dbf, 0, 1, "Ortslage Unterdorf");
    DBFWriteStringAttribute(dbf, 1, 0, "Graben");
    DBFWriteStringAttribute(dbf, 1, 1, "Baggersee");
    DBFClose(dbf);
}

// --------------------------------------------------------------- water levels

double ValleyLevel(double km) {
    const double s = MetresAlong(km);
    return FloorHeight(s) + 2.4 + 0.15 * std::sin(s / 900.0);
}

// 2834 levels every 16.8 m along the valley, with decimal commas and a
// discharge column the reader ignores.
void WriteTextLevels(const std::string& folder) {
    FILE* file = CreateText(folder, "wsp.txt");
    std::fputs("Station WSP Abfluss\n", file);
    for (int k = 0; k < 2834; ++k) {
        double km = kFirstKm + 0.0168 * k;
        std::fprintf(file, "%s %s %s\n", WithDecimalComma(Format("%.4f", km)).c_str(),
                     WithDecimalComma(Format("%.2f", ValleyLevel(km))).c_str(),
                     WithDecimalComma(Format("%.1f", 412.0 + 0.35 * k * 0.0168)).c_str());
    }
    std::fclose(file);
}

// 32 levels at the gauges and surveyed traces.
void WriteTableLevels(const std::string& folder) {
    DBFHandle dbf = CreateSampleTable(
        folder, "wsp",
        {{"STATION", FTDouble, 10, 4}, {"WSP", FTDouble, 8, 2}, {"NAME", FTString, 16, 0}});
    for (int i = 0; i < 32; ++i) {
        double km = 12.5 + 1.45 * i;
        DBFWriteDoubleAttribute(dbf, i, 0, km);
        DBFWriteDoubleAttribute(dbf, i, 1, ValleyLevel(km));
        DBFWriteStringAttribute(dbf, i, 2, ("P" + std::to_string(i + 1)).c_str());
    }
    DBFClose(dbf);
}

// A WST data line: the station in characters 0 to 7, value column i in
// characters 9i to 9i+7 (a value < -9000 leaves its field blank), and the line
// cut after its last filled field when cutEmptyTail is set.
std::string WstLine(double km, const std::vector<double>& values, bool cutEmptyTail) {
    std::string line = Format("%8.3f", km);
    std::string pending;
    for (double value : values) {
        std::string field = value < -9000.0 ? std::string(9, ' ') : Format(" %8.2f", value);
        pending += field;
        if (value >= -9000.0 || !cutEmptyTail) {
            line += pending;
            pending.clear();
        }
    }
    return line;
}

constexpr double kNoValue = -9999.0;

// The Moselle from Koblenz (km 0) to Perl, 2400 stations in four scenarios;
// 25 stations lack the HQ100 level. The columns are named by a column-name line.
void WriteMoselle(const std::string& folder) {
    FILE* file = CreateText(folder, "mosel.wst");
    std::fputs("4\n", file);
    std::fputs("* Wasserspiegellagen der Mosel, Koblenz (km 0) bis Perl\n", file);
    std::fputs("* Abflussszenarien MNQ, MQ, HQ10 und HQ100, Höhen in m+NN\n", file);
    std::fputs("*!column-bez-text W(MNQ) W(MQ) W(HQ10) W(HQ100)\n", file);
    std::fputs("Station  W(MNQ)   W(MQ)    W(HQ10)  W(HQ100)\n", file);
    for (int k = 0; k < 2400; ++k) {
        double km = 0.1 * k;
        double mq = 59.6 + 0.335 * km + 0.4 * std::sin(km / 7.0);
        bool lacksHq100 = k % 96 == 50;
        std::vector<double> values = {mq - 0.6, mq, mq + 4.6, lacksHq100 ? kNoValue : mq + 6.3};
        std::fprintf(file, "%s\n", WstLine(km, values, k % 192 == 50).c_str());
    }
    std::fclose(file);
}

// Six columns named in quotes with blanks, escaped quotes and a backslash;
// column j is filled on the first 12 - j data lines, column 6 on none.
void WriteColumnNameTest(const std::string& folder) {
    FILE* file = CreateText(folder, "test.wst");
    std::fputs("6\n", file);
    std::fputs("* Testdatei für Spaltenbezeichner in Anführungszeichen\n", file);
    std::fputs("*!column-bez-text \"Dies ist ein langer Bezeichner\" "
               "\"Ein \\\"sehr\\\" langer Bezeichner\" \"Bez \\\\ Mez\" Normal \" Einfach \" "
               "Langabernormal\n",
               file);
    std::fputs("Station  Lang     Sehr     BezMez   Normal   Einfach  Langabernormal\n", file);
    for (int line = 1; line <= 11; ++line) {
        std::vector<double> values;
        for (int column = 1; column <= 6; ++column) {
            bool filled = column < 6 && line <= 12 - column;
            values.push_back(filled ? 30.0 - 0.1 * line + 0.5 * column : kNoValue);
        }
        std::fprintf(file, "%s\n", WstLine(0.1 * line, values, line % 2 == 0).c_str());
    }
    std::fclose(file);
}

// High-water marks of four floods at 32 stations, each flood marked at a
// few of them; decimal commas; the columns are found in the header line,
// whose 9-character names fill their fields completely.
void WriteHighWaterMarks(const std::string& folder) {
    const int stationCount = 32;
    const int marks[] = {14, 12, 25, 20};
    const double floodHeight[] = {3.85, 3.1, 4.6, 4.05};
    std::vector<std::vector<double>> table(stationCount, std::vector<double>(4, kNoValue));
    TSampleRandom random(0x1960);
    for (int column = 0; column < 4; ++column) {
        std::vector<int> order;
        for (int i = 0; i < stationCount; ++i) {
            order.push_back(i);
        }
        for (int i = 0; i < marks[column]; ++i) {
            std::swap(order[i], order[random.Between(i, stationCount - 1)]);
            double km = 100.0 + 0.85 * order[i];
            table[order[i]][column] =
                71.3 + 0.28 * (km - 100.0) + floodHeight[column] + 0.05 * random.Uniform();
        }
    }
    FILE* file = CreateText(folder, "DEMO-HWM.wst");
    std::fputs("4\n", file);
    std::fputs("* Hochwassermarken (HWM) an der Demo, vier Ereignisse\n", file);
    std::fputs("Station Demo-1960Demo-1970Demo-1980Demo-1990\n", file);
    for (int i = 0; i < stationCount; ++i) {
        std::string line = WstLine(100.0 + 0.85 * i, table[i], true);
        std::fprintf(file, "%s\n", WithDecimalComma(line).c_str());
    }
    std::fclose(file);
}

} // namespace

void WriteRiverSamples(const std::string& folder) {
    WriteAxis(folder);
    WriteHydraulicBoundary(folder);
    WriteProfiles(folder);
    WriteProfilesWithHeights(folder);
    WriteLineStructures(folder);
    WritePolygonStructures(folder);
    WriteTextLevels(folder);
    WriteTableLevels(folder);
    WriteMoselle(folder);
    WriteColumnNameTest(folder);
    WriteHighWaterMarks(folder);
}

} // namespace floodlib
