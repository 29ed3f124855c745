/*
 * Writes small lists of rings, nodes and points with the shapefile writers, then reads the output
 * back to see what really reached the disk. Input is in whole centimetres and output in metres, so
 * expected values are the input divided by 100. Most checks go through ReadShapes and ReadTable,
 * which use plain shapelib; the Writers tests run the shared table of cases from Writers() through
 * projection, open-failure and ogrinfo checks. Reports are caught by a TCapturedReports that has
 * to exist before the writer runs. The file-size test limits a child process, so its parent can
 * still read the files left behind.
 */
#include "base/write_failure.h"
#include "file/prj.h"
#include "file/writers.h"
#include "report/memory.h"
#include "support/capture.h"
#include "support/reports.h"
#include "support/run_program.h"
#include "support/test_files.h"
#include "xy/ergebnis.h"
#include "xy/nodes.h"
#include "xy/points.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <numeric>
#include <regex>
#include <shapefil.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <utility>
#include <vector>

namespace floodlib {

namespace {

using TCorners = std::vector<std::pair<int, int>>;

// Builds the ring on the heap and hands the bare pointer to the caller, who puts it into a list.
// The corners are given without repeating the first one: closing the ring is the writer's job, and
// the tests check that it happens.
TErgebnisPolygon* Ring(double diff, const TCorners& points) {
    TErgebnisPolygon* ring = new TErgebnisPolygon(diff);
    for (const auto& point : points) {
        ring->AddPoint(point.first, point.second, 0);
    }
    return ring;
}

// An axis-parallel square (cm), anticlockwise.
TErgebnisPolygon* Square(double diff, int x, int y, int size) {
    // Starts at the lower left corner and goes right first. Outer rings leave SaveResultPolygons
    // clockwise, so a square also tests that the writer turns it round while keeping this corner
    // first.
    return Ring(diff, {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}});
}

// One record as plain shapelib reads it back.
struct TRecord {
    // Kept per record because it can differ from the type of the file: a polygon file may hold a
    // null shape.
    int Type = 0;
    // Index into X and Y of each part's first vertex. A part has no stored end; PartEnd derives
    // it.
    std::vector<int> PartStarts;
    std::vector<double> X;
    std::vector<double> Y;

