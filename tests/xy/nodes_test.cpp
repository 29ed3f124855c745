/*
 * Pins down how TNodeList keeps its nodes, bounding box, largest number, search tree and progress
 * lines consistent. Nodes enter through Add, AddPlace with FillPlaces, AddUnique or
 * AddWithQuadTree; Sort builds the tree that FindNode and FindInCircle need, while FindByNumber is
 * exercised after SortByNumber. Many cases call Clear on a new list first, because a new list's
 * box still contains the origin and a cleared one fits its nodes alone. TCapturedReports collects
 * the progress and error output, so the exact German lines are part of what is checked.
 */
#include "support/capture.h"
#include "support/coordinates.h"
#include "support/random.h"
#include "support/reports.h"
#include "support/threads.h"
#include "xy/elements.h"
#include "xy/nodes.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace floodlib {

namespace {

// Collects the numbers into a set, so that search results compare equal whatever order the tree
// yields them in.
std::set<int> NumbersOf(const TNodeList* list) {
    std::set<int> numbers;
    for (const TNode* node : *list) {
        numbers.insert(node->Nr);
    }
    return numbers;
}

std::vector<std::string> Filtered(const std::vector<std::string>& lines, const std::string& part) {
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        if (line.find(part) != std::string::npos) {
            kept.push_back(line);
        }
    }
    return kept;
}

TEST(TNodeList, NewListKeepsTheOriginInItsBoxClearedListDoesNot) {
    TNodeList list;
    list.Add(new TNode(5, 10, 20, 0, kNoWsp));
    list.Add(new TNode(3, 30, 5, 0, kNoWsp));
    list.Add(new TNode(9, 20, 10, 0, kNoWsp));
    // TBox lists MinX, MaxX, MinY, MaxY. The nodes span 10 to 30 and 5 to 20, but both minima stay
    // 0 because the origin is still in the box.
    EXPECT_EQ(BoxOf(list), (TBox{0, 30, 0, 20}));
    EXPECT_EQ(list.MaxNr, 9);
    list.Clear();
    EXPECT_EQ(list.MaxNr, -1);
    // Minimum above maximum marks the empty box: the next node replaces all four bounds instead of
    // widening them.
    EXPECT_EQ(BoxOf(list), (TBox{1, 0, 1, 0}));
    EXPECT_TRUE(list.empty());
    // The first node into the empty box sets MaxNr, even below -1.
    list.Add(new TNode(-5, 10, 20, 0, kNoWsp));
    list.Add(new TNode(-7, 30, 5, 0, kNoWsp));
    EXPECT_EQ(BoxOf(list), (TBox{10, 30, 5, 20}));
    EXPECT_EQ(list.MaxNr, -5);
}

// Nodes built in places on the threads leave the list as Add leaves it:
// the same nodes in order, box and largest number by Add's rule (a new
// list's box keeps the origin, a cleared list's box becomes the nodes'),
// and the same growth lines.
TEST(TNodeList, PlacesFilledOnThreadsLeaveTheListAsAddDoes) {
    constexpr int kCount = 120007;
    const auto place = [](int k) {
        // The widening is needed: 120006 * 104729 is about 1.26e10, beyond a 32-bit int. X falls
        // within -40000 to 50000 and Y within -50023 to -3, so Y never reaches the origin.
        const int64_t i = k;
        return std::pair<int, int>{int(-40000 + (i * 7919) % 90001),
                                   int(-3 - (i * 104729) % 50021)};
    };
    for (const bool cleared : {false, true}) {
        TCapturedReports added;
        TNodeList byAdd;
        if (cleared) {
            byAdd.Clear();
        }
        for (int k = 0; k < kCount; ++k) {
            byAdd.Add(new TNode(k + 2, place(k).first, place(k).second, k % 97, kNoWsp));
        }
        for (const int threads : {1, 2, 8}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, cleared " << cleared);
            const TThreads threadCount(threads);
            TCapturedReports placed;
            TNodeList list;
            if (cleared) {
                list.Clear();
            }
            // All places are reserved before the first is filled, so the list has its final size
            // when the threads construct nodes.
            for (int k = 0; k < kCount; ++k) {
                list.AddPlace();
            }
            list.FillPlaces(0, kCount, [&](size_t k, void* storage) {
                // Each node depends on k alone, so the callback changes no shared state and may
                // run in any order on several threads.
                const int i = static_cast<int>(k);
                return ::new (storage)
                    TNode(i + 2, place(i).first, place(i).second, i % 97, kNoWsp);
            });
            ASSERT_EQ(list.size(), byAdd.size());
            for (int k = 0; k < kCount; ++k) {
                ASSERT_EQ(list[k]->Nr, byAdd[k]->Nr) << k;
                ASSERT_EQ(list[k]->X, byAdd[k]->X) << k;
                ASSERT_EQ(list[k]->Y, byAdd[k]->Y) << k;
                ASSERT_EQ(list[k]->Z, byAdd[k]->Z) << k;
            }
            EXPECT_EQ(BoxOf(list), BoxOf(byAdd));
            EXPECT_EQ(list.MaxNr, byAdd.MaxNr);
            EXPECT_EQ(placed.ProgressText(), added.ProgressText());
        }
        // All Y are negative and the largest is -3, at k = 0; a new list still reports 0 from the
        // origin.
        EXPECT_EQ(BoxOf(byAdd).MaxY, cleared ? -3 : 0);
    }
    // No places: box and number stay.
    TNodeList list;
    list.Clear();
    list.Add(new TNode(4, 7, -9, 0, kNoWsp));
    // A count of 0 must not fold anything into the box; the callback returns null, which would be
    // no node to take bounds from.
    list.FillPlaces(1, 0, [](size_t, void*) -> TNode* { return nullptr; });
    EXPECT_EQ(BoxOf(list), (TBox{7, 7, -9, -9}));
    EXPECT_EQ(list.MaxNr, 4);
    EXPECT_EQ(list.size(), 1u);
}

