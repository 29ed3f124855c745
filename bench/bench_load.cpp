// Loads a terrain model of 1 000 000 points as XYZ text and as a point
// shapefile with LoadDgm (duplicate removal included) and compares each with
// the least work of the same read, timed in the same run: the text read line
// by line and parsed with strtod into a plain array, and every shape record
// read with SHPReadObject into a plain array. Both files are written into a
// fresh temporary folder first. Prints the median of three runs:
//
//   load <format> n=<nodes>: floodlib <ms> ms, floor <ms> ms, ratio <floodlib/floor>

#include "floodlib.h"
#include "support/random.h"
#include "support/shape_fixture.h"

#include <shapefil.h>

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

constexpr int kSide = 1000;      // points per row and rows: 1 000 000 points
constexpr double kSpacing = 2.0; // m
constexpr double kOriginX = 3500000.0, kOriginY = 5871600.0;

struct TBenchPoint {
    double X;
    double Y;
    double Z;
};

// A jittered lattice: pairwise different points, whole centimetres.
std::vector<TBenchPoint> MakePoints() {
    TSampleRandom random(1000000);
    std::vector<TBenchPoint> points;
    points.reserve(kSide * kSide);
    for (int row = 0; row < kSide; ++row) {
        for (int col = 0; col < kSide; ++col) {
            const double x = kOriginX + col * kSpacing + 0.2 + random.Between(0, 160) * 0.01;
            const double y = kOriginY + row * kSpacing + 0.2 + random.Between(0, 160) * 0.01;
            points.push_back({x, y, 100.0 + random.Between(0, 5000) * 0.01});
        }
    }
    return points;
}

void WriteXyz(const std::string& name, const std::vector<TBenchPoint>& points) {
    FILE* file = std::fopen(name.c_str(), "w");
    std::fputs("X Y Z\n", file);
    for (const TBenchPoint& p : points)
        std::fprintf(file, "%.2f %.2f %.2f\n", p.X, p.Y, p.Z);
    std::fclose(file);
}

// POINTZ with an ID column: the heights are the points' own.
void WriteShape(const std::string& base, const std::vector<TBenchPoint>& points) {
    std::vector<TFixtureShape> shapes;
    for (const TBenchPoint& p : points)
        shapes.push_back({{{p.X, p.Y, p.Z}}});
    DBFHandle dbf = CreateFixtureTable(base + ".dbf", {{"ID", FTInteger, 9, 0}});
    if (!WriteFixtureShapes(base + ".shp", SHPT_POINTZ, shapes) || dbf == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", base.c_str());
        std::exit(1);
    }
    for (size_t i = 0; i < points.size(); ++i)
        DBFWriteIntegerAttribute(dbf, static_cast<int>(i), 0, static_cast<int>(i));
    DBFClose(dbf);
}

std::vector<TBenchPoint> FloorXyz(const std::string& name) {
    std::vector<TBenchPoint> points;
    FILE* file = std::fopen(name.c_str(), "r");
    char line[999];
    std::fgets(line, sizeof line, file);
    while (std::fgets(line, sizeof line, file) != nullptr) {
        char* end = nullptr;
        TBenchPoint p;
        p.X = std::strtod(line, &end);
        p.Y = std::strtod(end, &end);
        p.Z = std::strtod(end, &end);
        points.push_back(p);
    }
    std::fclose(file);
    return points;
}

std::vector<TBenchPoint> FloorShp(const std::string& name) {
    std::vector<TBenchPoint> points;
    SHPHandle shp = SHPOpen(name.c_str(), "rb");
    int count = 0;
    SHPGetInfo(shp, &count, nullptr, nullptr, nullptr);
    for (int i = 0; i < count; ++i) {
        SHPObject* object = SHPReadObject(shp, i);
        points.push_back({object->padfX[0], object->padfY[0], object->padfZ[0]});
        SHPDestroyObject(object);
    }
    SHPClose(shp);
    return points;
}

// Median milliseconds of three runs of work.
double MedianMs(const std::function<void()>& work) {
    std::vector<double> ms;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[1];
}

void Compare(const char* format, const std::string& name,
             const std::function<std::vector<TBenchPoint>(const std::string&)>& floor) {
    size_t loaded = 0;
    const double library = MedianMs([&] {
        TNodeList nodes;
        TElementList elements;
        LoadDgm(name, &nodes, &elements, nullptr, 0);
        loaded = nodes.size();
    });
    size_t read = 0;
    const double least = MedianMs([&] { read = floor(name).size(); });
    if (read != loaded)
        std::fprintf(stderr, "the floor read %zu points, floodlib %zu\n", read, loaded);
    std::printf("load %s n=%zu: floodlib %.0f ms, floor %.0f ms, ratio %.2f\n", format, loaded,
                library, least, library / least);
}

} // namespace

int main() {
    ProgressStream = std::fopen("/dev/null", "w");
    ErrorStream = stderr;
    char pattern[] = "/tmp/bench_load_XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = pattern;
    const std::vector<TBenchPoint> points = MakePoints();
    WriteXyz(folder + "/dgm.xyz", points);
    WriteShape(folder + "/dgm", points);
    Compare("xyz", folder + "/dgm.xyz", FloorXyz);
    Compare("shp", folder + "/dgm.shp", FloorShp);
    std::filesystem::remove_all(folder);
    return 0;
}
