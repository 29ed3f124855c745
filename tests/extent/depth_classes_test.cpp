// The depth classes: which class a depth falls in, the limits from -DELTA
// and their defaults, the most classes there may be, and depths held as int.

#include "extent/depth_classes.h"
#include "support/capture.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace floodlib {

namespace {

TEST(DepthClasses, ANodeExactlyOnALimitBelongsToTheUpperClass) {
    TDepthClasses classes;
    classes.Lower = {0, 50, 100};
    const std::pair<long long, int> cases[] = {{-1, -1}, {0, 0},   {49, 0},          {50, 1},
                                               {99, 1},  {100, 2}, {5000000000LL, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(classes.ClassOf(c.first), c.second) << c.first;
    }
    EXPECT_TRUE(classes.Bounded(1));
    EXPECT_FALSE(classes.Bounded(2));
}

TEST(DepthClasses, DefaultsAndStepsFollowTheAnnouncedRules) {
    TCapturedReports reports;
    struct TCase {
        TClassLimits Limits;
        int Largest;
        std::vector<int> Lower;
    };
    const TCase cases[] = {
        // Nothing given: 0 up to the largest wet depth in tenths rounded up,
        // ten classes at most.
        {{}, 235, {0, 24, 48, 72, 96, 120, 144, 168, 192, 216}},
        {{}, 230, {0, 23, 46, 69, 92, 115, 138, 161, 184, 207}},
        {{}, 231, {0, 24, 48, 72, 96, 120, 144, 168, 192, 216}},
        // A tenth below 1 cm is 1 cm.
        {{}, 7, {0, 1, 2, 3, 4, 5, 6}},
        {{10, 200, 50}, 999, {10, 60, 110, 160}},
        // Only Bis, or only Diff, given: the others take their defaults.
        {{std::nullopt, 47}, 999, {0, 5, 10, 15, 20, 25, 30, 35, 40, 45}},
        {{std::nullopt, std::nullopt, 25}, 80, {0, 25, 50, 75}},
        // Classes below 0 end at 0: it is added as a limit where the steps
        // pass it, and kept where they meet it.
        {{-30, 20, 25}, 0, {-30, -5, 0}},
        {{-50, -20, 10}, 0, {-50, -40, -30, 0}},
        {{-30, 30, 15}, 0, {-30, -15, 0, 15}},
        {{-35}, 0, {-35, -31, -27, -23, -19, -15, -11, -7, -3, 0}},
        // Diff beyond Bis - Von, and Von = Bis: one class at Von.
        {{10, 40, 50}, 0, {10}},
        {{40, 40, 0}, 0, {40}},
        // Bis left to a largest depth below Von.
        {{300}, 120, {300}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(MakeDepthClasses(c.Limits, c.Largest).Lower, c.Lower);
    }
    EXPECT_THROW(MakeDepthClasses({0, 2000000, 1}, 0), std::runtime_error);
    EXPECT_NE(reports.ErrorText().find("(1452)"), std::string::npos);
}

// From -12.33 m in steps of 3 cm (0 among the limits): up to 287.67 m
// exactly 10000 classes, one centimetre more starts a 10001st, which is one
// too many. From -12.34 m the 0 that is added counts too.
TEST(DepthClasses, TenThousandAreTheMost) {
    TCapturedReports reports;
    const std::vector<int> lower = MakeDepthClasses({-1233, 28767, 3}, 0).Lower;
    ASSERT_EQ(lower.size(), 10000u);
    EXPECT_EQ(lower.front(), -1233);
    EXPECT_EQ(lower.back(), 28764);
    EXPECT_EQ(MakeDepthClasses({-1234, 28763, 3}, 0).Lower.size(), 10000u);
    EXPECT_TRUE(reports.ErrorText().empty());
    EXPECT_THROW(MakeDepthClasses({-1233, 28768, 3}, 0), std::runtime_error);
    EXPECT_NE(reports.ErrorText().find("(1452)\nMit -DELTA entstünden 10001 Tiefenklassen.\n"
                                       "Es sind höchstens 10000 möglich.\n"),
              std::string::npos)
        << reports.ErrorText();
    EXPECT_THROW(MakeDepthClasses({-1234, 28764, 3}, 0), std::runtime_error);
}

// Depths beyond int's range (a level far above a deep node) are held as
// int's limits; those within it as they are.
TEST(ClampToInt, KeepsIntsAndClampsWhatLiesBeyond) {
    EXPECT_EQ(ClampToInt(-1234), -1234);
    EXPECT_EQ(ClampToInt(2147483647LL), INT_MAX);
    EXPECT_EQ(ClampToInt(2147483648LL), INT_MAX);
    EXPECT_EQ(ClampToInt(-2147483648LL), INT_MIN);
    EXPECT_EQ(ClampToInt(-2147483649LL), INT_MIN);
}

} // namespace

} // namespace floodlib
