/*
 * Tests the shapefile terrain reader on small files written into the test's folder: a.shp with the
 * points and a.dbf with their attributes, record i belonging to shape i. The fixture writes both
 * files, loads them, and the tests compare the resulting nodes, return code and report text. Input
 * is in metres, while nodes and boundaries are in whole centimetres. The error cases also compare
 * the number of open files before and after the load, so a handle left open on an error path fails
 * the test.
 */
#include "file/dgm.h"
#include "file/dgm_fixture.h"
#include "support/shape_fixture.h"

#include <shapefil.h>

#include <string>

namespace floodlib {

namespace {

// Z and Attribute differ in each point used here, so a node's height shows its source: the first
// point gives 300 from its own Z but 3050 from the table.
struct TShpPoint {
    double X; // m
    double Y; // m
    double Z; // m, the point's own
    double Attribute;
};

struct TShpColumn {
    std::string Name;
    char Type; // dBASE type letter
    int Width;
    int Decimals;
};

const std::vector<TShpPoint> kPoints = {
    {1.0, 2.0, 3.0, 30.5}, {4.0, 5.0, 6.0, 60.25}, {7.0, 8.0, 9.0, 90.0}};

class TShpTest : public TDgmFixture {
protected:
    void WriteShapes(int type, const std::vector<TShpPoint>& points) const {
        std::vector<TFixtureShape> shapes;
        for (const TShpPoint& p : points)
            shapes.push_back({{{p.X, p.Y, p.Z}}});
        // A failed ASSERT leaves only this helper, not the calling test, which goes on to its
        // load.
        ASSERT_TRUE(WriteFixtureShapes(PathOf("a.shp"), type, shapes));
    }

    // A table with one column (or none when column is null) and one record
    // per point holding the point's attribute.
    void WriteTable(const TShpColumn* column, size_t records) const {
        if (column == nullptr) {
            WriteTableWithoutColumns(records);
            return;
        }
        DBFHandle dbf = DBFCreate(PathOf("a.dbf").c_str());
        ASSERT_NE(dbf, nullptr);
        DBFAddNativeFieldType(dbf, column->Name.c_str(), column->Type, column->Width,
                              column->Decimals);
        // The modulo keeps the index valid even if a caller asks for more records than there are
        // points.
        for (size_t i = 0; i < records; ++i)
            DBFWriteDoubleAttribute(dbf, static_cast<int>(i), 0,
                                    kPoints[i % kPoints.size()].Attribute);
        // Closing completes the table on disk, so it must happen before the reader opens the file.
        DBFClose(dbf);
    }

    // dBASE III bytes: a 32-byte header, the terminator and one deletion
    // flag per record.
    void WriteTableWithoutColumns(size_t records) const {
        // Byte 4 is the low byte of the record count, so this works for up to 255 records. Byte 8
        // gives the header length, 32 + 1 for the terminator, and byte 10 the record length, just
        // the deletion flag. Three records make 32 + 1 + 3 + 1 = 37 bytes, the last being the
        // end-of-file mark.
        std::string bytes(32, '\0');
        bytes[0] = 3;
        bytes[4] = static_cast<char>(records);
        bytes[8] = 33;
        bytes[10] = 1;
        bytes += '\r' + std::string(records, ' ') + '\x1a';
        WriteFile("a.dbf", bytes);
    }

    void WriteFiles(int type, const TShpColumn* column) const {
        WriteShapes(type, kPoints);
        WriteTable(column, kPoints.size());
    }

