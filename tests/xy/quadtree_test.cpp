/*
 * Tests TNodeQuadTree filled one Insert at a time, and the QuadTreeMidpoint rule behind its
 * quarters. The root rectangle is passed with every Insert, Find and FindInCircle, and the way
 * down follows from halving it, so TTreeFixture keeps one rectangle beside its tree and hands over
 * the same bounds each time. The tree refers to nodes that the test owns. Small hand-made trees
 * pin down the placing, the two walking orders and the closed circle; random sets then compare the
 * pruned search with an unpruned walk and with a plain scan.
 */
#include "support/capture.h"
#include "support/random.h"
#include "support/reports.h"
#include "xy/nodes.h"
#include "xy/quadtree.h"

#include <climits>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace floodlib {

namespace {

// A result list that only borrows its nodes.
struct TBorrowedNodes : TNodeList {
    // Runs before the destructor of TNodeList, which then finds no pointers left, so the nodes
    // stay with their owner.
    ~TBorrowedNodes() { clear(); }
};

struct TRect {
    int MinX, MaxX, MinY, MaxY;
};

// Nodes owned by the test, inserted into one tree with one root rectangle.
struct TTreeFixture {
    TRect Rect;
    // The tree holds bare pointers, so the nodes sit behind unique_ptr and keep their address when
    // the vector grows. Declared before Tree, they are also destroyed after it.
    std::vector<std::unique_ptr<TNode>> Nodes;
    TNodeQuadTree Tree;