// Growth, edge-index clearing and deletion report on a list past 200000 nodes.
TEST(TNodeList, LargeListReportsGrowthAndDeletionInSteps) {
    TCapturedReports reports;
    TNodeList list;
    // One node more than the second capacity of 210000, which forces the third growth to 331000
    // and passes the 200000 progress step on deletion.
    constexpr int kCount = 210001;
    for (int i = 0; i < kCount; ++i) {
        list.Add(new TNode(i, i % 1000, i / 1000, 0, kNoWsp));
    }
    EXPECT_EQ(list.capacity(), 331000u);
    EXPECT_EQ(Filtered(ProgressLines(reports.ProgressText()), "Kapazität"),
              (std::vector<std::string>{"Kapazität der Knotenliste wurde auf 100000 erhöht",
                                        "Kapazität der Knotenliste wurde auf 210000 erhöht",
                                        "Kapazität der Knotenliste wurde auf 331000 erhöht"}));

    // The first node gets a chain of two entries and the last a single one, so both ends of the
    // list and a linked entry are covered.
    list[0]->EdgeIndex = new TEdgeIndex(nullptr, new TEdgeIndex(nullptr, nullptr));
    list[kCount - 1]->EdgeIndex = new TEdgeIndex(nullptr, nullptr);
    const size_t before = ProgressLines(reports.ProgressText()).size();
    list.ClearEdgeIndex();
    EXPECT_EQ(list[0]->EdgeIndex, nullptr);
    EXPECT_EQ(list[kCount - 1]->EdgeIndex, nullptr);
    std::vector<std::string> lines = ProgressLines(reports.ProgressText());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + before, lines.end()),
              (std::vector<std::string>{"->Löschen des Knoten/Kanten-Index gestartet",
                                        "100000 von 210001 Objekte freigegeben",
                                        "200000 von 210001 Objekte freigegeben",
                                        "<-Löschen des Knoten/Kanten-Index beendet"}));

    const size_t beforeClear = lines.size();
    // Clear reports the search tree first and then the nodes, ending with the total 210001, a line
    // that ClearEdgeIndex does not write.
    list.Clear();
    lines = ProgressLines(reports.ProgressText());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + beforeClear, lines.end()),
              (std::vector<std::string>{"->Löschen des Suchbaumes der Knoten gestartet",
                                        "<-Löschen des Suchbaumes der Knoten beendet",
                                        "100000 von 210001 Objekte freigegeben",
                                        "200000 von 210001 Objekte freigegeben",
                                        "210001 Objekte freigegeben"}));
}

