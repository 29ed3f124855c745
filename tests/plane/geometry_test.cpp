#include "plane/geometry.h"

#include "support/capture.h"
#include "support/lattice_circle.h"
#include "support/random.h"
#include "support/reports.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace floodlib {

namespace {

// Runs call, which must end in a critical error, and checks the whole block.
template <class Call>
void ExpectCriticalError(Call call, const std::string& file, int line, const std::string& message) {
    TCapturedReports reports;
    EXPECT_THROW(call(), std::runtime_error);
    EXPECT_EQ(reports.ErrorText(), CriticalBlock(file, line, message));
    EXPECT_EQ(ReturnCode, 2);
}

struct TCrossCase {
    long double X1, Y1, X2, Y2, X3, Y3;
    long double Expected;
};

TEST(CrossProduct, GivesTwiceTheSignedArea) {
    const TCrossCase cases[] = {
        {0, 0, 1, 0, 0, 1, 1},
        {0, 0, 0, 1, 1, 0, -1},
        {0, 0, 1, 1, 3, 3, 0},
        {2, 1, 6, 1, 4, 5, 16},
        // Products near 4e18 whose difference is -1: exact only with a
        // 64-bit mantissa (a double is 512 apart there).
        {0, 0, 2000000000, 1999999999, 1999999999, 1999999998, -1},
    };
    for (const TCrossCase& c : cases) {
        EXPECT_EQ(CrossProduct(c.X1, c.Y1, c.X2, c.Y2, c.X3, c.Y3), c.Expected)
            << c.X2 << "," << c.Y2 << " " << c.X3 << "," << c.Y3;
    }
}

// Exact side values where the products need more than a double's 53 bits.
TEST(ExactTurn, IsTheIntegerCrossProduct) {
    EXPECT_EQ(ExactTurn(0, 0, 1, 0, 0, 1), 1);
    EXPECT_EQ(ExactTurn(0, 0, 0, 1, 1, 0), -1);
    EXPECT_EQ(ExactTurn(-5, -5, 5, 5, 17, 17), 0);
    // big^2 - (big - 1) * (big + 1) = 1, which a double rounds to 0.
    const int big = (1 << 30) - 1;
    EXPECT_EQ(ExactTurn(0, 0, big, big - 1, big + 1, big), 1);
    EXPECT_EQ(ExactTurn(-3, 7, big - 3, big + 6, big - 2, big + 7), 1);
}

TEST(ExactCross, HoldsProductsOfAnyTwoIntDifferences) {
    const int64_t span = int64_t(INT32_MAX) - INT32_MIN;
    const __int128 square = static_cast<__int128>(span) * span;
    EXPECT_TRUE(ExactCross(span, 0, 0, span) == square);
    EXPECT_TRUE(ExactCross(span, span - 1, span, span) == square - (square - span));
    EXPECT_EQ(static_cast<int64_t>(ExactCross(3, -2, 5, 7)), 31);
}

struct TInCircleCase {
    int Ax, Ay, Bx, By, Cx, Cy, Dx, Dy;
    int Expected;
};

TEST(InCircleSign, InsideOnAndOutsideTheCircle) {
    // The circle through (0,0), (10,0), (0,10): centre (5,5), r^2 = 50.
    const int far = (1 << 30) - 1;
    const TInCircleCase cases[] = {
        {0, 0, 10, 0, 0, 10, 5, 5, 1},
        {0, 0, 10, 0, 0, 10, 10, 10, 0},
        {0, 0, 10, 0, 0, 10, 11, 10, -1},
        {0, 0, 10, 0, 0, 10, -1, 5, 1},
        {0, 0, 10, 0, 0, 10, -1, 1, -1},
        {-40, -30, 50, 0, 0, 50, -50, 0, 0},
        {-40, -30, 50, 0, 0, 50, -49, 0, 1},
        // A circle of radius about 2^29 cm: one centimetre decides.
        {0, 0, far, 0, 0, far, far, far, 0},
        {0, 0, far, 0, 0, far, far - 1, far, 1},
        {0, 0, far, 0, 0, far, far, far + 1, -1},
    };
    for (const TInCircleCase& c : cases) {
        EXPECT_EQ(InCircleSign(c.Ax, c.Ay, c.Bx, c.By, c.Cx, c.Cy, c.Dx, c.Dy, true), c.Expected)
            << c.Dx << "," << c.Dy;
    }
    // On a small circle the extended form gives the same signs.
    EXPECT_EQ(InCircleSign(0, 0, 10, 0, 0, 10, 5, 5, false), 1);
    EXPECT_EQ(InCircleSign(0, 0, 10, 0, 0, 10, 10, 10, false), 0);
    EXPECT_EQ(InCircleSign(0, 0, 10, 0, 0, 10, 11, 10, false), -1);
}

// The filter gives the exact sign, also for co-circular and nearly
// co-circular points far from the origin.
TEST(FilteredInCircleSign, AgreesWithTheExactSign) {
    TSampleRandom random(7);
    for (int i = 0; i < 20000; ++i) {
        const int64_t base = int64_t(1) << (i % 30);
        const int x0 = int(random.Below(base)) - (1 << 29), y0 = int(random.Below(base));
        // Corners of lattice squares, often four on one circle.
        const int step = 1 + int(random.Below(3));
        int p[8];
        for (int k = 0; k < 8; k += 2) {
            p[k] = x0 + step * int(random.Below(3));
            p[k + 1] = y0 + step * int(random.Below(3));
        }
        if (ExactTurn(p[0], p[1], p[2], p[3], p[4], p[5]) <= 0) {
            continue;
        }
        EXPECT_EQ(FilteredInCircleSign(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]),
                  InCircleSign(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], true));
    }
    // Rectangles up to 2^30 cm, whose products a double rounds: the fourth
    // corner lies on the circle, one centimetre in or out decides.
    for (int i = 0; i < 2000; ++i) {
        const int w = (1 << 25) + int(random.Below((1 << 30) - (1 << 25)));
        const int h = (1 << 25) + int(random.Below((1 << 30) - (1 << 25)));
        const int x = int(random.Below(1000)) - 500;
        EXPECT_EQ(FilteredInCircleSign(x, 0, x + w, 0, x + w, h, x, h), 0);
        EXPECT_EQ(FilteredInCircleSign(x, 0, x + w, 0, x + w, h, x + 1, h), 1);
        EXPECT_EQ(FilteredInCircleSign(x, 0, x + w, 0, x + w, h, x - 1, h), -1);
    }
    // Lattice points of the circles of radius 5^8 and 5^12 around (-7, 3):
    // the real and imaginary parts of (2 + i)^k (2 - i)^(2m - k), k = 0 to
    // 2m, taken four at a time, the first three counter-clockwise.
    for (const int m : {8, 12}) {
        std::vector<std::pair<int, int>> onCircle;
        for (int k = 0; k <= 2 * m; ++k) {
            const auto point = LatticeCirclePoint(m, k);
            onCircle.push_back({int(point.first - 7), int(point.second + 3)});
        }
        for (size_t i = 0; i + 3 < onCircle.size(); ++i) {
            auto a = onCircle[i], b = onCircle[i + 1], c = onCircle[i + 2];
            const auto d = onCircle[i + 3];
            if (ExactTurn(a.first, a.second, b.first, b.second, c.first, c.second) < 0) {
                std::swap(b, c);
            }
            EXPECT_EQ(FilteredInCircleSign(a.first, a.second, b.first, b.second, c.first, c.second,
                                           d.first, d.second),
                      0)
                << m << " " << i;
            EXPECT_EQ(FilteredInCircleSign(a.first, a.second, b.first, b.second, c.first, c.second,
                                           (a.first + c.first) / 2, (a.second + c.second) / 2),
                      1);
        }
    }
    const int far = (1 << 30) - 1;
    EXPECT_EQ(FilteredInCircleSign(0, 0, far, 0, 0, far, far, far), 0);
    EXPECT_EQ(FilteredInCircleSign(0, 0, far, 0, 0, far, far - 1, far), 1);
    EXPECT_EQ(FilteredInCircleSign(0, 0, far, 0, 0, far, far, far + 1), -1);
}

