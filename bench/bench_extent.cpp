// The whole flood-extent computation on a synthetic valley: n XYZ nodes on
// a jittered 2 m lattice (a valley four times as long as wide, V-shaped with
// a meandering thalweg), 200 traces across it, the axis and a level table,
// written into a fresh temporary folder first. Per size, first three forked
// children for the peak memory (ru_maxrss): an idle one, the whole
// computation, and the triangulated mesh alone (the same nodes loaded with
// the same area and triangulated); the peaks are given less the idle
// child's. Each child starts from the same small parent, before the parent
// has computed anything, so that no heap of an earlier computation is
// shared with it or handed to it. Then one computation in the parent, timed
// by its phases. Every size runs in a child of the program of its own. The library's warnings and
// errors go to standard error.
//
//   extent n=<nodes> traces=<k>: total <ms> ms, load <ms> ms, triangulate <ms> ms, levels <ms>
//   ms, contour <ms> ms, write <ms> ms
//   extent n=<nodes> ratios: (levels + contour) / triangulate <r>, peak <MB> MB, mesh alone <MB>
//   MB, peak / mesh <r>, total <us> us/node
//   extent n=<nodes> events=3: total <ms> ms, one event <ms> ms, ratio <r>, peak <MB> MB, per
//   further event <MB> MB, per event / mesh <r>
//
// The three events are the levels 0.30 m lower, the same and 0.30 m higher,
// as the columns of a WST table, in one run on one mesh.
//   extent n=<nodes> raster 1 m: <columns> x <rows> cells, rasters <ms> ms, triangulate <ms> ms,
//   rasters / triangulate <r>, mesh triangles <ms> ms (once per mesh)
//
// The raster line comes from a computation of its own up to the rings, then
// the mesh's triangles (which every event shares) and both flood rasters at
// 1 m cells.
//
// Arguments: node counts (default 250000 1000000 4000000); with --keep=<folder>
// each size's valley and outputs stay in <folder>/n<nodes> (for comparing the
// outputs of two builds) instead of being removed; with --threads=<n> the
// computation runs on n threads (-THREADS), else on the machine's cores.
//
// With --valley=<folder> and one node count it only writes the valley of
// that size into the folder, with a parameter file tal.par for floodextent
// (run in that folder) and the three events, and measures nothing.

#include "base/parallel.h"
#include "extent/extent.h"
#include "floodlib.h"
#include "support/random.h"
#include "support/shape_fixture.h"

#include <gdal.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace floodlib;