    explicit TTreeFixture(TRect rect) : Rect(rect) {}
    // The node is kept even if the tree refuses it, so Nodes[i] belongs to the i-th call counted
    // from 0, and nodes at the same place differ in their first constructor argument.
    bool Insert(int x, int y) {
        Nodes.push_back(std::make_unique<TNode>(static_cast<int>(Nodes.size()), x, y, 0, kNoWsp));
        return Tree.Insert(Rect.MinX, Rect.MaxX, Rect.MinY, Rect.MaxY, Nodes.back().get());
    }
    TNode* Find(int x, int y) const {
        return Tree.Find(x, y, Rect.MinX, Rect.MaxX, Rect.MinY, Rect.MaxY);
    }
    std::vector<std::pair<int, int>> InCircle(double x, double y, double r, int* count) const {
        TBorrowedNodes found;
        *count = Tree.FindInCircle(x, y, r, &found, Rect.MinX, Rect.MaxX, Rect.MinY, Rect.MaxY);
        std::vector<std::pair<int, int>> points;
        for (const TNode* node : found) {
            points.emplace_back(node->X, node->Y);
        }
        return points;
    }
};

bool WithinCircle(const TNode* node, double x, double y, double r) {
    const double dx = static_cast<double>(node->X) - x;
    const double dy = static_cast<double>(node->Y) - y;
    return dx * dx + dy * dy <= r * r;
}

// Every item of the tree in pre-order (own item, SW, NW, SE, NE), unpruned.
void CollectPreOrder(const TNodeQuadTree* node, std::vector<const TNode*>* out) {
    if (node == nullptr || node->Item == nullptr) {
        return;
    }
    out->push_back(node->Item);
    CollectPreOrder(node->SouthWest, out);
    CollectPreOrder(node->NorthWest, out);
    CollectPreOrder(node->SouthEast, out);
    CollectPreOrder(node->NorthEast, out);
}

// -3 + 0 = -3 halves to -1.5 and so to -2, where plain int division would give -1. 1500000000 +
// 2100000000 = 3600000000 does not fit into an int and must still give 1800000000.
TEST(QuadTreeMidpoint, HalvesTheSumTowardMinusInfinityWithoutOverflow) {
    struct TCase {
        int Low, High, Mid;
    } cases[] = {
        {0, 100, 50},
        {0, 3, 1},
        {-3, 0, -2},
        {-5, 0, -3},
        {1500000000, 2100000000, 1800000000},
        {-2100000000, -1500000000, -1800000000},
        {INT_MIN, INT_MAX, -1},
        {INT_MAX, INT_MAX, INT_MAX},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(QuadTreeMidpoint(c.Low, c.High), c.Mid) << c.Low << " " << c.High;
    }
}

// An item from the middle of a rectangle upward goes east or north, one below it west or south.
// The first item takes the root whatever its place, and it is the middle of the rectangle that
// divides, not the item.
TEST(QuadTree, PlacesItemsByTheEastNorthRule) {
    TTreeFixture fixture({0, 100, 0, 100});
    for (auto [x, y] : {std::pair{50, 50}, {10, 10}, {90, 90}, {10, 90}, {90, 10}, {50, 10}}) {
        ASSERT_TRUE(fixture.Insert(x, y));
    }
    const TNodeQuadTree& root = fixture.Tree;
    auto at = [](const TNodeQuadTree* node) {
        return node == nullptr ? std::pair{-1, -1} : std::pair{node->Item->X, node->Item->Y};
    };
    EXPECT_EQ(at(&root), std::pair(50, 50));
    EXPECT_EQ(at(root.SouthWest), std::pair(10, 10));
    EXPECT_EQ(at(root.NorthEast), std::pair(90, 90));
    EXPECT_EQ(at(root.NorthWest), std::pair(10, 90));
    EXPECT_EQ(at(root.SouthEast), std::pair(90, 10));
    // (50, 10) lies on the dividing line x = 50 and so goes east; in 50..100 x
    // 0..50 (midpoint 75, 25) it lies south-west of (90, 10).
    ASSERT_NE(root.SouthEast, nullptr);
    EXPECT_EQ(at(root.SouthEast->SouthWest), std::pair(50, 10));
    EXPECT_EQ(root.SouthEast->NorthWest, nullptr);
    EXPECT_EQ(root.SouthEast->NorthEast, nullptr);
    EXPECT_EQ(root.SouthEast->SouthEast, nullptr);
}

TEST(QuadTree, SplitsLargeRectanglesAtTheirTrueMidpoint) {
    // The 32-bit sum of these bounds overflows; the true midpoint 1.8e9 puts
    // the second item south-west of the first.
    TTreeFixture fixture({1500000000, 2100000000, 1500000000, 2100000000});
    fixture.Insert(2000000000, 2000000000);
    fixture.Insert(1700000000, 1700000000);
    // A wrapped sum would halve to -347483648 and send the item north-east.
    ASSERT_NE(fixture.Tree.SouthWest, nullptr);
    EXPECT_EQ(fixture.Tree.SouthWest->Item->X, 1700000000);
    EXPECT_EQ(fixture.Find(1700000000, 1700000000), fixture.Nodes[1].get());
}

TEST(QuadTree, EmptyTreeFindsNothingAndDumpsNothing) {
    TCapturedReports reports;
    TNodeQuadTree tree;
    TNode present(1, 0, 0, 0, kNoWsp);
    TBorrowedNodes found;
    // Already in the list before the search, to show that a search appending nothing also removes
    // nothing. It isn't in the tree, though the circle covers its place.
    found.push_back(&present);
    EXPECT_EQ(tree.Find(0, 0, 0, 10, 0, 10), nullptr);
    EXPECT_EQ(tree.FindInCircle(0.0, 0.0, 100.0, &found, 0, 10, 0, 10), 0);
    EXPECT_EQ(found.size(), 1u);
    EXPECT_EQ(tree.Dump(), 0);
    EXPECT_EQ(reports.ProgressText(), "");
}

TEST(QuadTree, OneItemTreeFindsOnlyItsItem) {
    TCapturedReports reports;
    TNode node(1, 1, 1, 0, kNoWsp);
    TNodeQuadTree tree(&node);
    EXPECT_EQ(tree.Find(1, 1, 0, 2, 0, 2), &node);
    EXPECT_EQ(tree.Find(2, 2, 0, 2, 0, 2), nullptr);
    EXPECT_EQ(tree.Find(1, 2, 0, 2, 0, 2), nullptr);
    EXPECT_EQ(tree.Dump(), 1);
    EXPECT_EQ(ProgressLines(reports.ProgressText()), std::vector<std::string>{"0.01,0.01"});
}

TEST(QuadTree, RejectsEqualCoordinatesWhateverTheOtherFields) {
    TTreeFixture fixture({0, 3, 0, 5});
    const std::pair<int, int> points[] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {2, 2}, {1, 2}, {2, 1}};
    std::vector<bool> answers;
    for (auto [x, y] : points) {
        answers.push_back(fixture.Insert(x, y));
    }
    EXPECT_EQ(answers, (std::vector<bool>{true, true, true, true, false, false, false}));
    // The first item stays the one that is found.
    EXPECT_EQ(fixture.Find(2, 2), fixture.Nodes[3].get());
    EXPECT_EQ(fixture.Find(1, 2), fixture.Nodes[1].get());
    TCapturedReports reports;
    EXPECT_EQ(fixture.Tree.Dump(), 4);
}

