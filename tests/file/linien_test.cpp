/*
 * Checks how LoadLinien turns a line shapefile and the type column of its table into dams, ditches
 * and two kinds of pipes. The fixture writes both files under one base name and loads them into
 * its four lists; the tests then compare station numbers, vertex heights and report texts. Heights
 * are whole centimetres, taken from the file's z values or, where these are missing, from a
 * default that depends on the class of structure. Shapes and table must be written, and a list
 * filled beforehand where a test wants that, before Load runs.
 */
#include "file/linien.h"
#include "file/river_fixture.h"
#include "report/source_files.h"
#include "support/reports.h"

#include <limits>
#include <stdexcept>

namespace floodlib {

namespace {

// Heights come in vertex order, so a test can tell which vertex got a default.
std::vector<int> Heights(const TProfil* structure) {
    std::vector<int> heights;
    for (const TPoint* v : *structure->PointList) {
        heights.push_back(v->Z);
    }
    return heights;
}

// The numbers come in the list's own iteration order. On the way each structure is checked to
// carry kNoWsp.
std::vector<int> Stations(const TProfilList& list) {
    std::vector<int> stations;
    for (const TProfil* structure : list) {
        stations.push_back(structure->Station);
        EXPECT_EQ(structure->Wsp, kNoWsp);
    }
    return stations;
}

// A line of vertices 10 m apart starting at y (m), with the given heights.
TFixtureShape Line(double y, const std::vector<double>& z) {
    TFixturePart part;
    for (size_t k = 0; k < z.size(); ++k) {
        part.push_back({10.0 * k, y, z[k]});
    }
    return {part};
}

// 999999 m in centimetres, the height of a dam's vertex when the file gives none. Here the added
// 0.5 is cut off again: 99999900.5 becomes 99999900.
constexpr int kDammCm = 99999900;
// -999999 m: -99999900 + 0.5 truncated toward zero.
constexpr int kGrabenCm = -99999899;

class LoadLinienTest : public TRiverFixture {
protected:
    // Shape i and type i describe one structure, so both vectors need the same length and order;
    // files whose counts differ end in error 2205.
    void WriteStructures(int shapeType, const std::vector<TFixtureShape>& shapes,
                         const std::vector<std::string>& types) {
        std::vector<TFixtureRow> rows;
        for (const std::string& type : types) {
            rows.push_back({type});
        }
        WriteShapes("linien", shapeType, shapes);
        WriteTable("linien", {{"TYP", FTString, 12, 0}}, rows);
    }

    void Load(int debug = 0) {
        EXPECT_TRUE(LoadLinien(PathOf("linien.shp"), &Dams, &Ditches, &Pipes1, &Pipes2, debug));
    }

