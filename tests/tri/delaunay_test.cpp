#include "tri/delaunay.h"

#include "support/lattice_circle.h"
#include "support/random.h"
#include "support/threads.h"
#include "tri/sites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace floodlib {

namespace {

using TPlaces = std::vector<std::pair<int, int>>;

// The sites of places inside the square of four corners margin beyond their
// box; the corners' ids lie among the others' (first, a third and two thirds
// on, last).
struct TSiteSet {
    std::vector<TSite> Sites;
    int Corners[4] = {-1, -1, -1, -1};
};

TSiteSet InSquare(const TPlaces& places, int left, int bottom, int side) {
    const std::pair<int, int> corners[4] = {
        {left, bottom}, {left, bottom + side}, {left + side, bottom + side}, {left + side, bottom}};
    const size_t n = places.size();
    const size_t cornerAt[4] = {0, n / 3 + 1, 2 * n / 3 + 2, n + 3};
    TSiteSet set;
    size_t next = 0;
    for (size_t id = 0; id < places.size() + 4; ++id) {
        const size_t* corner = std::find(cornerAt, cornerAt + 4, id);
        const bool isCorner = corner != cornerAt + 4;
        const auto& place = isCorner ? corners[corner - cornerAt] : places[next++];
        if (isCorner) {
            set.Corners[corner - cornerAt] = int(id);
        }
        set.Sites.push_back({place.first, place.second, int(id) + 1, unsigned(id), isCorner});
    }
    return set;
}

TSiteSet WithCorners(const TPlaces& places, int margin) {
    int minX = places.empty() ? 0 : places[0].first, maxX = minX;
    int minY = places.empty() ? 0 : places[0].second, maxY = minY;
    for (const auto& place : places) {
        minX = std::min(minX, place.first);
        maxX = std::max(maxX, place.first);
        minY = std::min(minY, place.second);
        maxY = std::max(maxY, place.second);
    }
    const int side = std::max(maxX - minX, maxY - minY) + 2 * margin;
    return InSquare(places, minX - margin, minY - margin, side);
}

TPlaces Distinct(const TPlaces& places) {
    std::set<std::pair<int, int>> seen;
    TPlaces distinct;
    for (const auto& place : places) {
        if (seen.insert(place).second) {
            distinct.push_back(place);
        }
    }
    return distinct;
}

TPlaces Uniform(int count, int x0, int y0, int width, int height, uint64_t seed) {
    TSampleRandom random(seed);
    TPlaces places;
    for (int i = 0; i < count; ++i) {
        places.push_back({x0 + random.Between(0, width - 1), y0 + random.Between(0, height - 1)});
    }
    return Distinct(places);
}

TPlaces Grid(int columns, int rows, int spacing, int jitter, uint64_t seed) {
    TSampleRandom random(seed);
    TPlaces places;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            places.push_back({column * spacing + random.Between(-jitter, jitter),
                              row * spacing + random.Between(-jitter, jitter)});
        }
    }
    return Distinct(places);
}

// Dense clusters of different sizes in a sparse background.
TPlaces Clusters(uint64_t seed) {
    TSampleRandom random(seed);
    TPlaces places = Uniform(400, 0, 0, 900000, 600000, seed + 1);
    const int centres[5][3] = {{120000, 80000, 3000},
                               {450000, 300000, 20000},
                               {455000, 310000, 500},
                               {800000, 550000, 60000},
                               {300000, 500000, 9000}};
    for (const auto& centre : centres) {
        for (int i = 0; i < 2500; ++i) {
            const double angle = 6.283185307179586 * random.Uniform();
            const double radius = centre[2] * std::sqrt(random.Uniform());
            places.push_back({centre[0] + int(radius * std::cos(angle)),
                              centre[1] + int(radius * std::sin(angle))});
        }
    }
    return Distinct(places);
}

// Sites along a few rows, columns and a diagonal, some evenly spaced.
TPlaces Lines() {
    TPlaces places;
    for (int row = 0; row < 6; ++row) {
        for (int x = 0; x < 60000; x += 40 + (row % 2) * (x % 7) * 13) {
            places.push_back({x, row * 7000});
        }
    }
    for (int column = 1; column < 4; ++column) {
        for (int y = 35; y < 35000; y += 50) {
            places.push_back({column * 15000 + 7, y});
        }
    }
    for (int k = 1; k < 700; ++k) {
        places.push_back({61000 + 40 * k, 50 * k});
    }
    return Distinct(places);
}

