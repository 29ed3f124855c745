#include "support/capture.h"
#include "support/coordinates.h"
#include "support/reports.h"
#include "support/threads.h"
#include "tools/wsp.h"
#include "xy/elements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace floodlib {

namespace {

// Level entries (station, level) as the water-level loaders give them.
void AddLevels(TProfilList* levels, const std::vector<std::pair<int, int>>& entries) {
    for (const auto& e : entries) {
        levels->insert(new TProfil(e.first, e.second));
    }
}

TEST(InterpolateWsp, TakesOrInterpolatesTruncatingTowardZero) {
    struct TLevelCase {
        std::vector<std::pair<int, int>> Levels;
        int Station;
        int Wsp;
    };
    // The interpolated share is cut, not rounded. At station 2 between {0, 100} and {3, 101} it is
    // 1 * 2 / 3 = 0, which leaves 100; at -25 it is -10 * 5 / 20 = -2.5, cut to -2, which gives
    // -52. The last case is 100000 * 9999999 / 10000000 = 99999.99, cut to 99999.
    const std::vector<TLevelCase> cases = {
        {{{1000, 100}, {2000, 200}, {3000, 400}}, 2000, 200},
        {{{1000, 100}, {2000, 200}, {3000, 400}}, 2500, 300},
        {{{1000, 100}, {2000, 200}, {3000, 400}}, 1500, 150},
        {{{1000, 100}, {2000, 200}, {3000, 400}}, 1000, 100},
        {{{1000, 100}, {2000, 200}, {3000, 400}}, 3000, 400},
        {{{0, 100}, {3, 101}}, 1, 100},
        {{{0, 100}, {3, 101}}, 2, 100},
        // Falling levels: -1/3 and -2/3 truncate to 0, not to -1.
        {{{0, 101}, {3, 100}}, 1, 101},
        {{{0, 101}, {3, 100}}, 2, 101},
        {{{-30, -50}, {-10, -60}}, -25, -52},
        // 1000 km and 1000 m of fall: the product leaves 32 bits.
        {{{0, 0}, {10000000, 100000}}, 9999999, 99999},
    };
    for (const TLevelCase& c : cases) {
        TCapturedReports reports;
        TProfilList levels;
        AddLevels(&levels, c.Levels);
        TProfilList profiles;
        // The starting level 0 is expected by no case, so a profile left untouched would fail.
        profiles.insert(new TProfil(c.Station, 0));
        InterpolateWsp(&profiles, &levels, 0);
        EXPECT_EQ((*profiles.begin())->Wsp, c.Wsp) << "station " << c.Station;
    }
}

TEST(InterpolateWsp, StationOutsideTheLevelsIsAnError) {
    struct TOutsideCase {
        std::vector<std::pair<int, int>> Levels;
        int Station;
        const char* Message;
    };
    // One station before the first entry, one after the last and one without entries: levels are
    // not extended past their ends.
    const std::vector<TOutsideCase> cases = {
        {{{1000, 100}, {2000, 200}, {3000, 400}},
         500,
         "->Fehler (2203)\nBei Profil 0.0500 konnte kein Wasserstand interpoliert werden\n"},
        {{{1000, 100}, {2000, 200}, {3000, 400}},
         3500,
         "->Fehler (2203)\nBei Profil 0.3500 konnte kein Wasserstand interpoliert werden\n"},
        {{}, 1000, "->Fehler (2203)\nBei Profil 0.1000 konnte kein Wasserstand"},
    };
    for (const TOutsideCase& c : cases) {
        TCapturedReports reports;
        TProfilList levels;
        AddLevels(&levels, c.Levels);
        TProfilList profiles;
        profiles.insert(new TProfil(c.Station, 0));
        EXPECT_THROW(InterpolateWsp(&profiles, &levels, 0), std::runtime_error);
        EXPECT_TRUE(Contains(reports.ErrorText(), c.Message)) << reports.ErrorText();
    }
}

TEST(InterpolateWsp, ReportsEachProfileAndCountsEveryTenth) {
    TCapturedReports reports;
    TProfilList levels;
    AddLevels(&levels, {{1000, 100}, {2000, 200}});
    TProfilList profiles;
    // The stations run from 1000 to 1550, so profile i gets level 100 + 5 * i; for i = 9 that is
    // 145 at station 1450, printed as 1.45 and 0.1450. Only the first sits on a level entry and is
    // reported as taken over.
    for (int i = 0; i < 12; ++i) {
        profiles.insert(new TProfil(1000 + 50 * i, 0));
    }
    InterpolateWsp(&profiles, &levels, 2);
    std::vector<std::string> expected = {"->Interpolieren der Wasserstände gestartet"};
    for (int i = 0; i < 12; ++i) {
        char line[100];
        std::snprintf(line, sizeof line, "Bei Profil %.4f konnte der Wasserstand %.2f %s werden",
                      0.1 + 0.005 * i, (100 + 5 * i) * 0.01,
                      i == 0 ? "übernommen" : "interpoliert");
        expected.push_back(line);
        // The running count follows the tenth profile's own line; the total of 12 comes at the end
        // although it is no multiple of ten.
        if (i == 9) {
            expected.push_back("10 Profile bearbeitet");
        }
    }
    expected.push_back("12 Profile bearbeitet");
    expected.push_back("<-Interpolieren der Wasserstände beendet");
    EXPECT_EQ(ProgressLines(reports.ProgressText()), expected);
}

// The middle point at y = 50 is there to be ignored, since a hull of the trace ends must not list
// it.
TProfil* StraightTrace(int station, int x) {
    TProfil* trace = new TProfil(station, 0);
    trace->AddPoint(x, 0, 0);
    trace->AddPoint(x, 50, 0);
    trace->AddPoint(x, 100, 0);
    return trace;
}

TEST(BuildBoundaryPolygon, HullOfTheTraceEnds) {
    TCapturedReports reports;
    TProfilList profiles;
    profiles.insert(StraightTrace(2, 200));
    profiles.insert(StraightTrace(1, 0));
    TXYZList polygon;
    polygon.AddPoint(7, 7, 7); // replaced
    BuildBoundaryPolygon(&profiles, &polygon, 9);
    // The corners run clockwise from (0, 0), although the trace at x = 200 was inserted first.
    EXPECT_EQ(CoordinatesOf(&polygon),
              (std::vector<std::pair<int, int>>{{0, 0}, {0, 100}, {200, 100}, {200, 0}}));
    EXPECT_EQ(polygon.MinX, 0);
    EXPECT_EQ(polygon.MaxY, 100);
    const std::string text = reports.ProgressText();
    EXPECT_TRUE(Contains(text, "4 Begrenzungspunkte erzeugt\n"));
    EXPECT_TRUE(Contains(text, "Polygon:\n"));
    EXPECT_TRUE(Contains(text, "2.000 1.000\n"));
}

TEST(BuildBoundaryPolygon, NeedsTwoProfiles) {
    TCapturedReports reports;
    TProfilList profiles;
    profiles.insert(StraightTrace(1, 0));
    TXYZList polygon;
    EXPECT_THROW(BuildBoundaryPolygon(&profiles, &polygon, 0), std::runtime_error);
    EXPECT_TRUE(Contains(reports.ErrorText(),
                         "->Fehler (3205)\nEs gibt für das Gewaesser nur 1 Querprofilspuren.\nEs "
                         "werden aber mindestens 2 benötigt.\n"));
}

// Both traces lie on x = 40, so their four ends are on one line and enclose no area.
TEST(BuildBoundaryPolygon, PolygonOwnsWhatAFailedHullLeftInIt) {
    TCapturedReports reports;
    TProfilList profiles;
    profiles.insert(StraightTrace(1, 40));
    profiles.insert(StraightTrace(2, 40));
    auto polygon = std::make_unique<TXYZList>();
    EXPECT_THROW(BuildBoundaryPolygon(&profiles, polygon.get(), 0), std::runtime_error);
    EXPECT_TRUE(Contains(reports.ErrorText(), "->Fehler (3221)\n"));
    // The leftmost vertex went into the polygon before the error; it must
    // still be alive and belong to the polygon alone.
    ASSERT_EQ(polygon->size(), 1u);
    EXPECT_EQ(polygon->front()->X, 40);
    // Runs the destructor while the traces still exist, so a vertex with a second owner would be
    // deleted twice by the end of the test.
    polygon.reset();
}

// A mesh of 3 columns (x = 0, 100, 200) and 5 rows (y = -200 .. 200) with
// the edges along the rows and the columns. The trace runs along x = 40
// between the first two columns, the axis along y = 0; the node nearest to
// their crossing is (0, 0).
class TransferWspMesh : public ::testing::Test {
protected:
    static constexpr int kColumns = 3;
    static constexpr int kRows = 5;
    static constexpr int kLevel = 500;