namespace {

constexpr double kOriginX = 3500000.0, kOriginY = 5871600.0;
constexpr double kSpacing = 2.0; // m between lattice points
constexpr int kTraces = 200;
constexpr double kGradient = 0.0005; // of the floor, per metre along
constexpr double kWaterDepth = 2.35; // above the thalweg

struct TValley {
    int Columns; // along the valley
    int Rows;    // across
    double Length() const { return (Columns - 1) * kSpacing; }
    double Width() const { return (Rows - 1) * kSpacing; }
    double Centre(double x) const { return 0.5 * Width() + 0.1 * Width() * std::sin(x / 300.0); }
    double Floor(double x) const { return 100.0 - kGradient * x; }
    // The banks rise so that the water covers half the valley's width.
    double Slope() const { return kWaterDepth / (0.25 * Width()); }
    double Height(double x, double y) const {
        return Floor(x) + Slope() * std::fabs(y - Centre(x));
    }
    double TraceX(int k) const { return Length() * (k + 0.5) / kTraces; }
    double StationKm(double x) const { return 10.0 + x / 1000.0; }
};

TValley ValleyOf(int nodes) {
    const int rows = std::max(3, static_cast<int>(std::lround(std::sqrt(nodes / 4.0))));
    return {nodes / rows, rows};
}

void Fail(const std::string& what) {
    std::fprintf(stderr, "bench_extent: %s\n", what.c_str());
    std::exit(1);
}

void WriteTerrain(const std::string& name, const TValley& valley) {
    FILE* file = std::fopen(name.c_str(), "w");
    if (file == nullptr) {
        Fail("cannot write " + name);
    }
    TSampleRandom random(4711);
    std::fputs("X Y Z\n", file);
    for (int column = 0; column < valley.Columns; ++column) {
        for (int row = 0; row < valley.Rows; ++row) {
            const double x =
                column * kSpacing +
                (column > 0 && column + 1 < valley.Columns ? random.Between(-60, 60) * 0.01 : 0.0);
            const double y =
                row * kSpacing +
                (row > 0 && row + 1 < valley.Rows ? random.Between(-60, 60) * 0.01 : 0.0);
            std::fprintf(file, "%.2f %.2f %.2f\n", kOriginX + x, kOriginY + y, valley.Height(x, y));
        }
    }
    std::fclose(file);
}

// Lines given as x, y pairs in local metres, with a STATION column.
void WriteArcs(const std::string& base, const std::vector<std::vector<double>>& lines,
               const std::vector<double>& stations) {
    std::vector<TFixtureShape> shapes;
    for (const std::vector<double>& line : lines) {
        TFixturePart part;
        for (size_t k = 0; k + 1 < line.size(); k += 2) {
            part.push_back({kOriginX + line[k], kOriginY + line[k + 1]});
        }
        shapes.push_back({part});
    }
    DBFHandle dbf = CreateFixtureTable(base + ".dbf", {{"STATION", FTDouble, 12, 4}});
    if (!WriteFixtureShapes(base + ".shp", SHPT_ARC, shapes) || dbf == nullptr) {
        Fail("cannot write " + base);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        DBFWriteDoubleAttribute(dbf, static_cast<int>(i), 0,
                                i < stations.size() ? stations[i] : 0.0);
    }
    DBFClose(dbf);
}

// Traces straight across the valley, the axis along the thalweg (from the
// upstream end), levels at every trace.
void WriteRiver(const std::string& folder, const TValley& valley) {
    std::vector<std::vector<double>> traces;
    std::vector<double> stations;
    FILE* levels = std::fopen((folder + "/wsp.txt").c_str(), "w");
    if (levels == nullptr) {
        Fail("cannot write " + folder + "/wsp.txt");
    }
    FILE* table = std::fopen((folder + "/wsp.wst").c_str(), "w");
    if (table == nullptr) {
        Fail("cannot write " + folder + "/wsp.wst");
    }
    std::fputs("Station WSP\n", levels);
    std::fprintf(table, "3\n%-9s%-9s%-9s%-9s\n", "Station", "HQ10", "HQ100", "HQextrem");
    for (int k = 0; k < kTraces; ++k) {
        const double x = valley.TraceX(k);
        traces.push_back({x, 0.0, x, valley.Centre(x), x, valley.Width()});
        stations.push_back(valley.StationKm(x));
        const double level = valley.Floor(x) + kWaterDepth;
        std::fprintf(levels, "%.4f %.2f\n", valley.StationKm(x), level);
        std::fprintf(table, "%8.4f %8.2f %8.2f %8.2f\n", valley.StationKm(x), level - 0.30, level,
                     level + 0.30);
    }
    std::fclose(levels);
    std::fclose(table);
    WriteArcs(folder + "/profile", traces, stations);

    std::vector<double> axis;
    for (double x = -10.0; x < valley.Length() + 20.0; x += 10.0) {
        axis.insert(axis.end(), {x, valley.Centre(x)});
    }
    WriteArcs(folder + "/achse", {axis}, {});
}

// -THREADS=<n> for the computation, or nothing.
std::string ThreadsOption;

// One event from the text table, or the three columns of the WST table.
std::vector<std::string> Arguments(const std::string& folder, bool threeEvents) {
    std::vector<std::string> arguments = {"bench_extent",
                                          "-DGM=" + folder + "/dgm.xyz",
                                          "-PRO=" + folder + "/profile.shp",
                                          "-ACHSE=" + folder + "/achse.shp",
                                          "-GEL=SPERRE",
                                          "-DELTA=0,2,0.25",
                                          "-AUSGABE=" + folder + "/flaeche.shp"};
    if (threeEvents) {
        arguments.insert(arguments.end(),
                         {"-WSP=" + folder + "/wsp.wst", "-WSPTAG=HQ10,HQ100,HQextrem"});
    } else {
        arguments.push_back("-WSP=" + folder + "/wsp.txt");
    }
    if (!ThreadsOption.empty()) {
        arguments.push_back(ThreadsOption);
    }
    return arguments;
}

// The computation as floodextent runs it, its phases timed by the run.
TExtentTimes RunComputation(const std::string& folder, bool threeEvents = false) {
    const std::vector<std::string> arguments = Arguments(folder, threeEvents);
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    TParameter parameter(static_cast<int>(argv.size()), argv.data());
    TExtentRun run(&parameter);
    RunExtentSteps(&run);
    return run.Times;
}

// The valley's input files in folder, made if missing.
void WriteValley(const std::string& folder, const TValley& valley) {
    std::filesystem::create_directories(folder);
    WriteTerrain(folder + "/dgm.xyz", valley);
    WriteRiver(folder, valley);
}

// The three-event computation's options, one a line, the files named from
// the folder itself.
void WriteParameterFile(const std::string& folder) {
    const std::string name = folder + "/tal.par";
    FILE* file = std::fopen(name.c_str(), "w");
    if (file == nullptr) {
        Fail("cannot write " + name);
    }
    const std::vector<std::string> arguments = Arguments(".", true);
    for (auto argument = std::next(arguments.begin()); argument != arguments.end(); ++argument) {
        std::fprintf(file, "%s\n", argument->c_str());
    }
    std::fclose(file);
}

using TClock = std::chrono::steady_clock;

double MillisecondsSince(TClock::time_point start) {
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

// The size of a raster file as GDAL reads it; 0 x 0 when it cannot.
void RasterSize(const std::string& fileName, long long* columns, long long* rows) {
    GDALAllRegister();
    GDALDatasetH dataset = GDALOpen(fileName.c_str(), GA_ReadOnly);
    *columns = dataset != nullptr ? GDALGetRasterXSize(dataset) : 0;
    *rows = dataset != nullptr ? GDALGetRasterYSize(dataset) : 0;
    if (dataset != nullptr) {
        GDALClose(dataset);
    }
}

// The steps up to the rings, the mesh timed, then both flood rasters at
// 1 m cells timed; one line.
void TimeRasters(const std::string& folder, int nodes) {
    const std::vector<std::string> arguments = Arguments(folder, false);
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    TParameter parameter(static_cast<int>(argv.size()), argv.data());
    TExtentRun run(&parameter);
    LoadRiver(&run);
    BuildRunArea(&run);
    LoadTerrain(&run);
    TClock::time_point start = TClock::now();
    MeshTerrain(&run);
    const double triangulate = MillisecondsSince(start);
    TFloodEvent& event = *run.Events.front();
    FindBarriers(&run);
    ComputeLevels(&run, &event);
    ComputeContours(&run, &event);
    start = TClock::now();
    const std::vector<TMeshTriangle> triangles = MeshTriangles(run.Graph);
    const double meshTriangles = MillisecondsSince(start);
    const std::vector<int> depth = ContourDepths(run.Graph, event.Wsp, event.Wet, run.CutOff);
    start = TClock::now();
    WriteFloodRasters(run.Graph, triangles, depth, event.Wsp, event.Rings, 1.0, "",
                      folder + "/flaeche_tiefe.tif", folder + "/flaeche_wsp.tif");
    const double rasters = MillisecondsSince(start);
    long long columns = 0, rows = 0;
    RasterSize(folder + "/flaeche_tiefe.tif", &columns, &rows);
    std::printf("extent n=%d raster 1 m: %lld x %lld cells, rasters %.0f ms, triangulate %.0f ms, "
                "rasters / triangulate %.2f, mesh triangles %.0f ms (once per mesh)\n",
                nodes, columns, rows, rasters, triangulate, rasters / triangulate, meshTriangles);
}

// The nodes of the same area, loaded and triangulated, nothing more.
void TriangulateAlone(const std::string& folder) {
    TGewaesserAchseList axes;
    TProfilList profiles;
    LoadAchse(folder + "/achse.shp", &axes, 0);
    LoadProfiles(folder + "/profile.shp", &profiles, &axes, -9999.9, 9999.9, 0);
    TXYZList area;
    BuildBoundaryPolygon(&profiles, &area, 0);
    TNodeList nodes;
    TElementList elements;
    LoadDgm(folder + "/dgm.xyz", &nodes, &elements, &area, 0);
    Triangulate(&nodes, &elements, &area, 0);
}

// Peak resident size (bytes) of a child that runs work and exits.
double ChildPeakBytes(const std::function<void()>& work) {
    malloc_trim(0);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        try {
            work();
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Fail("a measuring child failed");
    }
    return usage.ru_maxrss * 1024.0;
}

void RunSize(int requested, const std::string& keep) {
    const TValley valley = ValleyOf(requested);
    const int nodes = valley.Columns * valley.Rows;
    // Named after the process too, so that runs at the same time do not meet.
    const std::string folder =
        keep.empty()
            ? (std::filesystem::temp_directory_path() /
               ("floodlib_bench_extent_" + std::to_string(getpid()) + "_" + std::to_string(nodes)))
                  .string()
            : keep + "/n" + std::to_string(nodes);
    std::filesystem::remove_all(folder);
    WriteValley(folder, valley);

    const double baseline = ChildPeakBytes([] {});
    const double peak = ChildPeakBytes([&] { RunComputation(folder); }) - baseline;
    const double mesh = ChildPeakBytes([&] { TriangulateAlone(folder); }) - baseline;
    TExtentTimes times;
    try {
        times = RunComputation(folder);
    } catch (...) {
        Fail("the computation ended with an error (exit code " + std::to_string(ReturnCode) + ")");
    }
    std::printf("extent n=%d traces=%d: total %.0f ms, load %.0f ms, triangulate %.0f ms, levels "
                "%.0f ms, contour %.0f ms, write %.0f ms\n",
                nodes, kTraces, times.Total, times.Load, times.Triangulate, times.Levels,
                times.Contour, times.Write);
    std::printf("extent n=%d ratios: (levels + contour) / triangulate %.2f, peak %.0f MB, mesh "
                "alone %.0f MB, peak / mesh %.2f, total %.2f us/node\n",
                nodes, (times.Levels + times.Contour) / times.Triangulate, peak / 1048576.0,
                mesh / 1048576.0, peak / mesh, 1000.0 * times.Total / nodes);
    std::fflush(stdout);
    const TExtentTimes three = RunComputation(folder, true);
    const double peakThree = ChildPeakBytes([&] { RunComputation(folder, true); }) - baseline;
    const double perEvent = (peakThree - peak) / 2;
    std::printf("extent n=%d events=3: total %.0f ms, one event %.0f ms, ratio %.2f, peak %.0f MB, "
                "per further event %.0f MB, per event / mesh %.2f\n",
                nodes, three.Total, times.Total, three.Total / times.Total, peakThree / 1048576.0,
                perEvent / 1048576.0, perEvent / mesh);
    try {
        TimeRasters(folder, nodes);
    } catch (...) {
        Fail("the rasters ended with an error (exit code " + std::to_string(ReturnCode) + ")");
    }
    std::fflush(stdout);
    if (keep.empty()) {
        std::filesystem::remove_all(folder);
    }
}

int Usage() {
    std::fprintf(stderr, "usage: bench_extent [--keep=<folder>] [--threads=<n>] [nodes ...] (100 "
                         "to 100000000 each)\n"
                         "       bench_extent --valley=<folder> <nodes>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // The progress log is dropped; warnings and errors stay visible.
    ProgressStream = std::fopen("/dev/null", "w");
    ErrorStream = stderr;
    const std::string valleyOption = "--valley=";
    bool valleyOnly = false;
    std::string valleyFolder;
    std::vector<int> sizes;
    std::string keep;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--keep=", 0) == 0) {
            keep = argument.substr(7);
            continue;
        }
        if (argument.rfind("--threads=", 0) == 0) {
            ThreadsOption = "-THREADS=" + argument.substr(10);
            // The mesh alone is built on as many threads as the computation.
            SetThreadCount(static_cast<int>(std::strtol(argument.c_str() + 10, nullptr, 10)));
            continue;
        }
        if (argument.compare(0, valleyOption.size(), valleyOption) == 0) {
            valleyOnly = true;
            valleyFolder = argument.substr(valleyOption.size());
            continue;
        }
        const long count = std::strtol(argument.c_str(), nullptr, 10);
        if (count < 100 || count > 100000000) {
            return Usage();
        }
        sizes.push_back(static_cast<int>(count));
    }
    if (valleyOnly) {
        if (valleyFolder.empty() || sizes.size() != 1) {
            return Usage();
        }
        WriteValley(valleyFolder, ValleyOf(sizes.front()));
        WriteParameterFile(valleyFolder);
        return 0;
    }
    if (sizes.empty()) {
        sizes = {250000, 1000000, 4000000};
    }
    // Each size in a child of its own, so that every size starts from this
    // small parent too.
    for (int size : sizes) {
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            RunSize(size, keep);
            std::fflush(nullptr);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            return 1;
        }
    }
    return 0;
}
