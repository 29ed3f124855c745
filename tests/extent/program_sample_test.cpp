// The built floodextent on the meandering sample valley of test_daten: the
// one command of the README, the node layer of -SAVESOL against the result,
// and the class areas against an independent contouring of the same node
// depths with GDAL's raster tools.

#include "program_files.h"
#include "program_gdal.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace floodlib {

#ifndef FLOODEXTENT_PATH
#error "FLOODEXTENT_PATH must name the floodextent executable"
#endif
#ifndef FLOODEXTENT_WORKDIR
#error "FLOODEXTENT_WORKDIR must name the build directory holding test_daten"
#endif

namespace {

const std::string kWorkDir = FLOODEXTENT_WORKDIR;

// A point of the sample valley in its coordinates (m): x metres down the
// valley, d metres to the left bank of the meandering centre line.
double SampleX(double x) {
    return 3456000.0 + x;
}

double SampleY(double x, double d) {
    return 5432000.0 + 80.0 * std::sin(2.0 * 3.14159265358979323846 * x / 1200.0) + d;
}

void ExpectNoReportBlock(const TProgramRun& run) {
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err.find("->Warnung"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find("->Fehler"), std::string::npos) << run.Err;
}

// The README's command: from the build directory, with the sample's
// parameter file; the polder behind the dike stays dry.
TEST(ProgramSample, RunsWithTheReadmeCommand) {
    for (const char* suffix : {".shp", "_sol.shp", "_tri.shp", ".2dm"}) {
        std::remove((kWorkDir + "/tal_flaeche" + suffix).c_str());
    }
    const TProgramRun run = RunInFolder(FLOODEXTENT_PATH, {"-PAR=test_daten/tal.par"}, kWorkDir);
    ExpectNoReportBlock(run);

    const TClassAreas areas = ExpectSoundResult(kWorkDir, "tal_flaeche.shp");
    EXPECT_EQ(areas.size(), 5u);
    EXPECT_GT(TotalArea(areas), 2000.0 * 250.0);
    EXPECT_TRUE(ResultCovers(kWorkDir, "tal_flaeche.shp", SampleX(500.0), SampleY(500.0, 3.0)));
    EXPECT_FALSE(ResultCovers(kWorkDir, "tal_flaeche.shp", SampleX(975.0), SampleY(975.0, 225.0)));
    for (const char* output : {"tal_flaeche_sol.shp", "tal_flaeche_tri.shp"}) {
        const std::string layer = std::string(output).substr(0, std::string(output).size() - 4);
        const std::vector<TOgrRow> rows =
            OgrSql(kWorkDir, output,
                   "SELECT COUNT(*) AS n, SUM(ST_IsValid(geometry)) AS valid FROM " + layer);
        ASSERT_EQ(rows.size(), 1u) << output;
        EXPECT_GT(Number(rows[0], "n"), 0.0) << output;
        EXPECT_EQ(Number(rows[0], "valid"), Number(rows[0], "n")) << output;
    }
    EXPECT_EQ(ReadWholeFile(kWorkDir + "/tal_flaeche.2dm").rfind("MESH2D", 0), 0u);
}

// The sample's parameter file with its paths made absolute, the result
// named base.shp, and without the lines that begin with one of dropped.
void WriteSampleVariant(const std::string& path, const std::string& base,
                        const std::vector<std::string>& dropped) {
    std::istringstream in(ReadWholeFile(kWorkDir + "/test_daten/tal.par"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        bool drop = line.rfind("-AUSGABE=", 0) == 0;
        for (const std::string& prefix : dropped) {
            drop = drop || line.rfind(prefix, 0) == 0;
        }
        if (drop) {
            continue;
        }
        const size_t at = line.find("test_daten/");
        if (at != std::string::npos) {
            line.replace(at, 0, kWorkDir + "/");
        }
        lines.push_back(line);
    }
    ASSERT_GT(lines.size(), 6u);
    lines.push_back("-AUSGABE=" + base + ".shp");
    WriteTextFile(path, lines);
}

// Every file a run left in folder but its parameter file, by name.
std::map<std::string, std::string> WrittenFiles(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != "tal.par") {
            files[name] = ReadWholeFile(entry.path().string());
        }
    }
    return files;
}

