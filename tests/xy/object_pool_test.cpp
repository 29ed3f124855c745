/*
 * Checks that pool storage is aligned, not shared between live objects and handed out again after
 * release. The first two cases drive TObjectPool directly with raw storage; the others go through
 * new and delete of TNode and TElement, which take their storage from pools. In the direct cases
 * all objects go back before their pool leaves scope, and storage is written only between Allocate
 * and Release.
 */
#include "xy/object_pool.h"

#include "xy/elements.h"
#include "xy/nodes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace floodlib {

namespace {

// Objects of three blocks' worth, released in a scattered order and taken
// again: no two live objects overlap, each keeps what was written into it,
// and storage freed is handed out again.
TEST(ObjectPool, LiveObjectsNeverShareStorage) {
    constexpr size_t kSize = 40;
    TObjectPool pool(kSize);
    const size_t count = 3 * TObjectPool::kBlockBytes / kSize;
    std::vector<unsigned char*> objects;
    for (size_t i = 0; i < count; ++i) {
        objects.push_back(static_cast<unsigned char*>(pool.Allocate()));
        // One byte value below 251 fills each object, so neighbours differ and an overlap shows up
        // as a wrong byte in the check further down.
        std::memset(objects.back(), int(i % 251), kSize);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(objects.back()) % 8, 0u);
    }
    std::set<unsigned char*> freed;
    for (size_t i = 0; i < count; i += 3) {
        freed.insert(objects[i]);
        pool.Release(objects[i]);
        objects[i] = nullptr;
    }
    size_t reused = 0;
    for (size_t i = 0; i < count; i += 3) {
        objects[i] = static_cast<unsigned char*>(pool.Allocate());
        reused += freed.count(objects[i]);
        std::memset(objects[i], int(i % 251), kSize);
    }
    // As many objects are taken as were released, and each must come from the freed storage rather
    // than fresh space.
    EXPECT_EQ(reused, freed.size());
    std::set<std::pair<uintptr_t, uintptr_t>> ranges;
    for (size_t i = 0; i < count; ++i) {
        for (size_t k = 0; k < kSize; ++k) {
            ASSERT_EQ(objects[i][k], i % 251) << i;
        }
        ranges.insert({reinterpret_cast<uintptr_t>(objects[i]),
                       reinterpret_cast<uintptr_t>(objects[i]) + kSize});
    }
    uintptr_t end = 0;
    // The set is sorted by start address, so comparing each range with the end of the one before
    // finds an overlap.
    for (const auto& range : ranges) {
        EXPECT_GE(range.first, end);
        end = range.second;
    }
    for (unsigned char* object : objects) {
        pool.Release(object);
    }
    pool.Release(nullptr);
}

// Objects of sizes that are no multiple of 8 still start on 8-byte bounds,
// so any object with doubles or pointers can live in them.
TEST(ObjectPool, AlignsObjectsOfAnySize) {
    for (const size_t size : {size_t(1), size_t(13), size_t(20), size_t(41)}) {
        TObjectPool pool(size);
        std::vector<void*> objects;
        for (int i = 0; i < 5; ++i) {
            objects.push_back(pool.Allocate());
            EXPECT_EQ(reinterpret_cast<uintptr_t>(objects.back()) % 8, 0u) << size;
        }
        for (void* object : objects) {
            pool.Release(object);
        }
    }
}

TEST(ObjectPool, ServesSeveralThreadsAtOnce) {
    std::vector<std::thread> threads;
    std::vector<int> sums(4, 0);
    std::vector<size_t> counts(4, 0);
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while threads run. Each thread writes
        // just its own slots of the two vectors, which are sized beforehand, so they need no lock.
        threads.emplace_back([t, &sums, &counts] {
            std::vector<TNode*> nodes;
            for (int round = 0; round < 20; ++round) {
                for (int i = 0; i < 5000; ++i) {
                    nodes.push_back(new TNode(i, t, round, 0, 0));
                }
                // Half of the nodes go each round, so the survivors approach 5000: 2500, 3750,
                // 4375 and so on, up to 4999 from the 13th round. Later rounds thus mix reused
                // storage with nodes still live.
                for (size_t i = 0; i < nodes.size(); i += 2) {
                    delete nodes[i];
                    nodes[i] = nullptr;
                }
                std::vector<TNode*> kept;
                for (TNode* node : nodes) {
                    if (node != nullptr) {
                        kept.push_back(node);
                    }
                }
                nodes.swap(kept);
            }
            counts[t] = nodes.size();
            for (TNode* node : nodes) {
                sums[t] += node->X == t && node->Y >= 0 && node->Y < 20 ? 1 : 0;
                delete node;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(size_t(sums[t]), counts[t]);
        // Without this, zero nodes and zero matches would pass as equal.
        EXPECT_GT(counts[t], 4000u);
    }
}

// Nodes and elements take their storage from the pools and give it back.
TEST(ObjectPool, BacksNodesAndElements) {
    TNode* a = new TNode(1, 0, 0, 0, 0);
    TNode* b = new TNode(2, 10, 0, 0, 0);
    TNode* c = new TNode(3, 0, 10, 0, 0);
    TElement* element = new TElement(a, b, c);
    delete element;
    TElement* again = new TElement(c, a, b);
    EXPECT_EQ(again, element);
    EXPECT_EQ(again->Node1, c);
    delete again;
    delete c;
    TNode* d = new TNode(4, 5, 5, 0, 0);
    EXPECT_EQ(d, c);
    // c is left out because d now occupies that storage; deleting both would release it twice.
    for (TNode* node : {a, b, d}) {
        delete node;
    }
}

} // namespace

} // namespace floodlib
