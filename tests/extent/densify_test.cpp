// Densification: where intermediate traces go, their stations, levels and
// blended points.

#include "extent/densify.h"
#include "extent_fixture.h"
#include "support/coordinates.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace floodlib {

namespace {

// Axis along x = 0; trace A at y = 0 (station 0.1000 km), B at y = 100 m
// (station 0.2003 km) with a bend; levels at both stations.
class Densify : public ::testing::Test {
protected:
    void SetUp() override {
        Axes.push_back(MakeAxis({{0, -10000}, {0, 20000}}));
        Profiles.insert(MakeLine(1000, 0, {{-5000, 0}, {5000, 0}}));
        Profiles.insert(MakeLine(2003, 0, {{-6000, 10000}, {0, 10500}, {4000, 10000}}));
        Levels.insert(new TProfil(1000, 23537));
        Levels.insert(new TProfil(2003, 23012));
    }
    // 105.00 m along the axis (B crosses it at its bend), at most 30 m: four
    // pieces.
    void ExpectFourPieces() {
        EXPECT_EQ(DensifyProfiles(&Profiles, &Levels, &Axes, 3000, 0), 3);
        ASSERT_EQ(Profiles.size(), 5u);
        // Stations 1250.75, 1501.5, 1752.25 rounded; levels as InterpolateWsp
        // gives them (truncated): 23537 - 525 * 251 / 1003 and so on.
        const int stations[3] = {1251, 1502, 1752};
        const int levels[3] = {23406, 23275, 23144};
        for (int k = 0; k < 3; ++k) {
            const TProfil* trace = Profiles.FindByStation(stations[k]);
            ASSERT_NE(trace, nullptr) << stations[k];
            EXPECT_EQ(trace->Wsp, levels[k]);
        }
        // At t = 1/4: both traces resampled at 0, 6021/10052 and 1 of their
        // lengths; the middle point blends (989.85, 0) and (0, 10500).
        const TProfil* quarter = Profiles.FindByStation(1251);
        EXPECT_EQ(CoordinatesOf(quarter->PointList),
                  (TCoordinates{{-5250, 2500}, {742, 2625}, {4750, 2500}}));
    }

    TCapturedReports Reports;
    TGewaesserAchseList Axes;
    TProfilList Profiles;
    TProfilList Levels;
};

TEST_F(Densify, InsertsBlendedTracesAtEqualSpacing) {
    ExpectFourPieces();
}

// The axis digitised from B to A: the axis positions fall with the
// stations, and the traces are just as far apart.
TEST_F(Densify, AxisAgainstTheStationsGivesTheSameTraces) {
    Axes.Clear();
    Axes.push_back(MakeAxis({{0, 20000}, {0, -10000}}));
    int axis = -1;
    long double meter = 0;
    ASSERT_TRUE(AxisPosition(*Profiles.rbegin(), &Axes, &axis, &meter));
    EXPECT_NEAR(static_cast<double>(meter), 9500.0, 1e-9);
    ExpectFourPieces();
}

TEST_F(Densify, LeavesTracesCloserThanTheDistanceAlone) {
    EXPECT_EQ(DensifyProfiles(&Profiles, &Levels, &Axes, 10500, 0), 0);
    EXPECT_EQ(DensifyProfiles(&Profiles, &Levels, &Axes, 10499.9, 0), 1);
    EXPECT_NE(Profiles.FindByStation(1502), nullptr);
}

TEST_F(Densify, AxisPositionIsTheDistanceAlongTheAxis) {
    int axis = -1;
    long double meter = 0;
    ASSERT_TRUE(AxisPosition(*Profiles.rbegin(), &Axes, &axis, &meter));
    EXPECT_EQ(axis, 0);
    // The bent trace crosses x = 0 at its vertex (0, 105 m).
    EXPECT_NEAR(static_cast<double>(meter), 20500.0, 1e-9);
}

TEST_F(Densify, RefusesDistancesThatAreNoDistance) {
    EXPECT_THROW(DensifyProfiles(&Profiles, &Levels, &Axes, 0, 0), std::runtime_error);
    EXPECT_NE(Reports.ErrorText().find("(1450)"), std::string::npos);
    EXPECT_THROW(DensifyProfiles(&Profiles, &Levels, &Axes, 0.5, 0), std::runtime_error);
    EXPECT_NE(Reports.ErrorText().find("(1451)"), std::string::npos);
    EXPECT_EQ(Profiles.size(), 2u);
}

TEST_F(Densify, NeighboursOnDifferentAxisPiecesAreWarnedAboutAndLeft) {
    Axes.Clear();
    Axes.push_back(MakeAxis({{0, -10000}, {0, 5000}}));
    Axes.push_back(MakeAxis({{0, 5100}, {0, 20000}}));
    EXPECT_EQ(DensifyProfiles(&Profiles, &Levels, &Axes, 3000, 0), 0);
    EXPECT_NE(Reports.ErrorText().find("(3403)"), std::string::npos);
}

// Halfway between two traces every blended coordinate and height ends in a
// half: each is rounded away from zero, on both sides of it.
TEST(BlendProfiles, RoundsEveryBlendedValueHalfAwayFromZero) {
    TProfil a(1000, kNoWsp);
    a.AddPoint(-3, 0, -7);
    a.AddPoint(3, 0, 5);
    TProfil b(2000, kNoWsp);
    b.AddPoint(-4, 1001, -8);
    b.AddPoint(6, 1001, 6);
    const std::unique_ptr<TProfil> blended(BlendProfiles(&a, &b, 0.5L, 1500));
    ASSERT_NE(blended->PointList, nullptr);
    EXPECT_EQ(CoordinatesOf(blended->PointList), (TCoordinates{{-4, 501}, {5, 501}}));
    std::vector<int> heights;
    for (const TPoint* point : *blended->PointList) {
        heights.push_back(point->Z);
    }
    EXPECT_EQ(heights, (std::vector<int>{-8, 6}));
}

} // namespace

} // namespace floodlib