// The log without its time stamps, the names of the temporary output
// folders and the line of -THREADS.
std::string ComparableLog(const std::string& log) {
    std::istringstream in(log);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        if (line.size() > 10 && line[2] == ':' && line[5] == ':' && line[8] == ':') {
            line.erase(0, 10);
        }
        if (line.find("Es wird mit ") != std::string::npos) {
            continue;
        }
        const size_t tmp = line.find(".tmp");
        if (tmp != std::string::npos) {
            const size_t slash = line.find('/', tmp);
            line.erase(tmp, slash - tmp);
        }
        kept += line + "\n";
    }
    return kept;
}

// The sample with its three floods, the dike, -DIST, the hydraulic boundary
// and every output on 1, 2 and 8 threads: the same files to the byte and
// the same log.
TEST(ProgramSample, EveryThreadCountWritesTheSameFilesAndLog) {
    std::map<std::string, std::string> first;
    std::string firstLog;
    for (const char* threads : {"1", "2", "8"}) {
        const std::string folder = FreshTestFolder("extent_threads_");
        WriteSampleVariant(folder + "tal.par", "tal", {"-WSP="});
        const TProgramRun run =
            RunInFolder(FLOODEXTENT_PATH,
                        {"-PAR=tal.par", "-WSP=" + kWorkDir + "/test_daten/tal_wsp.wst",
                         "-WSPTAG=HQ10,HQ100,HQextrem", std::string("-THREADS=") + threads},
                        folder);
        ExpectNoReportBlock(run);
        EXPECT_NE(run.Err.find(std::string("Es wird mit ") + threads + " Threads gerechnet\n"),
                  std::string::npos);
        const std::map<std::string, std::string> files = WrittenFiles(folder);
        if (first.empty()) {
            first = files;
            firstLog = ComparableLog(run.Err);
            EXPECT_GE(first.size(), 20u);
            EXPECT_EQ(first.count("tal_HQ100_sol.shp"), 1u);
            continue;
        }
        EXPECT_EQ(ComparableLog(run.Err), firstLog) << threads;
        ASSERT_EQ(files.size(), first.size()) << threads;
        for (const auto& [name, content] : files) {
            EXPECT_TRUE(first.count(name) == 1 && first.at(name) == content)
                << name << " on " << threads << " threads";
        }
    }
}

// One layer of an OGR virtual data source.
std::string VrtLayer(const std::string& name, const std::string& source, const std::string& layer,
                     bool relative) {
    return "<OGRVRTLayer name=\"" + name + "\"><SrcDataSource relativeToVRT=\"" +
           (relative ? "1" : "0") + "\">" + source + "</SrcDataSource><SrcLayer>" + layer +
           "</SrcLayer></OGRVRTLayer>";
}

TProgramRun RunTool(const std::string& folder, const std::vector<std::string>& arguments) {
    TProgramRun run =
        RunInFolder(arguments.front(),
                    std::vector<std::string>(arguments.begin() + 1, arguments.end()), folder);
    EXPECT_EQ(run.ExitCode, 0) << arguments.front() << "\n" << run.Out << run.Err;
    return run;
}