    // Load does not clear these lists, so structures put in beforehand stay and influence the
    // numbering.
    TProfilList Dams;
    TProfilList Ditches;
    TProfilList Pipes1;
    TProfilList Pipes2;
};

// Each type text lands in its class's list, numbered in file order within
// the list; blanks around the text are no fault, anything more is.
TEST_F(LoadLinienTest, SortsEveryTypeIntoItsList) {
    TCapturedReports reports;
    // Ten records, eight of them usable: 'Damm 2' is no accepted type, and the last record has
    // nothing to draw. Upper and lower case are mixed on purpose, since the case of the text must
    // not matter.
    const std::vector<std::string> types = {"Ringdeich", "BRUCH", "Rohr 2", "gradient", "ROHR1",
                                            " Damm ",    "rohr",  "Damm 2", "sperre",   "Graben"};
    std::vector<TFixtureShape> shapes;
    for (size_t i = 0; i + 1 < types.size(); ++i) {
        shapes.push_back(Line(10.0 * i, {0, 0}));
    }
    // The final 'Graben' has a valid type but a shape without parts, so there is no structure to
    // load.
    shapes.push_back({});
    WriteStructures(SHPT_ARC, shapes, types);
    Load();
    // Records 0, 5 and 8 become dams 1, 2 and 3; the ignored 'Damm 2' of record 7 leaves no gap in
    // the numbers.
    EXPECT_EQ(Stations(Dams), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Stations(Ditches), (std::vector<int>{1}));
    EXPECT_EQ(Stations(Pipes1), (std::vector<int>{1, 2}));
    EXPECT_EQ(Stations(Pipes2), (std::vector<int>{1, 2}));
    // The third dam is the "sperre" of record 8 at y = 80 m.
    EXPECT_EQ((*Dams.FindByStation(3)->PointList->begin())->Y, 8000);
    EXPECT_TRUE(HasWarning(reports, 3112));
    EXPECT_NE(reports.ErrorText().find("Das Linienobjekt 'Damm 2' wird ignoriert"),
              std::string::npos);
    EXPECT_TRUE(HasWarning(reports, 2112));
    // 3 + 1 + 2 + 2 makes the 8 loaded ones, while the total of 10 counts the skipped records too.
    EXPECT_EQ(CountInProgress(reports, "8 von 10 Liniensstrukturen geladen.\n3 Sperren, 1 Gr\xe4"
                                       "ben, 2 Rohre Typ 1, 2 Rohre Typ 2\n"),
              1);
}

TEST_F(LoadLinienTest, FlatFilesGiveTheDefaultHeights) {
    TCapturedReports reports;
    // SHPT_ARC stores no z, so the 5 m passed to Line must not show up in the results.
    WriteStructures(SHPT_ARC, {Line(0, {5, 5}), Line(10, {5, 5}), Line(20, {5, 5})},
                    {"Damm", "Graben", "Rohr"});
    Load(9);
    EXPECT_EQ(Heights(*Dams.begin()), (std::vector<int>{kDammCm, kDammCm}));
    EXPECT_EQ(Heights(*Ditches.begin()), (std::vector<int>{kGrabenCm, kGrabenCm}));
    EXPECT_EQ(Heights(*Pipes1.begin()), (std::vector<int>{0, 0}));
    // Level 9 shows the counter after every structure, then the closing one.
    EXPECT_EQ(CountInProgress(reports, "Rohre Tpy 1, "), 3);
    // The counter lines spell the pipe type differently from this closing line, so the count of 3
    // above does not include it.
    EXPECT_EQ(CountInProgress(reports, "3 von 3 Liniensstrukturen geladen.\n1 Sperren, 1 Gr\xe4"
                                       "ben, 1 Rohre Typ 1, 0 Rohre Typ 2\n"),
              1);
}

TEST_F(LoadLinienTest, MissingHeightsOfZFilesGetTheDefault) {
    TCapturedReports reports;
    // Two kinds of missing height are mixed below: the fixture's kMissingHeight and a NaN. Both
    // must lead to the default of the structure's class.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    WriteStructures(SHPT_ARCZ,
                    {Line(0, {12.34, kMissingHeight, nan}), Line(10, {kMissingHeight, 3.0}),
                     Line(20, {nan, -1.25})},
                    {"DAMM", "graben", "Rohr 1"});
    Load();
    // 12.34 m becomes 1234, and the two vertices behind it fall back one by one: a default
    // replaces a single vertex, not the whole line.
    EXPECT_EQ(Heights(*Dams.begin()), (std::vector<int>{1234, kDammCm, kDammCm}));
    EXPECT_EQ(Heights(*Ditches.begin()), (std::vector<int>{kGrabenCm, 300}));
    // -1.25 m is -125 cm; adding 0.5 gives -124.5, which truncation toward zero turns into -124.
    EXPECT_EQ(Heights(*Pipes1.begin()), (std::vector<int>{0, -124}));
}

// Measure files carry no z: their structures lie at 0.
TEST_F(LoadLinienTest, MeasureFilesGiveHeightZero) {
    TCapturedReports reports;
    WriteStructures(SHPT_ARCM, {Line(0, {7, 7})}, {"Damm"});
    Load();
    // A dam gets 0 here and not kDammCm: the default of flat files does not apply to measure
    // files.
    EXPECT_EQ(Heights(*Dams.begin()), (std::vector<int>{0, 0}));
}

TEST_F(LoadLinienTest, PolygonKeepsItsClosingVertex) {
    TCapturedReports reports;
    WriteStructures(SHPT_POLYGONZ, {{{{0, 0, 2}, {0, 10, 2}, {10, 10, 2}, {10, 0, 2}, {0, 0, 2}}}},
                    {"Ringdeich"});
    Load();
    ASSERT_EQ(Dams.size(), 1u);
    const TPointList* ring = (*Dams.begin())->PointList;
    // The square has four corners; the fifth vertex repeats the first at (0, 0) and must stay a
    // vertex of its own.
    ASSERT_EQ(ring->size(), 5u);
    EXPECT_EQ(std::make_pair((*ring->begin())->X, (*ring->begin())->Y),
              std::make_pair((*ring->rbegin())->X, (*ring->rbegin())->Y));
}

// Numbering continues after the structures a list holds; a list whose next
// number is taken continues after its largest one.
TEST_F(LoadLinienTest, NumberingContinuesAfterStructuresInTheLists) {
    TCapturedReports reports;
    WriteStructures(SHPT_ARC, {Line(0, {0, 0}), Line(10, {0, 0}), Line(20, {0, 0})},
                    {"Damm", "Graben", "Damm"});
    Dams.insert(new TProfil(1, kNoWsp));
    Ditches.insert(new TProfil(1, kNoWsp));
    // With two ditches in the list the next number would be 3, which this one already has, so the
    // loaded ditch gets 3 + 1 = 4. The dams simply go on from 1 to 2 and 3.
    Ditches.insert(new TProfil(3, kNoWsp));
    Load();
    EXPECT_EQ(Stations(Dams), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Stations(Ditches), (std::vector<int>{1, 3, 4}));
    EXPECT_NE(Ditches.FindByStation(4)->PointList, nullptr);
}

TEST_F(LoadLinienTest, FaultsAreReportedWithTheirNumbers) {
    // One faulty input: the shape type and table to write, the error number expected and a
    // fragment of its text.
    struct TFault {
        const char* Name;
        int ShapeType;
        std::vector<TFixtureField> Fields;
        std::vector<TFixtureRow> Rows;
        int Error;
        const char* ErrorText;
    };
    // 'CountsDiffer' pairs the single shape with two rows; the others have one row and fail on the
    // shape type, the missing type field or a numeric one.
    const TFault faults[] = {
        {"Points", SHPT_POINT, {{"TYP", FTString, 8, 0}}, {{"Damm"}}, 2213, "('Point')"},
        {"CountsDiffer", SHPT_ARC, {{"TYP", FTString, 8, 0}}, {{"a"}, {"b"}}, 2205, "Objekte"},
        {"NoTypeField", SHPT_ARC, {{"NAME", FTString, 8, 0}}, {{"Damm"}}, 2207, "'Typ'"},
        {"NumericType",
         SHPT_ARC,
         {{"Type", FTInteger, 4, 0}},
         {{"1"}},
         2209,
         "Attributes 'TYPE' nicht Text"},
    };
    for (const TFault& fault : faults) {
        // A capture per case keeps the text of one fault from satisfying the check of the next.
        TCapturedReports reports;
        const std::string base = fault.Name;
        WriteShapes(base, fault.ShapeType,
                    {fault.ShapeType == SHPT_POINT ? TFixtureShape{{{1, 1}}} : Line(0, {0, 0})});
        WriteTable(base, fault.Fields, fault.Rows);
        TProfilList dams, ditches, pipes1, pipes2;
        EXPECT_THROW(LoadLinien(PathOf(base + ".shp"), &dams, &ditches, &pipes1, &pipes2, 0),
                     std::runtime_error);
        EXPECT_TRUE(HasError(reports, fault.Error)) << fault.Name << reports.ErrorText();
        EXPECT_NE(reports.ErrorText().find(fault.ErrorText), std::string::npos)
            << fault.Name << reports.ErrorText();
    }
    TCapturedReports reports;
    // No linien.shp was written in this test, yet 1622 is the sole report: the lists are checked
    // before the file is opened.
    EXPECT_THROW(LoadLinien(PathOf("linien.shp"), &Dams, &Ditches, nullptr, &Pipes2, 0),
                 std::runtime_error);
    EXPECT_EQ(reports.ErrorText(),
              CriticalBlock(kFileFile, 1622,
                            "Sperrenliste oder Grabenliste oder Rohreliste ist undefiniert\n"));
}

} // namespace

} // namespace floodlib