    // One past the part's last vertex: the start of the next part, or the vertex count for the
    // last part. With starts {0, 5, 11} and 15 vertices, part 0 ends at 5 and part 2 at 15.
    int PartEnd(size_t part) const {
        return part + 1 < PartStarts.size() ? PartStarts[part + 1] : static_cast<int>(X.size());
    }
    // Twice the signed area of a part (m²): negative when clockwise.
    double TwiceArea(size_t part) const {
        // Shoelace sum over the edges. It needs a closed part, since the repeated first point
        // supplies the last edge. For (0,0), (10,0), (0,20), (0,0) the terms are 0, 200 and 0, so
        // the result is 200 for an area of 100 m².
        double sum = 0;
        for (int i = PartStarts[part]; i + 1 < PartEnd(part); i++) {
            sum += X[i] * Y[i + 1] - X[i + 1] * Y[i];
        }
        return sum;
    }
    // Exact comparison is right here because the closing point is expected to be a copy of the
    // first. The check last > first keeps a part of a single vertex from counting as closed.
    bool PartIsClosed(size_t part) const {
        int first = PartStarts[part];
        int last = PartEnd(part) - 1;
        return last > first && X[first] == X[last] && Y[first] == Y[last];
    }
};

// Copies everything out of shapelib's objects, so the result outlives the file. If the file cannot
// be opened, the failure is recorded without ending the test, the list is empty and type stays
// untouched; callers therefore assert the record count before indexing.
std::vector<TRecord> ReadShapes(const std::string& base, int* type = nullptr) {
    std::vector<TRecord> records;
    SHPHandle file = SHPOpen(base.c_str(), "rb");
    if (file == nullptr) {
        ADD_FAILURE() << "cannot open " << base;
        return records;
    }
    int count = 0;
    int fileType = 0;
    SHPGetInfo(file, &count, &fileType, nullptr, nullptr);
    // The type comes from the file header, so it is known even when there are no records.
    if (type != nullptr) {
        *type = fileType;
    }
    for (int i = 0; i < count; i++) {
        SHPObject* object = SHPReadObject(file, i);
        TRecord record;
        record.Type = object->nSHPType;
        // A null shape has no parts and no vertices, so these ranges are empty and the record
        // keeps only its type.
        record.PartStarts.assign(object->panPartStart, object->panPartStart + object->nParts);
        record.X.assign(object->padfX, object->padfX + object->nVertices);
        record.Y.assign(object->padfY, object->padfY + object->nVertices);
        records.push_back(record);
        SHPDestroyObject(object);
    }
    SHPClose(file);
    return records;
}

// Every value of a table by record, as plain shapelib reads it back.
std::vector<std::vector<double>> ReadTable(const std::string& base,
                                           std::vector<std::string>* names = nullptr) {
    // Like ReadShapes, a table that cannot be opened gives a recorded failure and an empty result.
    // Rows without a value cannot be told from 0 here; ReadTableTexts makes that distinction.
    std::vector<std::vector<double>> rows;
    DBFHandle table = DBFOpen(base.c_str(), "rb");
    if (table == nullptr) {
        ADD_FAILURE() << "cannot open the table of " << base;
        return rows;
    }
    int columns = DBFGetFieldCount(table);
    // The null check sits in the loop condition, so without names the loop is skipped altogether.
    for (int column = 0; names != nullptr && column < columns; column++) {
        // DBFGetFieldInfo may write 11 characters and a terminating zero.
        char name[12];
        int width = 0;
        int decimals = 0;
        DBFGetFieldInfo(table, column, name, &width, &decimals);
        // Name, width and decimals are joined into one text, such as "DIFF:12.4", so that one
        // comparison covers the whole column definition.
        names->push_back(std::string(name) + ":" + std::to_string(width) + "." +
                         std::to_string(decimals));
    }
    for (int record = 0; record < DBFGetRecordCount(table); record++) {
        std::vector<double> row;
        for (int column = 0; column < columns; column++) {
            row.push_back(DBFReadDoubleAttribute(table, record, column));
        }
        rows.push_back(row);
    }
    DBFClose(table);
    return rows;
}

// The writer marks a ring it has dealt with by setting Diff to kNoDiff. This includes rings it
// dropped, so true means that no ring is left over, not that each one is in the file.
bool AllWritten(const TErgebnisPolygonList& polygons) {
    return std::all_of(polygons.begin(), polygons.end(),
                       [](const TErgebnisPolygon* ring) { return ring->Diff == kNoDiff; });
}

TEST(SaveResultPolygons, WritesThreeRingsOfOneDepthAsOneRecord) {
    std::string folder = FreshTestFolder("writers_");
    TCapturedReports reports;
    TErgebnisPolygonList polygons;
    // Given anticlockwise, yet expected clockwise in the file, so the writer has to reverse it.
    polygons.push_back(Ring(0, {{10000, 10000}, {30000, 10000}, {30000, 30000}, {10000, 30000}}));
    polygons.push_back(
        Ring(0, {{15000, 15000}, {25000, 15000}, {25000, 25000}, {15000, 25000}, {20000, 20000}}));
    // Already clockwise, with an area of 5000 m². It lies outside the first ring, so it is a
    // second outer ring and must keep its direction.
    polygons.push_back(Ring(0, {{45000, 25000}, {55000, 25000}, {55000, 15000}}));
    // Counted after the rings exist, so the comparison covers just what the call itself registers
    // and gives back.
    size_t blocks = MemMap.size();
    EXPECT_TRUE(SaveResultPolygons(folder + "ergebnis.shp", &polygons, 9));
    EXPECT_EQ(MemMap.size(), blocks); // work arrays and shape record released

    std::vector<unsigned char> shp = ReadBytes(folder + "ergebnis.shp");
    // 100 bytes of file header, 8 of record header, 44 of fixed polygon data, 3 part starts of 4
    // bytes and 15 points of 16 bytes: 100 + 8 + 44 + 12 + 240 = 404.
    EXPECT_EQ(shp.size(), 404u);
    // The byte sum pins the whole content cheaply: a changed coordinate, header field or byte
    // order will nearly always shift it.
    EXPECT_EQ(std::accumulate(shp.begin(), shp.end(), 0), 10322);
    std::vector<TRecord> records = ReadShapes(folder + "ergebnis");
    ASSERT_EQ(records.size(), 1u);
    const TRecord& record = records[0];
    // The rings have 4, 5 and 3 corners and gain a closing point each, so the parts hold 5, 6 and
    // 4 vertices and start at 0, 5 and 11.
    EXPECT_EQ(record.PartStarts, (std::vector<int>{0, 5, 11}));
    EXPECT_EQ(record.X.size(), 15u);
    for (size_t part = 0; part < 3; part++) {
        EXPECT_TRUE(record.PartIsClosed(part)) << part;
    }
    EXPECT_LT(record.TwiceArea(0), 0); // outer ring clockwise
    EXPECT_GT(record.TwiceArea(1), 0); // hole anticlockwise
    EXPECT_LT(record.TwiceArea(2), 0);
    std::vector<std::string> names;
    EXPECT_EQ(ReadTable(folder + "ergebnis", &names), (std::vector<std::vector<double>>{{0.0}}));
    EXPECT_EQ(names, (std::vector<std::string>{"DIFF:12.4"}));
    EXPECT_TRUE(AllWritten(polygons));

    std::string progress = reports.ProgressText();
    // The 15 vertices in the message include the three closing points, as in the file.
    EXPECT_NE(progress.find("1. Ergebnispolygon (Wassertiefe 0.00, 3 Ringe, 15 Stützstellen)\n"),
              std::string::npos);
    EXPECT_NE(progress.find("450.00 250.00\n"), std::string::npos); // debug 9 lists vertices
    EXPECT_NE(progress.find("0 Ringe gelöscht\n"), std::string::npos);
}

TEST(SaveResultPolygons, GroupsRingsByDepthInTheOrderOfFirstOccurrence) {
    std::string folder = FreshTestFolder("writers_");
    TCapturedReports reports;
    TErgebnisPolygonList polygons;
    // Depths 30, 50, 30 and 30 cm: the third ring has to join the first one's record although
    // another depth lies between them. Record order follows the first ring of each depth, not the
    // size of the depth.
    polygons.push_back(Square(30, 0, 0, 1000));
    polygons.push_back(Square(50, 2000, 0, 1000));
    polygons.push_back(Square(30, 4000, 0, 1000));
    polygons.push_back(Square(30, 6000, 0, 50)); // 0.25 m²: dropped
    SaveResultPolygons(folder + "tiefen", &polygons, 0);

    std::vector<TRecord> records = ReadShapes(folder + "tiefen");
    ASSERT_EQ(records.size(), 2u);
    // Two squares of 4 + 1 vertices. The fourth ring has the same depth but adds no part, because
    // it is dropped.
    EXPECT_EQ(records[0].PartStarts, (std::vector<int>{0, 5}));
    EXPECT_EQ(records[0].X[0], 0.0);  // the first ring ...
    EXPECT_EQ(records[0].X[5], 40.0); // ... then the third
    EXPECT_EQ(records[1].PartStarts, (std::vector<int>{0}));
    EXPECT_EQ(records[1].X[0], 20.0);
    // Depths are stored in metres as well: 30 cm becomes 0.3.
    EXPECT_EQ(ReadTable(folder + "tiefen"), (std::vector<std::vector<double>>{{0.3}, {0.5}}));
    EXPECT_TRUE(AllWritten(polygons));
    // The dropped ring still takes part in the report: its sides are 0.5 m, which gives the
    // smallest area of 0.250 m².
    std::string progress = reports.ProgressText();
    EXPECT_NE(progress.find("1 Ringe gelöscht\n"), std::string::npos);
    EXPECT_NE(progress.find("kleinste Ringfläche: 0.250\n"), std::string::npos);
}

TEST(SaveResultPolygons, KeepsARingOfExactlyOneSquareMetre) {
    std::string folder = FreshTestFolder("writers_");
    TCapturedReports reports;
    TErgebnisPolygonList polygons;
    // Sides of 101 and 99 cm give 9999 cm², one below the limit. The limit itself is kept, so the
    // comparison must not drop rings of exactly 10000 cm².
    polygons.push_back(
        Ring(40, {{-300, -300}, {-199, -300}, {-199, -201}, {-300, -201}})); // 9999 cm²
    polygons.push_back(Square(40, -100, -100, 100));                         // 10000 cm²
    SaveResultPolygons(folder + "grenze", &polygons, 0);

    std::vector<TRecord> records = ReadShapes(folder + "grenze");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].PartStarts, (std::vector<int>{0}));
    // Tells the rings apart: -1.0 m is the corner of the square at -100 cm, while the dropped ring
    // starts at -3.0 m.
    EXPECT_EQ(records[0].X[0], -1.0);
    EXPECT_NE(reports.ProgressText().find("1 Ringe gelöscht\n"), std::string::npos);
}