// The -SAVESOL layer of the sample, whose dike keeps a polder dry below the
// level of the river: Depth is given exactly for the wet nodes (Nass 1), as
// level less ground, and every such node inside the area of the computation
// lies in the result polygons; the polder's nodes keep their level above
// the ground but show no depth.
TEST(ProgramSample, SolutionLayerShowsWaterOnlyWhereTheResultDoes) {
    const std::string folder = FreshTestFolder("extent_program_");
    WriteSampleVariant(folder + "deich.par", "deich", {});
    const TProgramRun run = RunInFolder(FLOODEXTENT_PATH, {"-PAR=deich.par"}, folder);
    ExpectNoReportBlock(run);

    const std::vector<TOgrRow> fields =
        OgrSql(folder, "deich_sol.shp",
               "SELECT SUM(Depth IS NOT NULL AND (Nass <> 1 OR ABS(Wsp - Topo - Depth) > 0.005 OR "
               "Depth <= 0)) AS wrong_depth, SUM(Nass = 1 AND Depth IS NULL) AS wet_without_depth, "
               "SUM(Nass = 0 AND Wsp > Topo) AS dry_below_level, SUM(Nass) AS wet FROM deich_sol");
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(Number(fields[0], "wrong_depth"), 0.0);
    EXPECT_EQ(Number(fields[0], "wet_without_depth"), 0.0);
    EXPECT_GT(Number(fields[0], "dry_below_level"), 100.0);
    EXPECT_GT(Number(fields[0], "wet"), 1000.0);

    WriteTextFile(
        folder + "loesung.vrt",
        {"<OGRVRTDataSource>", VrtLayer("knoten", "deich_sol.shp", "deich_sol", true),
         VrtLayer("flaeche", "deich.shp", "deich", true),
         VrtLayer("profile", kWorkDir + "/test_daten/tal_profile.shp", "tal_profile", false),
         VrtLayer("gebiet", kWorkDir + "/test_daten/tal_gebiet.shp", "tal_gebiet", false),
         "</OGRVRTDataSource>"});
    // 5 cm inside the area's outline, and 5 cm around the polygons.
    const std::vector<TOgrRow> outside = OgrSql(
        folder, "loesung.vrt",
        "SELECT COUNT(*) AS n FROM knoten k WHERE k.Depth IS NOT NULL AND "
        "ST_Covers((SELECT ST_Buffer(ST_Intersection(ST_ConvexHull(ST_Collect(p.geometry)), "
        "(SELECT g.geometry FROM gebiet g)), -0.05) FROM profile p), k.geometry) AND NOT "
        "ST_Covers((SELECT ST_Buffer(ST_Union(f.geometry), 0.05) FROM flaeche f), k.geometry)");
    ASSERT_EQ(outside.size(), 1u);
    EXPECT_EQ(Number(outside[0], "n"), 0.0);
}

// The same node depths (level less ground of every node with a level in
// the -SAVESOL file, which gives Depth for wet nodes only) gridded by GDAL's
// own triangulation at 1 m and contoured at the class limits: every class
// within 2 % of floodextent's. Without the dike every node with water above
// the ground is wet (the polder is reached through its ditch and the banks
// rise steadily), so both contour the same field.
TEST(ProgramSample, ClassAreasAgreeWithGdalContouring) {
    const std::string folder = FreshTestFolder("extent_program_");
    WriteSampleVariant(folder + "ohne_deich.par", "ohne_deich", {"-LIN="});
    const TProgramRun run = RunInFolder(FLOODEXTENT_PATH, {"-PAR=ohne_deich.par"}, folder);
    ExpectNoReportBlock(run);
    const TClassAreas areas = ExpectSoundResult(folder, "ohne_deich.shp");
    ASSERT_EQ(areas.size(), 5u);

    const std::vector<TOgrRow> extent = OgrSql(
        folder, "ohne_deich_sol.shp",
        "SELECT MIN(ST_X(geometry)) AS x0, MAX(ST_X(geometry)) AS x1, MIN(ST_Y(geometry)) AS y0, "
        "MAX(ST_Y(geometry)) AS y1 FROM ohne_deich_sol");
    ASSERT_EQ(extent.size(), 1u);
    auto metres = [&](const char* column, double (*round)(double)) {
        return std::to_string(static_cast<long long>(round(Number(extent[0], column))));
    };
    RunTool(folder, {"gdal_grid",
                     "-q",
                     "-a",
                     "linear:nodata=-9999",
                     "-zfield",
                     "tiefe",
                     "-sql",
                     "SELECT Wsp - Topo AS tiefe FROM ohne_deich_sol WHERE Wsp IS NOT NULL",
                     "-txe",
                     metres("x0", std::floor),
                     metres("x1", std::ceil),
                     "-tye",
                     metres("y0", std::floor),
                     metres("y1", std::ceil),
                     "-tr",
                     "1",
                     "1",
                     "-ot",
                     "Float64",
                     "-of",
                     "GTiff",
                     "ohne_deich_sol.shp",
                     "tiefen.tif"});
    // Bands from -100 m (the grid's no-data value lies below) to 100 m.
    RunTool(folder, {"gdal_contour", "-q", "-p", "-amin", "VON", "-amax", "BIS", "-fl", "-100", "0",
                     "0.5", "1", "1.5", "2", "100", "tiefen.tif", "klassen.shp"});
    // GDAL's triangulation fills the convex hull of the nodes, beyond the
    // area of the computation: its bands are cut to that area, the hydraulic
    // boundary within the hull of the traces, both from the input files.
    WriteTextFile(
        folder + "klassen.vrt",
        {"<OGRVRTDataSource>", VrtLayer("klassen", "klassen.shp", "klassen", true),
         VrtLayer("profile", kWorkDir + "/test_daten/tal_profile.shp", "tal_profile", false),
         VrtLayer("gebiet", kWorkDir + "/test_daten/tal_gebiet.shp", "tal_gebiet", false),
         "</OGRVRTDataSource>"});
    const std::vector<TOgrRow> contoured =
        OgrSql(folder, "klassen.vrt",
               "SELECT k.VON AS VON, SUM(ST_Area(ST_Intersection(k.geometry, a.geometry))) AS area "
               "FROM klassen k, (SELECT ST_Intersection(ST_ConvexHull(ST_Collect(p.geometry)), "
               "(SELECT g.geometry FROM gebiet g)) AS geometry FROM profile p) a "
               "WHERE k.VON >= 0 AND k.BIS > k.VON GROUP BY k.VON ORDER BY k.VON");
    ASSERT_EQ(contoured.size(), areas.size());
    for (const TOgrRow& row : contoured) {
        const double lower = Number(row, "VON");
        ASSERT_EQ(areas.count(lower), 1u) << lower;
        EXPECT_NEAR(Number(row, "area"), areas.at(lower), 0.02 * areas.at(lower))
            << "class from " << lower << " m";
    }
}

} // namespace

