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

#include "floodlib.h"
#include "support/random.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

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
    ProgressStream = nullptr;
    return 0;
}