// The destructors of the lists write to the progress stream: it has to be
// open while lists exist, or null, which the library takes as "drop the lines".
TEST(TNodeList, DestructorWritesToTheProgressStreamAndNothingWithoutOne) {
    for (bool withStream : {true, false}) {
        FILE* log = std::tmpfile();
        ProgressStream = withStream ? log : nullptr;
        {
            // The inner scope ends the list's life while ProgressStream is still set, so that its
            // destructor's output reaches the file before the position is read.
            TNodeList nodes;
            nodes.Add(new TNode(1, -250, 370, 0, kNoWsp));
        }
        // Unset the stream before closing the file, or later writes would go to a closed FILE.
        ProgressStream = nullptr;
        const long written = std::ftell(log);
        std::fclose(log);
        EXPECT_EQ(written > 0, withStream);
    }
}

// An empty list skips even the start and end lines that the large list gets around its deletion.
TEST(TNodeList, ClearEdgeIndexOfAnEmptyListWritesNothing) {
    TCapturedReports reports;
    TNodeList list;
    list.ClearEdgeIndex();
    EXPECT_EQ(reports.ProgressText(), "");
}

TEST(TNodeList, ClearForgetsTheCircleListWithoutDeletingItsNodes) {
    TNodeList list;
    list.Clear();
    list.Add(new TNode(1, 0, 0, 0, kNoWsp));
    list.Add(new TNode(2, 10, 10, 0, kNoWsp));
    list.Sort();
    ASSERT_EQ(list.FindInCircle(0.0, 0.0, 100.0)->size(), 2u);
    TCapturedReports reports;
    list.Clear();
    EXPECT_EQ(list.CircleList, nullptr);
    EXPECT_EQ(list.QuadTree, nullptr);
    // The tree lines come twice but the release line once: nodes held by both lists may be deleted
    // only one time, and the list that owns them does it.
    EXPECT_EQ(ProgressLines(reports.ProgressText()),
              (std::vector<std::string>{"->Löschen des Suchbaumes der Knoten gestartet",
                                        "<-Löschen des Suchbaumes der Knoten beendet",
                                        "->Löschen des Suchbaumes der Knoten gestartet",
                                        "<-Löschen des Suchbaumes der Knoten beendet",
                                        "2 Objekte freigegeben"}));
}

// Gives each case a list whose tree exists before the first node, with a box of X 0 to 100 and Y
// 10 to 50. A node the list refuses stays with the caller; a case puts it in Outside, which
// TearDown deletes even after a failed ASSERT.
class TIndexedList : public ::testing::Test {
protected:
    void SetUp() override {
        // Argument order is MinX, MinY, MaxX, MaxY, unlike TBox, where the two X bounds come
        // first.
        List.InitQuadTree(0, 10, 100, 50);
        Outside = nullptr;
    }
    void TearDown() override { delete Outside; }
    TNodeList List;
    TNode* Outside;
};

TEST_F(TIndexedList, InitQuadTreeTakesTheBoxInArgumentOrder) {
    EXPECT_EQ(BoxOf(List), (TBox{0, 100, 10, 50}));
    ASSERT_NE(List.QuadTree, nullptr);
}

TEST_F(TIndexedList, AddWithQuadTreeRefusesEqualCoordinates) {
    TNode* first = new TNode(1, 20, 20, 0, kNoWsp);
    ASSERT_TRUE(List.AddWithQuadTree(first));
    Outside = new TNode(2, 20, 20, 5, kNoWsp);
    EXPECT_FALSE(List.AddWithQuadTree(Outside)) << "equal X and Y, other Nr and Z";
    EXPECT_EQ(List.size(), 1u);
    EXPECT_EQ(List.FindNode(20, 20), first);
    EXPECT_EQ(List.MaxNr, 1);
}

TEST_F(TIndexedList, AddWithQuadTreeAcceptsTheBoxBorder) {
    // The four corners touch every side of the box, so the bounds are inclusive and adding there
    // does not widen it.
    for (auto [x, y] : {std::pair{0, 10}, {100, 50}, {0, 50}, {100, 10}}) {
        ASSERT_TRUE(List.AddWithQuadTree(new TNode(static_cast<int>(List.size()), x, y, 0, 0)));
    }
    for (auto [x, y] : {std::pair{0, 10}, {100, 50}, {0, 50}, {100, 10}}) {
        EXPECT_NE(List.FindNode(x, y), nullptr) << x << "," << y;
    }
    EXPECT_EQ(BoxOf(List), (TBox{0, 100, 10, 50}));
}