TEST(SaveResultPolygons, WritesNoRecordForRingsThatAreDroppedOrNotANumber) {
    std::string folder = FreshTestFolder("writers_");
    TCapturedReports reports;
    TErgebnisPolygonList polygons;
    polygons.push_back(Ring(20, {{0, 0}, {100, 0}, {100, 100}})); // 0.5 m²
    // Large enough to be kept by its area, but NaN compares unequal even to itself, so it must not
    // open a record. AllWritten below shows that it is marked as done all the same.
    polygons.push_back(Square(std::numeric_limits<double>::quiet_NaN(), 0, 0, 1000));
    polygons.push_back(Square(kNoDiff, 0, 0, 1000)); // written before
    SaveResultPolygons(folder + "leer", &polygons, 0);

    int type = 0;
    EXPECT_TRUE(ReadShapes(folder + "leer", &type).empty());
    EXPECT_EQ(type, SHPT_POLYGON);
    // Just the file header of 100 bytes. The file is still created, with its polygon type set,
    // when nothing is worth writing.
    EXPECT_EQ(ReadBytes(folder + "leer.shp").size(), 100u);
    EXPECT_TRUE(ReadTable(folder + "leer").empty());
    EXPECT_TRUE(AllWritten(polygons));
    // Only the small triangle counts as deleted; the NaN ring and the one written before are
    // passed over without being counted.
    EXPECT_NE(reports.ProgressText().find("1 Ringe gelöscht\n"), std::string::npos);
}

TEST(SaveNodes, SkipsTheCornerNodesAndWritesHeightLevelAndDepth) {
    std::string folder = FreshTestFolder("writers_");
    TCapturedReports reports;
    TNodeList nodes;
    // Number, x, y, ground height and water level, lengths in cm. The depth is level minus ground:
    // 1250 - 1000 = 250 cm, which is 2.5 m.
    nodes.Add(new TNode(1, 100000, 200000, 1000, 1250));
    nodes.Add(new TNode(2, 100100, 200050, 1234, kNoWsp));
    // Negative coordinates and ground below zero: 10 - (-50) = 60 cm, so the depth is 0.6 m.
    nodes.Add(new TNode(3, -100, -250, -50, 10));
    for (int corner = 0; corner < 4; corner++) {
        // Corner nodes are recognised by their height kCornerNodeZ, not by their number or place
        // in the list.
        nodes.Add(new TNode(4 + corner, corner * 1000, 0, kCornerNodeZ, kNoWsp));
    }
    EXPECT_TRUE(SaveNodes(folder + "knoten.shp", &nodes, 1));

    int type = 0;
    std::vector<TRecord> records = ReadShapes(folder + "knoten", &type);
    EXPECT_EQ(type, SHPT_POINT);
    ASSERT_EQ(records.size(), 3u);
    // A point record takes 28 bytes: 8 of header, 4 for the type and 16 for x and y.
    EXPECT_EQ(ReadBytes(folder + "knoten.shp").size(), 100u + 3 * 28);
    EXPECT_EQ(records[0].X[0], 1000.0);
    EXPECT_EQ(records[0].Y[0], 2000.0);
    EXPECT_EQ(records[2].X[0], -1.0);
    EXPECT_EQ(records[2].Y[0], -2.5);
    std::vector<std::string> names;
    std::vector<std::vector<double>> rows = ReadTable(folder + "knoten", &names);
    EXPECT_EQ(names, (std::vector<std::string>{"Topo:10.2", "Wsp:10.2", "Depth:10.2"}));
    // The second node has no level; this writer stores 0.0 for both level and depth, where
    // SaveSolutionNodes stores NULL.
    EXPECT_EQ(rows, (std::vector<std::vector<double>>{
                        {10.0, 12.5, 2.5}, {12.34, 0.0, 0.0}, {-0.5, 0.1, 0.6}}));
    // The list holds seven nodes, but the closing total leaves out the four corner nodes.
    EXPECT_NE(reports.ProgressText().find("3 von 3 Knoten gespeichert\n"), std::string::npos);
}

