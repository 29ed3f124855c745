// The computation's steps on in-memory cases with analytic answers.

#include "extent_fixture.h"
#include "support/reports.h"

#include <gtest/gtest.h>

namespace floodlib {

namespace {

// Analytic area (m²) of the V-valley's band lo <= depth < hi over the
// 100 m reach.
double BandArea(double lo, double hi) {
    const double outer = (kVValleyFloorDepth - lo) / kVValleySlope;
    const double inner = hi < kVValleyFloorDepth ? (kVValleyFloorDepth - hi) / kVValleySlope : 0.0;
    return 2 * (outer - inner) * 100;
}

class VValley : public ::testing::TestWithParam<bool> {};

TEST_P(VValley, EveryClassAreaWithinATenthPercentOfTheAnalyticValue) {
    const bool quadMesh = GetParam();
    TMemoryCase c({"-DELTA=0,2,0.5", "-GEL=SPERRE", "-AUSGABE=v.shp"});
    AddValleyRiver(&c.Run, kVValleyFloorDepth, 1);
    AddGridNodes(&c.Run.Nodes, kVValleyGrid, VValleyHeight);
    if (quadMesh) {
        AddGridQuads(&c.Run.Elements, c.Run.Nodes, kVValleyGrid);
    }
    c.Compute();

    ASSERT_EQ(c.Event().Classes.Lower, (std::vector<int>{0, 50, 100, 150}));
    const double expected[4] = {BandArea(0, 50), BandArea(50, 100), BandArea(100, 150),
                                BandArea(150, 1e9)};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(static_cast<double>(c.Event().ClassArea[k]), expected[k], expected[k] * 0.001)
            << "class " << k;
    }
    // Wet width 2h/s = 79 m over 100 m.
    EXPECT_NEAR(static_cast<double>(c.Event().WetArea), 7900.0, 7.9);
    EXPECT_TRUE(c.WetAt(3900, 3700));
    EXPECT_TRUE(c.WetAt(-3900, 6300));
    EXPECT_FALSE(c.WetAt(4000, 3700));
    // Levels between the traces follow g·y + h exactly: 2.37 m + 0.37 m.
    EXPECT_EQ(c.LevelAt(1700, 3700), 274);
    EXPECT_EQ(c.LevelAt(-5000, 8800), 325);
    EXPECT_EQ(c.Reports.ErrorText().find("(3404)"), std::string::npos);
    EXPECT_FALSE(HasWarning(c.Reports, 3402));
}

INSTANTIATE_TEST_SUITE_P(TriangulatedAndQuadMesh, VValley, ::testing::Values(false, true));

// Values of -DELTA left out take their defaults: Von 0, Bis the largest
// depth of a wet node (2.37 m on the valley floor), Diff a tenth of Bis -
// Von rounded up to whole cm.
TEST(ComputeContours, ValuesOfDeltaLeftOutTakeTheirDefaults) {
    const std::pair<const char*, std::vector<int>> cases[] = {
        {"-DELTA=0.25,,0.5", {25, 75, 125, 175, 225}},
        {"-DELTA=,2.05,", {0, 21, 42, 63, 84, 105, 126, 147, 168, 189}},
    };
    for (const auto& [delta, lower] : cases) {
        TMemoryCase c({delta, "-GEL=SPERRE", "-AUSGABE=v.shp"});
        AddValleyRiver(&c.Run, kVValleyFloorDepth, 1);
        AddGridNodes(&c.Run.Nodes, kVValleyGrid, VValleyHeight);
        c.Compute();
        EXPECT_EQ(c.Event().Classes.Lower, lower) << delta;
    }
}

// A river in a V up to x = 20 m and, beyond, the given terrain; reach and
// levels as in the valley.
const TGrid kDikeGrid{-4000, 0, 81, 101, 100};

int DikeHeight(int x, int y) {
    if (x <= 2000) {
        return VValleyHeight(x, y);
    }
    // Down from 1.20 m at 20 m to a polder floor of 0.50 m from 25 m on.
    return std::max(120 - 14 * (x - 2000) / 100, 50) + y / 100;
}

int RidgeHeight(int x, int y) {
    if (x <= 2000) {
        return VValleyHeight(x, y);
    }
    // A ridge above every level up to 24 m, then a low basin.
    return (x <= 2400 ? 400 : 50) + y / 100;
}

struct TBarrierCase {
    const char* Name;
    int (*Height)(int, int);
    const char* Gel;
    int DamX;               // cm; 0 for no dam
    int PipeKind;           // 0 for no pipe, 1 a pipe, 2 a gradient pipe
    bool PipeFromThePolder; // drawn from the polder to the river
    bool PolderWet;
    bool OnDamWet; // the node column at 22 m (on the ridge in the ridge cases)
};

class Barrier : public ::testing::TestWithParam<TBarrierCase> {};

TEST_P(Barrier, KeepsThePolderDryOrLetsTheWaterIn) {
    const TBarrierCase& b = GetParam();
    TMemoryCase c({"-DELTA=0,2,0.5", b.Gel, "-AUSGABE=d.shp"});
    AddValleyRiver(&c.Run, kVValleyFloorDepth, 1);
    AddGridNodes(&c.Run.Nodes, kDikeGrid, b.Height);
    if (b.DamX != 0) {
        c.Run.Dams.insert(MakeLine(1, kNoWsp, {{b.DamX, -500}, {b.DamX, 10500}}));
    }
    if (b.PipeKind != 0) {
        TProfilList& pipes = b.PipeKind == 1 ? c.Run.Pipes : c.Run.GradientPipes;
        pipes.insert(b.PipeFromThePolder ? MakeLine(1, kNoWsp, {{3000, 4980}, {1000, 5020}})
                                         : MakeLine(1, kNoWsp, {{1000, 5020}, {3000, 4980}}));
    }
    c.Compute();

    EXPECT_TRUE(c.WetAt(1900, 5000));
    EXPECT_EQ(c.WetAt(2200, 5000), b.OnDamWet);
    for (int y : {0, 3700, 10000}) {
        EXPECT_EQ(c.WetAt(3000, y), b.PolderWet) << "y " << y;
        EXPECT_EQ(c.WetAt(4000, y), b.PolderWet) << "y " << y;
    }
    // Polder nodes have a level either way: they reach the traces.
    EXPECT_EQ(c.LevelAt(3000, 5000), 287);
    if (b.DamX == 2250 && b.PipeKind == 0) {
        // Depth < 0.5 m: 8.33 m on the left bank only. The water ends on
        // the dam line at 22.5 m, between the last wet node (22 m, 1.45 m)
        // and the first one behind the dam (1.59 m under its level, dry).
        EXPECT_NEAR(static_cast<double>(c.Event().ClassArea[0]), 50.0 / 6 * 100, 1.0);
        EXPECT_NEAR(static_cast<double>(c.Event().WetArea), 62.0 * 100, 0.5);
    }
}

// A node whose level equals its terrain is dry; one centimetre below it is
// wet.
TEST(Wetting, ALevelOnTheGroundIsDry) {
    TMemoryCase c({"-DELTA=0,2,0.5", "-GEL=NOSPERRE", "-AUSGABE=e.shp"});
    AddValleyRiver(&c.Run, kVValleyFloorDepth, 1);
    // Depth 237 - 6|x| cm: exactly 0 at x = 39.5 m.
    AddGridNodes(&c.Run.Nodes, {-3950, 0, 80, 101, 100}, VValleyHeight);
    c.Compute();
    EXPECT_EQ(c.LevelAt(-3950, 5000), c.NodeAt(-3950, 5000)->Z);
    EXPECT_FALSE(c.WetAt(-3950, 5000));
    EXPECT_TRUE(c.WetAt(-3850, 5000));
}

// A pit in the dry bank of the V-valley, 10.5 m beyond the water's edge: wet
// without the terrain as barrier, dry with it.
TEST(Wetting, APitInTheDryBankIsWetWithoutTheTerrainAsBarrierOnly) {
    const auto pitted = [](int x, int y) {
        return x == 5000 && y == 3700 ? 0 : VValleyHeight(x, y);
    };
    for (const auto& [gel, wet] :
         {std::pair{"-GEL=SPERRE", false}, std::pair{"-GEL=NOSPERRE", true}}) {
        TMemoryCase c({"-DELTA=0,2,0.5", gel, "-AUSGABE=p.shp"});
        AddValleyRiver(&c.Run, kVValleyFloorDepth, 1);
        AddGridNodes(&c.Run.Nodes, kVValleyGrid, pitted);
        c.Compute();
        EXPECT_EQ(c.WetAt(5000, 3700), wet) << gel;
        EXPECT_FALSE(c.WetAt(4900, 3700)) << gel;
        EXPECT_TRUE(c.WetAt(3900, 3700)) << gel;
    }
}

// The area leaves out the polder beyond the end of a dam (x > 22.5 m, y >
// 60 m), which the margin of the terrain still holds: the water must not run
// around the dam's end through nodes outside the area.
TEST(Wetting, NoWaterRunsAroundADamOutsideTheArea) {
    TMemoryCase c({"-DELTA=0,2,0.5", "-GEL=SPERRE", "-AUSGABE=d.shp"});
    AddValleyRiver(&c.Run, kVValleyFloorDepth, 1);
    AddGridNodes(&c.Run.Nodes, kDikeGrid, DikeHeight);
    c.Run.Dams.insert(MakeLine(1, kNoWsp, {{2250, -500}, {2250, 6000}}));
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{
             {-4000, 0}, {4000, 0}, {4000, 6000}, {2250, 6000}, {2250, 10000}, {-4000, 10000}}) {
        c.Run.Area.AddPoint(x, y, 0);
    }
    c.Compute();
    EXPECT_TRUE(c.WetAt(1900, 3000));
    EXPECT_FALSE(c.WetAt(3000, 3000));
    EXPECT_FALSE(c.WetAt(3000, 8000));
    // Only the river side remains: the V up to the dam.
    EXPECT_NEAR(static_cast<double>(c.Event().WetArea), 62.0 * 100, 0.5);
}