TEST_F(TIndexedList, AddWithQuadTreeOutsideTheBoxIsCritical) {
    const std::pair<int, int> outside[] = {{101, 20}, {-1, 20}, {20, 9}, {20, 51}};
    for (auto [x, y] : outside) {
        TCapturedReports reports;
        // The node lives on the stack, so the list must throw before taking it over.
        TNode node(7, x, y, 0, kNoWsp);
        EXPECT_THROW(List.AddWithQuadTree(&node), std::runtime_error);
        const std::string expected =
            "AddWithQuadTree\tfunktioniert nicht mit Knoten die ausserhalb "
            "legen\nKnoten 7 " +
            std::to_string(x) + " " + std::to_string(y) + "\nBounding Box 0 100\t10 50\n";
        EXPECT_NE(reports.ErrorText().find(expected), std::string::npos) << reports.ErrorText();
        EXPECT_NE(reports.ErrorText().find("xy.cpp"), std::string::npos);
        EXPECT_NE(reports.ErrorText().find("890"), std::string::npos);
        EXPECT_EQ(ReturnCode, 2);
        EXPECT_TRUE(List.empty());
    }
}

TEST(TNodeList, AddUniqueRefusesARepeatedNumber) {
    TNodeList list;
    ASSERT_TRUE(list.AddUnique(new TNode(1, 0, 0, 0, kNoWsp)));
    ASSERT_TRUE(list.AddUnique(new TNode(2, 5, 5, 0, kNoWsp)));
    TNode repeated(1, 9, 9, 0, kNoWsp);
    EXPECT_FALSE(list.AddUnique(&repeated));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_TRUE(list.AddUnique(new TNode(3, 5, 5, 0, kNoWsp))) << "coordinates do not matter";
    EXPECT_EQ(list.size(), 3u);
}

TEST(TNodeList, FindByNumberAfterSortByNumber) {
    TSampleRandom random(7);
    for (int count : {0, 1, 2, 7, 100}) {
        TNodeList list;
        std::vector<int> numbers;
        for (int i = 0; i < count; ++i) {
            // Only even numbers from 10 up are used, which leaves gaps to search for: with count 7
            // they run from 10 to 22.
            numbers.push_back(10 + 2 * i);
        }
        std::shuffle(numbers.begin(), numbers.end(), random);
        for (int nr : numbers) {
            list.Add(new TNode(nr, nr, -nr, 0, kNoWsp));
        }
        TCapturedReports reports;
        list.SortByNumber();
        EXPECT_EQ(ProgressLines(reports.ProgressText()),
                  (std::vector<std::string>{"->Sortieren der Knoten gestartet",
                                            "<-Sortieren der Knoten beendet"}));
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end(),
                                   [](const TNode* a, const TNode* b) { return a->Nr < b->Nr; }));
        for (int nr : numbers) {
            const TNode* found = list.FindByNumber(nr);
            ASSERT_NE(found, nullptr) << count << ": " << nr;
            EXPECT_EQ(found->Nr, nr);
            EXPECT_EQ(found->X, nr);
        }
        // 9 lies below all numbers and 11 just after 10, where no number exists; with count 7, 23
        // and 24 lie just past the last one. The int limits check that the search copes with
        // extreme values.
        for (int missing : {9, 11, 10 + 2 * count - 1, 10 + 2 * count, INT_MIN, INT_MAX}) {
            EXPECT_EQ(list.FindByNumber(missing), nullptr) << count << ": " << missing;
        }
    }
}

TEST(TNodeList, SearchesWithoutIndexFindNothing) {
    TNodeList list;
    EXPECT_EQ(list.FindNode(0, 0), nullptr);
    // Without a tree the result is an empty list, not null, so callers may iterate over it
    // unconditionally.
    TNodeList* circle = list.FindInCircle(0.0, 0.0, 10.0);
    ASSERT_NE(circle, nullptr);
    EXPECT_TRUE(circle->empty());
    list.Add(new TNode(1, 3, 4, 0, kNoWsp));
    EXPECT_EQ(list.FindNode(3, 4), nullptr);
    // The centre is the node itself, yet it stays unfound: Add alone does not build the tree.
    EXPECT_EQ(list.FindInCircle(3.0, 4.0, 10.0), circle);
    EXPECT_TRUE(circle->empty());
}