// Enters a fresh folder, for writers that write into the working folder,
// and goes back on leaving.
class TInFreshFolder {
public:
    // The working folder belongs to the whole process. Previous is set in the initialiser, before
    // the body switches, or it would record the new folder. The destructor also runs when an
    // ASSERT leaves the test early.
    TInFreshFolder() : Previous(std::filesystem::current_path()) {
        std::filesystem::current_path(FreshTestFolder("writers_transfer_"));
    }
    ~TInFreshFolder() { std::filesystem::current_path(Previous); }

private:
    std::filesystem::path Previous;
};

TEST(TTransferNodeFiles, WritesTheFrontAsTemp1AndTheCandidatesAsTemp2) {
    const TInFreshFolder folder;
    TCapturedReports reports;
    TNodeList front;
    front.push_back(new TNode(1, -1050, 2035, 125, kNoWsp));
    front.push_back(new TNode(2, 300, -75, 125, kNoWsp));
    TNodeList candidates;
    // The first element spells out the pair type; the other braces take theirs from it.
    for (const auto& [x, y] : {std::pair{10, 20}, {-30, -40}, {50, 60}}) {
        // The list's size before the push gives the node numbers 3, 4 and 5, following on from the
        // front's 1 and 2.
        candidates.push_back(new TNode(static_cast<int>(candidates.size()) + 3, x, y, 125, kNoWsp));
    }
    const TTransferNodeFiles files;

    files.ShowFront(&front);
    // Showing the front must leave the candidates' file alone.
    EXPECT_FALSE(std::filesystem::exists("temp2.shp"));
    const std::vector<TRecord> fronts = ReadShapes("temp1");
    ASSERT_EQ(fronts.size(), 2u);
    EXPECT_EQ(fronts[0].X[0], -10.5);
    // 20.35 has no exact binary form, so a few units of rounding are allowed; -10.5 above is exact
    // and compared as such.
    EXPECT_DOUBLE_EQ(fronts[0].Y[0], 20.35);
    // Below debug 9 the counter shows the start and the end, no step between.
    const std::string progress = reports.ProgressText();
    EXPECT_TRUE(Contains(progress, "0 von 2 Knoten gespeichert\n"));
    EXPECT_TRUE(Contains(progress, "2 von 2 Knoten gespeichert\n"));
    EXPECT_FALSE(Contains(progress, "1 von 2 Knoten gespeichert\n"));

    files.ShowCandidates(&candidates);
    int type = 0;
    EXPECT_EQ(ReadShapes("temp2", &type).size(), 3u);
    EXPECT_EQ(type, SHPT_POINT);
    const std::vector<std::vector<double>> rows = ReadTable("temp2");
    ASSERT_EQ(rows.size(), 3u);
    // Ground of 125 cm is 1.25 m. Without a level, level and depth are 0.0, as with SaveNodes.
    EXPECT_EQ(rows[1], (std::vector<double>{1.25, 0.0, 0.0}));
    // The next step's front replaces the last one's.
    files.ShowFront(&candidates);
    // The old front had two nodes and the candidates have three, so the count shows that temp1 was
    // rewritten rather than kept or extended.
    EXPECT_EQ(ReadShapes("temp1").size(), 3u);
}

// The node layer of a flood computation: a wet node, a dry node whose
// level lies below its ground, one whose level lies above it (cut off
// behind a dam), one without level, a corner node between them whose flag
// must not shift the others, and a node beyond the end of the flags. The
// levels come from the list beside the nodes, not from the nodes' own.
void WriteSolutionCase(const std::string& fileName, int debug) {
    TNodeList nodes;
    // The nodes' own level of 9999 is a decoy: it would show up as 99.99 in the table if the
    // writer took it.
    nodes.Add(new TNode(1, 100000, 200000, 1000, 9999));
    nodes.Add(new TNode(2, 0, 0, kCornerNodeZ, kNoWsp));
    nodes.Add(new TNode(3, 100100, 200050, 1234, 9999));
    nodes.Add(new TNode(4, -100, -250, -50, 9999));
    nodes.Add(new TNode(5, 150, -250, 725, 9999));
    nodes.Add(new TNode(6, 300, 400, 300, 9999));
    // Levels and flags are matched by position in the node list, corner node included. If the
    // corner were skipped in counting, node 3 would take the corner's flag 1 and its kNoWsp
    // instead of 0 and 1200. Five flags for six nodes leave the last node without one, and it
    // counts as dry.
    SaveSolutionNodes(fileName, &nodes, {1235, kNoWsp, 1200, 10, kNoWsp, 450}, {1, 1, 0, 0, 0},
                      debug);
}

