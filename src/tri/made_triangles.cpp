#include "tri/made_triangles.h"

#include "xy/elements.h"
#include "xy/nodes.h"
#include "xy/object_pool.h"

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
        TBlock block(static_cast<unsigned*>(memory));
        Blocks.push_back(std::move(block));
    }
    unsigned* corners = &Blocks.back()[3 * slot];
    corners[0] = a;
    corners[1] = b;
    corners[2] = c;
    ++Count;
}

void TMadeTriangles::CreateElements(const std::vector<TNode*>& nodesByKey, TElementList* elements) {
    for (; Created < Count; ++Created) {
        // The nodes of a triangle may lie anywhere in the table: their entries
        // are loaded a few triangles ahead.
        const size_t ahead = Created + kNodesAhead;
        if (ahead < Count) {
            const unsigned* corners =
                &Blocks[ahead / kBlockTriangles][3 * (ahead % kBlockTriangles)];
            for (int k = 0; k < 3; ++k) {
                __builtin_prefetch(&nodesByKey[corners[k]]);
            }
        }
        TBlock& block = Blocks[Created / kBlockTriangles];
        const unsigned* corners = &block[3 * (Created % kBlockTriangles)];
        auto element = std::make_unique<TElement>(nodesByKey[corners[0]], nodesByKey[corners[1]],
                                                  nodesByKey[corners[2]]);
        elements->Add(element.get());
        element.release();
        if ((Created + 1) % kBlockTriangles == 0) {
            block.reset();
        }
    }
    Clear();
}

void TMadeTriangles::Clear() {
    Blocks.clear();
    Count = 0;
    Created = 0;
}

} // namespace floodlib