namespace {

// The lines of the summary (class areas and total) that a run's log gives
// after each "->Zusammenfassung gestartet", without their time stamps.
std::vector<std::vector<std::string>> SummaryLines(const std::string& log) {
    std::vector<std::vector<std::string>> summaries;
    std::istringstream in(log);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line.find("->Zusammenfassung gestartet") != std::string::npos) {
            summaries.emplace_back();
            inside = true;
        } else if (line.find("<-Zusammenfassung beendet") != std::string::npos) {
            inside = false;
        } else if (inside) {
            summaries.back().push_back(
                line.substr(line.find_first_not_of(' ', line.find(": ") + 1)));
        }
    }
    return summaries;
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        count++;
    }
    return count;
}

// The sample's three floods of its WST table in one run on one mesh: each
// gives the same class areas and the same polygons as a run of its own, the
// terrain is triangulated once, and the area table holds the log's figures.
TEST(ProgramSample, SeveralFloodsOnOneMeshAsInRunsOfTheirOwn) {
    const std::string folder = FreshTestFolder("extent_program_");
    const std::vector<std::string> tags = {"HQ10", "HQ100", "HQextrem"};
    const auto arguments = [&](const std::string& tag, const std::string& output) {
        const std::string data = kWorkDir + "/test_daten/";
        return std::vector<std::string>{"-DGM=" + data + "tal_dgm.xyz",
                                        "-PRO=" + data + "tal_profile.shp",
                                        "-ACHSE=" + data + "tal_achse.shp",
                                        "-WSP=" + data + "tal_wsp.wst",
                                        "-WSPTAG=" + tag,
                                        "-LIN=" + data + "tal_deich.shp",
                                        "-GEBIET=" + data + "tal_gebiet.shp",
                                        "-DELTA=0,2.5,0.5",
                                        "-GEL=SPERRE",
                                        "-AUSGABE=" + output};
    };
    const TProgramRun all =
        RunInFolder(FLOODEXTENT_PATH, arguments("HQ10,HQ100,HQextrem", "hq.shp"), folder);
    ExpectNoReportBlock(all);
    EXPECT_EQ(Occurrences(all.Err, "->Triangulierung der Knoten gestartet"), 1u);
    const std::vector<std::vector<std::string>> summaries = SummaryLines(all.Err);
    ASSERT_EQ(summaries.size(), tags.size());
    const std::string table = ReadWholeFile(folder + "hq_flaechen.csv");
    for (size_t k = 0; k < tags.size(); ++k) {
        const TProgramRun single =
            RunInFolder(FLOODEXTENT_PATH, arguments(tags[k], "einzeln.shp"), folder);
        ExpectNoReportBlock(single);
        EXPECT_EQ(SummaryLines(single.Err), std::vector<std::vector<std::string>>{summaries[k]})
            << tags[k];
        EXPECT_EQ(ReadWholeFile(folder + "hq_" + tags[k] + ".shp"),
                  ReadWholeFile(folder + "einzeln.shp"))
            << tags[k];
        ExpectSoundResult(folder, "hq_" + tags[k] + ".shp");
        // "Wassertiefe 0.00 m bis 0.50 m: 98560.88 m²" is the table's
        // "HQ10;Wassertiefe;0.00;0.50;98560.88".
        for (const std::string& line : summaries[k]) {
            std::string row = tags[k] + ";";
            double from = 0, to = 0, area = 0;
            if (std::sscanf(line.c_str(), "Wassertiefe %lf m bis %lf m: %lf", &from, &to, &area) ==
                3) {
                row +=
                    "Wassertiefe;" + line.substr(12, line.find(" m bis") - 12) + ";" +
                    line.substr(line.find(" bis ") + 5, line.find(" m:") - line.find(" bis ") - 5);
            } else if (std::sscanf(line.c_str(), "Wassertiefe ab %lf m: %lf", &from, &area) == 2) {
                row += "Wassertiefe;" + line.substr(15, line.find(" m:") - 15) + ";";
            } else {
                row += "Summe;;";
            }
            row += ";" + line.substr(line.rfind(": ") + 2, line.rfind(" m") - line.rfind(": ") - 2);
            EXPECT_NE(table.find(row + "\n"), std::string::npos) << row << "\n" << table;
        }
    }
    EXPECT_EQ(Occurrences(table, "\n"), 1 + tags.size() * 6);
}