// Rectangles whose sides lie at and around the span of the 64-bit path, with
// the first corner at the lower left (positive differences) or the upper
// right (negative ones), at the origin and at terrain coordinates: the fourth
// corner lies on the circle, one centimetre inwards or outwards decides.
TEST(FilteredInCircleSign, DecidesRectanglesAroundThe64BitSpan) {
    const int limit = int(kInCircleSpan64);
    const int sides[] = {limit - 1, limit, limit + 1, 3 * limit / 2};
    const int origins[][2] = {{0, 0}, {-350000000, 587160000}, {-(1 << 29), -(1 << 29)}};
    for (const auto& origin : origins) {
        for (const int w : sides) {
            for (const int h : sides) {
                const int x0 = origin[0], y0 = origin[1], x1 = x0 + w, y1 = y0 + h;
                // Lower left first: b lower right, c upper right, d upper left.
                EXPECT_EQ(FilteredInCircleSign(x0, y0, x1, y0, x1, y1, x0, y1), 0) << w << " " << h;
                EXPECT_EQ(FilteredInCircleSign(x0, y0, x1, y0, x1, y1, x0 + 1, y1), 1);
                EXPECT_EQ(FilteredInCircleSign(x0, y0, x1, y0, x1, y1, x0, y1 + 1), -1);
                // Upper right first: every difference is negative.
                EXPECT_EQ(FilteredInCircleSign(x1, y1, x0, y1, x0, y0, x1, y0), 0) << w << " " << h;
                EXPECT_EQ(FilteredInCircleSign(x1, y1, x0, y1, x0, y0, x1 - 1, y0), 1);
                EXPECT_EQ(FilteredInCircleSign(x1, y1, x0, y1, x0, y0, x1, y0 - 1), -1);
            }
        }
    }
}

