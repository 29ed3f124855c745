// The built floodextent on spoilt input: every missing file, missing column
// or inconsistent option ends the run with its numbered error and exit code
// 2, and no result file is left without the error block that explains it.

#include "program_gdal.h"
#include "program_valley.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using TArguments = std::vector<std::string>;

// Replaces the argument that begins with option (or adds it) by option + value.
void SetOption(TArguments* arguments, const std::string& option, const std::string& value) {
    // Only the first match changes, and the "=" in option keeps a longer option with the same
    // start from matching. "-DGM=" with "fehlt.xyz" turns "-DGM=tal.xyz" into "-DGM=fehlt.xyz".
    for (std::string& argument : *arguments) {
        if (argument.rfind(option, 0) == 0) {
            argument = option + value;
            return;
        }
    }
    // Reached for -GEBIET=, -LIN=, -PAR= and -DIST=, which ValleyArguments does not give for a
    // valley without structures.
    arguments->push_back(option + value);
}

void DropOption(TArguments* arguments, const std::string& option) {
    // remove_if only moves the kept arguments forward; erase then cuts the leftover tail. Without
    // a match the list stays as it was.
    arguments->erase(std::remove_if(arguments->begin(), arguments->end(),
                                    [&](const std::string& a) { return a.rfind(option, 0) == 0; }),
                     arguments->end());
}

std::function<void(const std::string&, TArguments*)> Option(const std::string& option,
                                                            const std::string& value) {
    // Captured by value, because the strings passed in are gone by the time a test calls the
    // function.
    return [=](const std::string&, TArguments* arguments) { SetOption(arguments, option, value); };
}

std::function<void(const std::string&, TArguments*)> Without(const std::string& option) {
    return [=](const std::string&, TArguments* arguments) { DropOption(arguments, option); };
}

// One way to spoil a sound valley. Spoil may rewrite files in folder, change the arguments or
// both; Code is the error number expected, from 4000 on for a fault of an output.
struct TBadInput {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* Name;
    std::function<void(const std::string& folder, TArguments* arguments)> Spoil;
    int Code;
};

// The two traces still span the default valley (local y 0 and 500, x from -100 to 100), so only
// the STATION column is lacking.
void TracesWithoutStation(const std::string& folder, TArguments*) {
    WriteLineShapes(folder + "profile", SHPT_ARC,
                    {{{-2600, -800}, {-2400, -800}}, {{-2600, -300}, {-2400, -300}}}, {},
                    {{"NAME", FTString, 10, 0, {"oben", "unten"}}});
}

void LevelsWithoutLevelColumn(const std::string& folder, TArguments*) {
    WriteLevelText(folder + "wsp.txt", {{1.0, 55.0}, {1.5, 50.0}}, "Station Abfluss");
}

// The traces have stations 1.0 to 1.5 km. Levels from 1.1 to 1.2 km reach only the one at y = 301
// (1.199 km); its neighbour at y = 401 (1.099 km) just misses.
void LevelsNotReachingTheTraces(const std::string& folder, TArguments*) {
    WriteLevelText(folder + "wsp.txt", {{1.1, 53.0}, {1.2, 52.0}});
}

void StructuresWithoutType(const std::string& folder, TArguments* arguments) {
    WriteLineShapes(folder + "linien", SHPT_ARC, {{{-2448, -600}, {-2448, -500}}}, {},
                    {{"NAME", FTString, 10, 0, {"Deich"}}});
    // The default valley has no structures, so its arguments do not name this file yet.
    arguments->push_back("-LIN=linien.shp");
}

void TerrainLineWithTwoValues(const std::string& folder, TArguments*) {
    std::string text = ReadWholeFile(folder + "tal.xyz");
    // Inserts after the first line end in the second half of the text, so the lines on both sides
    // stay whole.
    text.insert(text.find('\n', text.size() / 2) + 1, "-2500.00 -550.00\n");
    WriteWholeFile(folder + "tal.xyz", text);
}

void SolutionTargetTaken(const std::string& folder, TArguments* arguments) {
    // A directory of that name keeps the program from creating the file, and the test's scan for
    // leftovers passes over it as no regular file.
    std::filesystem::create_directory(folder + "flaeche_sol.shp");
    arguments->push_back("-SAVESOL");
}

// tal.csv and wsp.csv do not exist either, so 1222 and 1227 instead of 2201 also pin that the
// format is judged before the file is looked for.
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
    {"OutputFolderMissing", Option("-AUSGABE=", "fehlt/flaeche.shp"), 4201},
    {"SolutionTargetTaken", SolutionTargetTaken, 4201},
};

// Found by GoogleTest through the argument's type; otherwise a failure would show the raw bytes of
// the struct.
void PrintTo(const TBadInput& bad, std::ostream* out) {
    *out << bad.Name;
}

class ProgramBadInput : public ::testing::TestWithParam<TBadInput> {};

TEST_P(ProgramBadInput, EndsWithItsNumberedErrorAndExitCode2) {
    const TBadInput& bad = GetParam();
    TValleyCase valley;
    // Gives 41 x 101 = 4141 nodes instead of 25351 at the default 2 m, and still puts a column on
    // the thalweg.
    valley.Step = 5.0;
    const std::string folder = FreshTestFolder("extent_program_");
    WriteValleyCase(folder, valley);
    TArguments arguments = ValleyArguments(valley);
    // Must follow WriteValleyCase, which would overwrite the spoilt files.
    bad.Spoil(folder, &arguments);

    const TProgramRun run = RunFloodextent(folder, arguments);
    EXPECT_EQ(run.ExitCode, 2) << run.Err;
    const std::string code = std::to_string(bad.Code);
    EXPECT_NE(run.Err.find("->Fehler (" + code + ")\n"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("<-Fehler (" + code + ")\n"), std::string::npos) << run.Err;
    EXPECT_EQ(Occurrences(run.Err, "->Fehler ("), 1u) << run.Err;

    // A fault of the input stops the run before any output; a fault of an
    // output leaves only complete files of the outputs before it.
    const bool outputFault = bad.Code >= 4000;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("flaeche", 0) != 0 || !entry.is_regular_file()) {
            continue;
        }
        EXPECT_TRUE(outputFault) << name << " written although the input was faulty";
        if (name == "flaeche.shp") {
            ExpectSoundResult(folder, name);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Input, ProgramBadInput, ::testing::ValuesIn(kBadInputs),
                         [](const auto& test) { return std::string(test.param.Name); });

} // namespace