// One record of a table as plain shapelib reads it: every value as text
// ("NULL" where DBFIsAttributeNULL says so).
std::vector<std::vector<std::string>> ReadTableTexts(const std::string& base) {
    std::vector<std::vector<std::string>> rows;
    DBFHandle table = DBFOpen(base.c_str(), "rb");
    if (table == nullptr) {
        ADD_FAILURE() << "cannot open the table of " << base;
        return rows;
    }
    for (int record = 0; record < DBFGetRecordCount(table); record++) {
        std::vector<std::string> row;
        for (int column = 0; column < DBFGetFieldCount(table); column++) {
            // DBFReadStringAttribute returns a buffer that shapelib reuses on the next read, so
            // the text is copied into the row at once.
            row.push_back(DBFIsAttributeNULL(table, record, column)
                              ? "NULL"
                              : DBFReadStringAttribute(table, record, column));
        }
        rows.push_back(row);
    }
    DBFClose(table);
    return rows;
}

TEST(SaveSolutionNodes, WritesDepthOnlyForWetNodesAndNullForMissingValues) {
    std::string folder = FreshTestFolder("writers_");
    TCapturedReports reports;
    WriteSolutionCase(folder + "loesung.shp", 1);

    int type = 0;
    std::vector<TRecord> records = ReadShapes(folder + "loesung", &type);
    EXPECT_EQ(type, SHPT_POINT);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[1].X[0], 1001.0);
    EXPECT_EQ(records[2].X[0], -1.0);
    EXPECT_EQ(records[2].Y[0], -2.5);
    std::vector<std::string> names;
    // Called for the column names alone; the values are compared as text below, where NULL and 0
    // differ.
    ReadTable(folder + "loesung", &names);
    EXPECT_EQ(names, (std::vector<std::string>{"Topo:10.2", "Wsp:10.2", "Depth:10.2", "Nass:1.0"}));
    DBFHandle table = DBFOpen((folder + "loesung").c_str(), "rb");
    ASSERT_NE(table, nullptr);
    // Compares the native type too, as the width and decimals in the name list do not state it
    // outright. The null pointers skip the details not needed here.
    EXPECT_EQ(DBFGetFieldInfo(table, 3, nullptr, nullptr, nullptr), FTInteger);
    DBFClose(table);
    // Only the first node is wet, so it alone has a depth: 12.35 - 10.00 = 2.35. The third and
    // fifth rows have levels above their ground but a dry flag, so their depth is NULL and not
    // 0.60 or 1.50.
    EXPECT_EQ(ReadTableTexts(folder + "loesung"),
              (std::vector<std::vector<std::string>>{{"10.00", "12.35", "2.35", "1"},
                                                     {"12.34", "12.00", "NULL", "0"},
                                                     {"-0.50", "0.10", "NULL", "0"},
                                                     {"7.25", "NULL", "NULL", "0"},
                                                     {"3.00", "4.50", "NULL", "0"}}));
    std::string progress = reports.ProgressText();
    EXPECT_TRUE(Contains(progress, "->Speichern der Knoten mit Wasserständen gestartet\n"));
    // The starting total counts the whole list, corner node included, because it is printed before
    // the nodes are looked at. The closing total counts the nodes written.
    EXPECT_TRUE(Contains(progress, "0 von 6 Knoten gespeichert\n"));
    EXPECT_TRUE(Contains(progress, "5 von 5 Knoten gespeichert\n"));
}

TEST(SaveBoundaryPolygon, WritesTheRingInItsOwnOrderClosedWithTheFirstPoint) {
    std::string folder = FreshTestFolder("writers_");
    TCapturedReports reports;
    TXYZList triangle;
    triangle.AddPoint(0, 0, 0);
    triangle.AddPoint(1000, 0, 0);
    triangle.AddPoint(0, 2000, 0); // anticlockwise, and stays so
    EXPECT_TRUE(SaveBoundaryPolygon(folder + "grenze.shp", &triangle, 0));

    std::vector<TRecord> records = ReadShapes(folder + "grenze");
    ASSERT_EQ(records.size(), 1u);
    // Three points become four by repeating the first. Unlike SaveResultPolygons, this writer does
    // not turn the ring, which the positive area below confirms.
    EXPECT_EQ(records[0].X, (std::vector<double>{0, 10, 0, 0}));
    EXPECT_EQ(records[0].Y, (std::vector<double>{0, 0, 20, 0}));
    EXPECT_GT(records[0].TwiceArea(0), 0);
    std::vector<std::string> names;
    EXPECT_EQ(ReadTable(folder + "grenze", &names), (std::vector<std::vector<double>>{{0.0}}));
    EXPECT_EQ(names, (std::vector<std::string>{"ID:10.0"}));
    // The count includes the closing point.
    EXPECT_NE(reports.ProgressText().find("4 von 4 Stützstellen gespeichert\n"), std::string::npos);
}

TEST(SaveBoundaryPolygon, WritesAPolygonWithoutPointsAsANullShape) {
    std::string folder = FreshTestFolder("writers_");
    TCapturedReports reports;
    TXYZList empty;
    SaveBoundaryPolygon(folder + "leer.shp", &empty, 0);
    std::vector<TRecord> records = ReadShapes(folder + "leer");
    // The record is still written, as a null shape, and has its row in the table, so shapes and
    // rows stay paired one to one.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Type, SHPT_NULL);
    EXPECT_EQ(ReadTable(folder + "leer").size(), 1u);
}

