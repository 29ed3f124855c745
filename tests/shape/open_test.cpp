/*
 * Checks opening, creating and reading shapefiles with their tables, first through the plain
 * functions and then through TShapeFiles, which holds both handles and turns a failed check into a
 * reported error and an exception. The helpers write small files with known contents, and some
 * tests then rename, truncate or patch them to provoke one particular failure. Error texts are
 * collected by TCapturedReports, which has to exist before the call that reports. Coordinates and
 * HOEHE values follow from the record index, so a reader can tell which record it got.
 */
#include "base/write_failure.h"
#include "shape/file_bytes.h"
#include "shape/shape.h"
#include "shape/shape_files.h"
#include "support/capture.h"
#include "support/reports.h"
#include "support/shape_fixture.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace floodlib {

namespace {

// A point shapefile of count points and a table of records rows with the
// columns NAME (text) and HOEHE (integer), written by shapelib itself.
void WritePoints(const std::string& base, int count, int records, bool withColumns = true) {
    std::vector<TFixtureShape> points;
    for (int i = 0; i < count; i++) {
        // Record i lies at (100 + i, 200 - i), so record 2 is the point (102, 198).
        points.push_back({{{100.0 + i, 200.0 - i}}});
    }
    ASSERT_TRUE(WriteFixtureShapes(base, SHPT_POINT, points));
    DBFHandle table = CreateFixtureTable(
        base, withColumns ? std::vector<TFixtureField>{{"NAME", FTString, 10, 0},
                                                       {"HOEHE", FTInteger, 10, 0}}
                          : std::vector<TFixtureField>{});
    ASSERT_NE(table, nullptr);
    // The number of rows is independent of the number of points, which lets a test make the two
    // counts differ. Only HOEHE is filled, with the row number; without columns there is nothing
    // to write and the table stays empty.
    for (int i = 0; withColumns && i < records; i++) {
        DBFWriteIntegerAttribute(table, i, 1, i);
    }
    DBFClose(table);
}

TEST(OpenShapeFile, TriesTheUpperCaseExtensionsButKeepsTheBaseName) {
    std::string folder = FreshFolder("open_upper");
    WritePoints(folder + "Pegel", 2, 2);
    // All three files are renamed, so the index too has to be found under its upper-case
    // extension.
    std::rename((folder + "Pegel.shp").c_str(), (folder + "Pegel.SHP").c_str());
    std::rename((folder + "Pegel.shx").c_str(), (folder + "Pegel.SHX").c_str());
    std::rename((folder + "Pegel.dbf").c_str(), (folder + "Pegel.DBF").c_str());
    struct TOpen {
        std::string Name;
        bool Opens;
    };
    // The extension given does not matter: a .dbf name or none at all opens both files.
    // Backslashes count as folder separators. The base name has to match exactly, so on a
    // case-sensitive file system pegel does not find Pegel.
    const TOpen opens[] = {{folder + "Pegel.shp", true},  {"open_upper\\Pegel.shp", true},
                           {folder + "Pegel.dbf", true},  {folder + "Pegel", true},
                           {folder + "pegel.shp", false}, {folder + "Fehlt.shp", false}};
    for (const TOpen& open : opens) {
        // The capture is ended in every round, since gtest allows only one capture of a stream at
        // a time.
        testing::internal::CaptureStderr();
        SHPHandle file = OpenShapeFile(open.Name, "rb");
        DBFHandle table = OpenTable(open.Name, "rb");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), ""); // opening reports nothing
        EXPECT_EQ(file != nullptr, open.Opens) << open.Name;
        EXPECT_EQ(table != nullptr, open.Opens) << open.Name;
        if (file != nullptr) {
            EXPECT_EQ(file->nRecords, 2);
            SHPClose(file);
        }
        if (table != nullptr) {
            DBFClose(table);
        }
    }
}

