#include "file/achse_loader.h"
#include "file/river_fixture.h"
#include "report/source_files.h"
#include "support/random.h"
#include "support/reports.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

namespace floodlib {

namespace {

// Takes the part by value, so the caller's piece keeps its direction and can be used again in the
// next combination.
TFixturePart Reversed(TFixturePart part) {
    std::reverse(part.begin(), part.end());
    return part;
}

// Axis tests share the one file name axis.shp, so a second WriteAxis within a test replaces the
// first. Load is for files that must be accepted; the fault tests call LoadAchse themselves
// because they expect it to throw.
class LoadAchseTest : public TRiverFixture {
protected:
    // Writes axis.shp (arcs) with a table of one record per piece.
    void WriteAxis(const std::vector<TFixturePart>& pieces, int shapeType = SHPT_ARC) {
        // Shapes and table rows grow together because the loader refuses files whose record counts
        // differ, with error 2205 as the fault test shows.
        std::vector<TFixtureShape> shapes;
        std::vector<TFixtureRow> rows;
        for (const TFixturePart& piece : pieces) {
            shapes.push_back({piece});
            rows.push_back({"Fluss"});
        }
        WriteShapes("axis", shapeType, shapes);
        WriteTable("axis", {{"GEW", FTString, 10, 0}}, rows);
    }