    void SetUp() override {
        Nodes.Clear();
        for (int c = 0; c < kColumns; ++c) {
            for (int r = 0; r < kRows; ++r) {
                // Numbers run column by column: c = 0, r = 2 is node 3 at (0, 0), and c = 2, r = 4
                // is node 15 at (200, 200). Ground starts at 0, without a level.
                Grid[c][r] = new TNode(c * kRows + r + 1, 100 * c, -200 + 100 * r, 0, kNoWsp);
                Nodes.Add(Grid[c][r]);
            }
        }
        Nodes.Sort();
        for (int c = 0; c < kColumns; ++c) {
            for (int r = 0; r < kRows; ++r) {
                // Makes 12 column edges and 10 row edges, no diagonals. The trace at x = 40 cuts
                // only row edges between the first two columns, so the third column is expected to
                // get no level from it.
                if (r + 1 < kRows) {
                    Edges.AddEdge(Grid[c][r], Grid[c][r + 1]);
                }
                if (c + 1 < kColumns) {
                    Edges.AddEdge(Grid[c][r], Grid[c + 1][r]);
                }
            }
        }
        TGewaesserAchse* axis = new TGewaesserAchse;
        axis->AddPoint(-1000, 0, 0);
        axis->AddPoint(1000, 0, 0);
        Axes.push_back(axis);
        TProfil* trace = new TProfil(1000, kLevel);
        trace->AddPoint(40, -300, 0);
        trace->AddPoint(40, 300, 0);
        Profiles.insert(trace);
        // Without a level: skipped, although the axis does not cross it.
        TProfil* dry = new TProfil(2000, kNoWsp);
        dry->AddPoint(5000, 5000, 0);
        dry->AddPoint(5000, 6000, 0);
        Profiles.insert(dry);
    }
    // WetNodes points to nodes that Nodes holds too. Emptying it here leaves Nodes as the only
    // list with them when the fixture's members are destroyed.
    void TearDown() override { WetNodes.clear(); }