// Points whose differences to the first one are drawn per coordinate from
// spans below, at and above the 64-bit span up to 2^29, with either sign, so
// that single far coordinates and determinants far beyond 64 bits occur;
// half of the fourth points lie within a few centimetres of the fourth
// corner of a rectangle, on or next to its circle.
TEST(FilteredInCircleSign, AgreesWith128BitsAcrossAllSpans) {
    TSampleRandom random(20261221);
    const int64_t limit = kInCircleSpan64;
    const int64_t spans[] = {8,         limit / 2, limit - 1,        limit,           limit + 1,
                             2 * limit, 8 * limit, int64_t(1) << 22, int64_t(1) << 29};
    auto offset = [&] {
        const int64_t span = spans[random.Below(9)];
        return int(random.Below(2 * span + 1) - span);
    };
    for (int i = 0; i < 200000; ++i) {
        const int ax = int(random.Below(int64_t(1) << 29)) - (1 << 28);
        const int ay = int(random.Below(int64_t(1) << 29)) - (1 << 28);
        int p[8] = {ax, ay};
        for (int k = 2; k < 8; k += 2) {
            p[k] = ax + offset();
            p[k + 1] = ay + offset();
        }
        if (i % 2 == 1) {
            // a, b = (bx, ay), c = (bx, cy), d near (ax, cy).
            p[3] = ay;
            p[4] = p[2];
            p[6] = ax + int(random.Below(5)) - 2;
            p[7] = p[5] + int(random.Below(5)) - 2;
        }
        EXPECT_EQ(FilteredInCircleSign(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]),
                  InCircleSignIn<__int128>(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]))
            << p[0] << "," << p[1] << " " << p[2] << "," << p[3] << " " << p[4] << "," << p[5]
            << " " << p[6] << "," << p[7];
    }
}

TEST(CircleCentre, IsRelativeToTheOrigin) {
    double ux = 0, uy = 0;
    CircleCentre(10, 0, 0, 10, &ux, &uy);
    EXPECT_DOUBLE_EQ(ux, 5);
    EXPECT_DOUBLE_EQ(uy, 5);
    CircleCentre(-4, 2, 6, 8, &ux, &uy);
    // Equidistant from (0,0), (-4,2) and (6,8).
    EXPECT_NEAR(ux * ux + uy * uy, (ux + 4) * (ux + 4) + (uy - 2) * (uy - 2), 1e-9);
    EXPECT_NEAR(ux * ux + uy * uy, (ux - 6) * (ux - 6) + (uy - 8) * (uy - 8), 1e-9);
    EXPECT_NEAR(ux, 5.0 / 11, 1e-12);
    EXPECT_NEAR(uy, 65.0 / 11, 1e-12);
}

struct TCircleCase {
    long double X1, Y1, X2, Y2, X3, Y3;
    double Cx, Cy, Radius, Tolerance;
};

TEST(CircumCircle, FindsCentreAndSquaredRadius) {
    const TCircleCase cases[] = {
        {0, 0, 2, 0, 0, 2, 1.0, 1.0, std::sqrt(2.0), 1e-12},
        {1, 1, 3, 4, 3, 6, -1.75, 5.0, 4.8541, 0.001},
        // Small triangles at real-world coordinates: long double keeps the
        // three squared distances within the 0.2 accuracy check.
        {350083339, 587315140, 350083554, 587315565, 350080924, 587315903, 350082266.676,
         587315949.352, 1343.476, 0.01},
        {350083339, 587315140, 350083554, 587315565, 350081510, 587317062, 350082265.674,
         587315949.859, 1344.582, 0.01},
    };
    for (const TCircleCase& c : cases) {
        long double cx = 0;
        long double cy = 0;
        long double r2 = 0;
        ASSERT_TRUE(CircumCircle(c.X1, c.Y1, c.X2, c.Y2, c.X3, c.Y3, cx, cy, r2));
        EXPECT_NEAR(static_cast<double>(cx), c.Cx, c.Tolerance);
        EXPECT_NEAR(static_cast<double>(cy), c.Cy, c.Tolerance);
        EXPECT_NEAR(std::sqrt(static_cast<double>(r2)), c.Radius, c.Tolerance);
    }
}

