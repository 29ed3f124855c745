// The built floodextent on straight V-valleys whose flooded area is known:
// class areas against the analytic values from XYZ points and from 2DM
// meshes, and the barriers (dike, ridge, pipe) on a polder beside the river.
// Every result is read back with GDAL.

#include "program_gdal.h"
#include "program_valley.h"
#include "support/capture.h"
#include "support/test_files.h"

#include "file/dgm.h"
#include "xy/elements.h"
#include "xy/nodes.h"
#include "xy/points.h"

#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>

namespace floodlib {

namespace {

// A run that must end without any report block.
void ExpectCleanRun(const TProgramRun& run) {
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err.find("->Warnung"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find("->Fehler"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find("->Kritischer Fehler"), std::string::npos) << run.Err;
}

struct TFormatCase {
    const char* Name;
    TTerrainFormat Format;
};

void PrintTo(const TFormatCase& format, std::ostream* out) {
    *out << format.Name;
}

class ProgramValley : public ::testing::TestWithParam<TFormatCase> {};

// -DELTA=0,2,0.5 on 2.35 m of water: three bands of 0.5 m and the last class
// from 1.5 m down to the thalweg (it takes what lies beyond 2 m too), each
// from a piecewise-linear surface that is the V itself, so only the
// centimetre rounding of the ring points remains.
TEST_P(ProgramValley, ClassAreasAndWetWidthMatchTheAnalyticValley) {
    TValleyCase valley;
    valley.Format = GetParam().Format;
    const std::string folder = FreshTestFolder("extent_program_");
    WriteValleyCase(folder, valley);

    const TProgramRun run = RunFloodextent(folder, ValleyArguments(valley));
    ExpectCleanRun(run);
    const TClassAreas areas = ExpectSoundResult(folder, "flaeche.shp");
    ExpectLoggedAreas(areas, LoggedWetAreas(run.Err), kLoggedTotal);

    const double limits[] = {0.0, 0.5, 1.0, 1.5, std::numeric_limits<double>::infinity()};
    ASSERT_EQ(areas.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        const double expected = valley.BandArea(limits[k], limits[k + 1]);
        ASSERT_EQ(areas.count(limits[k]), 1u) << "class " << limits[k];
        EXPECT_NEAR(areas.at(limits[k]), expected, 0.001 * expected) << "class " << limits[k];
    }
    const double wetWidth = TotalArea(areas) / valley.Length;
    EXPECT_NEAR(wetWidth, 2.0 * valley.WaterDepth / valley.Slope, 0.001 * 94.0);
}

INSTANTIATE_TEST_SUITE_P(
    Terrain, ProgramValley,
    ::testing::Values(TFormatCase{"Xyz", TTerrainFormat::Xyz},
                      TFormatCase{"Triangles2dm", TTerrainFormat::Triangles2dm},
                      TFormatCase{"Quadrilaterals2dm", TTerrainFormat::Quadrilaterals2dm}),
    [](const auto& test) { return std::string(test.param.Name); });

// A steep valley (3 %) on coarse meshes whose traces lie between the node
// rows, with terrain beyond the first and the last trace: every level in the
// reach follows the blend of the traces' levels (linear in y here), the
// classes match the analytic V between the end traces, and the map ends
// exactly on them.
struct TSteepCase {
    const char* Name;
    TTerrainFormat Format;
    double Step;
};

void PrintTo(const TSteepCase& steep, std::ostream* out) {
    *out << steep.Name;
}

class ProgramSteepValley : public ::testing::TestWithParam<TSteepCase> {};

TEST_P(ProgramSteepValley, LevelsFollowTheTracesAndTheMapEndsOnTheEndTraces) {
    TValleyCase valley;
    valley.Format = GetParam().Format;
    valley.Step = GetParam().Step;
    valley.Gradient = 0.03;
    valley.TraceY = {17.5, 117.5, 212.5, 322.5, 407.5, 482.5};
    const std::string folder = FreshTestFolder("extent_program_");
    WriteValleyCase(folder, valley);
    std::vector<std::string> arguments = ValleyArguments(valley);
    arguments.push_back("-SAVESOL");
    const TProgramRun run = RunFloodextent(folder, arguments);
    ExpectCleanRun(run);
    const TClassAreas areas = ExpectSoundResult(folder, "flaeche.shp");
    ExpectLoggedAreas(areas, LoggedWetAreas(run.Err), kLoggedTotal);

    // Every node of the reach: its level against the analytic one (the
    // traces' levels are rounded to whole cm, the blend once more).
    std::ostringstream sql;
    sql.precision(12);
    sql << "SELECT COUNT(*) AS n, MAX(ABS(Wsp - (" << valley.LevelAt(0.0) << " + "
        << valley.Gradient << " * (ST_Y(geometry) - (" << valley.GlobalY(0.0)
        << "))))) AS worst FROM flaeche_sol WHERE ST_Y(geometry) BETWEEN "
        << valley.GlobalY(valley.TraceY.front()) << " AND " << valley.GlobalY(valley.TraceY.back());
    const std::vector<TOgrRow> levels = OgrSql(folder, "flaeche_sol.shp", sql.str());
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_GT(Number(levels[0], "n"), 100.0);
    EXPECT_LE(Number(levels[0], "worst"), 0.01 + 1e-6);

    const double limits[] = {0.0, 0.5, 1.0, 1.5, std::numeric_limits<double>::infinity()};
    ASSERT_EQ(areas.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        const double expected = valley.BandArea(limits[k], limits[k + 1]);
        EXPECT_NEAR(areas.at(limits[k]), expected, 0.005 * expected) << "class " << limits[k];
    }
    const std::vector<TOgrRow> ends =
        OgrSql(folder, "flaeche.shp",
               "SELECT MIN(ST_MinY(geometry)) AS first, MAX(ST_MaxY(geometry)) AS last "
               "FROM flaeche");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_NEAR(Number(ends[0], "first"), valley.GlobalY(valley.TraceY.front()), 0.01);
    EXPECT_NEAR(Number(ends[0], "last"), valley.GlobalY(valley.TraceY.back()), 0.01);
}

INSTANTIATE_TEST_SUITE_P(Coarse, ProgramSteepValley,
                         ::testing::Values(TSteepCase{"Xyz10m", TTerrainFormat::Xyz, 10.0},
                                           TSteepCase{"Xyz5m", TTerrainFormat::Xyz, 5.0},
                                           TSteepCase{"Quadrilaterals10m",
                                                      TTerrainFormat::Quadrilaterals2dm, 10.0}),
                         [](const auto& test) { return std::string(test.param.Name); });

// A dike across the ditch to the polder, slanting between the node columns
// of every mesh: the water runs up to the dike line, as deep as the ditch
// is, and not one element beyond.
class ProgramDikeLine : public ::testing::TestWithParam<double> {};

TEST_P(ProgramDikeLine, NothingOfTheMapLiesBeyondTheDike) {
    TValleyCase valley;
    valley.Step = GetParam();
    valley.Polder = true;
    valley.Ditch = true;
    // From x = 55.3 m at y = 220 m to 57.1 m at 280 m.
    const auto dikeX = [](double y) { return 55.3 + 1.8 * (y - 220.0) / 60.0; };
    valley.Structures = {{"DAMM", {{dikeX(220.0), 220.0}, {dikeX(280.0), 280.0}}, 5.0}};
    const std::string folder = FreshTestFolder("extent_program_");
    WriteValleyCase(folder, valley);
    const TProgramRun run = RunFloodextent(folder, ValleyArguments(valley));
    ExpectCleanRun(run);
    ExpectSoundResult(folder, "flaeche.shp");

    std::ostringstream sql;
    sql.precision(12);
    const auto point = [&](double x, double y) {
        std::ostringstream text;
        text.precision(12);
        text << valley.GlobalX(x) << " " << valley.GlobalY(y);
        return text.str();
    };
    sql << "SELECT COALESCE(SUM(ST_Area(ST_Intersection(geometry, GeomFromText('POLYGON(("
        << point(dikeX(220.0), 220.0) << ", " << point(100.0, 220.0) << ", " << point(100.0, 280.0)
        << ", " << point(dikeX(280.0), 280.0) << ", " << point(dikeX(220.0), 220.0)
        << "))')))), 0) AS beyond FROM flaeche";
    const std::vector<TOgrRow> beyond = OgrSql(folder, "flaeche.shp", sql.str());
    ASSERT_EQ(beyond.size(), 1u);
    EXPECT_LT(Number(beyond[0], "beyond"), 1.0);
    // The ditch holds 1.35 m of water right up to the dike.
    std::ostringstream atDike;
    atDike.precision(12);
    atDike << "SELECT DIFF FROM flaeche WHERE ST_Contains(geometry, MakePoint("
           << valley.GlobalX(dikeX(249.7) - 0.05) << ", " << valley.GlobalY(249.7) << "))";
    const std::vector<TOgrRow> classAtDike = OgrSql(folder, "flaeche.shp", atDike.str());
    ASSERT_EQ(classAtDike.size(), 1u);
    EXPECT_EQ(Number(classAtDike[0], "DIFF"), 1.0);
}

INSTANTIATE_TEST_SUITE_P(NodeSpacing, ProgramDikeLine, ::testing::Values(2.5, 5.0, 10.0),
                         [](const auto& test) {
                             return "Step" + std::to_string(static_cast<int>(test.param * 10));
                         });

// A class below 0 maps the dry ground up to 0.5 m above the water surface:
// a band of 10 m on each bank, on any mesh, and never part of the flooded
// total.
TEST(ProgramDryClass, MapsTheGroundAboveTheWaterOnEveryMesh) {
    for (double step : {2.0, 5.0}) {
        TValleyCase valley;
        valley.Step = step;
        const std::string folder = FreshTestFolder("extent_program_");
        WriteValleyCase(folder, valley);
        std::vector<std::string> arguments = ValleyArguments(valley);
        std::replace(arguments.begin(), arguments.end(), std::string("-DELTA=0,2,0.5"),
                     std::string("-DELTA=-0.5,2,0.5"));
        const TProgramRun run = RunFloodextent(folder, arguments);
        ExpectCleanRun(run);
        const TClassAreas areas = ExpectSoundResult(folder, "flaeche.shp");
        const std::map<double, double> logged = LoggedWetAreas(run.Err);
        ExpectLoggedAreas(areas, logged, kLoggedTotal);

        ASSERT_EQ(areas.count(-0.5), 1u) << "step " << step;
        const double dry = valley.BandArea(-0.5, 0.0);
        EXPECT_NEAR(areas.at(-0.5), dry, 0.01 * dry) << "step " << step;
        EXPECT_NE(run.Err.find("Trockenes Gelände 0.00 m bis 0.50 m über dem Wasserspiegel"),
                  std::string::npos);
        EXPECT_NEAR(logged.at(kLoggedTotal), valley.WetArea(), 0.001 * valley.WetArea())
            << "step " << step;
    }
}

// Traces of 60 m over a flood 94 m wide: the map is cut along both ends of
// the traces, and the run says so for each.
TEST(ProgramShortTraces, WarnWhereTheWaterReachesTheirEnds) {
    TValleyCase valley;
    valley.TraceHalfWidth = 30.0;
    const std::string folder = FreshTestFolder("extent_program_");
    WriteValleyCase(folder, valley);
    const TProgramRun run = RunFloodextent(folder, ValleyArguments(valley));
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    const TClassAreas areas = ExpectSoundResult(folder, "flaeche.shp");
    EXPECT_NEAR(TotalArea(areas), 60.0 * valley.ReachLength(), 1.0);
    size_t warnings = 0;
    for (size_t at = run.Err.find("->Warnung (3405)"); at != std::string::npos;
         at = run.Err.find("->Warnung (3405)", at + 1)) {
        warnings++;
    }
    EXPECT_EQ(warnings, 2u) << run.Err;
    for (const char* where : {"Anfang der Profilspuren", "Ende der Profilspuren"}) {
        EXPECT_NE(run.Err.find("auf 500.00 m Länge"), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find(where), std::string::npos) << run.Err;
    }
}

// ------------------------------------------------------------------ barriers

const TValleyStructure kDike = {"DAMM", {{52.0, 220.0}, {52.0, 280.0}}, 5.0};
const TValleyStructure kPipe = {"ROHR", {{40.0, 250.0}, {75.0, 250.0}}, 0.0};
const TValleyStructure kDitchAcross = {"GRABEN", {{40.0, 250.0}, {75.0, 250.0}}, -1.0};

struct TBarrierCase {
    const char* Name;
    bool Ditch; // the polder is joined to the river by the ditch
    std::vector<TValleyStructure> Structures;
    const char* Gel;
    bool PolderWet;
};

void PrintTo(const TBarrierCase& barrier, std::ostream* out) {
    *out << barrier.Name;
}

class ProgramBarriers : public ::testing::TestWithParam<TBarrierCase> {};

TEST_P(ProgramBarriers, PolderWetOnlyWhereWaterCanReachIt) {
    const TBarrierCase& barrier = GetParam();
    TValleyCase valley;
    valley.Polder = true;
    valley.Ditch = barrier.Ditch;
    valley.Structures = barrier.Structures;
    const std::string folder = FreshTestFolder("extent_program_");
    WriteValleyCase(folder, valley);

    const TProgramRun run = RunFloodextent(folder, ValleyArguments(valley, barrier.Gel));
    ExpectCleanRun(run);
    const TClassAreas areas = ExpectSoundResult(folder, "flaeche.shp");
    ExpectLoggedAreas(areas, LoggedWetAreas(run.Err), kLoggedTotal);

    EXPECT_TRUE(ResultCovers(folder, "flaeche.shp", valley.GlobalX(-0.7), valley.GlobalY(250.3)));
    EXPECT_EQ(ResultCovers(folder, "flaeche.shp", valley.GlobalX(75.3), valley.GlobalY(249.7)),
              barrier.PolderWet);
    // The polder holds about 3700 m² of water below the level; the ditch
    // up to a dike adds about 130 m² to the V's 47000 m².
    const double beyondV = TotalArea(areas) - valley.WetArea();
    if (barrier.PolderWet) {
        EXPECT_GT(beyondV, 3400.0);
        EXPECT_LT(beyondV, 4500.0);
    } else {
        EXPECT_NEAR(beyondV, 0.0, 0.005 * valley.WetArea());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Polder, ProgramBarriers,
    ::testing::Values(
        TBarrierCase{"DikeKeepsPolderDry", true, {kDike}, "SPERRE", false},
        TBarrierCase{"WithoutDikePolderFloods", true, {}, "SPERRE", true},
        TBarrierCase{"PipeCarriesWaterThroughDike", true, {kDike, kPipe}, "SPERRE", true},
        TBarrierCase{"DitchAcrossDikeChangesNothing", true, {kDike, kDitchAcross}, "SPERRE", false},
        TBarrierCase{"RidgeKeepsBasinDry", false, {}, "SPERRE", false},
        TBarrierCase{"WithoutBarrierBasinFloods", false, {}, "NOSPERRE", true}),
    [](const auto& test) { return std::string(test.param.Name); });

// --------------------------------------------------------- further outputs

// -SAVESOL, -SAVETRI and -SAVE2DM beside the result: the nodes with their
// levels, the contoured elements and the mesh, each read back.
TEST(ProgramOutputs, NodesElementsAndMeshAreReadBack) {
    TValleyCase valley;
    const std::string folder = FreshTestFolder("extent_program_");
    WriteValleyCase(folder, valley);
    std::vector<std::string> arguments = ValleyArguments(valley);
    arguments.insert(arguments.end(), {"-SAVESOL", "-SAVETRI", "-SAVE2DM"});
    const TProgramRun run = RunFloodextent(folder, arguments);
    ExpectCleanRun(run);
    const double wetArea = TotalArea(ExpectSoundResult(folder, "flaeche.shp"));

    const int nodeCount = GridColumns(valley) * GridRows(valley);
    const std::vector<TOgrRow> nodes =
        OgrSql(folder, "flaeche_sol.shp",
               "SELECT COUNT(*) AS n, MIN(Topo) AS lowest, "
               "SUM(ABS(Wsp - Topo - Depth) > 0.005) AS inconsistent FROM flaeche_sol");
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(Number(nodes[0], "n"), nodeCount);
    EXPECT_DOUBLE_EQ(Number(nodes[0], "lowest"), valley.Floor);
    EXPECT_EQ(Number(nodes[0], "inconsistent"), 0.0);
    // The thalweg node halfway between two traces (coordinates within the
    // centimetre that the conversion of negative metres adds).
    const std::vector<TOgrRow> thalweg =
        OgrSql(folder, "flaeche_sol.shp",
               "SELECT Topo, Wsp, Depth FROM flaeche_sol WHERE ABS(ST_X(geometry) - (" +
                   std::to_string(valley.GlobalX(0.0)) + ")) < 0.015 AND ABS(ST_Y(geometry) - (" +
                   std::to_string(valley.GlobalY(250.0)) + ")) < 0.015");
    ASSERT_EQ(thalweg.size(), 1u);
    EXPECT_DOUBLE_EQ(Number(thalweg[0], "Topo"), valley.FloorAt(250.0));
    EXPECT_DOUBLE_EQ(Number(thalweg[0], "Wsp"), valley.FloorAt(250.0) + valley.WaterDepth);
    EXPECT_DOUBLE_EQ(Number(thalweg[0], "Depth"), valley.WaterDepth);

    const std::vector<TOgrRow> elements =
        OgrSql(folder, "flaeche_tri.shp",
               "SELECT COUNT(*) AS n, SUM(ST_IsValid(geometry)) AS valid, "
               "SUM(ST_Area(geometry)) AS area FROM flaeche_tri");
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_GT(Number(elements[0], "n"), 0.0);
    EXPECT_EQ(Number(elements[0], "valid"), Number(elements[0], "n"));
    EXPECT_GE(Number(elements[0], "area"), wetArea);

    // The grid's cells, each split in two: 2 (columns - 1) (rows - 1).
    TCapturedReports reports;
    TNodeList meshNodes;
    TElementList meshElements;
    TXYZList noBoundary;
    ASSERT_NO_THROW(LoadDgm(folder + "flaeche.2dm", &meshNodes, &meshElements, &noBoundary, 0));
    EXPECT_EQ(static_cast<int>(meshNodes.size()), nodeCount);
    EXPECT_EQ(static_cast<int>(meshElements.size()),
              2 * (GridColumns(valley) - 1) * (GridRows(valley) - 1));
    EXPECT_EQ(reports.ErrorText(), "");
}

// The count of the last line of the log that ends in tail ("%d<tail>").
int LastLoggedCount(const std::string& log, const std::string& tail) {
    int count = -1;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find(tail);
        const size_t start = line.find_last_of(' ', at - 1);
        if (at != std::string::npos && at > 0 && start != std::string::npos) {
            count = std::stoi(line.substr(start + 1, at - start - 1));
        }
    }
    return count;
}

// -OUTPUT=9 leaves the last step of the level transfer's work lists as
// node layers in the working folder.
TEST(ProgramOutputs, DebugNineLeavesTheTransfersWorkListsInTheWorkingFolder) {
    TValleyCase valley;
    valley.HalfWidth = 60.0;
    valley.Length = 60.0;
    valley.Step = 10.0;
    valley.TraceY = {0.0, 31.0, 60.0};
    valley.TraceHalfWidth = 60.0;
    const std::string folder = FreshTestFolder("extent_program_");
    WriteValleyCase(folder, valley);
    std::vector<std::string> arguments = ValleyArguments(valley);
    arguments.push_back("-OUTPUT=9");
    const TProgramRun run = RunFloodextent(folder, arguments);
    ExpectCleanRun(run);
    const std::pair<const char*, const char*> files[] = {{"temp1", " Knoten in Temp1 bei Profil"},
                                                         {"temp2", " Knoten in Temp2 bei Profil"}};
    for (const auto& [name, tail] : files) {
        const int logged = LastLoggedCount(run.Err, tail);
        SHPHandle handle = SHPOpen((folder + name).c_str(), "rb");
        ASSERT_NE(handle, nullptr) << name;
        int records = -1;
        int type = -1;
        SHPGetInfo(handle, &records, &type, nullptr, nullptr);
        SHPClose(handle);
        EXPECT_EQ(type, SHPT_POINT) << name;
        EXPECT_GE(logged, 0) << name;
        EXPECT_EQ(records, logged) << name;
    }
}

} // namespace

} // namespace floodlib