// A writer called on fileName with a small list of its own, and the lines
// GDAL's ogrinfo reads from its output: layer geometry, feature count, field
// definitions, then every feature with its values and geometry.
struct TWriterCase {
    // Serves as file name and, through it, as ogrinfo's layer name. The text in "OGRFeature(...)"
    // in OgrLines therefore has to match it.
    const char* Name;
    // Builds its list afresh on each call, so a case can be run repeatedly although a writer such
    // as SaveResultPolygons changes the rings it is given.
    std::function<void(const std::string& fileName)> Write;
    std::vector<std::string> OgrLines;
};

const std::vector<TWriterCase>& Writers() {
    // Built once on first use and shared by the tests below, which is why it can be returned by
    // reference. A case added here runs through all of them.
    static const std::vector<TWriterCase> writers = {
        {"SaveBoundaryPolygon",
         [](const std::string& name) {
             // The first point's height of 700 has no place in a plain polygon and must not show
             // up in the output. 1234 cm becomes 12.34 and the first point is repeated at the end.
             TXYZList polygon;
             polygon.AddPoint(1234, -500, 700);
             polygon.AddPoint(51000, 2000, 0);
             polygon.AddPoint(1000, 32000, 0);
             SaveBoundaryPolygon(name, &polygon, 0);
         },
         {"Geometry: Polygon", "Feature Count: 1", "ID: Integer64 (10.0)",
          "OGRFeature(SaveBoundaryPolygon):0", "ID (Integer64) = 0",
          "POLYGON ((12.34 -5,510 20,10 320,12.34 -5))"}},
        {"SaveResultPolygons",
         [](const std::string& name) {
             // Every ring wound the wrong way, the depths interleaved.
             TErgebnisPolygonList polygons;
             // Directions in the output show what is meant by wrong: the outer rings come out
             // clockwise and the hole anticlockwise. The two squares of depth 150 do not contain
             // each other, so GDAL reads their record as a MULTIPOLYGON, while ring and hole form
             // one POLYGON.
             polygons.push_back(Square(25, 10000, 10000, 20000));
             polygons.push_back(Square(150, 40000, 10000, 5000));
             polygons.push_back(Ring(
                 25, {{15000, 15000}, {15000, 25000}, {25000, 25000}, {25000, 15000}})); // the hole
             polygons.push_back(Square(150, 50000, 10000, 5000));
             SaveResultPolygons(name, &polygons, 0);
         },
         {"Geometry: Polygon", "Feature Count: 2", "DIFF: Real (12.4)",
          "OGRFeature(SaveResultPolygons):0", "DIFF (Real) = 0.2500",
          "POLYGON ((100 100,100 300,300 300,300 100,100 100),"
          "(150 150,250 150,250 250,150 250,150 150))",
          "OGRFeature(SaveResultPolygons):1", "DIFF (Real) = 1.5000",
          "MULTIPOLYGON (((400 100,400 150,450 150,450 100,400 100)),"
          "((500 100,500 150,550 150,550 100,500 100)))"}},
        {"SaveNodes",
         [](const std::string& name) {
             // The corner node stands between two ordinary ones, so the last node must move up and
             // become feature 2 without leaving a gap.
             TNodeList nodes;
             nodes.Add(new TNode(1, 100000, 200000, 1000, 1250));
             nodes.Add(new TNode(2, 150, -250, 1234, kNoWsp));
             nodes.Add(new TNode(3, 0, 0, kCornerNodeZ, kNoWsp));
             nodes.Add(new TNode(4, -100, 50, -50, 10));
             SaveNodes(name, &nodes, 0);
         },
         {"Geometry: Point",         "Feature Count: 3",        "Topo: Real (10.2)",
          "Wsp: Real (10.2)",        "Depth: Real (10.2)",      "OGRFeature(SaveNodes):0",
          "Topo (Real) = 10.00",     "Wsp (Real) = 12.50",      "Depth (Real) = 2.50",
          "POINT (1000 2000)",       "OGRFeature(SaveNodes):1", "Topo (Real) = 12.34",
          "Wsp (Real) = 0.00",       "Depth (Real) = 0.00",     "POINT (1.5 -2.5)",
          "OGRFeature(SaveNodes):2", "Topo (Real) = -0.50",     "Wsp (Real) = 0.10",
          "Depth (Real) = 0.60",     "POINT (-1 0.5)"}},
        {"SaveSolutionNodes",
         [](const std::string& name) { WriteSolutionCase(name, 0); },
         {"Geometry: Point",
          "Feature Count: 5",
          "Topo: Real (10.2)",
          "Wsp: Real (10.2)",
          "Depth: Real (10.2)",
          "Nass: Integer (1.0)",
          "OGRFeature(SaveSolutionNodes):0",
          "Topo (Real) = 10.00",
          "Wsp (Real) = 12.35",
          "Depth (Real) = 2.35",
          "Nass (Integer) = 1",
          "POINT (1000 2000)",
          "OGRFeature(SaveSolutionNodes):1",
          "Topo (Real) = 12.34",
          "Wsp (Real) = 12.00",
          "Depth (Real) = (null)",
          "Nass (Integer) = 0",
          "POINT (1001.0 2000.5)",
          "OGRFeature(SaveSolutionNodes):2",
          "Topo (Real) = -0.50",
          "Wsp (Real) = 0.10",
          "Depth (Real) = (null)",
          "Nass (Integer) = 0",
          "POINT (-1 -2.5)",
          "OGRFeature(SaveSolutionNodes):3",
          "Topo (Real) = 7.25",
          "Wsp (Real) = (null)",
          "Depth (Real) = (null)",
          "Nass (Integer) = 0",
          "POINT (1.5 -2.5)",
          "OGRFeature(SaveSolutionNodes):4",
          "Topo (Real) = 3.00",
          "Wsp (Real) = 4.50",
          "Depth (Real) = (null)",
          "Nass (Integer) = 0",
          "POINT (3 4)"}},
    };
    return writers;
}