// Integer points on circles of radius 5^k around a few centres, with their
// mirror images, in a sparse lattice: many empty circles hold five or more
// sites.
TPlaces Rings() {
    TPlaces places;
    const int centres[4][2] = {{0, 0}, {1300, 300}, {2600, -410}, {3900, 120}};
    for (int k = 1; k <= 4; ++k) {
        for (int j = 0; j <= 2 * k; ++j) {
            const auto [re, im] = LatticeCirclePoint(k, j);
            for (const auto& centre : centres) {
                for (int mirror = 0; mirror < 4; ++mirror) {
                    places.push_back({centre[0] + int(mirror % 2 == 0 ? re : -re),
                                      centre[1] + int(mirror < 2 ? im : -im)});
                }
            }
        }
    }
    for (const auto& place : Grid(90, 30, 50, 0, 5)) {
        places.push_back({place.first - 600, place.second - 700});
    }
    return Distinct(places);
}

// Empty circles of radius 125 with 28 integer points on each, in a dense
// grid, wider than a strip's halo: their fans fall to the seams.
TPlaces EmptyRings() {
    const int centres[3][2] = {{260, 300}, {610, 280}, {1005, 330}};
    const auto inside = [&](int x, int y) {
        for (const auto& centre : centres) {
            const int64_t dx = x - centre[0], dy = y - centre[1];
            if (dx * dx + dy * dy <= 135 * 135) {
                return true;
            }
        }
        return false;
    };
    TPlaces places;
    for (const auto& place : Grid(125, 61, 10, 0, 1)) {
        if (!inside(place.first, place.second)) {
            places.push_back(place);
        }
    }
    for (int j = 0; j <= 6; ++j) {
        const auto [re, im] = LatticeCirclePoint(3, j);
        for (const auto& centre : centres) {
            for (int mirror = 0; mirror < 4; ++mirror) {
                places.push_back({centre[0] + int(mirror % 2 == 0 ? re : -re),
                                  centre[1] + int(mirror < 2 ? im : -im)});
            }
        }
    }
    return Distinct(places);
}

// Co-circular diamonds 80 wide in a square 4096 times 20 wide, so that the
// strips' columns are 20 wide and start at multiples of 20: in bands shifted
// by 0 to 60, a diamond's left or right corner lies at the first x of every
// column, and in bands shifted by one less, at the last. With a halo of one
// column, the circles of diamonds at a strip's core end just beyond its
// sites, through the corner of a diamond that the strip does not hold.
TPlaces Diamonds() {
    TPlaces places;
    const int shifts[8] = {0, 20, 40, 60, -1, 19, 39, 59};
    for (int band = 0; band < 8; ++band) {
        for (int row = 0; row < 4; ++row) {
            const int y = 5000 + 10000 * band + 40 * row;
            for (int x = shifts[band] + 40 * (row % 2); x < 81919; x += 80) {
                if (x > 0) {
                    places.push_back({x, y});
                }
            }
        }
    }
    return places;
}

using TTriangles = std::vector<std::array<int, 3>>;