// Lines of 1 to 7 vertices (records of different lengths) with a double
// column VALUE; the last record is cut off when cut is set.
void WriteLines(const std::string& base, int count, bool cut) {
    std::vector<TFixtureShape> lines;
    for (int i = 0; i < count; i++) {
        TFixturePart part;
        for (int v = 0; v <= i % 7; v++)
            part.push_back({-3500000.25 + i * 10 + v, 5871600.75 - v, 0.0});
        lines.push_back({part});
    }
    ASSERT_TRUE(WriteFixtureShapes(base + ".shp", SHPT_ARC, lines));
    DBFHandle table = CreateFixtureTable(base + ".dbf", {{"VALUE", FTDouble, 12, 2}});
    ASSERT_NE(table, nullptr);
    for (int i = 0; i < count; i++)
        DBFWriteDoubleAttribute(table, i, 0, i * 2.35 - 40.0);
    DBFClose(table);
    // Twelve bytes are less than one vertex of 16 bytes, so only the last record loses data. The
    // index is left alone and still lists that record at its full length.
    if (cut)
        std::filesystem::resize_file(base + ".shp", std::filesystem::file_size(base + ".shp") - 12);
}

// The vertices of record index as "x y;" pairs, "null" when it cannot be read.
std::string RecordText(SHPHandle shp, int index) {
    // The object belongs to the caller and is destroyed once its text is built; a null result
    // leaves nothing to free.
    SHPObject* object = SHPReadObject(shp, index);
    if (object == nullptr)
        return "null";
    std::string text;
    for (int v = 0; v < object->nVertices; v++)
        text += std::to_string(object->padfX[v]) + " " + std::to_string(object->padfY[v]) + ";";
    SHPDestroyObject(object);
    return text;
}

// Reading in file order, backwards, twice in a row and across a record that
// cannot be read gives what shapelib's own file access gives.
TEST(OpenShapeFile, ReadsRecordsInAnyOrderAsShapelibDoes) {
    std::string folder = FreshFolder("open_order");
    for (bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut off" : "whole");
        const std::string base = folder + (cut ? "cut" : "whole");
        WriteLines(base, 30, cut);
        SHPHandle layer = OpenShapeFile(base + ".shp", "rb");
        DBFHandle layerTable = OpenTable(base + ".dbf", "rb");
        // The same files are opened a second time by shapelib alone, as the reference for every
        // read below.
        SHPHandle plain = SHPOpen((base + ".shp").c_str(), "rb");
        DBFHandle plainTable = DBFOpen((base + ".dbf").c_str(), "rb");
        ASSERT_NE(layer, nullptr);
        ASSERT_NE(layerTable, nullptr);
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(plainTable, nullptr);
        std::vector<int> order;
        for (int i = 0; i < 30; i++)
            order.push_back(i);
        // After one pass in file order this jumps between both ends, repeats record 0 and steps
        // backwards. In the cut file record 29 fails each time, and the reads after it must still
        // be right.
        for (int i : {29, 0, 0, 1, 28, 29, 3, 2, 1, 29, 5, 6, 17, 16, 17})
            order.push_back(i);
        for (int i : order) {
            SCOPED_TRACE(i);
            EXPECT_EQ(RecordText(layer, i), RecordText(plain, i));
            EXPECT_EQ(DBFReadDoubleAttribute(layerTable, i, 0),
                      DBFReadDoubleAttribute(plainTable, i, 0));
        }
        // Two handles failing alike would also compare equal, so this makes sure that record 29 is
        // unreadable in the cut file and readable in the whole one.
        EXPECT_EQ(RecordText(layer, 29) == "null", cut);
        EXPECT_EQ(RecordsInTable(layerTable), 30);
        // Record 7 holds -23.55, which fits the column's two decimals and so comes back unchanged
        // from its text.
        EXPECT_EQ(DBFReadDoubleAttribute(layerTable, 7, 0), 7 * 2.35 - 40.0);
        SHPClose(layer);
        SHPClose(plain);
        DBFClose(layerTable);
        DBFClose(plainTable);
    }
}