TEST(TNodeList, SortIndexesTheFirstOfEqualPoints) {
    TNodeList list;
    list.Clear();
    list.Add(new TNode(1, 5, 5, 0, kNoWsp));
    list.Add(new TNode(2, 5, 5, 9, kNoWsp));
    list.Add(new TNode(3, 8, 2, 0, kNoWsp));
    TCapturedReports reports;
    // Sort keeps both nodes at (5,5) in the list but puts one in the tree, so the searches by
    // position do not return node 2.
    list.Sort();
    EXPECT_EQ(
        ProgressLines(reports.ProgressText()),
        (std::vector<std::string>{"->Sortieren der Knoten gestartet",
                                  "->Löschen und Neuaufbauen des Suchbaumes der Knoten gestartet",
                                  "<-Löschen und Neuaufbauen des Suchbaumes der Knoten beendet",
                                  "<-Sortieren der Knoten beendet"}));
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(list.FindNode(5, 5), list[0]);
    EXPECT_EQ(list.FindNode(8, 2), list[2]);
    EXPECT_EQ(list.FindNode(2, 8), nullptr);
    EXPECT_EQ(NumbersOf(list.FindInCircle(5.0, 5.0, 1.0)), (std::set<int>{1}));
}

TEST(TNodeList, DropIndexLeavesTheNodesAndFindsNothingUntilSort) {
    TCapturedReports reports;
    TNodeList list;
    list.Clear();
    list.Add(new TNode(1, 5, 5, 0, kNoWsp));
    list.Add(new TNode(2, 8, 2, 0, kNoWsp));
    list.Sort();
    ASSERT_EQ(list.FindNode(8, 2), list[1]);
    // Only the tree goes; searches then behave as on a list never sorted, until Sort builds a new
    // tree from the nodes still held.
    list.DropIndex();
    EXPECT_EQ(list.QuadTree, nullptr);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list.FindNode(8, 2), nullptr);
    EXPECT_TRUE(list.FindInCircle(5.0, 5.0, 10.0)->empty());
    list.Sort();
    EXPECT_EQ(list.FindNode(8, 2), list[1]);
}

TEST(TNodeList, FindInCircleReusesItsListForEachSearch) {
    const std::pair<int, int> points[] = {{1, 1}, {9, 1}, {9, 9}, {1, 9}, {4, 9}, {7, 9},
                                          {7, 7}, {3, 4}, {7, 4}, {7, 6}, {3, 6}, {4, 5}};
    TNodeList list;
    list.Clear();
    for (auto [x, y] : points) {
        list.Add(new TNode(static_cast<int>(list.size()) + 1, x, y, 0, kNoWsp));
    }
    list.Sort();
    TNodeList* first = list.FindInCircle(8.0, 5.0, 8.0);
    // (1,1) and (1,9) lie at sqrt(65) from (8,5); (9,1) and (9,9) at exactly sqrt(17).
    EXPECT_EQ(NumbersOf(first), (std::set<int>{2, 3, 5, 6, 7, 8, 9, 10, 11, 12}));
    // Radius 4 counts points at exactly that distance: (9,1) and (9,9) are in. (7,7) is in at
    // sqrt(8), while (7,9) at sqrt(20) is out.
    TNodeList* second = list.FindInCircle(9.0, 5.0, 4.0);
    // The same list comes back refilled, so the first result is gone; a caller that still needs it
    // must copy it before searching again.
    EXPECT_EQ(second, first);
    EXPECT_EQ(NumbersOf(second), (std::set<int>{2, 3, 7, 9, 10}));
    EXPECT_EQ(list.size(), 12u);
}

