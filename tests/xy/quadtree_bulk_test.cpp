#include "xy/nodes.h"
#include "xy/quadtree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

namespace floodlib {

namespace {

// The shape of a tree in pre-order: each node's item with one bit for each
// of its children (SouthWest, NorthWest, SouthEast, NorthEast); equal
// sequences mean equal trees.
using TShape = std::vector<std::pair<const TNode*, int>>;

void CollectShape(const TNodeQuadTree* node, TShape* shape) {
    const TNodeQuadTree* children[4] = {node->SouthWest, node->NorthWest, node->SouthEast,
                                        node->NorthEast};
    int present = 0;
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        present |= children[quadrant] != nullptr ? 1 << quadrant : 0;
    }
    shape->push_back({node->Item, present});
    for (const TNodeQuadTree* child : children) {
        if (child != nullptr) {
            CollectShape(child, shape);
        }
    }
}

TShape ShapeOf(const TNodeQuadTree& tree) {
    TShape shape;
    CollectShape(&tree, &shape);
    return shape;
}

struct TBulkCase {
    const char* Name;
    // Places are drawn from low .. high on both axes; the tree's box is box .. box + size.
    int Low;
    int High;
    int Box;
    int Size;
    int Count;
    // Places are rounded down to multiples of lattice (from low), and with
    // clusters > 0 drawn within 1/64 of the span around that many centres.
    int Lattice = 1;
    int Clusters = 0;
};

std::ostream& operator<<(std::ostream& out, const TBulkCase& bulkCase) {
    return out << bulkCase.Name;
}

class TQuadTreeBulk : public testing::TestWithParam<TBulkCase> {
protected:
    void SetUp() override {
        const TBulkCase& c = GetParam();
        uint64_t state = 88172645463325252ULL;
        const auto draw = [&state](int low, int high) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            return low + static_cast<int>((state >> 33) % (int64_t(high) - low + 1));
        };
        std::vector<std::pair<int, int>> centres;
        for (int k = 0; k < c.Clusters; ++k) {
            centres.push_back({draw(c.Low, c.High), draw(c.Low, c.High)});
        }
        const int spread = c.Clusters > 0 ? static_cast<int>((int64_t(c.High) - c.Low) / 64) : 0;
        for (int i = 0; i < c.Count; ++i) {
            int x = 0, y = 0;
            if (c.Clusters > 0) {
                const auto& centre = centres[static_cast<size_t>(draw(0, c.Clusters - 1))];
                x = std::clamp(centre.first + draw(-spread, spread), c.Low, c.High);
                y = std::clamp(centre.second + draw(-spread, spread), c.Low, c.High);
            } else {
                x = draw(c.Low, c.High);
                y = draw(c.Low, c.High);
            }
            x = c.Low + (x - c.Low) / c.Lattice * c.Lattice;
            y = c.Low + (y - c.Low) / c.Lattice * c.Lattice;
            Owned.push_back(std::make_unique<TNode>(i, x, y, 0, kNoWsp));
            Items.push_back(Owned.back().get());
        }
    }

    void InsertEach(TNodeQuadTree* tree, const std::vector<TNode*>& items) const {
        const TBulkCase& c = GetParam();
        for (TNode* item : items) {
            tree->Insert(c.Box, c.Box + c.Size, c.Box, c.Box + c.Size, item);
        }
    }

    // On tasks of their own threads, last first, where the list is large
    // enough for them.
    void InsertAll(TNodeQuadTree* tree, const std::vector<TNode*>& items,
                   std::vector<TNodeQuadTree::TLeftOut>* leftOut = nullptr) const {
        const TBulkCase& c = GetParam();
        tree->InsertAll(c.Box, c.Box + c.Size, c.Box, c.Box + c.Size, items, leftOut, OnThreads);
    }