TEST(CircumCircle, CollinearPointsLeaveOutParametersUnchanged) {
    TCapturedReports reports;
    long double cx = 7;
    long double cy = 8;
    long double r2 = 9;
    EXPECT_FALSE(CircumCircle(3, 4, 3, 6, 3, 7, cx, cy, r2));
    EXPECT_FALSE(CircumCircle(0, 0, 5, 5, -2, -2, cx, cy, r2));
    EXPECT_EQ(cx, 7);
    EXPECT_EQ(cy, 8);
    EXPECT_EQ(r2, 9);
    EXPECT_EQ(reports.ErrorText(), "");
}

TEST(CircumCircle, InaccurateRadiiAreCriticalAfterReportingThem) {
    // A flat triangle across most of the int range: the centre lies so far
    // away that even long double cannot keep the squared radii together.
    TCapturedReports reports;
    long double cx = 0;
    long double cy = 0;
    long double r2 = 0;
    EXPECT_THROW(CircumCircle(2000000000, 2000000000, 1799671372, 1131609335, 1899835688,
                              1565804668, cx, cy, r2),
                 std::runtime_error);
    const std::string errors = reports.ErrorText();
    EXPECT_NE(errors.find("Datei: tools.cpp\nZeile: 8"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Die Genauigkeit der Radien ist nicht gegeben.\n"), std::string::npos);
    EXPECT_NE(reports.ProgressText().find("CR1 = "), std::string::npos);
    EXPECT_EQ(r2, 0);
}

// The pre-test may only answer true where CircumCircle's check passes: over
// flat and ordinary triangles from centimetres to most of the int range it
// must answer false for every failing circle and true for ordinary ones.
TEST(CircumCircleSurelyAccurate, NeverVouchesForACircleThatFailsItsCheck) {
    EXPECT_FALSE(CircumCircleSurelyAccurate(2000000000, 2000000000, 1799671372, 1131609335,
                                            1899835688, 1565804668));
    EXPECT_TRUE(CircumCircleSurelyAccurate(0, 0, 100, 0, 0, 100));
    EXPECT_TRUE(CircumCircleSurelyAccurate(-75000, -120000, 150000, 240000, 150100, 240000));
    TSampleRandom random(88172645463325252ull);
    int vouched = 0;
    int failing = 0;
    TCapturedReports reports;
    for (int i = 0; i < 20000; ++i) {
        const int64_t scale = int64_t(1) << (8 + i % 23);
        const int x1 = int(random.Below(scale)), y1 = int(random.Below(scale));
        const int x2 = int(random.Below(scale)), y2 = int(random.Below(scale));
        // Every other triangle is nearly flat: its third point lies a few
        // centimetres off the line through the first two.
        const int64_t t = random.Below(1000);
        const int x3 = i % 2 == 0 ? int(random.Below(scale))
                                  : int(x1 + (x2 - x1) * t / 1000 + random.Below(5));
        const int y3 = i % 2 == 0 ? int(random.Below(scale)) : int(y1 + (y2 - y1) * t / 1000);
        if (ExactTurn(x1, y1, x2, y2, x3, y3) == 0) {
            continue;
        }
        long double cx = 0, cy = 0, r2 = 0;
        bool passes = true;
        try {
            CircumCircle(x1, y1, x2, y2, x3, y3, cx, cy, r2);
        } catch (const std::runtime_error&) {
            passes = false;
            ++failing;
        }
        const bool sure = CircumCircleSurelyAccurate(x1, y1, x2, y2, x3, y3);
        EXPECT_TRUE(passes || !sure)
            << x1 << "," << y1 << " " << x2 << "," << y2 << " " << x3 << "," << y3;
        vouched += sure ? 1 : 0;
    }
    EXPECT_GT(failing, 0);
    EXPECT_GT(vouched, 10000);
}

// Short sides anywhere in the int range, thin and wide: the pre-test still
// vouches only for passing circles. Near the origin it vouches up to its
// limits: coordinates of 2^20 - 1 cm, differences of 2^10 - 1 cm, and down
// to slivers of a few square centimetres.
TEST(CircumCircleSurelyAccurate, SmallTrianglesAnywhereAndAtTheLimitsNearTheOrigin) {
    TCapturedReports reports;
    const auto passes = [](int x1, int y1, int x2, int y2, int x3, int y3) {
        long double cx = 0, cy = 0, r2 = 0;
        try {
            CircumCircle(x1, y1, x2, y2, x3, y3, cx, cy, r2);
        } catch (const std::runtime_error&) {
            return false;
        }
        return true;
    };
    TSampleRandom random(1021);
    int failing = 0;
    for (int i = 0; i < 20000; ++i) {
        const int64_t reach = int64_t(1) << (12 + i % 20);
        const int x1 = int(random.Below(2 * reach) - reach),
                  y1 = int(random.Below(2 * reach) - reach);
        const int x2 = x1 + int(random.Below(2046)) - 1023,
                  y2 = y1 + int(random.Below(2046)) - 1023;
        const int x3 = x1 + int(random.Below(2046)) - 1023,
                  y3 = y1 + int(random.Below(2046)) - 1023;
        if (ExactTurn(x1, y1, x2, y2, x3, y3) == 0) {
            continue;
        }
        const bool pass = passes(x1, y1, x2, y2, x3, y3);
        failing += pass ? 0 : 1;
        EXPECT_TRUE(pass || !CircumCircleSurelyAccurate(x1, y1, x2, y2, x3, y3))
            << x1 << "," << y1 << " " << x2 << "," << y2 << " " << x3 << "," << y3;
    }
    EXPECT_GT(failing, 100);
    constexpr int kFar = (1 << 20) - 1;
    // Sides (-1000, -8) and (12, -4) from the first corner: twice the area 4096.
    EXPECT_TRUE(CircumCircleSurelyAccurate(kFar - 12, kFar, kFar - 1012, kFar - 8, kFar, kFar - 4));
    EXPECT_TRUE(passes(kFar - 12, kFar, kFar - 1012, kFar - 8, kFar, kFar - 4));
    EXPECT_TRUE(
        CircumCircleSurelyAccurate(-kFar + 12, -kFar, -kFar + 1012, -kFar + 8, -kFar, -kFar + 4));
    // Sides (16, 1) and (14, 1) from the first corner: twice the area 2, a
    // sliver the size of a few centimetres.
    EXPECT_TRUE(CircumCircleSurelyAccurate(-kFar, kFar - 1, -kFar + 16, kFar, -kFar + 14, kFar));
    EXPECT_TRUE(passes(-kFar, kFar - 1, -kFar + 16, kFar, -kFar + 14, kFar));
}

struct TSegmentCase {
    int X1, Y1, X2, Y2, X3, Y3, X4, Y4;
    bool Crosses;
    double Sx, Sy;
};

void PrintTo(const TSegmentCase& c, std::ostream* out) {
    *out << "(" << c.X1 << "," << c.Y1 << ")-(" << c.X2 << "," << c.Y2 << ") with (" << c.X3 << ","
         << c.Y3 << ")-(" << c.X4 << "," << c.Y4 << ")";
}

class Calc2SchnittCase : public testing::TestWithParam<TSegmentCase> {};

TEST_P(Calc2SchnittCase, AnswersAndMeetingPoint) {
    const TSegmentCase& c = GetParam();
    TCapturedReports reports;
    double sx = -1;
    double sy = -1;
    EXPECT_EQ(Calc2Schnitt(c.X1, c.Y1, c.X2, c.Y2, c.X3, c.Y3, c.X4, c.Y4, &sx, &sy), c.Crosses);
    EXPECT_NEAR(sx, c.Sx, 0.01);
    EXPECT_NEAR(sy, c.Sy, 0.01);
    EXPECT_EQ(reports.ErrorText(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Segments, Calc2SchnittCase,
    testing::Values(
        // Diagonals, a vertical and a sloped second segment.
        TSegmentCase{0, 0, 10, 10, 0, 10, 10, 0, true, 5, 5},
        TSegmentCase{0, 0, 10, 0, 5, -5, 5, 5, true, 5, 0},
        TSegmentCase{0, 0, 10, 0, 8, -1, 12, 3, true, 9, 0},
        TSegmentCase{1, 1, 4, 4, 1, 4, 4, 1, true, 2.5, 2.5},
        // One formula per difference of greatest magnitude: |dy1|, |dx1|,
        // |dy2|, |dx2|.
        TSegmentCase{0, 0, 2, 10, 0, 6, 4, 4, true, 12.0 / 11, 60.0 / 11},
        TSegmentCase{0, 0, 10, 2, 6, 0, 4, 4, true, 60.0 / 11, 12.0 / 11},
        TSegmentCase{0, 6, 4, 4, 0, 0, 2, 10, true, 12.0 / 11, 60.0 / 11},
        TSegmentCase{6, 0, 4, 4, 0, 0, 10, 2, true, 60.0 / 11, 12.0 / 11},
        // End points count: a shared end point and a T-junction.
        TSegmentCase{0, 0, 10, 10, 10, 10, 20, 0, true, 10, 10},
        TSegmentCase{0, 0, 10, 0, 5, 0, 5, 5, true, 5, 0},
        // Touching at an end point whose rounded parameter falls just outside
        // [0, 1]: a shared end point, and an end point inside the other segment.
        TSegmentCase{-7, -4, -1, -3, -1, -3, 9, 3, true, -1, -3},
        TSegmentCase{495, 820, 545, 966, 545, 966, 197, 128, true, 545, 966},
        TSegmentCase{350005159, 349929543, 349908685, 350010447, 349908685, 350010447, 350006755,
                     349938206, true, 349908685, 350010447},
        TSegmentCase{530, -526, 694, -708, 612, -617, -326, -86, true, 612, -617},
        TSegmentCase{350000606, 349999064, 350000084, 349999526, 350000432, 349999218, 349999272,
                     350000520, true, 350000432, 349999218},
        // Parallel: on one line, by the boxes, vertical, within the 0.0001
        // slope tolerance.
        TSegmentCase{0, 0, 10, 0, 5, 0, 15, 0, false, 0, 0},
        TSegmentCase{0, 0, 10, 0, 0, 5, 10, 5, false, 0, 0},
        TSegmentCase{1, 1, 1, 4, 4, 4, 4, 1, false, 0, 0},
        TSegmentCase{0, 0, 0, 10, 0, 5, 0, 15, false, 0, 0},
        TSegmentCase{0, 0, 100000, 100000, 0, 5, 100000, 100004, false, 0, 0},
        // Slopes 1 and 0.999 are not parallel: they meet at the shared end.
        TSegmentCase{0, 0, 10000, 10000, 0, 10, 10000, 10000, true, 10000, 10000},
        // Boxes apart; boxes overlapping but the lines meet outside both.
        TSegmentCase{0, 0, 1, 1, 5, -5, 6, -6, false, 0, 0},
        TSegmentCase{0, 0, 10, 10, 8, 0, 12, 2, false, -8, -8},
        // Real-world coordinates, each pair in both orders.
        TSegmentCase{350000000, 580000000, 350000100, 580000200, 350000060, 580000060, 350000060,
                     580000250, true, 350000060.0, 580000120.0},
        TSegmentCase{350000060, 580000060, 350000060, 580000250, 350000000, 580000000, 350000100,
                     580000200, true, 350000060.0, 580000120.0},
        TSegmentCase{350000000, 580000000, 350000110, 580000200, 349999390, 579998780, 350000890,
                     580001750, true, 350000075.39, 580000137.08},
        TSegmentCase{349999390, 579998780, 350000890, 580001750, 350000000, 580000000, 350000110,
                     580000200, true, 350000075.39, 580000137.08},
        // Differences beyond the 32-bit range.
        TSegmentCase{-2000000000, -2000000000, 2000000000, 2000000000, -2000000000, 2000000000,
                     2000000000, -2000000000, true, 0, 0},
        TSegmentCase{-2100000000, 7, 2100000000, 7, 5, -2100000000, 5, 2100000000, true, 5, 7}));

TEST(Calc2Schnitt, ZeroLengthSegmentIsCritical) {
    double sx = 0;
    double sy = 0;
    ExpectCriticalError([&] { Calc2Schnitt(3, 4, 3, 4, 0, 0, 10, 10, &sx, &sy); }, "tools.cpp",
                        2083, "Punktabstand (3 4) - (3 4) ist zu klein\n");
    ExpectCriticalError([&] { Calc2Schnitt(0, 0, 10, 10, 6, 7, 6, 7, &sx, &sy); }, "tools.cpp",
                        2087, "Punktabstand (6 7) - (6 7) ist zu klein\n");
}

TEST(Calc2Schnitt, BoxRejectionComesBeforeTheLengthCheck) {
    TCapturedReports reports;
    double sx = 1;
    double sy = 1;
    EXPECT_FALSE(Calc2Schnitt(50, 50, 50, 50, 0, 0, 10, 10, &sx, &sy));
    EXPECT_EQ(sx, 0);
    EXPECT_EQ(sy, 0);
    EXPECT_EQ(reports.ErrorText(), "");
}

struct TFailedCheckCase {
    int X1, Y1, X2, Y2, X3, Y3, X4, Y4;
    int Line;
    const char* Message;
};

TEST(Calc2Schnitt, MeetingPointOffTheLineIsCriticalAfterReportingIt) {
    // Nearly vertical segments of 4e9 cm: one rounding step of the meeting
    // point's x, times the steep slope, moves the point off the line.
    const TFailedCheckCase cases[] = {
        {-50641416, -1999999737, -50641415, 1999999757, -652872051, 345229438, 812299476, 253597994,
         2209, "TPY nicht korrekt"},
        {-175396419, 297890056, 929740934, 609147185, 604972878, -1999999581, 604972879, 1999999117,
         2225, "TSY nicht korrekt"},
    };
    for (const TFailedCheckCase& c : cases) {
        TCapturedReports reports;
        double sx = 0;
        double sy = 0;
        EXPECT_THROW(Calc2Schnitt(c.X1, c.Y1, c.X2, c.Y2, c.X3, c.Y3, c.X4, c.Y4, &sx, &sy),
                     std::runtime_error);
        EXPECT_EQ(reports.ErrorText(), CriticalBlock("tools.cpp", c.Line, c.Message));
        const std::string progress = reports.ProgressText();
        const std::string segmentA = std::to_string(c.X1) + "," + std::to_string(c.Y1) + " " +
                                     std::to_string(c.X2) + "," + std::to_string(c.Y2) + "\n";
        const std::string segmentB = std::to_string(c.X3) + "," + std::to_string(c.Y3) + " " +
                                     std::to_string(c.X4) + "," + std::to_string(c.Y4) + "\n";
        EXPECT_NE(progress.find(segmentA), std::string::npos) << progress;
        EXPECT_NE(progress.find(segmentB), std::string::npos) << progress;
        // The out-parameters keep the zeros of the first step.
        EXPECT_EQ(sx, 0);
        EXPECT_EQ(sy, 0);
    }
}

} // namespace

namespace {

// The nearest point of a segment: inside it, beyond either end, on a
// segment of length 0, with negative coordinates.
TEST(SegmentDistance, MeasuresToTheNearestPointOfTheSegment) {
    struct TCase {
        long double Px, Py, Ax, Ay, Bx, By, T, Distance;
    };
    const TCase cases[] = {
        {0, 500, 0, 0, 300, 400, 0.8L, 300},
        {1000, 0, 0, 0, 300, 400, 1, 806.2257748298549652L},
        {-30, -40, 0, 0, 300, 400, 0, 50},
        {-250, -900, -300, -400, -300, -1400, 0.5L, 50},
        {7, 8, 3, 5, 3, 5, 0, 5},
    };
    for (const TCase& c : cases) {
        EXPECT_NEAR(static_cast<double>(NearestOnSegment(c.Px, c.Py, c.Ax, c.Ay, c.Bx, c.By)),
                    static_cast<double>(c.T), 1e-12)
            << c.Px << " " << c.Py;
        EXPECT_NEAR(static_cast<double>(SegmentDistance(c.Px, c.Py, c.Ax, c.Ay, c.Bx, c.By)),
                    static_cast<double>(c.Distance), 1e-9)
            << c.Px << " " << c.Py;
    }
}

// The square without the root is the square of SegmentDistance to the last
// bit: the root of it is SegmentDistance itself, at the ends, inside, on a
// segment of length 0, beside a point just inside an end, and from
// fractional points.
TEST(SquaredSegmentDistance, IsTheSquareOfSegmentDistanceToTheLastBit) {
    struct TCase {
        long double Px, Py;
        int Ax, Ay, Bx, By;
    };
    const TCase cases[] = {
        {0, 500, 0, 0, 300, 400},
        {1000, 0, 0, 0, 300, 400},
        {-30, -40, 0, 0, 300, 400},
        {-250, -900, -300, -400, -300, -1400},
        {7, 8, 3, 5, 3, 5},
        {300, 399.99999L, 0, 0, 300, 400},
        {0.35L, -0.05L, 0, 0, 300, 400},
        {123.5L, 7.25L, -2000000000, 17, 2000000000, -13},
        {-2147483648.0L, 5, 2147483647, -2147483648, -2147483647, 2147483647},
    };
    for (const TCase& c : cases) {
        const long double squared = SquaredSegmentDistance(c.Px, c.Py, c.Ax, c.Ay, c.Bx, c.By);
        EXPECT_EQ(std::sqrt(squared), SegmentDistance(c.Px, c.Py, c.Ax, c.Ay, c.Bx, c.By))
            << c.Px << " " << c.Py;
    }
    EXPECT_EQ(SquaredSegmentDistance(1000, 0, 0, 0, 300, 400), 700.0L * 700 + 400 * 400);
}

struct TWindingCase {
    const char* Name;
    std::vector<std::pair<long double, long double>> Ring;
    long double X, Y;
    int Expected;
};

int WindingOf(const std::vector<std::pair<long double, long double>>& ring, long double x,
              long double y) {
    TWinding winding(x, y, ring.back().first, ring.back().second);
    for (const auto& [vx, vy] : ring) {
        winding.Pass(vx, vy);
    }
    return winding.Turns();
}

TEST(TWinding, CountsQuarterTurnsAroundPlainCoordinates) {
    const std::vector<std::pair<long double, long double>> ccw = {
        {-1.5, -1.5}, {1.5, -1.5}, {1.5, 1.5}, {-1.5, 1.5}};
    const std::vector<std::pair<long double, long double>> cw = {
        {-1.5, 1.5}, {1.5, 1.5}, {1.5, -1.5}, {-1.5, -1.5}};
    // The edge from (2, -1) to (-1, 2) passes the points below diagonally.
    const std::vector<std::pair<long double, long double>> triangle = {{-1, -1}, {2, -1}, {-1, 2}};
    const std::vector<std::pair<long double, long double>> reversed = {{-1, 2}, {2, -1}, {-1, -1}};
    const TWindingCase cases[] = {
        {"ccw inside near the edge", ccw, 1.496, 0.25, 4},
        {"ccw outside near the edge", ccw, 1.504, 0.25, 0},
        {"ccw on the edge", ccw, 1.5, 0.25, -1},
        {"ccw on a vertex", ccw, -1.5, 1.5, -1},
        {"cw inside", cw, -1.25, -0.75, -4},
        {"cw outside", cw, -1.25, -1.75, 0},
        {"inside before the diagonal edge", triangle, 0.6, 0.3, 4},
        {"outside behind the diagonal edge", triangle, 0.75, 0.5, 0},
        {"on the diagonal edge", triangle, 0.5, 0.5, -1},
        {"cw inside before the diagonal edge", reversed, 0.25, 0.5, -4},
    };
    for (const TWindingCase& c : cases) {
        EXPECT_EQ(WindingOf(c.Ring, c.X, c.Y), c.Expected) << c.Name;
    }
}

TEST(TWinding, StaysOnTheRingOnceFound) {
    // The last vertex is the point itself: the edges passed after it count
    // nothing, also those that would wind around it.
    TWinding winding(-2, -2, -2, -2);
    EXPECT_TRUE(winding.OnRing());
    for (const auto& [vx, vy] : {std::pair{-3, -3}, {-1, -3}, {-1, -1}, {-3, -1}, {-3, -3}}) {
        winding.Pass(vx, vy);
    }
    EXPECT_TRUE(winding.OnRing());
    EXPECT_EQ(winding.Turns(), -1);
    // Found on a vertex half way round, the same.
    TWinding passed(0.5, 0.5, -1, 1);
    for (const auto& [vx, vy] : {std::pair{-1.0, -1.0}, {0.5, 0.5}, {1.0, -1.0}, {1.0, 1.0}}) {
        passed.Pass(vx, vy);
    }
    EXPECT_EQ(passed.Turns(), -1);
}

TEST(RoundHalfAway, RoundsHalvesAwayFromZeroOnTheValueItself) {
    // The long double just below a half: plus 0.5 it would round up to 1.
    const long double belowHalf = std::nextafter(0.5L, 0.0L);
    const std::pair<long double, int> cases[] = {
        {2.35L, 2},
        {2.5L, 3},
        {-2.5L, -3},
        {-2.49L, -2},
        {0.5L, 1},
        {-0.5L, -1},
        {belowHalf, 0},
        {-belowHalf, 0},
        {-1234.5L, -1235},
        {1234.51L, 1235},
        {2147483646.5L, INT_MAX},
        {-2147483647.5L, INT_MIN},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(RoundHalfAway(value), expected) << static_cast<double>(value);
    }
}

} // namespace

} // namespace floodlib
