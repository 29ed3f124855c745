/*
 * Checks LoadProfiles, which reads cross-section traces and their stations from traces.shp and
 * traces.dbf into a profile list. A test opens a TCapturedReports, writes its fixture with
 * WriteTraces, loads it and then compares the list with the captured progress, warning and error
 * texts. The reports object has to exist before the load whose output is examined. Fixtures are
 * given in metres and kilometres, while the expected values are in centimetres and 1/10000 km.
 * Failing inputs run through the parameterised LoadProfilesFault, which writes its own table so
 * that the fields can vary.
 */
#include "file/profil_loader.h"
#include "file/river_fixture.h"
#include "report/source_files.h"
#include "support/reports.h"

#include <stdexcept>
#include <tuple>

namespace floodlib {

namespace {

// Returns the stations in the list's own iteration order, so comparing the result also checks the
// sorting: the list runs by ascending station, not by record order.
std::vector<int> Stations(const TProfilList& profiles) {
    std::vector<int> stations;
    for (const TProfil* profile : profiles) {
        stations.push_back(profile->Station);
    }
    return stations;
}

// A straight trace at northing y (m) from x0 to x1.
TFixtureShape Across(double y, double x0, double x1) {
    // The braces nest as shape, part, vertex: this is a shape with one part of two vertices. With
    // x0 > x1 the trace runs west.
    return {{{x0, y}, {x1, y}}};
}

// Bound in km used with both signs as a range wide enough for the stations here; 9999.9 km is
// 99999000 units and still fits an int.
const double kAll = 9999.9;

class LoadProfilesTest : public TRiverFixture {
protected:
    // Writes traces.shp with a STATION table, one record per station text.
    void WriteTraces(const std::vector<TFixtureShape>& shapes,
                     const std::vector<std::string>& stations, int shapeType = SHPT_ARC) {
        // The table has a single column, so each row holds one text. Passing as many stations as
        // shapes keeps the two files' record counts equal.
        std::vector<TFixtureRow> rows;
        for (const std::string& station : stations) {
            rows.push_back({station});
        }
        WriteShapes("traces", shapeType, shapes);
        // Five decimals are one more than the station unit of 0.0001 km, which lets a test store
        // values that must be rounded.
        WriteTable("traces", {{"STATION", FTDouble, 12, 5}}, rows);
    }