    // The dam reaches beyond the mesh on both sides, so no edge leads round its ends.
    void AddDamAlongY150() {
        TProfil* dam = new TProfil(1, kNoWsp);
        dam->AddPoint(-100, 150, 0);
        dam->AddPoint(300, 150, 0);
        Dams.insert(dam);
    }

    using TLevels = std::array<std::array<int, kRows>, kColumns>;
    TLevels Levels() const {
        TLevels levels;
        for (int c = 0; c < kColumns; ++c) {
            for (int r = 0; r < kRows; ++r) {
                levels[c][r] = Grid[c][r]->Wsp;
            }
        }
        return levels;
    }

    TNodeList Nodes;
    // Finds a node by column and row whatever order Nodes is sorted in; the nodes themselves are
    // held by Nodes.
    TNode* Grid[kColumns][kRows];
    TEdgeList Edges;
    TGewaesserAchseList Axes;
    TProfilList Profiles;
    TProfilList Dams;
    TNodeList WetNodes;
};

constexpr int kNo = kNoWsp;

TEST_F(TransferWspMesh, SpreadsAlongTheTraceStoppedByDamsAndHighGround) {
    struct TSpreadCase {
        bool Dam;
        bool WetOnly;
        TLevels Expected;
        size_t WetCount;
    };
    // Each inner list is one column, from y = -200 upwards. WetCount is one less than the number
    // of 500s, because the start node gets the level without being listed: 10 - 1, 9 - 1 and 8 -
    // 1. Without WetOnly the ground does not matter: (0, -200) gets 500 at height 600, and (200,
    // 200) keeps 100 below its ground of 300.
    const std::vector<TSpreadCase> cases = {
        {false,
         false,
         {{{500, 500, 500, 500, 500}, {500, 500, 500, 500, 500}, {kNo, kNo, kNo, kNo, 100}}},
         9},
        // (0, -200) lies above the level; (200, 200) loses its level of 100
        // below its ground in the reset pass.
        {false,
         true,
         {{{kNo, 500, 500, 500, 500}, {500, 500, 500, 500, 500}, {kNo, kNo, kNo, kNo, kNo}}},
         8},
        // The dam along y = 150 cuts the column edges to the last row.
        {true,
         false,
         {{{500, 500, 500, 500, kNo}, {500, 500, 500, 500, kNo}, {kNo, kNo, kNo, kNo, 100}}},
         7},
    };
    for (const TSpreadCase& c : cases) {
        TCapturedReports reports;
        // The cases share one mesh, so levels, dams and the wet list of the case before must go
        // first; an old 500 would otherwise pass for a new one.
        for (TNode* node : Nodes) {
            node->Wsp = kNoWsp;
        }
        Grid[0][0]->Z = 600;
        Grid[2][4]->Z = 300;
        Grid[2][4]->Wsp = 100;
        Dams.Clear();
        if (c.Dam) {
            AddDamAlongY150();
        }
        WetNodes.clear();
        TransferWsp(&Profiles, &Nodes, &Axes, &Dams, &WetNodes, c.WetOnly, 0);
        EXPECT_EQ(Levels(), c.Expected) << "dam " << c.Dam << " wetOnly " << c.WetOnly;
        EXPECT_EQ(WetNodes.size(), c.WetCount);
        for (const TNode* node : WetNodes) {
            EXPECT_NE(node, Grid[0][2]); // the start node is not listed
            EXPECT_NE(node->X, 200);
        }
        if (c.WetOnly) {
            for (const TNode* node : Nodes) {
                EXPECT_TRUE(node->Wsp == kNoWsp || node->Z <= node->Wsp);
            }
        }
    }
}

// The level -100 lies below all ground, so even the start node does not take it. The reset pass
// still runs and removes the 100 set at (200, 200), which leaves the whole mesh without levels.
TEST_F(TransferWspMesh, LevelBelowEveryNodeChangesNothingWithWetOnly) {
    TCapturedReports reports;
    (*Profiles.begin())->Wsp = -100;
    Grid[2][4]->Z = 300;
    Grid[2][4]->Wsp = 100;
    TransferWsp(&Profiles, &Nodes, &Axes, &Dams, &WetNodes, true, 0);
    for (const TNode* node : Nodes) {
        EXPECT_EQ(node->Wsp, kNoWsp);
    }
    EXPECT_TRUE(WetNodes.empty());
    const std::string text = reports.ProgressText();
    EXPECT_TRUE(Contains(text, "1 von 15 Knoten getestet, 0 Wasserstände übertragen\n"));
    EXPECT_TRUE(Contains(text, "->Zurücksetzen der Wasserstände gestartet\n"));
}

TEST_F(TransferWspMesh, StartNodeIsOverwrittenAndReported) {
    TCapturedReports reports;
    // A level already present does not protect the start node. The 10 transfers reported below are
    // the five nodes in each of the first two columns, start node included.
    Grid[0][2]->Wsp = 50;
    TransferWsp(&Profiles, &Nodes, &Axes, &Dams, &WetNodes, false, 8);
    EXPECT_EQ(Grid[0][2]->Wsp, kLevel);
    const std::string text = reports.ProgressText();
    EXPECT_TRUE(Contains(text, "dichtester Knoten zu Profil 0.1000: (0,0)\n"));
    EXPECT_TRUE(Contains(text, "möglicher nasser Knoten bei Profil 0.1000: (100,0)\n"));
    EXPECT_TRUE(Contains(text, "1 von 15 Knoten getestet, 10 Wasserstände übertragen\n"));
}

// Ground exactly at the level is not wet: neither the start node (0, 0) nor
// a candidate (100, 0) gets the level, and neither is counted.
TEST_F(TransferWspMesh, GroundAtTheLevelStaysDryWithWetOnly) {
    struct TGroundCase {
        int Column;
        int Row;
    };
    for (const TGroundCase& c : {TGroundCase{0, 2}, TGroundCase{1, 2}}) {
        TCapturedReports reports;
        // Ground is reset along with the levels, because the case before raised one node to 500.
        for (TNode* node : Nodes) {
            node->Wsp = kNoWsp;
            node->Z = 0;
        }
        Grid[c.Column][c.Row]->Z = kLevel;
        WetNodes.clear();
        TransferWsp(&Profiles, &Nodes, &Axes, &Dams, &WetNodes, true, 0);
        for (int column = 0; column < 2; ++column) {
            for (int row = 0; row < kRows; ++row) {
                // The one dry node does not stop the spread, even when it is the start node: the
                // other nine nodes of the two columns get the level.
                const bool atLevel = column == c.Column && row == c.Row;
                EXPECT_EQ(Grid[column][row]->Wsp, atLevel ? kNo : kLevel) << column << row;
            }
        }
        EXPECT_TRUE(Contains(reports.ProgressText(),
                             "1 von 15 Knoten getestet, 9 Wasserstände übertragen\n"));
    }
}

// The reset pass of wetOnly takes the level only from a node whose ground
// lies above it: a level on the ground stays. (200, 200) is a node the
// spreading never reaches.
TEST_F(TransferWspMesh, ResetPassKeepsALevelOnTheGround) {
    struct TResetCase {
        bool WetOnly;
        int Wsp;
        int Expected;
    };
    for (const TResetCase& c :
         {TResetCase{true, 347, 347}, TResetCase{true, 346, kNo}, TResetCase{false, 346, 346}}) {
        TCapturedReports reports;
        Grid[2][4]->Z = 347;
        Grid[2][4]->Wsp = c.Wsp;
        TransferWsp(&Profiles, &Nodes, &Axes, &Dams, &WetNodes, c.WetOnly, 0);
        EXPECT_EQ(Grid[2][4]->Wsp, c.Expected) << c.WetOnly << " " << c.Wsp;
    }
}

// The counts of the progress lines that end in tail ("%d<tail>"), in order.
std::vector<int> LoggedCounts(const std::string& text, const std::string& tail) {
    std::vector<int> counts;
    for (const std::string& line : ProgressLines(text)) {
        const size_t at = line.find(tail);
        if (at != std::string::npos && at > 0) {
            counts.push_back(std::stoi(line.substr(0, at)));
        }
    }
    return counts;
}

// The sizes of the work lists the transfer shows, step by step.
class TShownSizes : public TTransferObserver {
public:
    void ShowFront(TNodeList* front) const override {
        Fronts.push_back(static_cast<int>(front->size()));
    }
    void ShowCandidates(TNodeList* candidates) const override {
        Candidates.push_back(static_cast<int>(candidates->size()));
    }
    mutable std::vector<int> Fronts;
    mutable std::vector<int> Candidates;
};

TEST_F(TransferWspMesh, DebugNineShowsEveryStepsWorkListsToTheObserver) {
    TCapturedReports reports;
    const TShownSizes shown;
    TransferWsp(&Profiles, &Nodes, &Axes, &Dams, &WetNodes, false, 9, &shown);
    const std::string text = reports.ProgressText();
    EXPECT_GT(shown.Fronts.size(), 1u);
    EXPECT_EQ(shown.Fronts, LoggedCounts(text, " Knoten in Temp1 bei Profil"));
    EXPECT_EQ(shown.Candidates, LoggedCounts(text, " Knoten in Temp2 bei Profil"));
    EXPECT_TRUE(Contains(text, "Suchradius ist 200\n"));

    // Below debug 9 it is shown nothing, though the steps are logged.
    const TShownSizes unseen;
    TransferWsp(&Profiles, &Nodes, &Axes, &Dams, &WetNodes, false, 8, &unseen);
    EXPECT_TRUE(
        Contains(reports.ProgressText().substr(text.size()), " Knoten in Temp1 bei Profil"));
    EXPECT_TRUE(unseen.Fronts.empty());
    EXPECT_TRUE(unseen.Candidates.empty());
}

TEST_F(TransferWspMesh, CountsTheTracesEveryHundredthFromDebugOne) {
    // Eleven more traces with a level between the first and the dry one:
    // processed reaches 11, so a count every tenth would show.
    for (int k = 1; k <= 11; ++k) {
        TProfil* trace = new TProfil(1000 + k, kLevel);
        trace->AddPoint(40 + k, -300, 0);
        trace->AddPoint(40 + k, 300, 0);
        Profiles.insert(trace);
    }
    for (int debug : {0, 1}) {
        TCapturedReports reports;
        TransferWsp(&Profiles, &Nodes, &Axes, &Dams, &WetNodes, false, debug);
        std::vector<std::string> counts;
        for (const std::string& line : ProgressLines(reports.ProgressText())) {
            if (Contains(line, "Profilen übertragen")) {
                counts.push_back(line);
            }
        }
        // The 13 are twelve traces with a level and the dry one. With debug 1 a count is due at 0
        // and not again before 100, so one line is expected, with nothing transferred yet.
        const std::vector<std::string> expected =
            debug == 0 ? std::vector<std::string>{}
                       : std::vector<std::string>{
                             "0 von 13 Profilen übertragen, 0 Wasserstände übertragen"};
        EXPECT_EQ(counts, expected) << "debug " << debug;
    }
}

// The axis runs at y = 900 while the trace ends at y = 300, so they cannot meet.
TEST_F(TransferWspMesh, AxisMissingATraceWithALevelIsAnError) {
    TCapturedReports reports;
    TGewaesserAchseList apart;
    TGewaesserAchse* axis = new TGewaesserAchse;
    axis->AddPoint(-1000, 900, 0);
    axis->AddPoint(1000, 900, 0);
    apart.push_back(axis);
    EXPECT_THROW(TransferWsp(&Profiles, &Nodes, &apart, &Dams, &WetNodes, false, 0),
                 std::runtime_error);
    EXPECT_TRUE(Contains(reports.ErrorText(),
                         "->Fehler (3206)\nDie Gewässerachse schneidet die Profilspur 0.1000 "
                         "nicht\n"));
}

// The nearest node and the doublings of the radius until a circle holds a
// node: 150 cm away after two (1 m, then 2 m), on a node at once, the first
// of two at equal distance in the index's order; none in an empty list and
// none, after the radius ran out of finite values, without an index.
TEST_F(TransferWspMesh, NearestNodeCountsTheDoublingsOfItsSearch) {
    const TNearestNode far = FindNearestNode(&Nodes, 100, 350);
    EXPECT_EQ(far.Node, Grid[1][4]);
    EXPECT_EQ(far.Doublings, 2);
    const TNearestNode on = FindNearestNode(&Nodes, 200, -100);
    EXPECT_EQ(on.Node, Grid[2][1]);
    EXPECT_EQ(on.Doublings, 1);
    const TNearestNode tie = FindNearestNode(&Nodes, 50, 0);
    const TNodeList* circle = Nodes.FindInCircle(50, 0, 100);
    ASSERT_EQ(circle->size(), 2u);
    EXPECT_EQ(tie.Node, circle->front());
    EXPECT_EQ(tie.Doublings, 1);
    TNodeList empty;
    const TNearestNode none = FindNearestNode(&empty, 0, 0);
    EXPECT_EQ(none.Node, nullptr);
    EXPECT_EQ(none.Doublings, 0);
    TCapturedReports reports;
    TNodeList unindexed;
    unindexed.Add(new TNode(1, 0, 0, 0, kNoWsp));
    const TNearestNode lost = FindNearestNode(&unindexed, 0, 0);
    EXPECT_EQ(lost.Node, nullptr);
    // 100 cm doubled until the double has no finite value left.
    EXPECT_EQ(lost.Doublings, 1018);
}

// A walk that answers the starts found before, as the run gives them once
// for every flood; for a trace it does not know, a start without node after
// three doublings.
class TGivenStartsWalk : public TEdgeIndexWalk {
public:
    TNearestNode NearestNode(TNodeList*, const TProfil* trace, double, double) const override {
        const auto found = Starts.find(trace);
        return found != Starts.end() ? found->second : TNearestNode{nullptr, 3};
    }
    std::map<const TProfil*, TNearestNode> Starts;
};

// The transfer from the starts a walk gives writes the levels and the lines
// (the search's at debug 9 too) of the search in the index; a start without
// node is error 3230 after its search's lines.
TEST_F(TransferWspMesh, StartsFromTheWalkGiveTheLevelsAndLinesOfTheSearch) {
    const auto transfer = [&](const TEdgeWalk& walk) {
        for (TNode* node : Nodes) {
            node->Wsp = kNo;
        }
        TCapturedReports reports;
        {
            // The work list only borrows its nodes.
            TNodeList reached;
            TransferWsp(&Profiles, &Nodes, &Axes, &Dams, walk, &reached, false, 9);
            reached.clear();
        }
        std::vector<int> levels;
        for (const TNode* node : Nodes) {
            levels.push_back(node->Wsp);
        }
        return std::make_pair(levels, ProgressLines(reports.ProgressText()));
    };
    const auto fromIndex = transfer(TEdgeIndexWalk());
    TGivenStartsWalk given;
    for (const TProfil* trace : Profiles) {
        double x = 0;
        double y = 0;
        if (trace->IntersectAxis(&Axes, &x, &y)) {
            given.Starts[trace] = FindNearestNode(&Nodes, x, y);
        }
    }
    Nodes.InitQuadTree(Nodes.MinX, Nodes.MinY, Nodes.MaxX, Nodes.MaxY);
    const auto fromStarts = transfer(given);
    EXPECT_EQ(fromStarts.first, fromIndex.first);
    EXPECT_EQ(fromStarts.second, fromIndex.second);
    const std::vector<std::string>& lines = fromStarts.second;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Suchradius ist 200"), lines.end());

    given.Starts.clear();
    TCapturedReports reports;
    EXPECT_THROW(TransferWsp(&Profiles, &Nodes, &Axes, &Dams, given, &WetNodes, false, 9),
                 std::runtime_error);
    std::vector<std::string> searched;
    for (const std::string& line : ProgressLines(reports.ProgressText())) {
        if (Contains(line, "Suchradius")) {
            searched.push_back(line);
        }
    }
    EXPECT_EQ(searched, (std::vector<std::string>{"Suchradius ist 200", "Suchradius ist 400",
                                                  "Suchradius ist 800"}));
    EXPECT_TRUE(Contains(reports.ErrorText(), "->Fehler (3230)\n"));
}

// Trace, level and axis are the usable ones from SetUp, which leaves the missing nodes as the only
// cause of the error.
TEST_F(TransferWspMesh, NodeListWithoutNodesEndsWithAnError) {
    TCapturedReports reports;
    TNodeList empty;
    EXPECT_THROW(TransferWsp(&Profiles, &empty, &Axes, &Dams, &WetNodes, false, 0),
                 std::runtime_error);
    EXPECT_TRUE(Contains(reports.ErrorText(), "->Fehler (3230)\n"));
}

// A lattice of 1 m cells, 601 columns from x = -300 m and 31 rows from
// y = -15 m, the axis along y = 0, and 120 traces straight across with
// levels of their own, every spacing-th column apart (0: in pairs a column
// apart, the pairs nine columns apart); ground that rises and
// falls, a dam across some traces. What the traces give and the lines they
// write, the wet nodes in their order, on one thread (one trace after the
// other) and on several.
struct TTransferRun {
    std::vector<int> Levels;
    std::vector<int> WetNumbers;
    std::string Lines;
};

TTransferRun TransferAcrossLattice(int spacing) {
    constexpr int kColumns = 601, kRows = 31, kTraces = 120;
    TCapturedReports reports;
    TNodeList nodes;
    nodes.Clear();
    std::vector<std::vector<TNode*>> grid(kColumns, std::vector<TNode*>(kRows));
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            grid[c][r] = new TNode(c * kRows + r + 1, -30000 + 100 * c, -1500 + 100 * r,
                                   (c * 37 + r * 53) % 700 - 200, kNoWsp);
            nodes.Add(grid[c][r]);
        }
    }
    nodes.Sort();
    TEdgeList edges;
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            if (r + 1 < kRows) {
                edges.AddEdge(grid[c][r], grid[c][r + 1]);
            }
            if (c + 1 < kColumns) {
                edges.AddEdge(grid[c][r], grid[c + 1][r]);
            }
        }
    }
    TGewaesserAchseList axes;
    TGewaesserAchse* axis = new TGewaesserAchse;
    axis->AddPoint(-40000, 0, 0);
    axis->AddPoint(40000, 0, 0);
    axes.push_back(axis);
    TProfilList profiles;
    for (int k = 0; k < kTraces; ++k) {
        const int column = spacing > 0 ? 2 + k * spacing : 2 + (k / 2) * 9 + k % 2;
        const int x = -30000 + 100 * column + 37;
        TProfil* trace = new TProfil(1000 + k, 150 + (k * 71) % 300);
        trace->AddPoint(x, -2000, 0);
        trace->AddPoint(x + 23, 2000, 0);
        profiles.insert(trace);
    }
    TProfilList dams;
    TProfil* dam = new TProfil(1, kNoWsp);
    dam->AddPoint(-30100, 750, 0);
    dam->AddPoint(30100, 950, 0);
    dams.insert(dam);
    TNodeList wet;
    TransferWsp(&profiles, &nodes, &axes, &dams, &wet, true, 1);
    TTransferRun run;
    for (const TNode* node : nodes) {
        run.Levels.push_back(node->Wsp);
    }
    for (const TNode* node : wet) {
        run.WetNumbers.push_back(node->Nr);
    }
    wet.clear();
    run.Lines = WithoutTimeStamps(reports.ProgressText());
    return run;
}

TEST(TransferWsp, TracesGiveTheSameLevelsAndLinesOnEveryThreadCount) {
    // Five columns apart each trace spreads on its own; one column apart the
    // traces reach the same nodes, and each takes what the ones before it
    // left; in pairs, each pair does.
    for (const int spacing : {5, 1, 0}) {
        TTransferRun one;
        {
            const TThreads threads(1);
            one = TransferAcrossLattice(spacing);
        }
        const auto given =
            std::count_if(one.Levels.begin(), one.Levels.end(), [](int l) { return l != kNoWsp; });
        ASSERT_GT(given, 1000) << spacing;
        ASSERT_TRUE(Contains(one.Lines, "100 von 120 Profilen übertragen")) << spacing;
        for (const int count : {2, 8}) {
            const TThreads threads(count);
            const TTransferRun many = TransferAcrossLattice(spacing);
            EXPECT_EQ(many.Levels, one.Levels) << spacing << " " << count;
            EXPECT_EQ(many.WetNumbers, one.WetNumbers) << spacing << " " << count;
            EXPECT_EQ(many.Lines, one.Lines) << spacing << " " << count;
        }
    }
}

} // namespace

} // namespace floodlib