    void Load(TXYZList* boundary = nullptr) {
        EXPECT_TRUE(LoadDgmShp(PathOf("a.shp"), &NodeList, boundary, 0));
    }
};

const TShpColumn kZ{"Z", 'N', 12, 2};

TEST_F(TShpTest, PointHeightsComeFromTheZColumn) {
    WriteFiles(SHPT_POINT, &kZ);
    Load();
    const std::vector<TExpectedNode> expected = {
        {1, 100, 200, 3050}, {2, 400, 500, 6025}, {3, 700, 800, 9000}};
    EXPECT_EQ(Nodes(), expected);
    EXPECT_EQ(ReturnCode, 0);
}

TEST_F(TShpTest, PointZWithoutColumnsUsesItsOwnHeights) {
    WriteFiles(SHPT_POINTZ, nullptr);
    Load();
    const std::vector<TExpectedNode> expected = {
        {1, 100, 200, 300}, {2, 400, 500, 600}, {3, 700, 800, 900}};
    EXPECT_EQ(Nodes(), expected);
}

TEST_F(TShpTest, PointZWithAHeightColumnWarnsAndTakesTheColumn) {
    const TShpColumn topo{"TOPO", 'N', 10, 3};
    WriteFiles(SHPT_POINTZ, &topo);
    Load();
    // The last point's own Z of 9.0 m would give 900; 9000 proves that the attribute, 90.0 m, was
    // taken.
    EXPECT_EQ(NodeList.back()->Z, 9000);
    EXPECT_EQ(ReturnCode, 1);
    EXPECT_EQ(
        Reports.ErrorText(),
        "->Warnung (2219)\nEs liegen sowohl Höheninformationen an den Punkten (POINTZ-Shape) als "
        "auch als Attribut 'Topo' vor\nEs werden die Informationen des Attributes "
        "genommen.\n<-Warnung "
        "(2219)\n");
}

TEST_F(TShpTest, HeightColumnNamesIncludeLatinOneHoehe) {
    // The byte F6 is the Latin-1 letter ö. The escape ends there because the following h is no
    // hexadecimal digit.
    const TShpColumn hoehe{"H\xf6he", 'F', 12, 3};
    WriteFiles(SHPT_POINTM, &hoehe);
    Load();
    EXPECT_EQ(NodeList.front()->Z, 3050);
}

TEST_F(TShpTest, BoundaryDropsPointsOutsideIt) {
    WriteFiles(SHPT_POINT, &kZ);
    // The second point, at (400, 500), lies exactly on the eastern edge and is kept; the third, at
    // (700, 800), lies outside.
    SetBoundary({{0, 0}, {400, 0}, {400, 600}, {0, 600}});
    Load(&Boundary);
    const std::vector<TExpectedNode> expected = {{1, 100, 200, 3050}, {2, 400, 500, 6025}};
    EXPECT_EQ(Nodes(), expected);
}

// One faulty pair of files and the error it must raise. Shapes may not exceed the size of kPoints.
// Without Table no .dbf is written; with Table and a null Column the table has records but no
// columns.
struct TShpError {
    const char* Name;
    int Type;
    size_t Shapes;
    bool Table;
    const TShpColumn* Column;
    size_t Records;
    int Code;
    std::string Message; // %S stands for the .shp name, %D for the .dbf name
};

void PrintTo(const TShpError& c, std::ostream* os) {
    *os << c.Name;
}

// Without decimals and only 10 digits wide, the column counts as integer for shapelib, unlike kZ
// with its two decimals.
const TShpColumn kIntegerZ{"Z", 'N', 10, 0};
const TShpColumn kId{"ID", 'N', 10, 0};

class TShpErrors : public TShpTest, public ::testing::WithParamInterface<TShpError> {};

TEST_P(TShpErrors, CloseBothFilesAndReportTheirError) {
    const TShpError& c = GetParam();
    WriteShapes(c.Type, std::vector<TShpPoint>(kPoints.begin(), kPoints.begin() + c.Shapes));
    if (c.Table)
        WriteTable(c.Column, c.Records);
    std::string message = c.Message;
    for (size_t at; (at = message.find("%S")) != std::string::npos;)
        message.replace(at, 2, PathOf("a.shp"));
    for (size_t at; (at = message.find("%D")) != std::string::npos;)
        message.replace(at, 2, PathOf("a.dbf"));
    // Taken after the files are written, so that only handles opened by the load can change the
    // count.
    const size_t openBefore = OpenFileCount();
    EXPECT_EQ(ErrorOf([&] { LoadDgmShp(PathOf("a.shp"), &NodeList, nullptr, 0); }),
              ErrorBlock(c.Code, message));
    EXPECT_EQ(OpenFileCount(), openBefore);
}

// NoShapes has an empty table too, yet its message names the shapefile: the shapes are checked
// before the records. Code 2204 serves both cases, so only the text tells them apart.
INSTANTIATE_TEST_SUITE_P(
    Files, TShpErrors,
    ::testing::Values(
        TShpError{"NoTable", SHPT_POINT, 3, false, nullptr, 0, 2201,
                  "Konnte '%D' nicht zum Lesen öffnen\n"},
        TShpError{"NoShapes", SHPT_POINT, 0, true, &kZ, 0, 2204,
                  "Es sind keine Objekte in der Shapedatei '%S'\n"},
        TShpError{
            "NotPoints", SHPT_ARC, 3, true, &kZ, 3, 2213,
            "Der Typ ('Arc') der Shape-Datei '%S' ist nicht POINT, POINTZ oder POINTM.\nNur die "
            "genannten Typen sind für DGM-Daten zulässig.\n"},
        TShpError{"NoRecords", SHPT_POINT, 3, true, &kZ, 0, 2204,
                  "Es sind keine Objekte in der DBF-Datei '%D'\n"},
        TShpError{"CountsDiffer", SHPT_POINT, 3, true, &kZ, 2, 2205,
                  "Shape-Datei '%S' und DBF-Datei '%D' enthalten verschieden viele Objekte\n"},
        TShpError{
            "NoColumns", SHPT_POINT, 3, true, nullptr, 3, 2206,
            "In der DBF-Datei %D' sind keine Attribute definiert\nEs muss aber mindestens das "
            "Attibute 'Z' definiert sein.\n"},
        TShpError{"NoHeightColumn", SHPT_POINTM, 3, true, &kId, 3, 2207,
                  "In der DBF-Datei %D' ist das Attribut 'Z' nicht definiert\nEs muss aber "
                  "vorhanden sein.\n"},
        TShpError{"IntegerHeights", SHPT_POINT, 3, true, &kIntegerZ, 3, 2209,
                  "In der DBF-Datei '%D' ist der Attribut-Typ des Attributes 'Z' nicht Double.\n"}),
    [](const ::testing::TestParamInfo<TShpError>& testInfo) { return testInfo.param.Name; });

TEST_F(TShpTest, MissingShapefileIsError2201) {
    EXPECT_EQ(ErrorOf([&] { LoadDgmShp(PathOf("a.shp"), &NodeList, nullptr, 0); }),
              ErrorBlock(2201, "Konnte '" + PathOf("a.shp") + "' nicht zum Lesen öffnen\n"));
}

TEST_F(TShpTest, CutOffShapefileIsAnErrorAndNoCrash) {
    WriteFiles(SHPT_POINT, &kZ);
    // Keeps the 100-byte file header, the first point's record of 28 bytes (8 of record header, 20
    // of content) and 10 bytes of the second, so reading fails at object 2.
    std::filesystem::resize_file(PathOf("a.shp"), 100 + 28 + 10);
    const size_t openBefore = OpenFileCount();
    EXPECT_EQ(ErrorOf([&] { LoadDgmShp(PathOf("a.shp"), &NodeList, nullptr, 0); }),
              ErrorBlock(2204, "Konnte das Objekt 2 der Shape-Datei '" + PathOf("a.shp") +
                                   "' nicht lesen\n"));
    EXPECT_EQ(OpenFileCount(), openBefore);
    // The node read before the error stays in the list; the reader does not roll it back.
    EXPECT_EQ(NodeList.size(), 1u);
}

} // namespace

} // namespace floodlib
