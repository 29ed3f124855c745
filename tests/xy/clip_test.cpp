#include "support/capture.h"
#include "support/coordinates.h"
#include "xy/clip.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace floodlib {

namespace {

std::unique_ptr<TXYZList> MakeList(const TCoordinates& points) {
    auto list = std::make_unique<TXYZList>();
    for (const auto& p : points) {
        list->AddPoint(p.first, p.second, 7);
    }
    return list;
}

std::unique_ptr<TProfil> MakeProfil(int station, const TCoordinates& points) {
    auto profil = std::make_unique<TProfil>(station, 0);
    for (const auto& p : points) {
        profil->AddPoint(p.first, p.second, 0);
    }
    return profil;
}

bool AllZZero(const TXYZList* list) {
    for (const TXYZ* p : *list) {
        if (p->Z != 0) {
            return false;
        }
    }
    return true;
}

// The boundary of the point suite's cut: hull D, traces T0 and T1, polygon G.
const TCoordinates kHullD = {{2816, 5499}, {4518, 6061}, {6729, 6536}, {6595, 5192}, {6600, 3306},
                             {6639, 1925}, {4605, 1508}, {2687, 2269}, {2682, 4155}};
const TCoordinates kTraceT0 = {{6729, 6536}, {6595, 5192}, {6600, 3306}, {6639, 1925}};
const TCoordinates kTraceT1 = {{2816, 5499}, {2682, 4155}, {2687, 2269}};
const TCoordinates kPolygonG = {{2144, 6240}, {4147, 5503}, {5044, 5540}, {5720, 5552},
                                {7108, 6154}, {7711, 5945}, {8288, 5761}, {8939, 5736},
                                {9480, 5638}, {9849, 5110}, {9849, 2580}, {9308, 2052},
                                {8534, 2174}, {7883, 2125}, {6543, 2383}, {5327, 2371},
                                {3705, 2518}, {2537, 3157}, {1616, 3734}, {1911, 5122}};

TEST(ClipBoundary, CutsTheBoundaryAtBothEndsOfTheHull) {
    TCapturedReports reports;
    auto hull = MakeList(kHullD);
    auto polygon = MakeList(kPolygonG);
    auto t0 = MakeProfil(0, kTraceT0);
    auto t1 = MakeProfil(1, kTraceT1);
    std::unique_ptr<TXYZList> r1(ClipBoundary(polygon.get(), hull.get(), t0.get()));
    std::unique_ptr<TXYZList> r2(ClipBoundary(r1.get(), hull.get(), t1.get()));
    ASSERT_EQ(r1->size(), 13u);
    EXPECT_EQ(CoordinatesOf(r1.get()).front(), std::make_pair(2144, 6240));
    ASSERT_EQ(r2->size(), 10u);
    // Piece B: it starts at its first rounded crossing.
    EXPECT_EQ(CoordinatesOf(r2.get()).front(), std::make_pair(2863, 5975));
    EXPECT_TRUE(AllZZero(r1.get()));
    EXPECT_TRUE(AllZZero(r2.get()));
    // The caller's polygon was closed by the first cut.
    EXPECT_EQ(polygon->size(), kPolygonG.size() + 1);
}

// A U open to the north, crossed four times by a trace along y = 15.
const TCoordinates kU = {{10, 0},  {90, 0},  {90, 20}, {70, 20},
                         {70, 10}, {30, 10}, {30, 20}, {10, 20}};

TEST(ClipBoundary, KeepsTheCrossingsNearestTheTraceEnds) {
    struct TReferenceCase {
        TCoordinates Reference;
        TCoordinates Expected;
    };
    const std::vector<TReferenceCase> cases = {
        // The reference lies in the southern piece A.
        {{{20, 2}, {80, 2}, {80, 8}, {20, 8}}, {{10, 0}, {90, 0}, {90, 15}, {10, 15}, {10, 0}}},
        // Nothing in common with either piece: the tie gives piece B.
        {{{500, 500}, {600, 500}, {600, 600}},
         {{90, 15}, {90, 20}, {70, 20}, {70, 10}, {30, 10}, {30, 20}, {10, 20}, {10, 15}}},
    };
    auto trace = MakeProfil(0, {{0, 15}, {100, 15}});
    for (const TReferenceCase& c : cases) {
        TCapturedReports reports;
        auto polygon = MakeList(kU);
        auto reference = MakeList(c.Reference);
        std::unique_ptr<TXYZList> piece(ClipBoundary(polygon.get(), reference.get(), trace.get()));
        EXPECT_EQ(CoordinatesOf(piece.get()), c.Expected);
    }
}

// A square around the origin cut by traces of slope 1/3: the crossings on
// its east side lies between whole centimetres; every coordinate is rounded
// by + 0.5 and truncation toward zero (46.67 gives 47, -19.33 gives -18, and
// so the west side's -100 gives -99).
TEST(ClipBoundary, RoundsTheCrossingsToWholeCentimetres) {
    struct TRoundingCase {
        TCoordinates Trace;
        TCoordinates Expected;
    };
    const TRoundingCase cases[] = {
        {{{-40, 0}, {50, 30}}, {{-100, -100}, {100, -100}, {100, 47}, {-99, -19}, {-100, -100}}},
        {{{-42, 0}, {48, 30}}, {{-100, -100}, {100, -100}, {100, 47}, {-99, -18}, {-100, -100}}},
    };
    for (const TRoundingCase& c : cases) {
        TCapturedReports reports;
        auto polygon = MakeList({{-100, -100}, {100, -100}, {100, 100}, {-100, 100}});
        auto reference = MakeList({{-90, -90}, {90, -90}, {90, -80}});
        auto trace = MakeProfil(0, c.Trace);
        std::unique_ptr<TXYZList> piece(ClipBoundary(polygon.get(), reference.get(), trace.get()));
        EXPECT_EQ(CoordinatesOf(piece.get()), c.Expected);
    }
}

TEST(ClipBoundary, RepeatedCrossingAtAVertexIsPassedOver) {
    TCapturedReports reports;
    // The diagonal runs through two corners, each reported by both edges
    // that meet there; the repeat of (10, 10) comes while only the second
    // record is held. (The trace's length of 32 keeps the crossing
    // parameters exact binary fractions.)
    auto square = MakeList({{10, 0}, {10, 10}, {0, 10}, {0, 0}});
    auto reference = MakeList({{6, 1}, {9, 1}, {9, 4}});
    auto trace = MakeProfil(0, {{-8, -8}, {24, 24}});
    std::unique_ptr<TXYZList> piece(ClipBoundary(square.get(), reference.get(), trace.get()));
    EXPECT_EQ(CoordinatesOf(piece.get()),
              (TCoordinates{{10, 0}, {10, 10}, {0, 0}, {0, 0}, {10, 0}}));
}

TEST(ClipBoundary, MissedPolygonGivesAClosedCopy) {
    TCapturedReports reports;
    auto polygon = MakeList({{0, 0}, {10, 0}, {10, 10}});
    auto reference = MakeList({{1, 1}, {2, 1}, {2, 2}});
    auto trace = MakeProfil(12345, {{50, 0}, {50, 1}, {51, 3}});
    std::unique_ptr<TXYZList> copy(ClipBoundary(polygon.get(), reference.get(), trace.get()));
    EXPECT_EQ(CoordinatesOf(copy.get()), (TCoordinates{{0, 0}, {10, 0}, {10, 10}, {0, 0}}));
    EXPECT_TRUE(AllZZero(copy.get()));
    EXPECT_NE(copy->front(), polygon->front());
    EXPECT_EQ(polygon->size(), 4u);
    const std::string progress = reports.ProgressText();
    EXPECT_NE(progress.find("->Beschneiden des Begrenzungspolygon gestartet\n"), std::string::npos);
    EXPECT_NE(progress.find("Beschneidung mit Profil 1.2345\n"), std::string::npos);
    EXPECT_NE(progress.find("<-Beschneiden des Begrenzungspolygon beendet\n"), std::string::npos);
}

TEST(ClipBoundary, SingleCrossingIsCritical) {
    TCapturedReports reports;
    // The extended trace only touches the corner (10, 10).
    auto square = MakeList({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    auto trace = MakeProfil(0, {{10, 10}, {20, 0}});
    EXPECT_THROW(ClipBoundary(square.get(), square.get(), trace.get()), std::runtime_error);
    EXPECT_NE(reports.ErrorText().find("Zeile: 619\nEs wurden nur ein Schnittpunkt gefunden.\n"),
              std::string::npos);
}

TEST(ClipBoundary, ProfilWithoutSegmentIsCritical) {
    TCapturedReports reports;
    auto square = MakeList({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    auto trace = MakeProfil(0, {{5, 5}});
    EXPECT_THROW(ClipBoundary(square.get(), square.get(), trace.get()), std::runtime_error);
    EXPECT_NE(reports.ErrorText().find("Zeile: 2480\n"), std::string::npos);
}

} // namespace

} // namespace floodlib
