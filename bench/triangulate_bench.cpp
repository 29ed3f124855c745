// Triangulates the same node sets with floodlib's Triangulate and with CGAL's
// Delaunay_triangulation_2 and prints, per set, the median time of five runs
// of the triangulation alone, the runs of the two alternating, and the memory
// per node of a child process that builds the input structure and
// triangulates once.
//
//   bench_triangulate                    the four standard sets
//   bench_triangulate uniform-10000000   one set: uniform-<n> or grid-<n>

#include "report/report.h"
#include "support/random.h"
#include "tri/tri.h"
#include "xy/elements.h"
#include "xy/nodes.h"

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace floodlib;

namespace {

using TKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using TDelaunay = CGAL::Delaunay_triangulation_2<TKernel>;
using TPlaces = std::vector<std::pair<int, int>>;

// The box of the sets, cm: 1500 m x 2400 m at x 3 500 000 m, y 5 871 600 m.
constexpr int kOriginX = 350000000;
constexpr int kOriginY = 587160000;
constexpr int kWidth = 150000;
constexpr int kHeight = 240000;
constexpr int kGridSpacing = 100;
constexpr int kRuns = 5;

struct TSet {
    std::string Name;
    bool Grid;
    int Count;
};

// Distinct uniform places: repeated ones are drawn again until none is left.
TPlaces UniformPlaces(int count) {
    TSampleRandom random(20261221);
    auto draw = [&random] {
        return std::make_pair(kOriginX + random.Between(0, kWidth - 1),
                              kOriginY + random.Between(0, kHeight - 1));
    };
    TPlaces places(count);
    std::generate(places.begin(), places.end(), draw);
    for (;;) {
        std::vector<std::pair<std::pair<int, int>, int>> sorted(count);
        for (int i = 0; i < count; ++i) {
            sorted[i] = {places[i], i};
        }
        std::sort(sorted.begin(), sorted.end());
        bool repeated = false;
        for (int i = 1; i < count; ++i) {
            if (sorted[i].first == sorted[i - 1].first) {
                places[sorted[i].second] = draw();
                repeated = true;
            }
        }
        if (!repeated) {
            return places;
        }
    }
}

// Rows of a square grid with 1 m spacing, the last row filled only in part.
TPlaces GridPlaces(int count) {
    int columns = 1;
    while ((columns + 1) * (columns + 1) <= count) {
        ++columns;
    }
    TPlaces places;
    places.reserve(count);
    for (int i = 0; i < count; ++i) {
        places.push_back(
            {kOriginX + (i % columns) * kGridSpacing, kOriginY + (i / columns) * kGridSpacing});
    }
    return places;
}

// A cleared list: a new one would keep the origin in its box.
void FillNodes(TNodeList* nodes, const TPlaces& places) {
    nodes->Clear();
    int nr = 1;
    for (const auto& place : places) {
        nodes->Add(new TNode(nr++, place.first, place.second, 0, kNoWsp));
    }
}

std::vector<TKernel::Point_2> CgalPoints(const TPlaces& places) {
    std::vector<TKernel::Point_2> points;
    points.reserve(places.size());
    for (const auto& place : places) {
        points.emplace_back(place.first, place.second);
    }
    return points;
}

double Milliseconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - start;
    return spent.count();
}

double FloodlibMilliseconds(const TPlaces& places) {
    TNodeList nodes;
    TElementList elements;
    FillNodes(&nodes, places);
    const double spent = Milliseconds([&] { Triangulate(&nodes, &elements, nullptr, 0); });
    if (elements.size() != 2 * places.size() + 2) {
        std::fprintf(stderr, "floodlib made %zu elements for %zu nodes\n", elements.size(),
                     places.size());
    }
    return spent;
}

double CgalMilliseconds(const TPlaces& places) {
    const std::vector<TKernel::Point_2> points = CgalPoints(places);
    TDelaunay delaunay;
    return Milliseconds([&] { delaunay.insert(points.begin(), points.end()); });
}

double MedianOf(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The median times of kRuns runs of each, the runs of the two alternating,
// so that on a shared machine both medians come from the same stretch of
// time.
std::pair<double, double> AlternatingMedians(const std::function<double()>& first,
                                             const std::function<double()>& second) {
    std::vector<double> firstTimes, secondTimes;
    for (int i = 0; i < kRuns; ++i) {
        firstTimes.push_back(first());
        secondTimes.push_back(second());
    }
    return {MedianOf(firstTimes), MedianOf(secondTimes)};
}

// Peak resident size (bytes) of a child that runs work and exits. The heap
// freed by earlier sets goes back to the system first, so that the child
// does not reuse pages that are resident already.
double ChildPeakBytes(const std::function<void()>& work) {
    malloc_trim(0);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        work();
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return usage.ru_maxrss * 1024.0;
}

void RunSet(const TSet& set) {
    const TPlaces places = set.Grid ? GridPlaces(set.Count) : UniformPlaces(set.Count);
    const double n = static_cast<double>(places.size());
    // The forked process starts with what the parent holds; an idle child
    // measures that part, which both triangulations share.
    const double baseline = ChildPeakBytes([] {});
    const double floodlibBytes = ChildPeakBytes([&] {
        TNodeList nodes;
        TElementList elements;
        FillNodes(&nodes, places);
        Triangulate(&nodes, &elements, nullptr, 0);
    });
    const double cgalBytes = ChildPeakBytes([&] {
        const std::vector<TKernel::Point_2> points = CgalPoints(places);
        TDelaunay delaunay;
        delaunay.insert(points.begin(), points.end());
    });
    const auto [floodlibMs, cgalMs] = AlternatingMedians(
        [&] { return FloodlibMilliseconds(places); }, [&] { return CgalMilliseconds(places); });
    std::printf("triangulate %s n=%zu: floodlib %.1f ms, cgal %.1f ms, ratio %.2f, floodlib %.0f "
                "B/node, cgal %.0f B/node\n",
                set.Name.c_str(), places.size(), floodlibMs, cgalMs, floodlibMs / cgalMs,
                (floodlibBytes - baseline) / n, (cgalBytes - baseline) / n);
    std::fflush(stdout);
}

bool ParseSet(const std::string& name, TSet* set) {
    for (const char* kind : {"uniform-", "grid-"}) {
        const std::string prefix = kind;
        if (name.compare(0, prefix.size(), prefix) == 0) {
            const long count = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
            if (count < 3 || count > 100000000) {
                return false;
            }
            *set = {name, prefix == "grid-", static_cast<int>(count)};
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    FILE* silent = std::fopen("/dev/null", "w");
    ProgressStream = silent;
    ErrorStream = stderr;
    std::vector<TSet> sets;
    if (argc > 1) {
        TSet set;
        if (!ParseSet(argv[1], &set)) {
            std::fprintf(stderr, "usage: %s [uniform-<n> | grid-<n>]\n", argv[0]);
            return 2;
        }
        sets.push_back(set);
    } else {
        for (const char* name :
             {"uniform-156249", "grid-156249", "uniform-1000000", "grid-1000000"}) {
            TSet set;
            ParseSet(name, &set);
            sets.push_back(set);
        }
    }
    for (const TSet& set : sets) {
        RunSet(set);
    }
    std::fclose(silent);
    return 0;
}
