/*
 * Packs triples of node keys into fixed-size blocks and later turns them into elements in the same
 * order. CreateElements starts at Created, builds on threads when the list has spare capacity for
 * the rest and one by one otherwise, then clears the store. A finished block is freed but its
 * entry in Blocks stays, so a triangle's number still leads to its block.
 */
#include "tri/made_triangles.h"

#include "base/parallel.h"
#include "xy/elements.h"
#include "xy/nodes.h"
#include "xy/object_pool.h"

#include <algorithm>
#include <new>
#include <utility>

namespace floodlib {

const size_t TMadeTriangles::kBlockTriangles = TObjectPool::kBlockBytes / (3 * sizeof(unsigned));

void TMadeTriangles::Add(unsigned a, unsigned b, unsigned c) {
    const size_t slot = Count % kBlockTriangles;
    if (slot == 0) {
        void* memory = std::aligned_alloc(TObjectPool::kBlockBytes, TObjectPool::kBlockBytes);
        if (memory == nullptr) {
            throw std::bad_alloc();
        }
        // Owned before push_back, so the memory is freed if the vector cannot grow; Count has not
        // moved yet.
        TBlock block(static_cast<unsigned*>(memory));
        Blocks.push_back(std::move(block));
    }
    unsigned* corners = &Blocks.back()[3 * slot];
    corners[0] = a;
    corners[1] = b;
    corners[2] = c;
    ++Count;
}

const unsigned* TMadeTriangles::Corners(size_t triangle) const {
    return &Blocks[triangle / kBlockTriangles][3 * (triangle % kBlockTriangles)];
}

void TMadeTriangles::CreateElements(const std::vector<TNode*>& nodesByKey, TElementList* elements) {
    // With this room the threaded path never reallocates the list, and it leaves Created equal to
    // Count, so the loop below is skipped.
    if (elements->capacity() - elements->size() >= Count - Created) {
        CreateOnThreads(nodesByKey, elements);
    }
    for (; Created < Count; ++Created) {
        // The nodes of a triangle may lie anywhere in the table: their entries
        // are loaded a few triangles ahead.
        const size_t ahead = Created + kNodesAhead;
        if (ahead < Count) {
            const unsigned* corners = Corners(ahead);
            for (int k = 0; k < 3; ++k) {
                __builtin_prefetch(&nodesByKey[corners[k]]);
            }
        }
        const unsigned* corners = Corners(Created);
        auto element = std::make_unique<TElement>(nodesByKey[corners[0]], nodesByKey[corners[1]],
                                                  nodesByKey[corners[2]]);
        // If this throws, the unique_ptr still deletes the element and Created still names this
        // triangle.
        elements->Add(element.get());
        element.release();
        FreeBlockIfDone();
    }
    Clear();
}

void TMadeTriangles::FreeBlockIfDone() {
    // Runs before Created advances, hence the + 1; a partly filled last block is left to Clear.
    if ((Created + 1) % kBlockTriangles == 0) {
        Blocks[Created / kBlockTriangles].reset();
    }
}

void TMadeTriangles::CreateOnThreads(const std::vector<TNode*>& nodesByKey,
                                     TElementList* elements) {
    // A block at a time: the block goes back once its elements are built, and
    // the next block's elements can take its storage.
    const size_t firstBlock = Created / kBlockTriangles;
    // With 1000 triangles per block, Created 1500 and Count 3200, this gives 4 - 1 = 3 rounds, of
    // 500, 1000 and 200 triangles.
    const size_t rounds = (Count + kBlockTriangles - 1) / kBlockTriangles - firstBlock;
    std::vector<void*> storage(kBlockTriangles);
    const int parts = ThreadCount();
    size_t first = Created;
    size_t count = 0;
    size_t listed = elements->size();
    ForRounds(
        rounds, parts,
        [&](size_t round) {
            if (round > 0) {
                Blocks[firstBlock + round - 1].reset();
            }
            first = Created;
            count = std::min(kBlockTriangles - first % kBlockTriangles, Count - first);
            TElement::AllocateMany(count, storage.data());
            listed = elements->size();
            elements->resize(listed + count);
            Created += count;
        },
        [&](int part, size_t) {
            // Neighbouring parts share a bound, so none overlap: 10 triangles on 4 parts split at
            // 0, 2, 5, 7, 10.
            const size_t begin = count * static_cast<size_t>(part) / static_cast<size_t>(parts);
            const size_t end = count * static_cast<size_t>(part + 1) / static_cast<size_t>(parts);
            for (size_t k = begin; k < end; ++k) {
                const unsigned* corners = Corners(first + k);
                (*elements)[listed + k] = ::new (storage[k]) TElement(
                    nodesByKey[corners[0]], nodesByKey[corners[1]], nodesByKey[corners[2]]);
            }
        });
}

void TMadeTriangles::Clear() {
    Blocks.clear();
    // Add opens a block only at a multiple of kBlockTriangles, so Count must restart along with
    // Blocks.
    Count = 0;
    Created = 0;
}

} // namespace floodlib