#ifdef FLOODLIB_WITH_GDAL
// -RASTER and -BILD with several floods: each flood's depth and level
// rasters and its preview, named after it, beside its result.
TEST(ProgramSample, RastersAndPreviewOfEveryFlood) {
    const std::string folder = FreshTestFolder("extent_program_");
    const std::string data = kWorkDir + "/test_daten/";
    const TProgramRun run =
        RunInFolder(FLOODEXTENT_PATH,
                    {"-DGM=" + data + "tal_dgm.xyz", "-PRO=" + data + "tal_profile.shp",
                     "-ACHSE=" + data + "tal_achse.shp", "-WSP=" + data + "tal_wsp.wst",
                     "-WSPTAG=HQ10,HQextrem", "-GEL=SPERRE", "-DELTA=0,2.5,0.5", "-RASTER=2.5",
                     "-BILD", "-AUSGABE=hq.shp"},
                    folder);
    ExpectNoReportBlock(run);
    for (const char* tag : {"HQ10", "HQextrem"}) {
        for (const char* suffix : {"_tiefe.tif", "_wsp.tif"}) {
            const TProgramRun info =
                RunInFolder("gdalinfo", {std::string("hq_") + tag + suffix}, folder);
            EXPECT_EQ(info.ExitCode, 0) << tag << suffix << info.Err;
            EXPECT_NE(info.Out.find("Pixel Size = (2.500000000000000"), std::string::npos)
                << info.Out;
            EXPECT_NE(info.Out.find("NoData Value=-9999"), std::string::npos) << info.Out;
        }
        const TProgramRun png =
            RunInFolder("gdalinfo", {std::string("hq_") + tag + ".png"}, folder);
        EXPECT_EQ(png.ExitCode, 0) << tag << png.Err;
        EXPECT_NE(png.Out.find("Driver: PNG"), std::string::npos) << png.Out;
    }
}
#else
// Without GDAL, -RASTER and -BILD end the run before anything is written.
TEST(ProgramSample, RastersAndPreviewNeedGdal) {
    const std::string folder = FreshTestFolder("extent_program_");
    const std::string data = kWorkDir + "/test_daten/";
    for (const char* option : {"-RASTER=2.5", "-BILD"}) {
        const TProgramRun run =
            RunInFolder(FLOODEXTENT_PATH,
                        {"-DGM=" + data + "tal_dgm.xyz", "-PRO=" + data + "tal_profile.shp",
                         "-ACHSE=" + data + "tal_achse.shp", "-WSP=" + data + "tal_wsp.txt",
                         "-GEL=SPERRE", option, "-AUSGABE=hq.shp"},
                        folder);
        EXPECT_EQ(run.ExitCode, 2) << option;
        EXPECT_NE(run.Err.find("->Fehler (1457)"), std::string::npos) << run.Err;
        EXPECT_FALSE(std::ifstream(folder + "hq.shp").good()) << option;
    }
}
#endif

} // namespace

} // namespace floodlib