TEST(Writers, WriteTheProjectionFileBesideTheShapefile) {
    std::string folder = FreshTestFolder("writers_");
    TCapturedReports reports;
    // The projection is state shared by the whole process and may already be filled by an earlier
    // test. It is then used as it is, since the check compares against the current text and not
    // against this one.
    if (FirstProjection[0] == '\0') {
        // The stream is a temporary, so it is closed at the end of this statement and its text is
        // on disk before LoadPrj looks for it. LoadPrj gets the .shp name, although no such file
        // exists here.
        std::ofstream(folder + "quelle.prj")
            << "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
               "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]]";
        LoadPrj(folder + "quelle.shp", 0);
    }
    // Without a projection the comparisons below would have nothing to show, so the test stops
    // here.
    ASSERT_NE(FirstProjection[0], '\0');
    for (const TWriterCase& writer : Writers()) {
        writer.Write(folder + writer.Name + ".shp");
        std::vector<unsigned char> prj = ReadBytes(folder + writer.Name + ".prj");
        EXPECT_EQ(std::string(prj.begin(), prj.end()), std::string(FirstProjection)) << writer.Name;
    }
}

TEST(Writers, ReportAFileThatCannotBeCreated) {
    std::string folder = FreshTestFolder("writers_");
    for (const auto& writer : Writers()) {
        // Two ways to fail: the first name lies in a folder that does not exist, the second is
        // itself taken by a folder. Both must give the same message with the full path.
        for (const char* name : {"fehlt/ausgabe.shp", "verzeichnis.shp"}) {
            // "verzeichnis.shp" is a folder: the table is created, the shapefile not.
            std::filesystem::create_directories(folder + "verzeichnis.shp");
            // A new capture per attempt, so that an error reported by an earlier writer cannot
            // satisfy the search below.
            TCapturedReports reports;
            std::string fileName = folder + name;
            EXPECT_THROW(writer.Write(fileName), std::runtime_error) << writer.Name;
            EXPECT_NE(reports.ErrorText().find("->Fehler (4201)\nKann Datei '" + fileName +
                                               "' nicht zum Schreiben öffnen\n"),
                      std::string::npos)
                << writer.Name << " " << name;
        }
    }
}

