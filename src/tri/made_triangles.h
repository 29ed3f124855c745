#pragma once
// Triangles waiting to become elements, as keys into a table of nodes (the
// node list, or the nodes in another order), kept in blocks that are freed as
// their elements are created: the elements can then take the place of the
// structures that found the triangles rather than be held beside them.

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <vector>

namespace floodlib {

class TNode;
class TElementList;

class TMadeTriangles {
public:
    void Add(unsigned a, unsigned b, unsigned c);

    size_t size() const { return Count; }

    // Appends an element of the nodes at each triangle's keys in nodesByKey
    // to elements, in the order added, and empties itself. Throws what the
    // element list throws when it grows; called again, it goes on with the
    // triangle that failed.
    void CreateElements(const std::vector<TNode*>& nodesByKey, TElementList* elements);

    void Clear();

private:
    // Blocks of the size and alignment of the element pool's blocks, so that
    // the pool can take each one's place as soon as it is freed.
    struct TFreeBlock {
        void operator()(unsigned* block) const { std::free(block); }
    };
    using TBlock = std::unique_ptr<unsigned[], TFreeBlock>;
    // The three keys of a triangle.
    const unsigned* Corners(size_t triangle) const;
    // The elements of all waiting triangles, built on the threads, into a
    // list with room for them.
    void CreateOnThreads(const std::vector<TNode*>& nodesByKey, TElementList* elements);
    // Frees the block of triangle Created once it is its block's last.
    void FreeBlockIfDone();

    static const size_t kBlockTriangles;
    static constexpr size_t kNodesAhead = 16;

    std::vector<TBlock> Blocks;
    size_t Count = 0;
    size_t Created = 0;
};

} // namespace floodlib
