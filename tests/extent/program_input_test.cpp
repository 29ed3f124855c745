// The built floodextent on spoilt input: every missing file, missing column,
// inconsistent option or unusable output name ends the run with its numbered
// error and exit code 2 before any file is written.

#include "program_gdal.h"
#include "program_valley.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace floodlib {

namespace {

using TArguments = std::vector<std::string>;

// Replaces the argument that begins with option (or adds it) by option + value.
void SetOption(TArguments* arguments, const std::string& option, const std::string& value) {
    // The match is by prefix and stops at the first hit, so the argument keeps its place in the
    // list: "-DGM=" with "fehlt.xyz" turns an existing "-DGM=..." into "-DGM=fehlt.xyz".
    for (std::string& argument : *arguments) {
        if (argument.rfind(option, 0) == 0) {
            argument = option + value;
            return;
        }
    }
    arguments->push_back(option + value);
}

// Unlike SetOption, which stops at the first match, this removes every argument with the prefix; a
// list without one stays as it is.
void DropOption(TArguments* arguments, const std::string& option) {
    arguments->erase(std::remove_if(arguments->begin(), arguments->end(),
                                    [&](const std::string& a) { return a.rfind(option, 0) == 0; }),
                     arguments->end());
}

std::function<void(const std::string&, TArguments*)> Option(const std::string& option,
                                                            const std::string& value) {
    // The capture is by value because the function is kept in kBadInputs and called long after the
    // strings passed to Option are gone.
    return [=](const std::string&, TArguments* arguments) { SetOption(arguments, option, value); };
}

std::function<void(const std::string&, TArguments*)> Without(const std::string& option) {
    return [=](const std::string&, TArguments* arguments) { DropOption(arguments, option); };
}

// One row of the table below. Spoil runs once the sound valley case is on disk and may change the
// files, the arguments or both; Code is the error number the run must then report.
struct TBadInput {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores.
    const char* Name;
    std::function<void(const std::string& folder, TArguments* arguments)> Spoil;
    int Code;
};

// Two well-formed traces replace those of the valley; the attribute table holds nothing but NAME,
// so the missing station column is the one thing to complain about.
void TracesWithoutStation(const std::string& folder, TArguments*) {
    WriteLineShapes(folder + "profile", SHPT_ARC,
                    {{{-2600, -800}, {-2400, -800}}, {{-2600, -300}, {-2400, -300}}}, {},
                    {{"NAME", FTString, 10, 0, {"oben", "unten"}}});
}

// The rows still carry two numbers each; it is the header that names no level column.
void LevelsWithoutLevelColumn(const std::string& folder, TArguments*) {
    WriteLevelText(folder + "wsp.txt", {{1.0, 55.0}, {1.5, 50.0}}, "Station Abfluss");
}

// The file is well formed, but its stations run just from 1.1 to 1.2, too short a stretch for the
// traces.
void LevelsNotReachingTheTraces(const std::string& folder, TArguments*) {
    WriteLevelText(folder + "wsp.txt", {{1.1, 53.0}, {1.2, 52.0}});
}

void StructuresWithoutType(const std::string& folder, TArguments* arguments) {
    WriteLineShapes(folder + "linien", SHPT_ARC, {{{-2448, -600}, {-2448, -500}}}, {},
                    {{"NAME", FTString, 10, 0, {"Deich"}}});
    arguments->push_back("-LIN=linien.shp");
}

void TerrainLineWithTwoValues(const std::string& folder, TArguments*) {
    std::string text = ReadWholeFile(folder + "tal.xyz");
    // Searching from the middle and stepping past the newline puts the short line between two
    // whole ones. In "a\nbb\ncc\n" (8 characters) the search from 4 finds the newline at 4, and
    // the text goes in at 5, before "cc".
    text.insert(text.find('\n', text.size() / 2) + 1, "-2500.00 -550.00\n");
    WriteWholeFile(folder + "tal.xyz", text);
}

void SolutionTargetTaken(const std::string& folder, TArguments* arguments) {
    // A folder under the name of an output file blocks that name. It exists before the test lists
    // the inputs, so it does not count as written by the run.
    std::filesystem::create_directory(folder + "flaeche_sol.shp");
    arguments->push_back("-SAVESOL");
}

// Needs no extra option, since the table belongs to the result itself and not to one of the -SAVE
// outputs.
void TableTargetTaken(const std::string& folder, TArguments*) {
    std::filesystem::create_directory(folder + "flaeche.dbf");
}

// The mesh of -SAVE2DM would replace the terrain it was loaded from.
void MeshOverTerrain(const std::string& folder, TArguments* arguments) {
    TValleyCase valley;
    valley.Step = 5.0;
    valley.Format = TTerrainFormat::Triangles2dm;
    Write2dmTerrain(folder + "tal.2dm", ValleyNodes(valley), ValleyElements(valley));
    SetOption(arguments, "-DGM=", "tal.2dm");
    // The mesh takes its name from the output's stem, so "tal.shp" leads to "tal.2dm", the terrain
    // set one line above.
    SetOption(arguments, "-AUSGABE=", "tal.shp");
    arguments->push_back("-SAVE2DM");
}

// The traces under the name of the nodes of -SAVESOL: only the whole set of
// outputs meets them.
void SolutionOverTraces(const std::string& folder, TArguments* arguments) {
    // All three parts move together so that the traces still load under their new name and the
    // clash of names remains the sole fault.
    for (const char* extension : {".shp", ".shx", ".dbf"}) {
        std::filesystem::rename(folder + "profile" + extension, folder + "strecke_sol" + extension);
    }
    SetOption(arguments, "-PRO=", "strecke_sol.shp");
    SetOption(arguments, "-AUSGABE=", "strecke.shp");
    arguments->push_back("-SAVESOL");
}

// The level table is the table of the result.
void LevelTableAsResultTable(const std::string& folder, TArguments* arguments) {
    // The table gets its columns but no records; the clash is about the name, so no levels are
    // needed.
    DBFHandle table = CreateFixtureTable(folder + "flaeche.dbf",
                                         {{"STATION", FTDouble, 12, 4}, {"WSP", FTDouble, 10, 2}});
    ASSERT_NE(table, nullptr);
    DBFClose(table);
    SetOption(arguments, "-WSP=", "flaeche.dbf");
}

// The loader finds profile.shp and profile.dbf for "profile".
void TracesNamedWithoutExtension(const std::string&, TArguments* arguments) {
    SetOption(arguments, "-PRO=", "profile");
    SetOption(arguments, "-AUSGABE=", "profile.shp");
}

// The result name is a link to the axis.
void OutputLinkedToAxis(const std::string& folder, TArguments*) {
    // The link's target is relative and so is resolved from the link's own folder, where achse.dbf
    // lies.
    std::filesystem::create_symlink("achse.dbf", folder + "flaeche.dbf");
}

void WriteBoundary(const std::string& folder) {
    // A closed clockwise ring, its first point repeated at the end, 240 wide and 560 high.
    WriteLineShapes(folder + "gebiet", SHPT_POLYGON,
                    {{{-2620, -830}, {-2620, -270}, {-2380, -270}, {-2380, -830}, {-2620, -830}}},
                    {}, {{"ID", FTInteger, 4, 0, {"1"}}});
}

// The valley's traces once more, the one at local y = endY cut down to its
// middle point, given twice when twice is set (loading merges equal
// vertices); with a boundary when boundary is set.
std::function<void(const std::string&, TArguments*)> EndTraceOfOnePoint(double endY, bool twice,
                                                                        bool boundary) {
    return [=](const std::string& folder, TArguments* arguments) {
        const TValleyCase valley;
        std::vector<TPlaneLine> traces;
        TTableColumn stations{"STATION", FTDouble, 12, 4, {}};
        for (double y : valley.TraceY) {
            TPlaneLine trace;
            // Gives five points: -HalfWidth, half of that, 0, and the same two on the positive
            // side. Halving and adding are exact here, so the middle is exactly 0.0 and the
            // comparison below can rely on it; the 1e-9 keeps the last point in.
            for (double x = -valley.HalfWidth; x <= valley.HalfWidth + 1e-9;
                 x += valley.HalfWidth / 2) {
                // endY must equal one of the TraceY values exactly, or no trace is cut down.
                if (y != endY || x == 0.0) {
                    trace.push_back({valley.GlobalX(x), valley.GlobalY(y)});
                }
            }
            if (y == endY && twice) {
                trace.push_back(trace.back());
            }
            traces.push_back(trace);
            // Appended in step with traces, so that record n of the table belongs to shape n.
            stations.Values.push_back(std::to_string(valley.StationKm(y)));
        }
        WriteLineShapes(folder + "profile", SHPT_ARC, traces, {}, {stations});
        if (boundary) {
            WriteBoundary(folder);
            arguments->push_back("-GEBIET=gebiet.shp");
        }
    };
}

// The rows are independent, as each test gets a fresh folder. "fehlt" names a file or folder that
// is never created. The case ".\\profile" passes a single backslash and no extension, and must
// still be recognised as the trace file.
const TBadInput kBadInputs[] = {
    {"TerrainFileMissing", Option("-DGM=", "fehlt.xyz"), 2201},
    {"TraceFileMissing", Option("-PRO=", "fehlt.shp"), 2201},
    {"LevelFileMissing", Option("-WSP=", "fehlt.txt"), 2201},
    {"AxisFileMissing", Option("-ACHSE=", "fehlt.shp"), 2201},
    {"BoundaryFileMissing", Option("-GEBIET=", "fehlt.shp"), 2201},
    {"StructureFileMissing", Option("-LIN=", "fehlt.shp"), 2201},
    {"ParameterFileMissing", Option("-PAR=", "fehlt.par"), 2201},
    {"TerrainFormatUnknown", Option("-DGM=", "tal.csv"), 1222},
    {"LevelFormatUnknown", Option("-WSP=", "wsp.csv"), 1227},
    {"TraceTableWithoutStation", TracesWithoutStation, 2208},
    {"LevelTextWithoutLevelColumn", LevelsWithoutLevelColumn, 2215},
    {"StructureTableWithoutType", StructuresWithoutType, 2207},
    {"TerrainLineWithTwoValues", TerrainLineWithTwoValues, 2297},
    {"LevelsNotReachingTheTraces", LevelsNotReachingTheTraces, 2203},
    {"TerrainOptionMissing", Without("-DGM="), 1202},
    {"AxisOptionMissing", Without("-ACHSE="), 1230},
    {"DeltaFromAboveTo", Option("-DELTA=", "2.05,1,0.5"), 1210},
    {"DeltaWithOneComma", Option("-DELTA=", "0,2"), 1209},
    {"DeltaStepNegative", Option("-DELTA=", "0,2,-0.25"), 1211},
    {"DeltaStepZero", Option("-DELTA=", "0,2,0"), 1212},
    {"GelNeitherValue", Option("-GEL=", "TEILS"), 1214},
    {"DistNotANumber", Option("-DIST=", "weit"), 1229},
    {"DistNotPositive", Option("-DIST=", "-0.05"), 1450},
    {"FirstTraceOfOnePoint", EndTraceOfOnePoint(500.0, false, false), 3420},
    {"LastTraceOfTwoEqualPoints", EndTraceOfOnePoint(0.0, true, false), 3420},
    {"FirstTraceOfOnePointInBoundary", EndTraceOfOnePoint(500.0, false, true), 3420},
    {"LastTraceOfTwoEqualPointsInBoundary", EndTraceOfOnePoint(0.0, true, true), 3420},
    {"OutputWithoutName", Option("-AUSGABE=", ".shp"), 1470},
    {"OutputInFolderWithoutName", Option("-AUSGABE=", "unter/.shp"), 1470},
    {"SolutionTargetTaken", SolutionTargetTaken, 1471},
    {"TableTargetTaken", TableTargetTaken, 1471},
    {"OutputIsTheTraceFile", Option("-AUSGABE=", "profile.shp"), 1472},
    {"OutputIsTheTraceFileOtherwiseWritten", Option("-AUSGABE=", ".\\profile"), 1472},
    {"OutputIsTheAxisTable", Option("-AUSGABE=", "achse.dbf"), 1472},
    {"OutputIsTracesNamedWithoutExtension", TracesNamedWithoutExtension, 1472},
    {"OutputIsTheLevelTable", LevelTableAsResultTable, 1472},
    {"OutputLinkedToAxis", OutputLinkedToAxis, 1472},
    {"MeshOverTerrain", MeshOverTerrain, 1472},
    {"SolutionOverTraces", SolutionOverTraces, 1472},
    {"OutputFolderMissing", Option("-AUSGABE=", "fehlt/flaeche.shp"), 4411},
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the struct; it has to stay in the namespace of TBadInput.
void PrintTo(const TBadInput& bad, std::ostream* out) {
    *out << bad.Name;
}

class ProgramBadInput : public ::testing::TestWithParam<TBadInput> {};

TEST_P(ProgramBadInput, EndsWithItsNumberedErrorAndExitCode2) {
    const TBadInput& bad = GetParam();
    TValleyCase valley;
    valley.Step = 5.0;
    const std::string folder = FreshTestFolder("extent_program_");
    // The order matters: write the sound case, spoil it, then list the folder. Listed before
    // Spoil, files such as gebiet.shp or linien.shp would be reported as written by the run.
    WriteValleyCase(folder, valley);
    TArguments arguments = ValleyArguments(valley);
    bad.Spoil(folder, &arguments);
    const std::set<std::string> inputs = FolderEntries(folder);

    const TProgramRun run = RunFloodextent(folder, arguments);
    EXPECT_EQ(run.ExitCode, 2) << run.Err;
    const std::string code = std::to_string(bad.Code);
    EXPECT_NE(run.Err.find("->Fehler (" + code + ")\n"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("<-Fehler (" + code + ")\n"), std::string::npos) << run.Err;
    // Counted without the number, so a second error with another code fails the test too.
    EXPECT_EQ(Occurrences(run.Err, "->Fehler ("), 1u) << run.Err;

    // Every fault ends the run before any output file, temporary or lock
    // file is left.
    for (const std::string& name : FolderEntries(folder)) {
        EXPECT_EQ(inputs.count(name), 1u) << name << " written";
    }
}

INSTANTIATE_TEST_SUITE_P(Input, ProgramBadInput, ::testing::ValuesIn(kBadInputs),
                         [](const auto& test) { return std::string(test.param.Name); });

} // namespace

} // namespace floodlib