    void Load(TProfilList* profiles, const TGewaesserAchseList* axes = nullptr,
              double vonKm = -kAll, double bisKm = kAll, int debug = 0) {
        // An exception from LoadProfiles passes through here unhandled, so a caller can wrap Load
        // itself in EXPECT_THROW.
        EXPECT_TRUE(LoadProfiles(PathOf("traces.shp"), profiles, axes, vonKm, bisKm, debug));
    }
};

// Out of range: counted, not loaded. Repeated station or no vertices:
// warned, neither counted nor loaded. The bounds are inclusive.
TEST_F(LoadProfilesTest, LoadsTheRangeAndCountsWhatItLooksAt) {
    TCapturedReports reports;
    // Record 4 (0.5) lies below the range, record 5 repeats station 2.0 and record 6 has no
    // vertices.
    WriteTraces({Across(100, 0, 100),
                 Across(200, 0, 100),
                 Across(300, 0, 100),
                 Across(50, 0, 100),
                 Across(210, 0, 100),
                 {}},
                {"1.0", "2.0", "3.0", "0.5", "2.0", "2.5"});
    TProfilList profiles;
    Load(&profiles, nullptr, 1.0, 3.0);
    EXPECT_EQ(Stations(profiles), (std::vector<int>{10000, 20000, 30000}));
    // Of the two records with station 2.0 the first one stays: y is 20000 cm from the 200 m trace,
    // not 21000 from the 210 m one.
    EXPECT_EQ(Vertices(profiles.FindByStation(20000)), (TCoordinates{{0, 20000}, {10000, 20000}}));
    EXPECT_TRUE(HasWarning(reports, 2111));
    EXPECT_TRUE(HasWarning(reports, 2112));
    EXPECT_EQ(
        CountInProgress(reports, "Nur Profile von Station 1.0000 bis 3.0000 werden geladen\n"), 1);
    // The 4 are the stations 1.0, 2.0, 3.0 and the out-of-range 0.5; only the first three of these
    // are in memory.
    EXPECT_EQ(CountInProgress(reports, "4 von 6 Objekten geladen, 3 Profilspuren im Speicher\n"),
              1);
    for (const TProfil* profile : profiles) {
        EXPECT_EQ(profile->Wsp, 0);
    }
}

TEST_F(LoadProfilesTest, StationsRoundAwayFromZero) {
    TCapturedReports reports;
    WriteTraces({Across(0, 0, 10), Across(10, 0, 10), Across(20, 0, 10), Across(30, 0, 10)},
                {"-0.00006", "0.00006", "-0.00004", "1.23456"});
    TProfilList profiles;
    Load(&profiles);
    // In units of 0.0001 km the records are -0.6, 0.6, -0.4 and 12345.6, which round to -1, 1, 0
    // and 12346. The list then puts 0 before 1.
    EXPECT_EQ(Stations(profiles), (std::vector<int>{-1, 0, 1, 12346}));
}

TEST_F(LoadProfilesTest, MultiPartArcBecomesOneTraceWithoutRepeatedVertices) {
    TCapturedReports reports;
    // The first part repeats (10, 0). The loader drops the repetition and joins the second part to
    // the same trace, leaving four vertices.
    WriteTraces({{{{0, 0}, {10, 0}, {10, 0}}, {{20, 0}, {30, 0}}}}, {"1"}, SHPT_ARCZ);
    TProfilList profiles;
    Load(&profiles);
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(Vertices(*profiles.begin()), (TCoordinates{{0, 0}, {1000, 0}, {2000, 0}, {3000, 0}}));
}

// Without axes each trace follows its predecessor; the first one is never
// turned. Turning counts the Meter values anew from the former last vertex.
TEST_F(LoadProfilesTest, TurnsTracesRunningAgainstTheirPredecessor) {
    TCapturedReports reports;
    // Trace 1 runs west, traces 2 and 3 run east. Trace 3 is compared with trace 2 after that one
    // has been turned; against its original direction it would have been kept.
    WriteTraces({{{{100, 0}, {0, 0}}}, {{{0, 50}, {40, 50}, {100, 50}}}, Across(100, 0, 100)},
                {"1", "2", "3"});
    TProfilList profiles;
    Load(&profiles);
    ASSERT_EQ(profiles.size(), 3u);
    const TProfil* second = profiles.FindByStation(20000);
    EXPECT_EQ(Vertices(profiles.FindByStation(10000)), (TCoordinates{{10000, 0}, {0, 0}}));
    EXPECT_EQ(Vertices(second), (TCoordinates{{10000, 5000}, {4000, 5000}, {0, 5000}}));
    EXPECT_EQ(Vertices(profiles.FindByStation(30000)), (TCoordinates{{10000, 10000}, {0, 10000}}));
    std::vector<int> meters;
    for (const TPoint* v : *second->PointList) {
        meters.push_back(v->Meter);
    }
    // Counted from the new first vertex at x = 100 m: 60 m to x = 40 m gives 6000, and a further
    // 40 m to x = 0 gives 10000.
    EXPECT_EQ(meters, (std::vector<int>{0, 6000, 10000}));
    // Turning only reverses the order of the vertices, so the bounding box must stay the same.
    EXPECT_EQ(std::make_tuple(second->MinX, second->MaxX, second->MinY, second->MaxY),
              std::make_tuple(0, 10000, 5000, 5000));
    EXPECT_EQ(CountInProgress(reports, "3 von 3 Profilspuren ausgerichtet, 2 gedreht\n"), 1);
}

// Axis 1 runs north along x = 50 m, axis 2 south along x = 80 m. At its
// first crossing every trace must have the axis on its left.
TEST_F(LoadProfilesTest, TurnsTracesSoThatTheFirstAxisCrossedRunsToTheirLeft) {
    TCapturedReports reports;
    // Traces 1 and 3 run east, 2 and 4 west. Trace 3 starts at x = 85 m, east of both axes, and so
    // meets neither.
    WriteTraces({Across(0, 0, 100), Across(50, 100, 0), Across(100, 85, 100), Across(150, 100, 0)},
                {"1", "2", "3", "4"});
    TGewaesserAchseList axes;
    for (int x : {5000, 8000}) {
        TGewaesserAchse* axis = new TGewaesserAchse();
        // Axis coordinates are given directly in centimetres. Both axes span y from -100 m to 200
        // m, beyond the outermost traces at 0 and 150 m.
        axis->AddPoint(x, x == 5000 ? -10000 : 20000, 0);
        axis->AddPoint(x, x == 5000 ? 20000 : -10000, 0);
        axes.push_back(axis);
    }
    TProfilList profiles;
    // Level 9 is needed for the single "wurde umgedreht" messages counted below.
    Load(&profiles, &axes, -kAll, kAll, 9);
    // Kept: crosses axis 1 with it on the left. Turned: axis 1 on the right
    // (axis 2, crossed later, would have kept it). Kept: crosses no axis.
    // Turned: decided by axis 1, the first in the list.
    EXPECT_EQ(Vertices(profiles.FindByStation(10000)).front(), std::make_pair(0, 0));
    // Going west, the trace meets axis 2 at x = 80 m before axis 1 at 50 m. Axis 2 runs south, to
    // its left, and would keep it; the expected turn follows axis 1, which comes first in the
    // list.
    EXPECT_EQ(Vertices(profiles.FindByStation(20000)).front(), std::make_pair(0, 5000));
    EXPECT_EQ(Vertices(profiles.FindByStation(30000)).front(), std::make_pair(8500, 10000));
    EXPECT_EQ(Vertices(profiles.FindByStation(40000)).front(), std::make_pair(0, 15000));
    EXPECT_EQ(CountInProgress(reports, "wurde umgedreht\n"), 2);
    EXPECT_EQ(CountInProgress(reports, "Profil '2.0000' wurde umgedreht\n"), 1);
}

// Where the crossing leaves no side (the trace ends on the axis, or crosses
// it at an axis vertex) the trace keeps its direction; the third trace has
// the axis on its right and is turned.
TEST_F(LoadProfilesTest, TraceWithoutASideAtTheAxisIsNotTurned) {
    TCapturedReports reports;
    // Trace 1 ends at x = 50 m on the axis, trace 2 passes through the axis vertex at y = 100 m,
    // and trace 3 crosses in the middle of the segment from 100 to 200 m.
    WriteTraces({Across(0, 0, 50), Across(100, 0, 100), Across(150, 100, 0)}, {"1", "2", "3"});
    TGewaesserAchseList axes;
    TGewaesserAchse* axis = new TGewaesserAchse();
    for (int y : {-10000, 0, 10000, 20000})
        axis->AddPoint(5000, y, 0);
    axes.push_back(axis);
    TProfilList profiles;
    Load(&profiles, &axes, -kAll, kAll, 9);
    EXPECT_EQ(Vertices(profiles.FindByStation(10000)).front(), std::make_pair(0, 0));
    EXPECT_EQ(Vertices(profiles.FindByStation(20000)).front(), std::make_pair(0, 10000));
    EXPECT_EQ(Vertices(profiles.FindByStation(30000)).front(), std::make_pair(0, 15000));
    EXPECT_EQ(CountInProgress(reports, "wurde umgedreht\n"), 1);
}

TEST_F(LoadProfilesTest, WarnsAboutNeighboursThatCross) {
    TCapturedReports reports;
    // The diagonals of a 100 m square meet at its centre, (50, 50) m, which the message gives as
    // 5000.00 cm. It prints the stations 10000 and 20000 as 10 and 20.
    WriteTraces({{{{0, 0}, {100, 100}}}, {{{0, 100}, {100, 0}}}}, {"1", "2"});
    TProfilList profiles;
    Load(&profiles);
    // Crossing is only a warning: both profiles stay in the list.
    EXPECT_EQ(profiles.size(), 2u);
    EXPECT_TRUE(HasWarning(reports, 3117));
    EXPECT_NE(
        reports.ErrorText().find("Die Profile 10 und 20 schneiden sich bei (5000.00, 5000.00)\n"),
        std::string::npos)
        << reports.ErrorText();
}

// The counters of loading, orienting and checking: every 10th at levels 1 to 8, every
// 100th always, every one at level 9, and once more at the end.
TEST_F(LoadProfilesTest, CountsObjectsByTheDebugLevel) {
    std::vector<TFixtureShape> shapes;
    std::vector<std::string> stations;
    for (int i = 0; i < 25; ++i) {
        shapes.push_back(Across(i * 10.0, 0, 50));
        stations.push_back(std::to_string(i + 1));
    }
    WriteTraces(shapes, stations);
    // With 25 objects, level 0 gives only the final line, level 8 adds those at 10 and 20 (3 in
    // all), and level 9 gives 25 plus the final one, 26.
    for (auto [debug, expected] : {std::pair{0, 1}, {8, 3}, {9, 26}}) {
        // Opened anew in each round, so that the counts of one level do not add to the next.
        TCapturedReports reports;
        TProfilList profiles;
        Load(&profiles, nullptr, -kAll, kAll, debug);
        EXPECT_EQ(CountInProgress(reports, "von 25 Objekten geladen"), expected) << debug;
        EXPECT_EQ(CountInProgress(reports, "von 25 Profilspuren ausgerichtet"), expected) << debug;
        EXPECT_EQ(CountInProgress(reports, "von 25 Profilspuren überprüft"), expected) << debug;
        // 250000 is the last station, 25 km, in 1/10000 km; it is printed on its own line end at
        // level 9 only.
        EXPECT_EQ(CountInProgress(reports, " 250000\n"), debug == 9 ? 1 : 0);
    }
}

// One failing input: the shapes and table to write, then the error number and a fragment that the
// error text must contain. Each row needs one text per entry in Fields.
struct TProfileFault {
    const char* Name;
    int ShapeType;
    std::vector<TFixtureShape> Shapes;
    std::vector<TFixtureField> Fields;
    std::vector<TFixtureRow> Rows;
    int Error;
    const char* ErrorText;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the raw bytes of the struct.
void PrintTo(const TProfileFault& c, std::ostream* os) {
    *os << c.Name;
}

class LoadProfilesFault : public LoadProfilesTest,
                          public ::testing::WithParamInterface<TProfileFault> {};

TEST_P(LoadProfilesFault, IsReportedWithItsNumber) {
    const TProfileFault& c = GetParam();
    TCapturedReports reports;
    WriteShapes("traces", c.ShapeType, c.Shapes);
    WriteTable("traces", c.Fields, c.Rows);
    TProfilList profiles;
    EXPECT_THROW(LoadProfiles(PathOf("traces.shp"), &profiles, nullptr, -kAll, kAll, 0),
                 std::runtime_error);
    EXPECT_TRUE(HasError(reports, c.Error)) << reports.ErrorText();
    EXPECT_NE(reports.ErrorText().find(c.ErrorText), std::string::npos) << reports.ErrorText();
}

const std::vector<TFixtureField> kStation = {{"STATION", FTDouble, 10, 3}};

// The Km case gets past the check that rejects NAME and fails later because the field has no
// decimals. In the last case both traces start at (0, 0), so their distance is 0. Name becomes
// part of the test name and must be unique, with only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Faults, LoadProfilesFault,
    ::testing::Values(
        TProfileFault{"Points", SHPT_POINT, {{{{1, 1}}}}, kStation, {{"1"}}, 2213, "('Point')"},
        TProfileFault{"NoRecord", SHPT_ARC, {}, kStation, {}, 2204, "Shape-Datei"},
        TProfileFault{"CountsDiffer",
                      SHPT_ARC,
                      {Across(0, 0, 1)},
                      kStation,
                      {{"1"}, {"2"}},
                      2205,
                      "verschieden viele Objekte"},
        TProfileFault{"NoStationField",
                      SHPT_ARC,
                      {Across(0, 0, 1)},
                      {{"NAME", FTString, 10, 0}},
                      {{"a"}},
                      2208,
                      "'STATION' nicht definiert"},
        TProfileFault{"IntegerKilometre",
                      SHPT_ARC,
                      {Across(0, 0, 1)},
                      {{"Km", FTDouble, 10, 0}},
                      {{"1"}},
                      2210,
                      "Attributes 'KM' nicht"},
        TProfileFault{"NeighboursStartTogether",
                      SHPT_ARC,
                      {Across(0, 0, 100), {{{0, 0}, {100, 50}}}},
                      kStation,
                      {{"1"}, {"2"}},
                      3207,
                      "Profil-Punkteabstand (0.000 0.000) - (0.000 0.000) ist zu klein\n"}),
    [](const ::testing::TestParamInfo<TProfileFault>& testInfo) { return testInfo.param.Name; });

TEST_F(LoadProfilesTest, MissingTableAndNullListAreReported) {
    {
        TCapturedReports reports;
        // Writes no table, so the load must fail on opening traces.dbf.
        WriteShapes("traces", SHPT_ARC, {Across(0, 0, 1)});
        TProfilList profiles;
        EXPECT_THROW(Load(&profiles), std::runtime_error);
        EXPECT_NE(reports.ErrorText().find("traces.dbf' nicht zum Lesen"), std::string::npos);
    }
    TCapturedReports reports;
    // The folder still has no traces.dbf, yet the whole error text is the block for the null list:
    // that check comes before the table is opened.
    EXPECT_THROW(LoadProfiles(PathOf("traces.shp"), nullptr, nullptr, -kAll, kAll, 0),
                 std::runtime_error);
    EXPECT_EQ(reports.ErrorText(), CriticalBlock(kFileFile, 1138, "ProfilListe ist undefiniert\n"));
}

} // namespace

} // namespace floodlib