// Levels exactly on the valley floor: no node lies under water, with the
// terrain as barrier or without (the nodes beside each trace take the blend
// of its level and the next one's, not its own).
TEST(Wetting, NoNodeUnderWaterIsWarnedAbout) {
    for (const char* gel : {"-GEL=SPERRE", "-GEL=NOSPERRE"}) {
        TMemoryCase c({"-DELTA=0,2,0.5", gel, "-AUSGABE=n.shp"});
        AddValleyRiver(&c.Run, 0, 1);
        AddGridNodes(&c.Run.Nodes, kVValleyGrid, VValleyHeight);
        c.Compute();
        EXPECT_EQ(c.LevelAt(0, 5000), c.NodeAt(0, 5000)->Z) << gel;
        EXPECT_EQ(c.LevelAt(0, 2400), c.NodeAt(0, 2400)->Z) << gel;
        EXPECT_EQ(ReportedCodes(c.Reports.ErrorText()), std::vector<int>{3402}) << gel;
        EXPECT_TRUE(Contains(c.Reports.ErrorText(),
                             WarningBlock(3402, "Kein Knoten liegt unter dem Wasserspiegel.\n"
                                                "Die Ergebnisdatei enthält keine Flächen.\n")));
        EXPECT_EQ(c.Event().WetArea, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Barrier,
    ::testing::Values(
        TBarrierCase{"DamBetweenNodes", DikeHeight, "-GEL=SPERRE", 2250, 0, false, false, true},
        TBarrierCase{"DamThroughNodes", DikeHeight, "-GEL=SPERRE", 2200, 0, false, false, false},
        TBarrierCase{"NoDam", DikeHeight, "-GEL=SPERRE", 0, 0, false, true, true},
        TBarrierCase{"PipeThroughDam", DikeHeight, "-GEL=SPERRE", 2250, 1, false, true, true},
        TBarrierCase{"PipeDrawnFromThePolder", DikeHeight, "-GEL=SPERRE", 2250, 1, true, true,
                     true},
        TBarrierCase{"SecondKindOfPipe", DikeHeight, "-GEL=SPERRE", 2250, 2, false, true, true},
        TBarrierCase{"RidgeWithSperre", RidgeHeight, "-GEL=SPERRE", 0, 0, false, false, false},
        TBarrierCase{"RidgeWithoutSperre", RidgeHeight, "-GEL=NOSPERRE", 0, 0, false, true, false}),
    [](const ::testing::TestParamInfo<TBarrierCase>& c) { return c.param.Name; });

TEST(DensifyDistance, IsTheKilometresOfDistInCentimetres) {
    TCapturedReports reports;
    EXPECT_DOUBLE_EQ(DensifyDistanceCm(*MakeParameter({"-DIST=0.035"})), 3500.0);
    EXPECT_DOUBLE_EQ(DensifyDistanceCm(*MakeParameter({"-DIST=1.25"})), 125000.0);
}

TEST(OutputBase, DropsTheExtensionOnly) {
    EXPECT_EQ(OutputBase("out/KAVENTO.SHP"), "out/KAVENTO");
    EXPECT_EQ(OutputBase("a.b\\ergebnis.shp"), "a.b\\ergebnis");
    EXPECT_EQ(OutputBase("dir.x/ergebnis"), "dir.x/ergebnis");
}

} // namespace

} // namespace floodlib