// The mesh's triangles as site ids, each from its smallest id on, sorted.
TTriangles TrianglesOf(const TDelaunayMesh& mesh) {
    TTriangles triangles;
    for (int h = 0; h < 3 * mesh.TriangleCount(); h += 3) {
        std::array<int, 3> ids = {mesh.Start(h), mesh.Start(h + 1), mesh.Start(h + 2)};
        std::rotate(ids.begin(), std::min_element(ids.begin(), ids.end()), ids.end());
        triangles.push_back(ids);
    }
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

// Every half-edge's twin runs the other way along the same side and has it
// as its twin; only the four sides of the square have none.
testing::AssertionResult TwinsMatch(const TDelaunayMesh& mesh) {
    int outline = 0;
    for (int h = 0; h < 3 * mesh.TriangleCount(); ++h) {
        const int twin = mesh.Twin(h);
        if (twin < 0) {
            ++outline;
            continue;
        }
        if (twin >= 3 * mesh.TriangleCount() || mesh.Twin(twin) != h ||
            mesh.Start(twin) != mesh.Start(TDelaunayMesh::Next(h)) ||
            mesh.Start(TDelaunayMesh::Next(twin)) != mesh.Start(h)) {
            return testing::AssertionFailure() << "half-edge " << h << " and its twin differ";
        }
    }
    if (outline != 4) {
        return testing::AssertionFailure() << outline << " half-edges without a twin";
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult SameTriangles(const TTriangles& expected, const TTriangles& made) {
    if (expected.size() != made.size()) {
        return testing::AssertionFailure()
               << expected.size() << " triangles expected, " << made.size() << " made";
    }
    const auto differs = std::mismatch(expected.begin(), expected.end(), made.begin());
    if (differs.first != expected.end()) {
        const auto& t = *differs.first;
        return testing::AssertionFailure()
               << "triangle " << t[0] << " " << t[1] << " " << t[2] << " missing or differs";
    }
    return testing::AssertionSuccess();
}

struct TStripCase {
    std::string Name;
    std::function<TSiteSet()> Sites;
};

TStripCase Case(const std::string& name, std::function<TPlaces()> places, int margin) {
    return {name, [=] { return WithCorners(places(), margin); }};
}

std::ostream& operator<<(std::ostream& out, const TStripCase& c) {
    return out << c.Name;
}

class StripMesh : public testing::TestWithParam<TStripCase> {};

// In any number of strips, on any number of threads, the mesh has the
// triangles of the one built by inserting the sites one by one.
TEST_P(StripMesh, HasTheTrianglesOfTheSequentialBuild) {
    const TStripCase& c = GetParam();
    const TSiteSet set = c.Sites();
    const TDelaunayMesh sequential(set.Sites, set.Corners, 1);
    ASSERT_FALSE(sequential.FromStrips);
    const TTriangles expected = TrianglesOf(sequential);
    ASSERT_EQ(expected.size(), 2 * (set.Sites.size() - 4) + 2);
    for (const int threads : {1, 2, 8}) {
        const TThreads scope(threads);
        for (const int strips : {2, 3, 8, 21}) {
            for (const double halo : {0.0, kStripHaloSpacings}) {
                SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(strips) +
                             " strips, halo " + std::to_string(halo));
                const TDelaunayMesh mesh(set.Sites, set.Corners, strips, halo);
                EXPECT_TRUE(mesh.FromStrips);
                EXPECT_TRUE(TwinsMatch(mesh));
                EXPECT_TRUE(SameTriangles(expected, TrianglesOf(mesh)));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sites, StripMesh,
    testing::Values(
        Case(
            "Uniform", [] { return Uniform(12000, 0, 0, 100000, 70000, 3); }, 50),
        Case(
            "Grid", [] { return Grid(110, 90, 10, 0, 1); }, 10),
        Case(
            "JitteredGrid", [] { return Grid(100, 100, 100, 3, 7); }, 235),
        Case(
            "Clusters", [] { return Clusters(11); }, 1000),
        Case(
            "Lines", [] { return Lines(); }, 35),
        Case(
            "Rings", [] { return Rings(); }, 5),
        Case(
            "EmptyRings", [] { return EmptyRings(); }, 15),
        Case(
            "Negative", [] { return Uniform(9000, -2000000, -700000, 1500000, 900000, 5); }, 1),
        Case(
            "WideSpan",
            [] { return Uniform(6000, -400000000, -300000000, 900000000, 500000000, 9); }, 2),
        Case(
            "FewPerStrip", [] { return Uniform(400, 10, 20, 9000, 4000, 19); }, 3),
        Case(
            "VeryFewPerStrip", [] { return Uniform(45, 10, 20, 900, 400, 13); }, 3),
        Case(
            "FewerThanStrips", [] { return Uniform(9, -50, -50, 100, 100, 17); }, 1),
        TStripCase{"Diamonds", [] { return InSquare(Diamonds(), 0, 0, 81919); }}),
    [](const testing::TestParamInfo<TStripCase>& param) { return param.param.Name; });

// Large sets are built in a strip per thread, with the same triangles; with
// one thread the sites are inserted one by one.
TEST(StripMeshDefault, LargeSetsAreBuiltInStripsOnSeveralThreads) {
    const TSiteSet set = WithCorners(Uniform(205000, -30000, 10000, 600000, 500000, 23), 7);
    ASSERT_GE(set.Sites.size(), 200000u);
    TTriangles expected;
    {
        const TThreads scope(1);
        const TDelaunayMesh mesh(set.Sites, set.Corners);
        EXPECT_FALSE(mesh.FromStrips);
        expected = TrianglesOf(mesh);
    }
    const TThreads scope(8);
    const TDelaunayMesh mesh(set.Sites, set.Corners);
    EXPECT_TRUE(mesh.FromStrips);
    // The strips keep all but the triangles at the outline and a few at the
    // seams.
    EXPECT_GT(mesh.RestSites, 4u);
    EXPECT_LT(mesh.RestSites, set.Sites.size() / 100);
    EXPECT_TRUE(TwinsMatch(mesh));
    EXPECT_TRUE(SameTriangles(expected, TrianglesOf(mesh)));
}

// Small sets are inserted one by one, and so are the corners alone.
TEST(StripMeshDefault, SmallSetsAndTheCornersAloneAreInsertedOneByOne) {
    const TThreads scope(8);
    const TSiteSet small = WithCorners(Uniform(3000, 0, 0, 5000, 5000, 29), 4);
    EXPECT_FALSE(TDelaunayMesh(small.Sites, small.Corners).FromStrips);
    const TSiteSet corners = WithCorners({}, 10);
    const TDelaunayMesh mesh(corners.Sites, corners.Corners, 8);
    EXPECT_FALSE(mesh.FromStrips);
    EXPECT_EQ(mesh.TriangleCount(), 2);
    EXPECT_TRUE(TwinsMatch(mesh));
}

} // namespace

} // namespace floodlib