    void Load(TGewaesserAchseList* axes, int debug = 0) {
        EXPECT_TRUE(LoadAchse(PathOf("axis.shp"), axes, debug));
    }
};

// A, B and C follow each other along the river; the joined axis runs from
// C's end back to A's start, against the direction they were drawn in.
TEST_F(LoadAchseTest, JoinsThreePiecesFromTheLastEndToTheFirstStart) {
    TCapturedReports reports;
    // The first join puts B reversed before A reversed, giving 40, 30, 20, 10, 0 m; the second
    // puts C reversed in front of that. The shared vertices at 20 m and 40 m appear once each, so
    // seven drawn vertices become six.
    WriteAxis({{{0, 0}, {10, 0}, {20, 0}}, {{20, 0}, {30, 5}, {40, 5}}, {{40, 5}, {50, 0}}});
    TGewaesserAchseList axes;
    Load(&axes);
    ASSERT_EQ(axes.size(), 1u);
    EXPECT_EQ(Vertices(axes[0]),
              (TCoordinates{{5000, 0}, {4000, 500}, {3000, 500}, {2000, 0}, {1000, 0}, {0, 0}}));
    // The extent has to cover the vertices taken over from the joined pieces as well: x from 0 to
    // 5000 cm and y from 0 to 500 cm.
    EXPECT_EQ(std::make_tuple(axes[0]->MinX, axes[0]->MaxX, axes[0]->MinY, axes[0]->MaxY),
              std::make_tuple(0, 5000, 0, 500));
    EXPECT_EQ(ReturnCode, 0);
}

// Whatever the directions of the two pieces, the joined axis runs from the
// second piece's free end to the first piece's free end.
TEST_F(LoadAchseTest, JoinsEveryPairingOfEnds) {
    const TFixturePart first = {{0, 0}, {10, 0}};
    const TFixturePart second = {{10, 0}, {20, 1}};
    // The four runs cover the four ways two ends can meet. With both as drawn, the first's end
    // meets the second's start; reversing one or both moves the meeting point to the other ends,
    // yet the result must stay the same.
    for (bool firstReversed : {false, true}) {
        for (bool secondReversed : {false, true}) {
            TCapturedReports reports;
            WriteAxis({firstReversed ? Reversed(first) : first,
                       secondReversed ? Reversed(second) : second});
            TGewaesserAchseList axes;
            Load(&axes);
            ASSERT_EQ(axes.size(), 1u);
            EXPECT_EQ(Vertices(axes[0]), (TCoordinates{{2000, 100}, {1000, 0}, {0, 0}}))
                << firstReversed << secondReversed;
        }
    }
}

// Ends join when their squared distance is below 4 cm²; both junction
// vertices stay unless they coincide.
TEST_F(LoadAchseTest, JoinsEndsCloserThanTwoCentimetres) {
    struct TGap {
        int Dx;
        int Dy;
        size_t Axes;
        size_t Vertices;
    };
    // Gaps are in centimetres. A gap of (1, 1) has the squared distance 2 and joins, keeping all
    // four vertices; (2, 0) gives exactly 4, which is not below the limit, so two axes of two
    // vertices remain.
    for (const TGap& gap : {TGap{0, 0, 1, 3}, TGap{1, 0, 1, 4}, TGap{0, 1, 1, 4}, TGap{1, 1, 1, 4},
                            TGap{2, 0, 2, 2}, TGap{0, 2, 2, 2}}) {
        TCapturedReports reports;
        WriteAxis({{{0, 0}, {10, 0}}, {{10 + gap.Dx * 0.01, gap.Dy * 0.01}, {20, 0}}});
        TGewaesserAchseList axes;
        Load(&axes);
        ASSERT_EQ(axes.size(), gap.Axes) << gap.Dx << "," << gap.Dy;
        EXPECT_EQ(axes[0]->PointList->size(), gap.Vertices) << gap.Dx << "," << gap.Dy;
    }
}

// After every join the search starts again, so a chain of pieces in any
// order and direction becomes one axis.
TEST_F(LoadAchseTest, JoinsAShuffledChainIntoOneAxis) {
    TCapturedReports reports;
    std::vector<TFixturePart> chain;
    TFixturePart line;
    for (int k = 0; k <= 10; ++k) {
        line.push_back({k * 10.0, (k % 3) * 1.0});
    }
    // Each piece takes three vertices and starts on the last one of the piece before: piece 0
    // holds vertices 0 to 2, piece 1 holds 2 to 4, up to piece 4 with 8 to 10.
    for (int piece = 0; piece < 5; ++piece) {
        chain.push_back(TFixturePart(line.begin() + 2 * piece, line.begin() + 2 * piece + 3));
    }
    WriteAxis({chain[2], Reversed(chain[4]), chain[0], Reversed(chain[3]), chain[1]});
    TGewaesserAchseList axes;
    Load(&axes);
    ASSERT_EQ(axes.size(), 1u);
    TCoordinates expected;
    for (const TFixtureVertex& v : line) {
        expected.emplace_back(static_cast<int>(v.X * 100), static_cast<int>(v.Y * 100));
    }
    TCoordinates joined = Vertices(axes[0]);
    // The direction of the joined axis depends on the order in which the pieces met, so either
    // direction is accepted and only the sequence of vertices is compared.
    if (joined.front() != expected.front()) {
        std::reverse(joined.begin(), joined.end());
    }
    EXPECT_EQ(joined, expected);
}

TEST_F(LoadAchseTest, AxesAlreadyInTheListTakePartInTheJoin) {
    TCapturedReports reports;
    WriteAxis({{{10, 0}, {20, 0}}});
    TGewaesserAchseList axes;
    // The axis placed in the list beforehand takes the role of the first piece, so the loaded one
    // is put in front of it and the result runs from 2000 down to 0. AddPoint takes centimetres,
    // unlike the fixture's metres.
    axes.push_back(new TGewaesserAchse());
    axes[0]->AddPoint(0, 0, 0);
    axes[0]->AddPoint(1000, 0, 0);
    Load(&axes);
    ASSERT_EQ(axes.size(), 1u);
    EXPECT_EQ(Vertices(axes[0]), (TCoordinates{{2000, 0}, {1000, 0}, {0, 0}}));
}

TEST_F(LoadAchseTest, SkipsRecordWithFewerThanTwoVerticesUncounted) {
    TCapturedReports reports;
    WriteAxis({{{5, 5}}, {{0, 0}, {10, 0}}});
    TGewaesserAchseList axes;
    Load(&axes);
    EXPECT_EQ(axes.size(), 1u);
    EXPECT_TRUE(HasWarning(reports, 2118));
    // The total of 2 still includes the skipped record, while the number read and the number of
    // axes do not.
    EXPECT_EQ(CountInProgress(reports, "1 von 2 Objekten gelesen, 1 Gew\xe4sserachsen"), 1);
}

// Five apart pieces give 15 tests: 10 pairs and one more for every first
// piece whose partners ran out. Level 8 shows every 10th test, the 10th
// being the pair (2, 3); level 9 every pair.
TEST_F(LoadAchseTest, JoinCounterCountsTheRunsPastTheEnd) {
    // Pieces are 50 m long with 50 m between them, so no join happens and the search runs through
    // exactly once.
    std::vector<TFixturePart> pieces;
    for (int k = 0; k < 5; ++k) {
        pieces.push_back({{k * 100.0, 0}, {k * 100.0 + 50.0, 0}});
    }
    WriteAxis(pieces);
    // The first piece uses tests 1 to 5, the second 6 to 9, so test 10 is the pair (2, 3). Level 7
    // shows nothing because its step of 100 tests is not reached.
    for (auto [debug, expected] : {std::pair{7, 0}, {8, 1}, {9, 10}}) {
        TCapturedReports reports;
        TGewaesserAchseList axes;
        Load(&axes, debug);
        EXPECT_EQ(axes.size(), 5u);
        EXPECT_EQ(CountInProgress(reports, "Teste Segment"), expected) << "debug " << debug;
    }
    TCapturedReports reports;
    TGewaesserAchseList axes;
    Load(&axes, 8);
    EXPECT_EQ(CountInProgress(reports, "Teste Segment 2 (2) von 5 Segmenten mit 3 (2)\n"), 1);
}

// The joining as the rule states it, pair by pair: after every join the
// search starts again with the first pair. A reference for the joining.
namespace reference {

// An axis that never received a vertex may have no PointList at all; it counts as empty, which
// keeps the callers from dereferencing null.
int VertexCount(const TGewaesserAchse* axis) {
    return axis->PointList == nullptr ? 0 : static_cast<int>(axis->PointList->size());
}

// The coordinates are widened before subtracting because the far pieces lie near plus and minus
// 2000000000, and a difference of 4000000000 does not fit an int. Squaring is done in double,
// since 1.6e19 would exceed a long long as well.
bool Near(const TPoint* a, const TPoint* b) {
    const double dx = static_cast<double>(static_cast<long long>(a->X) - b->X);
    const double dy = static_cast<double>(static_cast<long long>(a->Y) - b->Y);
    return dx * dx + dy * dy < 4.0;
}

// Reverses a list of pointers and not the axis itself, then adds plain coordinates, so the
// sequence stays valid after the axis's points are deleted.
void Append(const TGewaesserAchse* axis, bool backwards, TCoordinates* sequence) {
    std::vector<const TPoint*> points(axis->PointList->begin(), axis->PointList->end());
    if (backwards)
        std::reverse(points.begin(), points.end());
    for (const TPoint* p : points)
        sequence->emplace_back(p->X, p->Y);
}

// Replaces a's vertices with b's followed by a's, each turned so that the meeting ends lie next to
// each other. For a from 0 to 10 and b from 10 to 20, both are reversed and a becomes 20, 10, 10,
// 0 before AddPoint. Returns false and changes nothing if either is empty or no ends meet; b is
// left to the caller to delete.
bool Join(TGewaesserAchse* a, const TGewaesserAchse* b, int debug) {
    if (VertexCount(a) == 0 || VertexCount(b) == 0)
        return false;
    const TPoint* a1 = *a->PointList->begin();
    const TPoint* a2 = *a->PointList->rbegin();
    const TPoint* b1 = *b->PointList->begin();
    const TPoint* b2 = *b->PointList->rbegin();
    bool aBack = false, bBack = false;
    // The order of these tests matters where more than one pair of ends is near, as with a closed
    // ring: the first match decides the directions and thereby the resulting vertices.
    if (Near(a1, b1))
        bBack = true;
    else if (Near(a1, b2)) {
    } else if (Near(a2, b2))
        aBack = true;
    else if (Near(a2, b1))
        aBack = bBack = true;
    else
        return false;
    // The sequence must be complete before a's list is deleted, since half of it comes from there.
    // It still holds both junction vertices, so the first count logged below can be larger than
    // the second.
    TCoordinates sequence;
    Append(b, bBack, &sequence);
    Append(a, aBack, &sequence);
    delete a->PointList;
    a->PointList = nullptr;
    if (debug > 8)
        WriteProgress("Neue XYList (%d)\n", static_cast<int>(sequence.size()));
    for (const auto& v : sequence)
        a->AddPoint(v.first, v.second, 0);
    if (debug > 8)
        WriteProgress("Neue Anzahl (%d)\n", VertexCount(a));
    return true;
}

// Runs passes over the list until one finds no pair to join. The test counter t is not reset
// between passes, so the progress lines depend on the total number of tests, and a faster joining
// has to reproduce that count.
void JoinAll(TGewaesserAchseList* axes, int debug) {
    WriteProgress("->Zusammenf\xfchren von Achsensegmenten gestart\n");
    long long t = 0;
    bool joined = true;
    while (joined) {
        joined = false;
        // Taken anew in every pass, because each join removes one axis from the list.
        const int count = static_cast<int>(axes->size());
        for (int i = 0; i < count && !joined; ++i) {
            for (int j = i + 1;; ++j) {
                // Counted before the check for the end of the list, so every first piece whose
                // partners run out adds one test that compares nothing.
                ++t;
                if (j >= count)
                    break;
                if (debug > 8 || (debug == 8 && t % 10 == 0) || t % 100 == 0)
                    WriteProgress("Teste Segment %d (%d) von %d Segmenten mit %d (%d)\n", i,
                                  VertexCount((*axes)[i]), count, j, VertexCount((*axes)[j]));
                // Looks at the same four end pairs as Join, so the Join below cannot fail and its
                // result is not needed. Testing here lets the announcement of the join come before
                // the lines Join writes itself.
                const bool meet =
                    VertexCount((*axes)[i]) > 0 && VertexCount((*axes)[j]) > 0 &&
                    (Near(*(*axes)[i]->PointList->begin(), *(*axes)[j]->PointList->begin()) ||
                     Near(*(*axes)[i]->PointList->begin(), *(*axes)[j]->PointList->rbegin()) ||
                     Near(*(*axes)[i]->PointList->rbegin(), *(*axes)[j]->PointList->rbegin()) ||
                     Near(*(*axes)[i]->PointList->rbegin(), *(*axes)[j]->PointList->begin()));
                if (!meet)
                    continue;
                if (debug > 8)
                    WriteProgress("Segment %d und %d werden verbunden\n", i, j);
                Join((*axes)[i], (*axes)[j], debug);
                // Since j is greater than i, erasing it leaves the joined axis at position i. The
                // break and the joined flag then end both loops, and the next pass begins again
                // with pair (0, 1).
                delete (*axes)[j];
                axes->erase(axes->begin() + j);
                joined = true;
                break;
            }
        }
    }
    WriteProgress("<-Zusammenf\xfchren von Achsensegmenten beendet\n");
}

} // namespace reference

using TPieceList = std::vector<TCoordinates>;

// A piece without vertices still becomes an axis, so empty entries hold a position in the list and
// take part in the counting of tests.
void FillAxes(const TPieceList& pieces, TGewaesserAchseList* axes) {
    for (const TCoordinates& piece : pieces) {
        TGewaesserAchse* axis = new TGewaesserAchse();
        for (const auto& v : piece)
            axis->AddPoint(v.first, v.second, 0);
        axes->push_back(axis);
    }
}

// Pieces of three chains in shuffled order, some reversed; a confluence
// where three ends meet, ends 1 cm apart on the diagonal, ends 2 cm apart
// (never joined), a piece of one vertex, a piece without vertices, a closed
// ring and far coordinates of both signs.
TPieceList TrickyPieces() {
    // Three ends meet at (300, 0), where the position in the list decides which two join. From
    // (100, 0) to (101, 1) the squared distance is 2, so they join; from (400, 10) to (402, 10) it
    // is 4, so they do not.
    TPieceList pieces = {
        {{300, 0}, {400, 10}},
        {{-2000000000, 5}, {-1999999000, 5}},
        {{200, 0}, {300, 0}},
        {{500, 500}},
        {{0, 0}, {100, 0}},
        {},
        {{101, 1}, {200, 0}},
        {{300, 0}, {300, -100}},
        {{1000, 1000}, {1100, 1000}, {1000, 1100}, {1000, 1000}},
        {{402, 10}, {500, 10}},
        {{-1999999000, 5}, {-1999998000, -40}},
        {{400, 10}, {400, 110}},
        {{2000000000, 7}, {1999999000, 7}},
        {{500, 500}, {500, 600}},
    };
    // The seed is fixed because the test builds this list twice and needs the same order both
    // times.
    TSampleRandom random(7);
    for (int k = 0; k < 40; ++k) {
        const int x = 5000 + 100 * k;
        // Forty pieces of 100 cm form one chain from x = 5000 to 9000, every third drawn
        // backwards: k = 0 runs from 5100 to 5000 and k = 1 from 5100 to 5200.
        pieces.push_back(k % 3 == 0 ? TCoordinates{{x + 100, 0}, {x + 50, -3}, {x, 0}}
                                    : TCoordinates{{x, 0}, {x + 50, 3}, {x + 100, 0}});
    }
    // Shuffling starts behind the 14 pieces written out above, whose order is part of the cases
    // they stand for. A piece added to that list needs this offset raised too.
    std::shuffle(pieces.begin() + 14, pieces.end(), random);
    return pieces;
}

// Groups of eight pieces (cm), the pieces of one group far apart in the
// list: first A_k, E_k and H_k of every group, then C_k and G_k, then B_k
// and F_k, then every D_k. A's first end meets C, its last end meets B and
// D (a confluence), E and F are the halves of a ring, both ends of G lie
// 1 cm from H's first end; every other B and F runs backwards. Groups lie
// 100 m apart, the first ones at negative x.
struct TFarApartGroup {
    TCoordinates A, E, H, C, G, B, F, D;
};

// 120 pieces: a list whose length is no power of two.
constexpr int kFarApartGroups = 15;

TFarApartGroup FarApartGroup(int k) {
    const int x = -50000 + 10000 * k, y = 2035 - 1300 * (k % 4);
    TFarApartGroup group;
    group.A = {{x, y}, {x + 1000, y + 135}, {x + 2000, y}};
    group.E = {{x, y + 5000}, {x + 1000, y + 5525}, {x + 2000, y + 5000}};
    group.H = {{x + 5000, y}, {x + 5500, y + 300}};
    group.C = {{x - 1000, y + 245}, {x, y}};
    group.G = {{x + 5001, y + 1}, {x + 5200, y - 400}, {x + 4999, y}};
    group.B = {{x + 2000, y}, {x + 3000, y - 115}};
    group.F = {{x + 2000, y + 5000}, {x + 1000, y + 4475}, {x, y + 5000}};
    group.D = {{x + 2000, y}, {x + 2500, y + 500}};
    if (k % 2 == 1) {
        std::reverse(group.B.begin(), group.B.end());
        std::reverse(group.F.begin(), group.F.end());
    }
    return group;
}

TPieceList FarApartPieces(int groups) {
    TPieceList aeh, cg, bf, d;
    for (int k = 0; k < groups; ++k) {
        const TFarApartGroup group = FarApartGroup(k);
        aeh.insert(aeh.end(), {group.A, group.E, group.H});
        cg.insert(cg.end(), {group.C, group.G});
        bf.insert(bf.end(), {group.B, group.F});
        d.push_back(group.D);
    }
    for (const TPieceList* part : {&cg, &bf, &d})
        aeh.insert(aeh.end(), part->begin(), part->end());
    return aeh;
}

// What joining FarApartPieces gives, by the rule: an axis takes the first
// later piece in the list that meets it, again and again, and runs from
// that piece's free end to its own. So A takes C (before B and D), the
// pair runs from C's free end to A's last end, then takes B and runs from
// B's free end back to C's; D, whose end is now inside the axis, stays
// alone. E takes F at E's first end (tested before its last) and the ring
// starts at F's free end. H takes G at G's first end (tested before its
// last), so G runs backwards in front of H. Junction vertices that repeat
// are dropped.
TPieceList FarApartJoined(int groups) {
    TPieceList joined, alone;
    for (int k = 0; k < groups; ++k) {
        const int x = -50000 + 10000 * k, y = 2035 - 1300 * (k % 4);
        joined.push_back(
            {{x + 3000, y - 115}, {x + 2000, y}, {x + 1000, y + 135}, {x, y}, {x - 1000, y + 245}});
        joined.push_back({{x + 2000, y + 5000},
                          {x + 1000, y + 4475},
                          {x, y + 5000},
                          {x + 1000, y + 5525},
                          {x + 2000, y + 5000}});
        joined.push_back({{x + 4999, y},
                          {x + 5200, y - 400},
                          {x + 5001, y + 1},
                          {x + 5000, y},
                          {x + 5500, y + 300}});
        alone.push_back(FarApartGroup(k).D);
    }
    joined.insert(joined.end(), alone.begin(), alone.end());
    return joined;
}

TEST_F(LoadAchseTest, JoinsPiecesThatMeetFarApartInTheFile) {
    // The loader's conversion of the metres written: × 100 + 0.5, truncated.
    const auto loaded = [](int cm) { return static_cast<int>(cm / 100.0 * 100.0 + 0.5); };
    std::vector<TFixturePart> pieces;
    for (const TCoordinates& piece : FarApartPieces(kFarApartGroups)) {
        TFixturePart part;
        for (const auto& v : piece)
            part.push_back({v.first / 100.0, v.second / 100.0});
        pieces.push_back(part);
    }
    TCapturedReports reports;
    WriteAxis(pieces);
    TGewaesserAchseList axes;
    Load(&axes);
    TPieceList expected = FarApartJoined(kFarApartGroups);
    for (TCoordinates& axis : expected)
        for (auto& v : axis)
            v = {loaded(v.first), loaded(v.second)};
    ASSERT_EQ(axes.size(), expected.size());
    for (size_t k = 0; k < axes.size(); ++k)
        EXPECT_EQ(Vertices(axes[k]), expected[k]) << "axis " << k;
}

// Ends at the two edges of the int range lie far apart: neither side meets
// the other, while ends 1 cm apart at either edge do. Nor do ends meet
// whose coordinates differ in the top bit alone (y -1 and the top).
TPieceList IntRangeEdgePieces() {
    const int top = std::numeric_limits<int>::max(), bottom = std::numeric_limits<int>::min();
    return {
        {{top - 100, 5}, {top, 5}},   {{bottom, 5}, {bottom + 100, 5}},
        {{-7, top - 100}, {-7, top}}, {{-7, bottom}, {-7, bottom + 100}},
        {{top, 6}, {top - 100, 300}}, {{bottom, 6}, {bottom + 100, 300}},
        {{-7, -1}, {-7, -200}},
    };
}

// The joining finds its pairs by the places of the ends; the joins, their
// order and every line written are those of testing pair after pair.
TEST(JoinAxisPieces, JoinsAsTestingEveryPairInTurnDoes) {
    struct TPieceSet {
        const char* Name;
        TPieceList Pieces;
        size_t Joins; // at least
    };
    for (const auto& [name, pieces, joins] :
         {TPieceSet{"tricky", TrickyPieces(), 41},
          TPieceSet{"far apart", FarApartPieces(kFarApartGroups), 4 * kFarApartGroups},
          TPieceSet{"int range edges", IntRangeEdgePieces(), 2}}) {
        for (int debug : {0, 7, 8, 9}) {
            SCOPED_TRACE(std::string(name) + ", debug " + std::to_string(debug));
            TGewaesserAchseList expected, joined;
            FillAxes(pieces, &expected);
            FillAxes(pieces, &joined);
            std::string expectedLog, log;
            {
                TCapturedReports reports;
                reference::JoinAll(&expected, debug);
                expectedLog = WithoutTimeStamps(reports.ProgressText());
            }
            {
                TCapturedReports reports;
                JoinAxisPieces(&joined, debug);
                log = WithoutTimeStamps(reports.ProgressText());
            }
            ASSERT_EQ(joined.size(), expected.size());
            for (size_t k = 0; k < joined.size(); ++k) {
                EXPECT_EQ(reference::VertexCount(joined[k]), reference::VertexCount(expected[k]));
                if (joined[k]->PointList != nullptr && expected[k]->PointList != nullptr) {
                    EXPECT_EQ(Vertices(joined[k]), Vertices(expected[k])) << "axis " << k;
                    std::vector<int> meters, expectedMeters;
                    for (const TPoint* p : *joined[k]->PointList)
                        meters.push_back(p->Meter);
                    for (const TPoint* p : *expected[k]->PointList)
                        expectedMeters.push_back(p->Meter);
                    EXPECT_EQ(meters, expectedMeters) << "axis " << k;
                }
                EXPECT_EQ(std::make_tuple(joined[k]->MinX, joined[k]->MaxX, joined[k]->MinY,
                                          joined[k]->MaxY),
                          std::make_tuple(expected[k]->MinX, expected[k]->MaxX, expected[k]->MinY,
                                          expected[k]->MaxY));
            }
            EXPECT_EQ(log, expectedLog);
            if (debug == 9) {
                EXPECT_GE(Occurrences(log, "werden verbunden"), joins);
            }
        }
    }
}

TEST_F(LoadAchseTest, FaultsAreReportedWithTheirNumbers) {
    {
        TCapturedReports reports;
        WriteShapes("axis", SHPT_POINT, {{{{1, 1}}}});
        WriteTable("axis", {{"GEW", FTString, 10, 0}}, {{"a"}});
        TGewaesserAchseList axes;
        EXPECT_THROW(LoadAchse(PathOf("axis.shp"), &axes, 0), std::runtime_error);
        EXPECT_TRUE(HasError(reports, 2217));
        EXPECT_NE(reports.ErrorText().find("Der Typ ('Point')"), std::string::npos);
    }
    {
        TCapturedReports reports;
        WriteShapes("axis", SHPT_ARC, {{{{0, 0}, {1, 1}}}});
        // Two table rows against one shape: the differing counts are the fault.
        WriteTable("axis", {{"GEW", FTString, 10, 0}}, {{"a"}, {"b"}});
        TGewaesserAchseList axes;
        EXPECT_THROW(LoadAchse(PathOf("axis.shp"), &axes, 0), std::runtime_error);
        EXPECT_TRUE(HasError(reports, 2205));
    }
    {
        TCapturedReports reports;
        // Uses a name of its own because the earlier blocks left an axis.dbf behind, and this case
        // needs a shape file without its table.
        WriteShapes("solo", SHPT_ARC, {{{{0, 0}, {1, 1}}}});
        TGewaesserAchseList axes;
        EXPECT_THROW(LoadAchse(PathOf("solo.shp"), &axes, 0), std::runtime_error);
        EXPECT_NE(reports.ErrorText().find("solo.dbf' nicht zum Lesen"), std::string::npos);
    }
    {
        TCapturedReports reports;
        EXPECT_THROW(LoadAchse(PathOf("axis.shp"), nullptr, 0), std::runtime_error);
        EXPECT_EQ(reports.ErrorText(),
                  CriticalBlock(kFileFile, 2412, "Gew\xe4sserAchse ist undefiniert\n"));
    }
}

// ------------------------------------------------------- hydraulic boundary

using LoadHydGrenzeTest = TRiverFixture;

TEST_F(LoadHydGrenzeTest, AppendsTheRingWithoutItsClosingVertex) {
    TCapturedReports reports;
    WriteShapes("grenze", SHPT_POLYGON, {{{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}}});
    TXYZList boundary;
    // A point already in the list shows that loading appends and does not clear. It also differs
    // in Z, so the loop can tell it from the loaded vertices, which get Z = 0.
    boundary.AddPoint(7, 7, 7);
    EXPECT_TRUE(LoadHydGrenze(PathOf("grenze.shp"), &boundary, 0));
    TCoordinates points;
    for (const TXYZ* p : boundary) {
        points.emplace_back(p->X, p->Y);
        EXPECT_EQ(p->Z, p == boundary.front() ? 7 : 0);
    }
    EXPECT_EQ(points, (TCoordinates{{7, 7}, {0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}}));
    EXPECT_EQ(ReturnCode, 0);
}

TEST_F(LoadHydGrenzeTest, UsesOnlyTheFirstRingWithWarning2124) {
    TCapturedReports reports;
    WriteShapes("grenze", SHPT_POLYGONZ,
                {{{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, {{2, 2}, {4, 2}, {4, 4}, {2, 2}}}});
    TXYZList boundary;
    LoadHydGrenze(PathOf("grenze.shp"), &boundary, 0);
    // Four of the outer ring's five vertices remain once the closing one is dropped; the inner
    // ring adds none.
    EXPECT_EQ(boundary.size(), 4u);
    EXPECT_TRUE(HasWarning(reports, 2124));
}

// Each row is written under its own name and must throw, report its number and leave the boundary
// empty, so a caller never receives part of a ring.
TEST_F(LoadHydGrenzeTest, FaultsAreReportedWithTheirNumbers) {
    struct TFault {
        const char* Name;
        int ShapeType;
        std::vector<TFixtureShape> Shapes;
        int Error;
    };
    const TFixtureShape square = {{{0, 0}, {0, 10}, {10, 10}, {0, 0}}};
    const TFault faults[] = {
        {"NoRecord", SHPT_POLYGON, {}, 2204},
        // More than one record is refused before the type is looked at.
        {"TwoArcRecords", SHPT_ARC, {square, square}, 2222},
        {"Arc", SHPT_ARC, {square}, 2221},
        {"TwoVertices", SHPT_POLYGON, {{{{0, 0}, {0, 10}}}}, 2223},
    };
    for (const TFault& fault : faults) {
        TCapturedReports reports;
        WriteShapes(fault.Name, fault.ShapeType, fault.Shapes);
        TXYZList boundary;
        EXPECT_THROW(LoadHydGrenze(PathOf(std::string(fault.Name) + ".shp"), &boundary, 0),
                     std::runtime_error);
        EXPECT_TRUE(HasError(reports, fault.Error)) << fault.Name << reports.ErrorText();
        EXPECT_TRUE(boundary.empty());
    }
    TCapturedReports reports;
    // The file does not exist either, yet the only error expected is the one about the list, so
    // the null check has to come before the file is opened.
    EXPECT_THROW(LoadHydGrenze(PathOf("fehlt.shp"), nullptr, 0), std::runtime_error);
    EXPECT_EQ(reports.ErrorText(), CriticalBlock(kFileFile, 2678, "XyList ist undefiniert\n"));
}

} // namespace

} // namespace floodlib
