// Joins a river axis cut into pieces, stored in shuffled order with about
// half of them reversed, as axis files of other projects come, and prints
// the time of JoinAxisPieces for each piece count, once for one river and
// once for rivers of 50 pieces each (whose joined axes the search passes
// again and again):
//
//   join axis pieces=<n>: <ms> ms
//   join axis pieces=<n> rivers=<n / 50>: <ms> ms
//
// Piece counts: the arguments, or 1000, 2000 and 8000.
//
// Then loads with LoadAchse, from an arc shapefile written with shapelib
// into a fresh temporary folder, 8 000 and 80 000 pieces in two halves:
// piece k of the first half meets only piece k of the second, every third
// of those reversed, so each pair's ends lie half the file apart:
//
//   load axis pieces=<n> apart: <ms> ms, <axes> axes
//
// The progress log is off for this line: with a log, the join's counter
// writes a line for every 100th pair that testing pair after pair would
// test, about n³ / 1600 lines here, and the time is that of writing them.

#include "floodlib.h"
#include "support/random.h"
#include "support/shape_fixture.h"

#include <shapefil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace floodlib;

namespace {

constexpr int kVerticesPerPiece = 6;
constexpr int kPiecesPerRiver = 50;

using TPiece = std::vector<std::pair<int, int>>;

// Meandering lines of pieces that share their end vertices (cm); a new
// river starts 10 m beside the last one's end after every riverLength pieces.
std::vector<TPiece> MakePieces(int count, int riverLength, TSampleRandom* random) {
    std::vector<TPiece> pieces(count);
    int x = 350000000, y = 587000000;
    for (size_t p = 0; p < pieces.size(); ++p) {
        TPiece& piece = pieces[p];
        if (p > 0 && p % riverLength == 0)
            y += 1000;
        piece.emplace_back(x, y);
        for (int k = 1; k < kVerticesPerPiece; ++k) {
            x += random->Between(500, 1500);
            y += random->Between(-800, 800);
            piece.emplace_back(x, y);
        }
    }
    std::shuffle(pieces.begin(), pieces.end(), *random);
    for (TPiece& piece : pieces)
        if (random->Between(0, 1) == 1)
            std::reverse(piece.begin(), piece.end());
    return pieces;
}

// Milliseconds of joining count pieces; the rivers left are in *axesLeft.
double JoinMs(int count, int riverLength, size_t* axesLeft) {
    TSampleRandom random(static_cast<uint64_t>(count));
    const std::vector<TPiece> pieces = MakePieces(count, riverLength, &random);
    TGewaesserAchseList axes;
    for (const TPiece& piece : pieces) {
        auto axis = std::make_unique<TGewaesserAchse>();
        for (const auto& vertex : piece)
            axis->AddPoint(vertex.first, vertex.second, 0);
        axes.push_back(axis.release());
    }
    const auto start = std::chrono::steady_clock::now();
    JoinAxisPieces(&axes, 0);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    *axesLeft = axes.size();
    return ms;
}

// Pair k: a piece of three vertices (m) and a piece of two from its end,
// 100 m east of pair k - 1, the second piece reversed for every third pair.
void WriteApartPieces(const std::string& base, int count) {
    const int pairs = count / 2;
    std::vector<TFixtureShape> firsts, seconds;
    for (int k = 0; k < pairs; ++k) {
        const double x = 3500000.0 + 100.0 * k, y = 5870000.0 + (k % 7);
        firsts.push_back({{{x, y}, {x + 40.0, y + 3.25}, {x + 80.0, y}}});
        TFixturePart second = {{x + 80.0, y}, {x + 95.0, y - 4.5}};
        if (k % 3 == 0)
            std::reverse(second.begin(), second.end());
        seconds.push_back({second});
    }
    firsts.insert(firsts.end(), seconds.begin(), seconds.end());
    DBFHandle dbf = CreateFixtureTable(base + ".dbf", {{"ID", FTInteger, 9, 0}});
    if (!WriteFixtureShapes(base + ".shp", SHPT_ARC, firsts) || dbf == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", base.c_str());
        std::exit(1);
    }
    for (size_t i = 0; i < firsts.size(); ++i)
        DBFWriteIntegerAttribute(dbf, static_cast<int>(i), 0, static_cast<int>(i));
    DBFClose(dbf);
}

// Writes count pieces into folder and prints the time of loading them.
void LoadApart(const std::string& folder, int count) {
    const std::string base = folder + "/achse" + std::to_string(count);
    WriteApartPieces(base, count);
    FILE* log = ProgressStream;
    ProgressStream = nullptr;
    TGewaesserAchseList axes;
    const auto start = std::chrono::steady_clock::now();
    LoadAchse(base + ".shp", &axes, 0);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ProgressStream = log;
    std::printf("load axis pieces=%d apart: %.0f ms, %zu axes\n", count, ms, axes.size());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    ProgressStream = std::fopen("/dev/null", "w");
    ErrorStream = stderr;
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts = {1000, 2000, 8000};
    for (int count : counts) {
        size_t left = 0;
        const double one = JoinMs(count, count, &left);
        std::printf("join axis pieces=%d: %.0f ms\n", count, one);
        const double many = JoinMs(count, kPiecesPerRiver, &left);
        std::printf("join axis pieces=%d rivers=%zu: %.0f ms\n", count, left, many);
        std::fflush(stdout);
    }
    char pattern[] = "/tmp/bench_join_XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    for (int count : {8000, 80000})
        LoadApart(pattern, count);
    std::filesystem::remove_all(pattern);
    ProgressStream = nullptr;
    return 0;
}