    static void OnThreads(size_t count, const std::function<void(size_t)>& task) {
        std::vector<std::thread> threads;
        for (size_t k = count; k-- > 0;) {
            threads.emplace_back(task, k);
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    }

    std::vector<std::unique_ptr<TNode>> Owned;
    std::vector<TNode*> Items;
};

TEST_P(TQuadTreeBulk, GivesTheShapeOfInsertInListOrder) {
    TNodeQuadTree byInsert;
    TNodeQuadTree bulk;
    InsertEach(&byInsert, Items);
    InsertAll(&bulk, Items);
    EXPECT_EQ(ShapeOf(byInsert), ShapeOf(bulk));
    for (const TNode* item : Items) {
        const int box = GetParam().Box, size = GetParam().Size;
        EXPECT_EQ(byInsert.Find(item->X, item->Y, box, box + size, box, box + size),
                  bulk.Find(item->X, item->Y, box, box + size, box, box + size));
    }
}

// The items left out are those Insert rejects, each with the item the tree
// holds at its place, whether the tree is built at once or filled already.
TEST_P(TQuadTreeBulk, NamesEveryItemLeftOutWithTheItemAtItsPlace) {
    const int box = GetParam().Box, size = GetParam().Size;
    std::map<const TNode*, const TNode*> rejected;
    TNodeQuadTree byInsert;
    for (TNode* item : Items) {
        if (!byInsert.Insert(box, box + size, box, box + size, item)) {
            rejected[item] = byInsert.Find(item->X, item->Y, box, box + size, box, box + size);
        }
    }
    const std::vector<TNode*> firstHalf(Items.begin(), Items.begin() + Items.size() / 2);
    const std::vector<TNode*> secondHalf(Items.begin() + Items.size() / 2, Items.end());
    const auto found = [](const std::vector<TNodeQuadTree::TLeftOut>& leftOut) {
        std::map<const TNode*, const TNode*> byItem;
        for (const TNodeQuadTree::TLeftOut& out : leftOut) {
            EXPECT_TRUE(byItem.emplace(out.Item, out.Holder).second);
        }
        return byItem;
    };
    TNodeQuadTree filled;
    std::vector<TNodeQuadTree::TLeftOut> leftOut;
    filled.InsertAll(box, box + size, box, box + size, firstHalf, &leftOut);
    filled.InsertAll(box, box + size, box, box + size, secondHalf, &leftOut);
    EXPECT_EQ(found(leftOut), rejected);
    TNodeQuadTree bulk;
    leftOut.clear();
    InsertAll(&bulk, Items, &leftOut);
    EXPECT_EQ(found(leftOut), rejected);
}

// A filled tree takes the items one by one, and a bulk-built one keeps
// growing by Insert from its pool.
TEST_P(TQuadTreeBulk, MixesWithInsert) {
    const std::vector<TNode*> firstHalf(Items.begin(), Items.begin() + Items.size() / 2);
    const std::vector<TNode*> secondHalf(Items.begin() + Items.size() / 2, Items.end());
    TNodeQuadTree byInsert;
    InsertEach(&byInsert, Items);
    TNodeQuadTree bulkThenInsert;
    InsertAll(&bulkThenInsert, firstHalf);
    InsertEach(&bulkThenInsert, secondHalf);
    TNodeQuadTree insertThenBulk;
    InsertEach(&insertThenBulk, firstHalf);
    InsertAll(&insertThenBulk, secondHalf);
    EXPECT_EQ(ShapeOf(byInsert), ShapeOf(bulkThenInsert));
    EXPECT_EQ(ShapeOf(byInsert), ShapeOf(insertThenBulk));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, TQuadTreeBulk,
    testing::Values(TBulkCase{"SparseInBox", 0, 1000000, 0, 1000000, 3000},
                    TBulkCase{"ManyAtOnePlace", 0, 30, 0, 30, 2000},
                    TBulkCase{"NegativeBox", -5000, 5000, -5000, 10000, 2000},
                    TBulkCase{"MostlyOutsideBox", -100000, 100000, 0, 100, 2000},
                    TBulkCase{"PointBox", -50, 50, 7, 0, 1500},
                    TBulkCase{"OneItem", 3, 3, 0, 10, 1},
                    // Every place on a halving line of the upper levels.
                    TBulkCase{"LatticeOnDividingLines", -4096, 4096, -4096, 8192, 3000, 256},
                    TBulkCase{"Clusters", -700000, 900000, -700000, 1600000, 3000, 1, 5},
                    // All items in one quarter of the root, the others empty.
                    TBulkCase{"OneQuarter", 10, 400, 0, 1000, 2000},
                    TBulkCase{"WideBox", -2000000000, 2000000000, -2100000000, 2147483647 - 100000,
                              3000, 1, 3},
                    // More nodes than the pool's chunks of growing size hold up to
                    // the largest one.
                    TBulkCase{"ManyPages", -3000000, 3000000, -1000000, 5000000, 60000},
                    // Enough for the root's quarters to be built as tasks, with
                    // many items at one place.
                    TBulkCase{"QuartersAsTasks", -90000, 90000, -100000, 200000, 150000, 512}),
    [](const testing::TestParamInfo<TBulkCase>& testInfo) { return testInfo.param.Name; });

} // namespace

} // namespace floodlib