TEST(TNodeList, ShiftAndUnshiftRestoreEveryCoordinate) {
    struct TCase {
        const char* Name;
        std::vector<std::pair<int, int>> Points;
    } cases[] = {
        {"terrain near 8e8",
         {{808089533, 262365914}, {808000000, 262000000}, {808300000, 262300000}}},
        {"negative box", {{-350150000, -587400000}, {-350000000, -587160000}}},
    };
    for (const TCase& c : cases) {
        TNodeList list;
        // Without Clear the box would keep the origin: the terrain case would have minima of 0 and
        // nothing to shift by.
        list.Clear();
        for (auto [x, y] : c.Points) {
            list.Add(new TNode(static_cast<int>(list.size()), x, y, 17, kNoWsp));
        }
        list.Sort();
        const TBox box = BoxOf(list);
        TCapturedReports reports;
        // Shift subtracts the box minimum from every node: the first terrain point (808089533,
        // 262365914) becomes (89533, 365914).
        list.Shift();
        EXPECT_EQ(list.ShiftX, box.MinX) << c.Name;
        EXPECT_EQ(list.ShiftY, box.MinY) << c.Name;
        EXPECT_EQ(list.MinX, 0) << c.Name;
        EXPECT_EQ(list.MinY, 0) << c.Name;
        // The index stays valid on the moved coordinates.
        const TNode* last = list.back();
        EXPECT_EQ(list.FindNode(last->X, last->Y), last) << c.Name;
        // Given in shifted coordinates and inside the box, so Unshift must turn it into the old
        // minimum plus (10,20), and the box still matches the one saved before.
        list.Add(new TNode(99, 10, 20, 0, kNoWsp));
        list.Unshift();
        EXPECT_EQ(list.ShiftX, 0) << c.Name;
        EXPECT_EQ(list.ShiftY, 0) << c.Name;
        EXPECT_EQ(BoxOf(list), box) << c.Name;
        for (size_t i = 0; i < c.Points.size(); ++i) {
            EXPECT_EQ(std::pair(list[i]->X, list[i]->Y), c.Points[i]) << c.Name << " " << i;
            EXPECT_EQ(list[i]->Z, 17) << c.Name;
        }
        const int64_t addedX = static_cast<int64_t>(box.MinX) + 10;
        const int64_t addedY = static_cast<int64_t>(box.MinY) + 20;
        EXPECT_EQ(list.back()->X, addedX) << c.Name;
        EXPECT_EQ(list.back()->Y, addedY) << c.Name;
        EXPECT_EQ(ProgressLines(reports.ProgressText()),
                  (std::vector<std::string>{"->Verschiebung des Koordinatensystems gestartet",
                                            "<-Verschiebung des Koordinatensystems beendet",
                                            "->Zurückverschiebung des Koordinatensystems gestartet",
                                            "<-Zurückverschiebung des Koordinatensystems beendet"}))
            << c.Name;
    }
}

TEST(TNodeList, CopyHasEqualNodesWithoutIndexes) {
    TNodeList source;
    source.Clear();
    source.Add(new TNode(4, 10, 20, 30, 40));
    source.Add(new TNode(2, -10, 25, -30, kNoWsp));
    source.Sort();
    // The search fills CircleList and the next line adds an edge index, so the source has
    // something the copy must leave out.
    source.FindInCircle(0.0, 0.0, 100.0);
    source[0]->EdgeIndex = new TEdgeIndex(nullptr, nullptr);
    // The box minimum is (-10,20), so the nodes move to (20,0) and (0,5). The copy has to carry
    // the moved coordinates and the shift together, or it could not be unshifted.
    source.Shift();
    TCapturedReports reports;
    std::unique_ptr<TNodeList> copy(source.Copy());
    EXPECT_EQ(reports.ProgressText(), "");
    ASSERT_EQ(copy->size(), source.size());
    for (size_t i = 0; i < source.size(); ++i) {
        const TNode* a = source[i];
        const TNode* b = (*copy)[i];
        EXPECT_NE(a, b);
        EXPECT_EQ(std::vector<int>({a->Nr, a->X, a->Y, a->Z, a->Wsp}),
                  std::vector<int>({b->Nr, b->X, b->Y, b->Z, b->Wsp}));
        EXPECT_EQ(b->EdgeIndex, nullptr);
    }
    EXPECT_EQ(copy->QuadTree, nullptr);
    EXPECT_EQ(copy->CircleList, nullptr);
    EXPECT_EQ(copy->MaxNr, 4);
    EXPECT_EQ(BoxOf(*copy), BoxOf(source));
    EXPECT_EQ(std::pair(copy->ShiftX, copy->ShiftY), std::pair(-10, 20));
    copy.reset();
    EXPECT_EQ(source[1]->Wsp, kNoWsp);
    EXPECT_NE(source[0]->EdgeIndex, nullptr);
}

// A copied pointer would make two nodes refer to one edge chain; the copy starts without one
// instead.
TEST(TNode, CopyConstructorLeavesTheEdgeIndexBehind) {
    TNode node(3, 1, 2, 3, 4);
    node.EdgeIndex = new TEdgeIndex(nullptr, nullptr);
    TNode copy(node);
    EXPECT_EQ(std::vector<int>({copy.Nr, copy.X, copy.Y, copy.Z, copy.Wsp}),
              std::vector<int>({3, 1, 2, 3, 4}));
    EXPECT_EQ(copy.EdgeIndex, nullptr);
}

} // namespace

} // namespace floodlib
