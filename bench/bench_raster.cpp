// Loads a terrain model of 1 000 000 cells as a GeoTIFF (Float32, tiled
// 256 x 256, DEFLATE, written through GDAL) and the same cells as an ESRI
// ASCII grid, timed in the same run: each with LoadDgm (duplicate removal
// included, the same work for both), and with its reader alone
// (LoadDgmRaster, LoadDgmGrd). Both files are written into a fresh
// temporary folder first. Prints the medians of five runs of each, the
// runs of the two files alternating, on one line:
//
//   load tif n=<nodes>: floodlib <ms> ms, asc <ms> ms, ratio <tif/asc>;
//     readers <ms> ms, <ms> ms, ratio <tif/asc>

#include "file/dgm_raster.h"
#include "floodlib.h"
#include "support/random.h"

#include <gdal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace floodlib;

namespace {

constexpr int kSide = 1000;       // cells per row and rows: 1 000 000 cells
constexpr double kCellSize = 1.0; // m
constexpr double kWest = 3500000.0, kSouth = 5871600.0;

// Heights in whole centimetres, so that both files hold the same values.
std::vector<float> MakeHeights() {
    TSampleRandom random(1000000);
    std::vector<float> heights;
    heights.reserve(kSide * kSide);
    for (int i = 0; i < kSide * kSide; ++i)
        heights.push_back(static_cast<float>(100.0 + random.Between(0, 5000) * 0.01));
    return heights;
}

[[noreturn]] void Fail(const std::string& name) {
    std::fprintf(stderr, "cannot write %s\n", name.c_str());
    std::exit(1);
}

void WriteAsc(const std::string& name, const std::vector<float>& heights) {
    FILE* file = std::fopen(name.c_str(), "w");
    if (file == nullptr)
        Fail(name);
    std::fprintf(file,
                 "ncols %d\nnrows %d\nxllcorner %.2f\nyllcorner %.2f\ncellsize %.2f\n"
                 "nodata_value -9999\n",
                 kSide, kSide, kWest, kSouth, kCellSize);
    for (int i = 0; i < kSide * kSide; ++i)
        std::fprintf(file, i % kSide == kSide - 1 ? "%.2f\n" : "%.2f ", heights[i]);
    std::fclose(file);
}

void WriteTif(const std::string& name, const std::vector<float>& heights) {
    GDALAllRegister();
    const char* const options[] = {"TILED=YES", "BLOCKXSIZE=256", "BLOCKYSIZE=256",
                                   "COMPRESS=DEFLATE", nullptr};
    GDALDatasetH dataset = GDALCreate(GDALGetDriverByName("GTiff"), name.c_str(), kSide, kSide, 1,
                                      GDT_Float32, const_cast<char**>(options));
    if (dataset == nullptr)
        Fail(name);
    double transform[6] = {kWest, kCellSize, 0.0, kSouth + kSide * kCellSize, 0.0, -kCellSize};
    GDALSetGeoTransform(dataset, transform);
    std::vector<float> cells = heights;
    const bool written = GDALRasterIO(GDALGetRasterBand(dataset, 1), GF_Write, 0, 0, kSide, kSide,
                                      cells.data(), kSide, kSide, GDT_Float32, 0, 0) == CE_None;
    GDALClose(dataset);
    if (!written)
        Fail(name);
}

using TLoad = std::function<void(const std::string&, TNodeList*)>;

double LoadMs(const TLoad& load, const std::string& name, size_t* nodes) {
    TNodeList list;
    const auto start = std::chrono::steady_clock::now();
    load(name, &list);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    *nodes = list.size();
    return ms;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Medians of five loads of each file (the GeoTIFF with loadTif, the grid
// with loadAsc), the two alternating after one untimed load each, so that
// both meet the same state of memory and caches.
std::pair<double, double> MedianLoadMs(const TLoad& loadTif, const std::string& tif,
                                       const TLoad& loadAsc, const std::string& asc,
                                       size_t* tifNodes, size_t* ascNodes) {
    LoadMs(loadTif, tif, tifNodes);
    LoadMs(loadAsc, asc, ascNodes);
    std::vector<double> tifMs, ascMs;
    for (int run = 0; run < 5; ++run) {
        tifMs.push_back(LoadMs(loadTif, tif, tifNodes));
        ascMs.push_back(LoadMs(loadAsc, asc, ascNodes));
    }
    return {Median(tifMs), Median(ascMs)};
}

void LoadWithLoadDgm(const std::string& name, TNodeList* nodes) {
    TElementList elements;
    LoadDgm(name, nodes, &elements, nullptr, 0);
}

} // namespace

int main() {
    ProgressStream = std::fopen("/dev/null", "w");
    ErrorStream = stderr;
    char pattern[] = "/tmp/bench_raster_XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = pattern;
    const std::vector<float> heights = MakeHeights();
    WriteAsc(folder + "/dgm.asc", heights);
    WriteTif(folder + "/dgm.tif", heights);
    size_t fromTif = 0, fromAsc = 0, readTif = 0, readAsc = 0;
    const std::string tif = folder + "/dgm.tif", asc = folder + "/dgm.asc";
    const auto loads = MedianLoadMs(LoadWithLoadDgm, tif, LoadWithLoadDgm, asc, &fromTif, &fromAsc);
    const auto readers = MedianLoadMs(
        [](const std::string& name, TNodeList* nodes) { LoadDgmRaster(name, nodes, nullptr, 0); },
        tif, [](const std::string& name, TNodeList* nodes) { LoadDgmGrd(name, nodes, nullptr, 0); },
        asc, &readTif, &readAsc);
    if (fromTif != fromAsc || readTif != readAsc)
        std::fprintf(stderr, "the GeoTIFF gave %zu nodes, the grid %zu\n", fromTif, fromAsc);
    std::printf("load tif n=%zu: floodlib %.0f ms, asc %.0f ms, ratio %.2f; readers %.0f ms, %.0f "
                "ms, ratio %.2f\n",
                fromTif, loads.first, loads.second, loads.first / loads.second, readers.first,
                readers.second, readers.first / readers.second);
    std::filesystem::remove_all(folder);
    return 0;
}