// The position a file opened for reading reports after whole reads, a read
// cut short by the file's end and seeks from its end.
TEST(OpenShapeFile, TellsThePositionAfterEveryKindOfAccess) {
    std::string folder = FreshFolder("open_position");
    WriteLines(folder + "lines", 5, false);
    SHPHandle shp = OpenShapeFile(folder + "lines.shp", "rb");
    ASSERT_NE(shp, nullptr);
    // The hooks are the file functions stored in the handle, and the reference is valid only until
    // SHPClose. Calling them directly tests the access layer without shapelib's record logic on
    // top.
    SAHooks& hooks = shp->sHooks;
    const SAOffset size = std::filesystem::file_size(folder + "lines.shp");
    unsigned char bytes[16] = {};
    EXPECT_EQ(hooks.FSeek(shp->fpSHP, 0, SEEK_SET), 0u);
    EXPECT_EQ(hooks.FRead(bytes, 4, 2, shp->fpSHP), 2u);
    EXPECT_EQ(hooks.FTell(shp->fpSHP), 8u);
    // A shapefile starts with the file code 9994 as a big-endian number, 00 00 27 0a, so the
    // fourth byte is 0a.
    EXPECT_EQ(bytes[3], 0x0a);
    EXPECT_EQ(hooks.FSeek(shp->fpSHP, size - 4, SEEK_SET), 0u);
    // Only four bytes are left for an element of eight. As with fread, the result counts whole
    // elements and is 0, yet the position moves on to the end of the file.
    EXPECT_EQ(hooks.FRead(bytes, 8, 1, shp->fpSHP), 0u);
    EXPECT_EQ(hooks.FTell(shp->fpSHP), size);
    // The short read must leave no lasting end-of-file state: after a seek the first bytes can be
    // read again.
    EXPECT_EQ(hooks.FSeek(shp->fpSHP, 0, SEEK_SET), 0u);
    EXPECT_EQ(hooks.FRead(bytes, 4, 1, shp->fpSHP), 1u);
    EXPECT_EQ(bytes[3], 0x0a);
    EXPECT_EQ(hooks.FSeek(shp->fpSHP, 0, SEEK_END), 0u);
    EXPECT_EQ(hooks.FTell(shp->fpSHP), size);
    SHPClose(shp);
}

TEST(OpenShapeFile, RefusesFilesWithoutTheShapefileFileCode) {
    std::string folder = FreshFolder("open_code");
    for (const char* damaged : {".shp", ".shx"}) {
        // Both files are written anew in each round, so the damage to the .shp is gone when the
        // .shx has its turn.
        WritePoints(folder + "points", 1, 1);
        // Opening the untouched files first shows that the refusal below comes from the patched
        // byte alone.
        SHPHandle intact = OpenShapeFile(folder + "points", "rb");
        ASSERT_NE(intact, nullptr);
        SHPClose(intact);
        // Turns the file code 9994 into 9995 by changing its lowest byte.
        PatchByte(folder + "points" + damaged, 3, 0x0b);
        EXPECT_EQ(OpenShapeFile(folder + "points", "rb"), nullptr) << damaged;
    }
}