// Runs writer with files that cannot grow beyond 8 KiB, so that the
// appender's write of a larger record fails, and exits with 0 when the writer
// ended in the critical error of line and the failure was noted for shpName.
[[noreturn]] void WriteWithFilesLimitedTo8KiB(const std::function<void()>& writer, const char* line,
                                              const std::string& shpName) {
    // Meant for the child process of an EXPECT_EXIT, because limit and signal setting hold for the
    // whole process and the hard limit cannot be raised again without privileges.
    constexpr rlim_t kFileLimit = 8192;
    const rlimit limit{kFileLimit, kFileLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
    // By default the signal ends the process when a file hits the limit. Ignored, the write
    // returns with EFBIG instead, which is the error expected below.
    std::signal(SIGXFSZ, SIG_IGN);
    TCapturedReports reports;
    // The child starts with a copy of the parent's memory, so earlier notes are cleared;
    // FirstWriteFailure then speaks of this run alone.
    ForgetWriteFailures();
    bool failed = false;
    try {
        writer();
    } catch (const std::runtime_error&) {
        // Stays false when the writer returns normally, so a failed write that goes unnoticed ends
        // in exit code 1.
        failed = reports.ErrorText().find(line) != std::string::npos;
    }
    const TWriteFailure& noted = FirstWriteFailure();
    // The result has to leave the process as an exit code, since expectations that fail in a child
    // would not reach the parent's test result.
    std::exit(failed && noted.FileName == shpName && noted.Error == EFBIG ? 0 : 1);
}

// A ring of 2000 points: one record of about 32 KB.
TCorners LongRing() {
    TCorners points;
    // Goes right along y = 0 in steps of 1 m, then back above it from y = 5999 to 5000 cm. The
    // ring covers thousands of square metres, so SaveResultPolygons does not drop it as too small.
    for (int i = 0; i < 1000; i++) {
        points.push_back({i * 100, 0});
    }
    for (int i = 999; i >= 0; i--) {
        points.push_back({i * 100, 5000 + i});
    }
    return points;
}

// The files are closed, so their headers are written: the table holds its
// column and the records written so far, the shapefile's index the records
// before the failed one.
TEST(Writers, AFailedWriteInsideAnAppenderStillLeavesFilesWithValidHeaders) {
    std::string folder = FreshTestFolder("writers_");
    struct TFailingWrite {
        const char* Name;
        // The line of the critical error's report that names the source line, so the case passes
        // only if the failure surfaces at the expected place.
        const char* Line;
        std::function<void(const std::string&)> Write;
        const char* Column; // name:width.decimals
        // What the table must still hold. The boundary table is empty, whereas the result table
        // already has the row of the record whose shape failed: 235 and 150 cm give 2.35 and 1.5.
        std::vector<std::vector<double>> Rows;
        // One vertex count per shape that was complete before the failure; a square has 4 corners
        // and its closing point, hence 5.
        std::vector<int> VerticesBeforeTheFailedRecord;
    };
    const TFailingWrite writes[] = {
        {"grenze",
         "Zeile: 1417\n",
         [](const std::string& name) {
             TXYZList polygon;
             for (const auto& point : LongRing()) {
                 polygon.AddPoint(point.first, point.second, 0);
             }
             SaveBoundaryPolygon(name, &polygon, 0);
         },
         "ID:10.0",
         {},
         {}},
        {"ergebnis",
         "Zeile: 1097\n",
         [](const std::string& name) {
             TErgebnisPolygonList polygons;
             // This record takes 8 + 44 + 4 + 80 = 136 bytes and fits well below the limit, so the
             // failure strikes the second record.
             polygons.push_back(Square(235, -30000, -20000, 20000));
             polygons.push_back(Ring(150, LongRing()));
             SaveResultPolygons(name, &polygons, 0);
         },
         "DIFF:12.4",
         {{2.35}, {1.5}},
         {5}},
    };
    for (const TFailingWrite& write : writes) {
        const std::string fileName = folder + write.Name + ".shp";
        // The limit ends with the child, so the parent can open and read the files afterwards.
        EXPECT_EXIT(
            WriteWithFilesLimitedTo8KiB([&] { write.Write(fileName); }, write.Line, fileName),
            testing::ExitedWithCode(0), "")
            << write.Name;
        std::vector<std::string> columns;
        // shapelib replaces the extension itself, so the .shp name also opens the .dbf beside it.
        EXPECT_EQ(ReadTable(fileName, &columns), write.Rows) << write.Name;
        EXPECT_EQ(columns, std::vector<std::string>{write.Column}) << write.Name;
        SHPHandle shapes = SHPOpen(fileName.c_str(), "rb");
        ASSERT_NE(shapes, nullptr) << write.Name;
        int count = 0;
        int type = 0;
        SHPGetInfo(shapes, &count, &type, nullptr, nullptr);
        EXPECT_EQ(type, SHPT_POLYGON) << write.Name;
        // A lower bound: the records before the failed one have to be listed, and just those are
        // read below.
        EXPECT_GE(count, static_cast<int>(write.VerticesBeforeTheFailedRecord.size()));
        for (size_t record = 0; record < write.VerticesBeforeTheFailedRecord.size(); record++) {
            SHPObject* object = SHPReadObject(shapes, static_cast<int>(record));
            ASSERT_NE(object, nullptr) << write.Name;
            EXPECT_EQ(object->nVertices, write.VerticesBeforeTheFailedRecord[record]);
            SHPDestroyObject(object);
        }
        SHPClose(shapes);
    }
}

// ogrinfo's listing of shpName; its streams are kept beside the file.
TProgramRun RunOgrinfo(const std::string& shpName) {
    // -ro opens the file for reading only, and -al lists the features of the layer as well as its
    // summary.
    return RunProgram("ogrinfo", {"-ro", "-al", shpName}, "", shpName + ".ogrinfo_out.txt",
                      shpName + ".ogrinfo_err.txt");
}

// The lines of an ogrinfo listing that describe the data: the layer's
// geometry and feature count and its field definitions ("Name: Type (w.d)"),
// then every line from the first feature on, without indentation. The driver
// note, extent and spatial reference are left out.
std::vector<std::string> OgrDataLines(const std::string& output) {
    // Matches whole lines such as "Feature Count: 2" or "DIFF: Real (12.4)". It is static so that
    // the expression is compiled once.
    static const std::regex header(R"((Geometry|Feature Count): .*|\w+: \w+ \(\d+\.\d+\))");
    std::vector<std::string> lines;
    std::istringstream in(output);
    bool inFeatures = false;
    for (std::string line; std::getline(in, line);) {
        // Stays true once the first feature has begun, because the values and geometry that follow
        // match no header pattern. rfind with position 0 is a test for the start of the line.
        inFeatures = inFeatures || line.rfind("OGRFeature(", 0) == 0;
        size_t text = line.find_first_not_of(' ');
        if (text == std::string::npos) {
            continue;
        }
        // The pattern is tried on the line with its indentation, so indented lines before the
        // features do not pass; the blanks are cut off only when the line is stored.
        if (inFeatures || std::regex_match(line, header)) {
            lines.push_back(line.substr(text));
        }
    }
    return lines;
}

TEST(Writers, OutputReadsWithGdalAsAnIndependentReader) {
    std::string folder = FreshTestFolder("writers_");
    TCapturedReports reports;
    for (const TWriterCase& writer : Writers()) {
        SCOPED_TRACE(writer.Name);
        std::string name = folder + writer.Name + ".shp";
        writer.Write(name);
        const TProgramRun run = RunOgrinfo(name);
        // Both streams are searched, since ogrinfo can print an error or warning and still end
        // with exit code 0.
        const std::string output = run.Out + run.Err;
        ASSERT_EQ(run.ExitCode, 0) << "ogrinfo failed (GDAL's gdal-bin, installed by "
                                      "scripts/install-deps, is needed):\n"
                                   << output;
        // Compares content and order in one go, so a surplus feature or column fails as well as a
        // missing one.
        EXPECT_EQ(OgrDataLines(run.Out), writer.OgrLines) << output;
        EXPECT_FALSE(Contains(output, "ERROR")) << output;
        EXPECT_FALSE(Contains(output, "Warning")) << output;
    }
}

} // namespace

} // namespace floodlib