TEST(QuadTree, DumpsInNorthWestNorthEastSouthEastSouthWestOrder) {
    TTreeFixture fixture({0, 100, 0, 100});
    for (auto [x, y] : {std::pair{50, 50}, {10, 10}, {90, 90}, {10, 90}, {90, 10}, {50, 10}}) {
        fixture.Insert(x, y);
    }
    TCapturedReports reports;
    EXPECT_EQ(fixture.Tree.Dump(), 6);
    // Dump takes the quarters clockwise from the north-west, unlike the circle search. (50, 10)
    // hangs below (90, 10) in the south-east and so comes before (10, 10) in the south-west.
    EXPECT_EQ(ProgressLines(reports.ProgressText()),
              (std::vector<std::string>{"0.50,0.50", "0.10,0.90", "0.90,0.90", "0.90,0.10",
                                        "0.50,0.10", "0.10,0.10"}));
}

TEST(QuadTree, CircleSearchAppendsInPreOrder) {
    TTreeFixture fixture({0, 100, 0, 100});
    for (auto [x, y] : {std::pair{50, 50}, {10, 10}, {90, 90}, {10, 90}, {90, 10}, {50, 10}}) {
        fixture.Insert(x, y);
    }
    int count = 0;
    // The corners lie sqrt(3200) = 56.6 from the centre, so the circle takes in the whole tree and
    // the order is that of the walk: item, SW, NW, SE with (50, 10) below it, NE.
    const auto all = fixture.InCircle(50.0, 50.0, 100.0, &count);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(all, (std::vector<std::pair<int, int>>{
                       {50, 50}, {10, 10}, {10, 90}, {90, 10}, {50, 10}, {90, 90}}));
}

// Items at distance exactly r are found, also where the circle only touches
// the dividing line of a quarter from the west or the south.
TEST(QuadTree, CircleIsClosedAtQuarterBorders) {
    struct TCase {
        const char* Name;
        std::pair<int, int> Item;
        double X, Y, R;
        bool Found;
    } cases[] = {
        {"east quarter touched", {10, 10}, 5.0, 10.0, 5.0, true},
        {"north quarter touched", {10, 10}, 10.0, 5.0, 5.0, true},
        {"diagonal 3-4-5", {13, 14}, 10.0, 10.0, 5.0, true},
        {"radius 0 at the item", {13, 14}, 13.0, 14.0, 0.0, true},
        {"just beyond", {13, 14}, 10.0, 10.0, 4.999, false},
        {"radius 0 beside the item", {13, 14}, 13.0, 13.0, 0.0, false},
    };
    // In the first case the circle around X = 5 ends at X = 10, the dividing line, and the item at
    // 10 belongs to the east: a quarter skipped on reaching the line, not just beyond it, would
    // lose the item. 3-4-5 gives 25 <= 25, while 4.999 squared is 24.99.
    for (const TCase& c : cases) {
        TTreeFixture fixture({0, 20, 0, 20});
        // The tested item has to lie below the root, because skipping a quarter is what can lose
        // it.
        fixture.Insert(1, 1); // the root; the midpoint of 0..20 is 10
        fixture.Insert(c.Item.first, c.Item.second);
        int count = 0;
        const auto found = fixture.InCircle(c.X, c.Y, c.R, &count);
        // Parents come before children, so the item is last when found, whether or not the root is
        // in the circle too.
        const bool hasItem = !found.empty() && found.back() == c.Item;
        EXPECT_EQ(hasItem, c.Found) << c.Name;
        EXPECT_EQ(count, static_cast<int>(found.size())) << c.Name;
    }
}

struct TRandomCase {
    const char* Name;
    TRect Rect;
    // Items are drawn from this box, which may exceed the root rectangle.
    TRect Draw;
    int Count;
    std::vector<double> Radii;
};

void PrintTo(const TRandomCase& c, std::ostream* out) {
    *out << c.Name;
}

class QuadTreeRandom : public ::testing::TestWithParam<TRandomCase> {};

