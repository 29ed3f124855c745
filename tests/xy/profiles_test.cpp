/*
 * Checks the two vertex traces TProfil and TGewaesserAchse and the list of TProfil by station.
 * AddPoint gives a vertex its Meter, the rounded length of the trace so far, and widens the box.
 * GetXY turns a Meter back into a place, and IntersectAxis and IntersectEdge look for a crossing
 * with an axis or an edge. Tests fill traces by AddPoint and insert into PointList directly where
 * they need coincident neighbours. Error cases catch the exception and then read the captured
 * text, which piles up within one test.
 */
#include "support/capture.h"
#include "support/reports.h"
#include "xy/achse.h"
#include "xy/elements.h"
#include "xy/nodes.h"
#include "xy/profiles.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace floodlib {

namespace {

struct TVertex {
    int X;
    int Y;
    int Meter;
};

// Copies in the order of the list, which goes by Meter. The list must exist: a new TProfil has a
// null PointList until its first AddPoint.
std::vector<TVertex> Vertices(const TPointList* list) {
    std::vector<TVertex> vertices;
    for (const TPoint* point : *list) {
        vertices.push_back({point->X, point->Y, point->Meter});
    }
    return vertices;
}

bool operator==(const TVertex& a, const TVertex& b) {
    return a.X == b.X && a.Y == b.Y && a.Meter == b.Meter;
}

// The profile of the worked example: Meter 0, 2 and 7.
TProfil* ExampleProfil() {
    TProfil* profil = new TProfil(2502000, 0);
    // The steps are 2 along X and then 3 by 4, which is 5 long. The caller deletes the profile.
    profil->AddPoint(1, 2, 0);
    profil->AddPoint(3, 2, 1);
    profil->AddPoint(6, 6, 2);
    return profil;
}

// Runs call, which must throw through the report functions, and answers
// what they wrote to the error stream.
template <typename Call> std::string ErrorOf(const TCapturedReports& reports, Call call) {
    EXPECT_THROW(call(), std::runtime_error);
    // All text since reports was set up, not just that of this call.
    return reports.ErrorText();
}

TEST(ProfilAddPoint, SumsRoundedSegmentLengthsAndWidensTheBox) {
    TProfil profil(0, 0);
    profil.AddPoint(1, 2, 0);
    profil.AddPoint(1, 2, 5); // same place as the last vertex: dropped
    profil.AddPoint(3, 2, 1);
    profil.AddPoint(6, 6, 2);
    // sqrt(41) = 6.40 on top of Meter 7 is 13.40 and so 13.
    profil.AddPoint(1, 2, 3); // back to an earlier place: kept
    // 5 + sqrt(41) = 11.40... rounds to 11 cm more.
    EXPECT_EQ(Vertices(profil.PointList),
              (std::vector<TVertex>{{1, 2, 0}, {3, 2, 2}, {6, 6, 7}, {1, 2, 13}}));
    EXPECT_EQ(profil.MinX, 1);
    EXPECT_EQ(profil.MaxX, 6);
    EXPECT_EQ(profil.MinY, 2);
    EXPECT_EQ(profil.MaxY, 6);
}

// Steps of (-2, -2) cm are 2.83 cm long: each rounded on top of the Meter
// before it gives 3, 6, 9 (rounding the sum would give 8 at the end, and
// truncating 2, 4, 6).
TEST(RunningMeter, RoundsEachSegmentOntoTheMeterBefore) {
    const std::vector<int> expected = {0, 3, 6, 9};
    TProfil profil(0, 0);
    TGewaesserAchse axis;
    for (int k = 0; k < 4; ++k) {
        profil.AddPoint(-10 - 2 * k, -20 - 2 * k, 0);
        axis.AddPoint(-10 - 2 * k, -20 - 2 * k, 0);
    }
    for (const TPointList* list : {profil.PointList, axis.PointList}) {
        std::vector<int> meters;
        for (const TPoint* point : *list) {
            meters.push_back(point->Meter);
        }
        EXPECT_EQ(meters, expected);
    }
}

TEST(ProfilAddPoint, FirstVertexSetsTheBoxAwayFromTheOrigin) {
    TProfil profil(0, 0);
    EXPECT_EQ(profil.PointList, nullptr);
    // Widening a box that starts at 0 would leave MaxX and MinY at 0.
    profil.AddPoint(-50, 700, 0);
    EXPECT_EQ(profil.MinX, -50);
    EXPECT_EQ(profil.MaxX, -50);
    EXPECT_EQ(profil.MinY, 700);
    EXPECT_EQ(profil.MaxY, 700);
}

TEST(ProfilAddPoint, FarApartVerticesDoNotOverflow) {
    TProfil profil(0, 0);
    // A step of 1000000000 has a square far beyond 32 bits, and the final Meter of 2000000000 is
    // just under the largest int, 2147483647.
    profil.AddPoint(-2000000000, 0, 0);
    profil.AddPoint(-1000000000, 0, 0);
    profil.AddPoint(0, 0, 0);
    EXPECT_EQ(Vertices(profil.PointList),
              (std::vector<TVertex>{
                  {-2000000000, 0, 0}, {-1000000000, 0, 1000000000}, {0, 0, 2000000000}}));
}

TEST(ProfilCopy, CopiesEveryVertexIntoNewObjects) {
    // On the heap so that it can be deleted before the copy is read a second time; vertices shared
    // between the two would be gone by then.
    TProfil* source = ExampleProfil();
    source->Wsp = 345;
    TProfil copy(*source);
    EXPECT_EQ(Vertices(copy.PointList), Vertices(source->PointList));
    EXPECT_NE(*copy.PointList->begin(), *source->PointList->begin());
    EXPECT_EQ(copy.Station, 2502000);
    EXPECT_EQ(copy.Wsp, 345);
    EXPECT_EQ(copy.MinX, 1);
    EXPECT_EQ(copy.MaxX, 6);
    EXPECT_EQ(copy.MinY, 2);
    EXPECT_EQ(copy.MaxY, 6);
    delete source;
    EXPECT_EQ(Vertices(copy.PointList), (std::vector<TVertex>{{1, 2, 0}, {3, 2, 2}, {6, 6, 7}}));
}

struct TGetXYCase {
    int Meter;
    int X;
    int Y;
    bool OnTrace;
};

void PrintTo(const TGetXYCase& c, std::ostream* os) {
    *os << "meter " << c.Meter;
}

class ProfilGetXY : public ::testing::TestWithParam<TGetXYCase> {};

TEST_P(ProfilGetXY, InterpolatesOrExtrapolatesWithRounding) {
    const TGetXYCase& c = GetParam();
    TProfil* profil = ExampleProfil();
    // No case expects a 0, so a coordinate that GetXY leaves unwritten shows up, also where it
    // answers false.
    int x = 0;
    int y = 0;
    EXPECT_EQ(profil->GetXY(c.Meter, &x, &y), c.OnTrace);
    EXPECT_EQ(x, c.X);
    EXPECT_EQ(y, c.Y);
    delete profil;
}

INSTANTIATE_TEST_SUITE_P(Example, ProfilGetXY,
                         ::testing::Values(TGetXYCase{0, 1, 2, true}, TGetXYCase{1, 2, 2, true},
                                           TGetXYCase{2, 3, 2, true}, TGetXYCase{3, 4, 3, true},
                                           TGetXYCase{4, 4, 4, true}, TGetXYCase{7, 6, 6, true},
                                           // Behind the end along the last segment, before the
                                           // start along the first one; -3.5 truncates to -3.
                                           TGetXYCase{45, 29, 36, false},
                                           TGetXYCase{-5, -3, 2, false},
                                           TGetXYCase{-999999, -999997, 2, false}));

TEST(ProfilGetXY, FewerThanTwoVerticesIsCritical) {
    TCapturedReports reports;
    TProfil profil(0, 0);
    int x = 0;
    int y = 0;
    std::string none = ErrorOf(reports, [&] { profil.GetXY(0, &x, &y); });
    profil.AddPoint(1, 1, 0);
    std::string one = ErrorOf(reports, [&] { profil.GetXY(0, &x, &y); });
    EXPECT_NE(none.find("Zeile: 2480\nWeniger\tals 2 Punkte im\tProfil vorhanden\n"),
              std::string::npos);
    // The captured text holds both calls by now, and a single vertex must give the same message as
    // none.
    EXPECT_EQ(one, none + none);
}

// Axis pieces built vertex by vertex.
TGewaesserAchse* MakeAxis(std::initializer_list<std::pair<int, int>> vertices) {
    TGewaesserAchse* axis = new TGewaesserAchse;
    for (const auto& v : vertices) {
        axis->AddPoint(v.first, v.second, 0);
    }
    return axis;
}

TEST(ProfilIntersectAxis, FirstAxisInListOrderDecides) {
    TProfil profil(0, 0);
    profil.AddPoint(0, 0, 0);
    profil.AddPoint(100, 0, 0);
    TGewaesserAchseList axes;
    axes.push_back(new TGewaesserAchse);               // no vertices: never crossed
    axes.push_back(MakeAxis({{500, -10}, {500, 10}})); // box misses the profile
    axes.push_back(MakeAxis({{70, -10}, {70, 10}}));
    // Crosses nearer to the start of the profile, but stands behind the axis at X = 70 in the
    // list.
    axes.push_back(MakeAxis({{30, -10}, {30, 10}}));
    double x = -1;
    double y = -1;
    EXPECT_TRUE(profil.IntersectAxis(&axes, &x, &y));
    EXPECT_DOUBLE_EQ(x, 70);
    EXPECT_DOUBLE_EQ(y, 0);
}

// Axes whose box only touches the trace's box, on each of its four sides:
// the crossing at the touching place counts.
TEST(ProfilIntersectAxis, BoxesThatOnlyTouchAreCrossed) {
    struct TTouchCase {
        std::pair<int, int> From;
        std::pair<int, int> To;
        double X;
        double Y;
    };
    const TTouchCase cases[] = {
        {{-100, -60}, {-100, -40}, -100, -50}, // west end
        {{100, -60}, {100, -40}, 100, -50},    // east end
        {{20, -50}, {20, 30}, 20, -50},        // from the north
        {{-30, -90}, {-30, -50}, -30, -50},    // from the south
    };
    TProfil profil(0, 0);
    // The trace is level, so its box has no height: the last two axes meet it with their own first
    // or last vertex, the first two at an end of the trace.
    profil.AddPoint(-100, -50, 0);
    profil.AddPoint(100, -50, 0);
    for (const TTouchCase& c : cases) {
        TGewaesserAchseList axes;
        axes.push_back(MakeAxis({c.From, c.To}));
        double x = 0;
        double y = 0;
        EXPECT_TRUE(profil.IntersectAxis(&axes, &x, &y)) << c.X << " " << c.Y;
        EXPECT_DOUBLE_EQ(x, c.X);
        EXPECT_DOUBLE_EQ(y, c.Y);
    }
}

TEST(ProfilIntersectAxis, NoCrossingAnswersFalse) {
    TProfil profil(0, 0);
    profil.AddPoint(0, 0, 0);
    profil.AddPoint(100, 0, 0);
    TGewaesserAchseList axes;
    axes.push_back(MakeAxis({{50, 5}, {60, 20}}));
    double x = 0;
    double y = 0;
    EXPECT_FALSE(profil.IntersectAxis(&axes, &x, &y));
}

TEST(ProfilIntersectAxis, CoincidentVerticesAreErrors) {
    TCapturedReports reports;
    double x = 0;
    double y = 0;
    // Only vertex sets built past AddPoint can hold coincident neighbours;
    // a Meter below 0 puts the copy in front of the first vertex.
    TProfil profil(0, 0);
    profil.AddPoint(50, 5, 0);
    profil.AddPoint(100, 5, 0);
    // The first segment now runs from (50, 5) to (50, 5). The axis passes Y = 5 at X = 55, so the
    // boxes overlap and the segment is looked at.
    profil.PointList->insert(new TPoint(50, 5, 0, -10));
    TGewaesserAchseList axes;
    axes.push_back(MakeAxis({{40, -10}, {60, 10}}));
    std::string text = ErrorOf(reports, [&] { profil.IntersectAxis(&axes, &x, &y); });
    EXPECT_NE(text.find("->Fehler (3207)\nProfil-Punktabstand (0.500 0.050) - (0.500 0.050) ist "
                        "zu\tklein\n"),
              std::string::npos);

    TProfil straight(0, 0);
    straight.AddPoint(0, 0, 0);
    straight.AddPoint(300, 0, 0);
    axes[0]->PointList->insert(new TPoint(40, -10, 0, -5));
    // The answer starts with the first message again, since reports is still the same capture; the
    // search below looks for the second one in it.
    text = ErrorOf(reports, [&] { straight.IntersectAxis(&axes, &x, &y); });
    EXPECT_NE(text.find("->Fehler (3208)\nGewässerachsen-Stützpunkteabstand (0.400 -0.100) - "
                        "(0.400 -0.100) ist zu klein\n"),
              std::string::npos);
}

TEST(ProfilIntersectEdge, CrossesTheSegmentBetweenTheNodes) {
    TCapturedReports reports;
    TProfil profil(0, 0);
    profil.AddPoint(0, 0, 0);
    profil.AddPoint(100, 0, 0);
    profil.AddPoint(100, 100, 0);
    TNode a(1, 50, -10, 0, kNoWsp);
    TNode b(2, 50, 10, 0, kNoWsp);
    TNode c(3, 120, 50, 0, kNoWsp);
    TNode d(4, 90, 50, 0, kNoWsp);
    TNode e(5, 110, 150, 0, kNoWsp);
    TEdge first(&a, &b);  // crosses the first segment
    TEdge second(&c, &d); // crosses the second segment
    TEdge apart(&c, &e);  // beside the trace
    EXPECT_TRUE(profil.IntersectEdge(&first));
    EXPECT_TRUE(profil.IntersectEdge(&second));
    EXPECT_FALSE(profil.IntersectEdge(&apart));

    // The edge refers to its nodes and does not copy their places, so moving e onto c gives it
    // length 0. It crossed nothing before and still is an error now: the length is checked whether
    // or not there is a crossing.
    e.X = c.X;
    e.Y = c.Y;
    const std::string text = ErrorOf(reports, [&] { profil.IntersectEdge(&apart); });
    EXPECT_NE(text.find("->Fehler (3220)\nKanten-Knotenabstand (1.200 0.500) - (1.200 0.500) ist "
                        "zu klein\n"),
              std::string::npos);
}

TEST(ProfilList, OneProfilPerStationInAscendingOrder) {
    TProfilList list;
    TProfil* first = new TProfil(20, 1);
    TProfil* duplicate = new TProfil(20, 2);
    EXPECT_TRUE(list.insert(first).second);
    EXPECT_FALSE(list.insert(duplicate).second);
    // A refused profile stays with the caller, which has to delete it, here and in the loop below.
    delete duplicate;
    for (int i = 0; i <= 112; ++i) {
        // 79 and 113 have no common factor, so i * 79 % 113 runs through 0 to 112 once each, out
        // of order. Less 50 that is every station from -50 to 62, of which 20 is in the list
        // already and is refused: 113 profiles in the end.
        TProfil* profil = new TProfil(i * 79 % 113 - 50, 0);
        if (!list.insert(profil).second) {
            delete profil;
        }
    }
    EXPECT_EQ(list.size(), 113u);
    EXPECT_EQ(list.FindByStation(20), first);
    EXPECT_EQ(list.FindByStation(-50)->Station, -50);
    EXPECT_EQ(list.FindByStation(63), nullptr);
    int previous = -51;
    for (const TProfil* profil : list) {
        EXPECT_EQ(profil->Station, previous + 1);
        previous = profil->Station;
    }
}

TEST(ProfilList, ClearReportsEveryTenThousandthAndTheTotal) {
    struct TClearCase {
        int Count;
        std::vector<std::string> Lines;
    };
    // 20001 and not 20000, so that the total differs from the last line on the way. An empty list
    // writes nothing, not even a total of 0.
    const std::vector<TClearCase> cases = {
        {0, {}},
        {6, {"6 Objekte freigegeben"}},
        {20001,
         {"10000 von 20001 Objekte freigegeben", "20000 von 20001 Objekte freigegeben",
          "20001 Objekte freigegeben"}},
    };
    for (const TClearCase& c : cases) {
        TCapturedReports reports;
        TProfilList list;
        for (int i = 0; i < c.Count; ++i) {
            list.insert(new TProfil(i, 0));
        }
        list.Clear();
        EXPECT_EQ(ProgressLines(reports.ProgressText()), c.Lines) << c.Count;
        EXPECT_TRUE(list.empty());
        list.insert(new TProfil(1, 0));
        EXPECT_EQ(list.size(), 1u);
    }
}

TEST(GewaesserAchse, DropsRepeatedVerticesAndStartsWithAnEmptyBox) {
    TGewaesserAchse axis;
    EXPECT_GT(axis.MinX, axis.MaxX);
    EXPECT_GT(axis.MinY, axis.MaxY);
    axis.AddPoint(0, 0, 0);
    axis.AddPoint(300, 400, 0);
    axis.AddPoint(300, 400, 0);
    axis.AddPoint(600, 800, 0);
    EXPECT_EQ(Vertices(axis.PointList),
              (std::vector<TVertex>{{0, 0, 0}, {300, 400, 500}, {600, 800, 1000}}));
    EXPECT_EQ(axis.MinX, 0);
    EXPECT_EQ(axis.MaxX, 600);
    EXPECT_EQ(axis.MinY, 0);
    EXPECT_EQ(axis.MaxY, 800);
}

TEST(GewaesserAchse, FirstVertexSetsAllFourBounds) {
    TGewaesserAchse axis;
    // A new smallest and largest value at once: testing the largest only when the smallest did not
    // change would leave MaxX at its start value.
    axis.AddPoint(-7, 9, 0);
    EXPECT_EQ(axis.MinX, -7);
    EXPECT_EQ(axis.MaxX, -7);
    EXPECT_EQ(axis.MinY, 9);
    EXPECT_EQ(axis.MaxY, 9);
}

} // namespace

} // namespace floodlib