TEST(CreateShapeFile, CreatesUnderTheNativeNameOrReturnsNull) {
    FreshFolder("create_native");
    SHPHandle file = CreateShapeFile("create_native\\nodes.shp", SHPT_POINT);
    DBFHandle table = CreateTable("create_native\\nodes.shp");
    ASSERT_NE(file, nullptr);
    ASSERT_NE(table, nullptr);
    SHPClose(file);
    DBFClose(table);
    // With no shapes added, both files consist of just the 100-byte header.
    EXPECT_EQ(ReadBytes("create_native/nodes.shp").size(), 100u);
    EXPECT_EQ(ReadBytes("create_native/nodes.shx").size(), 100u);
    EXPECT_FALSE(ReadBytes("create_native/nodes.dbf").empty());
    testing::internal::CaptureStderr();
    // Starts from a clean record, so that the first failure found below belongs to this call.
    ForgetWriteFailures();
    EXPECT_EQ(CreateShapeFile("create_native/missing/nodes.shp", SHPT_POINT), nullptr);
    EXPECT_EQ(FirstWriteFailure().FileName, "create_native/missing/nodes.shp");
    EXPECT_EQ(FirstWriteFailure().Error, ENOENT);
    // The first failure is the one kept; without this reset the check for the table would still
    // see nodes.shp.
    ForgetWriteFailures();
    EXPECT_EQ(CreateTable("create_native\\missing\\nodes.dbf"), nullptr);
    // The recorded name is the converted one, with slashes, although the call used backslashes.
    EXPECT_EQ(FirstWriteFailure().FileName, "create_native/missing/nodes.dbf");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Message texts write @ for the folder prefix of the file names.
struct TCheckCase {
    const char* Title;
    // Number of points to write; -1 writes neither shapefile nor table.
    int Shapes;
    // Number of table rows. -1 gives a table without columns, and -2 has the table deleted again
    // after writing.
    int Records;
    // The calls made on the files; one of them has to throw.
    std::function<void(TShapeFiles&)> Checks;
    int Code;
    std::string Message;
};

// Takes the name of the shape type first and the file name second, whereas kNotDoubleText takes
// the file name and then the column.
const char* const kArcTypeText = "Der Typ ('%s') der Shape-Datei '%s' ist nicht ARC.\n";
const char* const kNoFieldsText = "In der DBF-Datei %s' sind keine Attribute definiert\n";
const char* const kNotDoubleText = "In der DBF-Datei '%s' ist '%s' nicht Fliesskommazahl.\n";

// The shapefile comes first, so with both files absent the error names the .shp.
void OpenBoth(TShapeFiles& files) {
    files.OpenShp();
    files.OpenDbf();
}

// gtest finds this by argument-dependent lookup and prints the title; otherwise it would dump the
// bytes of the struct.
void PrintTo(const TCheckCase& check, std::ostream* os) {
    *os << check.Title;
}

class TShapeFilesTest : public testing::TestWithParam<TCheckCase> {};

// Writes the files the case asks for, runs its calls on them and expects an exception, both
// handles null and the error block in the captured text. The shapefile must be closed even when
// the failed check concerns only the table.
TEST_P(TShapeFilesTest, ReportsTheFirstFailedCheckWithBothFilesClosed) {
    const TCheckCase& check = GetParam();
    std::string folder = FreshTestFolder();
    if (check.Shapes >= 0) {
        WritePoints(folder + "points", check.Shapes, check.Records, check.Records >= 0);
    }
    if (check.Records < -1) {
        std::remove((folder + "points.dbf").c_str());
    }
    TCapturedReports reports;
    // The names are given with a backslash and shown as given.
    std::string prefix = folder.substr(0, folder.size() - 1) + "\\";
    // The extension .xyz is replaced: the messages name points.shp and points.dbf.
    TShapeFiles files(prefix + "points.xyz");
    EXPECT_THROW(check.Checks(files), std::runtime_error);
    EXPECT_EQ(files.Shp, nullptr);
    EXPECT_EQ(files.Dbf, nullptr);
    std::string message = check.Message;
    // The search restarts at the beginning after each replacement, so the loop ends only if the
    // prefix itself contains no @.
    for (size_t at = message.find('@'); at != std::string::npos; at = message.find('@')) {
        message.replace(at, 1, prefix);
    }
    EXPECT_TRUE(Contains(reports.ErrorText(), ErrorBlock(check.Code, message)))
        << reports.ErrorText();
}

// The titles become part of the test names, so they must be unique and consist of letters, digits
// and underscores. Each case passes the checks ahead of the one it is about, so the expected code
// can only come from that one.
INSTANTIATE_TEST_SUITE_P(
    Checks, TShapeFilesTest,
    testing::Values(
        TCheckCase{"no_shapefile", -1, 0, OpenBoth, 2201,
                   "Konnte '@points.shp' nicht zum Lesen öffnen\n"},
        TCheckCase{"no_table", 2, -2, OpenBoth, 2201,
                   "Konnte '@points.dbf' nicht zum Lesen öffnen\n"},
        TCheckCase{"no_shapes", 0, 0,
                   [](TShapeFiles& files) {
                       OpenBoth(files);
                       files.RequireShapes();
                   },
                   2204, "Es sind keine Objekte in der Shape-Datei '@points.shp'\n"},
        TCheckCase{"wrong_type", 2, 2,
                   [](TShapeFiles& files) {
                       OpenBoth(files);
                       files.RequireShapes();
                       files.RequireShapeType({SHPT_ARC, SHPT_ARCZ}, 2213, kArcTypeText);
                   },
                   2213, "Der Typ ('Point') der Shape-Datei '@points.shp' ist nicht ARC.\n"},
        TCheckCase{"no_records", 2, 0,
                   [](TShapeFiles& files) {
                       OpenBoth(files);
                       files.RequireShapes();
                       files.RequireRecords();
                   },
                   2204, "Es sind keine Objekte in der DBF-Datei '@points.dbf'\n"},
        TCheckCase{"counts_differ", 3, 2,
                   [](TShapeFiles& files) {
                       OpenBoth(files);
                       files.RequireRecords();
                       files.RequireEqualCounts();
                   },
                   2205,
                   "Shape-Datei '@points.shp' und DBF-Datei "
                   "'@points.dbf' enthalten verschieden viele Objekte\n"},
        TCheckCase{"no_fields", 2, -1,
                   [](TShapeFiles& files) {
                       // A table without columns has no rows either, so RequireRecords is left out
                       // here: it would stop the case before the field check.
                       OpenBoth(files);
                       files.RequireFields(kNoFieldsText);
                   },
                   2206, "In der DBF-Datei @points.dbf' sind keine Attribute definiert\n"},
        TCheckCase{"field_not_double", 2, 2,
                   [](TShapeFiles& files) {
                       OpenBoth(files);
                       files.RequireEqualCounts();
                       const char* found = nullptr;
                       // The names are tried in the order given: Z is missing, and hoehe matches
                       // HOEHE, column 1, before NAME gets its turn. found receives the name as
                       // asked for, not as spelled in the table.
                       int column = files.FindField({"Z", "hoehe", "NAME"}, &found);
                       // A wrong lookup would be reported with code 9999, and the case would fail
                       // because its 2209 block is missing.
                       files.Require(column == 1 && std::string(found) == "hoehe", 9999,
                                     "lookup\n");
                       files.RequireFieldType(column, TFieldType::FTDouble, 2209, kNotDoubleText,
                                              found);
                   },
                   2209,
                   "In der DBF-Datei '@points.dbf' ist 'hoehe' nicht "
                   "Fliesskommazahl.\n"}),
    [](const testing::TestParamInfo<TCheckCase>& testInfo) { return testInfo.param.Title; });

// A table claiming more records than its file holds is refused when it is
// opened, before any record is read; one claiming exactly those it holds opens.
TEST(TShapeFiles, TableClaimingMoreRecordsThanItHoldsIsError2230) {
    const std::string folder = FreshTestFolder();
    struct TCase {
        unsigned Claimed;
        const char* Message;
    };
    for (const TCase& c :
         {TCase{2, ""}, TCase{3, "soll 3 Objekte enthalten, sie enthält aber nur 2"},
          TCase{0x7fffffff, "soll 2147483647 Objekte enthalten, sie enthält "
                            "aber nur 2"}}) {
        SCOPED_TRACE(c.Claimed);
        WritePoints(folder + "points", 2, 2);
        // The record count sits at bytes 4 to 7 of the table header, lowest byte first: 3 becomes
        // 03 00 00 00.
        for (int k = 0; k < 4; ++k)
            PatchByte(folder + "points.dbf", 4 + k, static_cast<unsigned char>(c.Claimed >> 8 * k));
        TCapturedReports reports;
        TShapeFiles files(folder + "points.shp");
        files.OpenShp();
        // An empty message marks the case whose claim is true and which must open.
        if (*c.Message == '\0') {
            files.OpenDbf();
            EXPECT_EQ(files.RecordCount, 2);
            continue;
        }
        EXPECT_THROW(files.OpenDbf(), std::runtime_error);
        EXPECT_EQ(files.Shp, nullptr);
        EXPECT_EQ(files.Dbf, nullptr);
        // Compares the whole error text, so a second report would fail the test too.
        EXPECT_EQ(reports.ErrorText(), "->Fehler (2230)\nDie DBF-Datei '" + folder +
                                           "points.dbf' " + c.Message + ".\n<-Fehler (2230)\n");
    }
}

// An index claiming more records than it holds: shapelib refuses it when
// the claim is below a million (2201) and opens it with the records held
// from a million on (then 2231 names both counts); nothing is allocated by
// the claim.
TEST(TShapeFiles, IndexClaimingMoreRecordsThanItHoldsIsAnError) {
    const std::string folder = FreshTestFolder();
    struct TCase {
        unsigned Claimed;
        int Code;
        std::string Message;
    };
    for (const TCase& c :
         {TCase{2, 0, ""}, TCase{3, 2201, "Konnte '@points.shp' nicht zum Lesen öffnen\n"},
          TCase{1u << 24, 2231,
                "Die Shape-Datei '@points.shp' soll 16777216 Objekte enthalten, ihr Index "
                "enthält aber nur 2.\n"}}) {
        SCOPED_TRACE(c.Claimed);
        WritePoints(folder + "points", 2, 2);
        // The index header gives the file's length in 16-bit words: 50 for the header of 100 bytes
        // and 4 for each entry of 8 bytes. A claim of 3 records makes 62.
        const unsigned words = 50 + 4 * c.Claimed;
        // Unlike the table's record count, this length at bytes 24 to 27 has its highest byte
        // first, so 62 becomes 00 00 00 3e.
        for (int k = 0; k < 4; ++k)
            PatchByte(folder + "points.shx", 24 + k,
                      static_cast<unsigned char>(words >> (24 - 8 * k)));
        TCapturedReports reports;
        TShapeFiles files(folder + "points.shp");
        if (c.Code == 0) {
            files.OpenShp();
            EXPECT_EQ(files.ShapeCount, 2);
            continue;
        }
        EXPECT_THROW(files.OpenShp(), std::runtime_error);
        EXPECT_EQ(files.Shp, nullptr);
        std::string message = c.Message;
        message.replace(message.find('@'), 1, folder);
        const std::string code = std::to_string(c.Code);
        EXPECT_EQ(reports.ErrorText(),
                  "->Fehler (" + code + ")\n" + message + "<-Fehler (" + code + ")\n");
    }
}

TEST(TShapeFiles, ReadsTheRecordsOfAFileThatPassesItsChecks) {
    FreshFolder("shape_files_ok");
    WritePoints("shape_files_ok/points", 3, 3);
    TCapturedReports reports;
    TShapeFiles files("shape_files_ok\\points.shp");
    OpenBoth(files);
    files.RequireShapes();
    files.RequireShapeType({SHPT_POINT, SHPT_POINTZ}, 2213, kArcTypeText);
    files.RequireRecords();
    files.RequireEqualCounts();
    files.RequireFields(kNoFieldsText);
    // Starts as a non-null text to prove that a failed search sets the pointer to null and does
    // not merely leave it alone.
    const char* found = "unchanged";
    EXPECT_EQ(files.FindField({"Z", "TOPO"}, &found), -1);
    EXPECT_EQ(found, nullptr);
    int column = files.FindField({"Hoehe"});
    files.RequireFieldType(column, TFieldType::FTInteger, 2209, kNotDoubleText, "Hoehe");
    EXPECT_EQ(files.ShapeType, SHPT_POINT);
    EXPECT_EQ(files.RecordCount, 3);
    for (int i = 0; i < files.ShapeCount; i++) {
        TShapeObject shape = files.ReadObject(i);
        ASSERT_NE(shape, nullptr);
        ASSERT_EQ(shape->nVertices, 1);
        EXPECT_EQ(shape->padfX[0], 100.0 + i);
        // Points without a Z value still have a Z array, filled with zero.
        EXPECT_EQ(shape->padfZ[0], 0.0);
        EXPECT_EQ(DBFReadDoubleAttribute(files.Dbf, i, column), i);
    }
    // One past the last record gives null instead of an exception.
    EXPECT_EQ(files.ReadObject(3), nullptr);
    files.Close();
    // Closing twice has to be harmless.
    files.Close();
    EXPECT_EQ(files.Shp, nullptr);
    EXPECT_EQ(ReturnCode, 0);
}

} // namespace

} // namespace floodlib