int Draw(TSampleRandom& random, int low, int high) {
    // Counted in 64 bits: -2000000000 to 2100000000 has 4100000001 values, more than an int can
    // count. The remainder lies in 0 to span - 1, so both ends can be drawn.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low) + 1;
    return static_cast<int>(low + static_cast<int64_t>(random() % span));
}

// The pruned search must give exactly the unpruned pre-order filtered by
// distance, and the set of a brute-force scan over the distinct points.
TEST_P(QuadTreeRandom, CircleSearchMatchesBruteForce) {
    const TRandomCase& c = GetParam();
    TSampleRandom random(20261221);
    TTreeFixture fixture(c.Rect);
    std::set<std::pair<int, int>> distinct;
    for (int i = 0; i < c.Count; ++i) {
        const int x = Draw(random, c.Draw.MinX, c.Draw.MaxX);
        const int y = Draw(random, c.Draw.MinY, c.Draw.MaxY);
        // The set serves as the model: Insert must refuse a place exactly when the set holds it.
        EXPECT_EQ(fixture.Insert(x, y), distinct.insert({x, y}).second);
    }
    for (const auto& [x, y] : distinct) {
        const TNode* found = fixture.Find(x, y);
        ASSERT_NE(found, nullptr);
        ASSERT_EQ(std::pair(found->X, found->Y), std::pair(x, y));
    }
    std::vector<const TNode*> preOrder;
    CollectPreOrder(&fixture.Tree, &preOrder);
    ASSERT_EQ(preOrder.size(), distinct.size());

    for (double r : c.Radii) {
        for (int query = 0; query < 40; ++query) {
            // Half of the centres sit on an item, the others anywhere.
            const TNode* at = fixture.Nodes[random() % fixture.Nodes.size()].get();
            // The picked node may be one the tree refused; its place is in the tree all the same,
            // held by the first node there.
            const bool onItem = query % 2 == 0;
            const double x = onItem ? at->X : Draw(random, c.Draw.MinX, c.Draw.MaxX);
            const double y = onItem ? at->Y : Draw(random, c.Draw.MinY, c.Draw.MaxY);
            std::vector<std::pair<int, int>> expected;
            for (const TNode* node : preOrder) {
                if (WithinCircle(node, x, y, r)) {
                    expected.emplace_back(node->X, node->Y);
                }
            }
            // Counts without the tree, so an item missing from the pre-order walk could not go
            // unnoticed.
            size_t bruteForce = 0;
            for (const auto& [px, py] : distinct) {
                const double dx = px - x;
                const double dy = py - y;
                bruteForce += dx * dx + dy * dy <= r * r ? 1 : 0;
            }
            int count = 0;
            const auto found = fixture.InCircle(x, y, r, &count);
            ASSERT_EQ(found, expected) << "centre " << x << "," << y << " r " << r;
            ASSERT_EQ(count, static_cast<int>(found.size()));
            ASSERT_EQ(found.size(), bruteForce);
            if (onItem && r == 0.0) {
                ASSERT_EQ(found, (std::vector<std::pair<int, int>>{{at->X, at->Y}}));
            }
        }
    }
}

// The small box has 41 * 31 = 1271 places for 1500 draws, so at least 229 are refused. The full
// range brings rectangles whose width or sum of bounds does not fit into an int. Draws from
// -400..500 against a root of 0..100 show that items beyond the rectangle are kept and found too.
INSTANTIATE_TEST_SUITE_P(
    Sets, QuadTreeRandom,
    ::testing::Values(
        TRandomCase{"SmallBoxManyDuplicates", {0, 40, 0, 30}, {0, 40, 0, 30}, 1500, {0, 3, 7, 50}},
        TRandomCase{"TerrainNear8e8",
                    {808000000, 808300000, 262000000, 262300000},
                    {808000000, 808300000, 262000000, 262300000},
                    4000,
                    {0, 1000, 20000, 150000}},
        TRandomCase{"FullIntRange",
                    {-2000000000, 2100000000, -2100000000, 2000000000},
                    {-2000000000, 2100000000, -2100000000, 2000000000},
                    3000,
                    {0, 2e7, 3e8, 5e9}},
        TRandomCase{"ItemsOutsideTheRootRectangle",
                    {0, 100, 0, 100},
                    {-400, 500, -300, 600},
                    1500,
                    {0, 10, 120, 1000}}),
    [](const ::testing::TestParamInfo<TRandomCase>& testInfo) { return testInfo.param.Name; });

} // namespace

} // namespace floodlib
