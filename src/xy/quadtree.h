#pragma once
// Point quadtree over a fixed rectangle: every tree node holds at most one
// item, inner nodes as well as leaves. The tree never stores its rectangle;
// every operation is given the root rectangle (minX, maxX, minY, maxY) and
// halves it on the way down. Only the items' X and Y (int, cm) are used.
//
// TList is the list type that receives the finds of FindInCircle (items are
// appended with push_back, the list's own bookkeeping is not touched); TItem
// is the item type (TXYZ or TNode).

#include "report/report.h"
#include "xy/units.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <new>
#include <vector>

namespace floodlib {

// Integer midpoint of [low, high]: the sum is formed in 64 bits so that large
// coordinates do not overflow, and halved by an arithmetic shift, so an odd
// negative sum rounds toward minus infinity (-3 gives -2).
inline int QuadTreeMidpoint(int low, int high) {
    return static_cast<int>((static_cast<int64_t>(low) + high) >> 1);
}

// Runs task(k) for every k from 0 up to, not including, count, in any order
// and on any threads, and returns when all are done, with the first failure
// thrown.
using TTaskRunner = std::function<void(size_t count, const std::function<void(size_t k)>& task)>;

template <class TList, class TItem> class TQuadTree {
public:
    // Child for X < midX and Y >= midY.
    TQuadTree* NorthWest = nullptr;
    // Child for X >= midX and Y >= midY.
    TQuadTree* NorthEast = nullptr;
    // Child for X < midX and Y < midY.
    TQuadTree* SouthWest = nullptr;
    // Child for X >= midX and Y < midY.
    TQuadTree* SouthEast = nullptr;
    // The one item of this node, borrowed from the owning list; may be null.
    TItem* Item = nullptr;

    // An empty tree: one node without item and children.
    TQuadTree() = default;
    // A tree of one node holding item (borrowed, not owned).
    explicit TQuadTree(TItem* item) : Item(item) {}
    // Releases all subtrees; the items are left untouched.
    ~TQuadTree() { delete FindPool(); }
    TQuadTree(const TQuadTree&) = delete;
    TQuadTree& operator=(const TQuadTree&) = delete;

    // Stores item below this node, whose rectangle is the given one. Answers
    // false (nothing stored) if an item with equal X and Y is present. An item
    // outside the rectangle is still stored, on its side at every level.
    bool Insert(int minX, int maxX, int minY, int maxY, TItem* item);

    // An item that InsertAll leaves out, and the item of the tree at its
    // place.
    struct TLeftOut {
        TItem* Item;
        TItem* Holder;
    };

    // Gives the tree the shape that Insert of every item in the order of the
    // list gives (an item at the place of an earlier one is left out), built
    // by sequential passes over a copy of the coordinates in place of one
    // walk from the root per item. A tree that holds items already gets the
    // new ones by Insert. Appends every item left out to leftOut where given,
    // in no particular order. With a runner, the root's quarters of a large
    // list are built as tasks of their own.
    void InsertAll(int minX, int maxX, int minY, int maxY, const std::vector<TItem*>& items,
                   std::vector<TLeftOut>* leftOut = nullptr, const TTaskRunner& runner = {});

    // The item with exactly these X and Y, or null.
    TItem* Find(int x, int y, int minX, int maxX, int minY, int maxY) const;

    // Appends to result every item whose distance from (x, y) is at most r
    // (cm; the circle is closed), in pre-order: a node's own item, then the
    // finds of its SouthWest, NorthWest, SouthEast and NorthEast subtrees.
    // Quarters whose half-planes cannot meet the circle are skipped. Items
    // already in result stay. Answers the number of items appended.
    int FindInCircle(double x, double y, double r, TList* result, int minX, int maxX, int minY,
                     int maxY) const;

    // Writes one progress line "%.2f,%.2f\n" (metres) per item, children in
    // the order NorthWest, NorthEast, SouthEast, SouthWest; answers the count.
    int Dump() const;

private:
    // Tree nodes below a root come from page-aligned chunks of the root's
    // pool, so that a terrain-sized tree is built and released without one
    // allocation per node. Every page of a chunk begins with the pool's
    // address: a root finds its pool through any of its children, and the
    // nodes carry nothing but their five fields. The nodes in the chunks are
    // never destroyed one by one; the pool frees the chunks whole.
    struct TPool {
        TPool() = default;
        TPool(const TPool&) = delete;
        TPool& operator=(const TPool&) = delete;
        ~TPool() {
            for (void* chunk : Chunks) {
                std::free(chunk);
            }
        }
        std::vector<void*> Chunks;
        // The pages of each chunk.
        std::vector<size_t> ChunkPages;
        // The pages of the last chunk not yet begun, and the free nodes of the
        // page begun last.
        char* NextPage = nullptr;
        char* ChunkEnd = nullptr;
        char* NextNode = nullptr;
        char* PageEnd = nullptr;
    };
    static constexpr size_t kPageBytes = 4096;
    static constexpr size_t kFirstNodeOffset = sizeof(TPool*);
    static constexpr size_t kLargestChunkPages = 256;

    // A pool made for a root's first children, owned here until a child
    // links it into the tree.
    class TPoolClaim {
    public:
        explicit TPoolClaim(const TQuadTree& root) : Root(root), Pool(root.FindPool()) {}
        ~TPoolClaim() {
            if (Made && Root.FindPool() != Pool) {
                delete Pool;
            }
        }
        TPoolClaim(const TPoolClaim&) = delete;
        TPoolClaim& operator=(const TPoolClaim&) = delete;
        TPool& Get() {
            if (Pool == nullptr) {
                Pool = new TPool();
                Made = true;
            }
            return *Pool;
        }

    private:
        const TQuadTree& Root;
        TPool* Pool;
        bool Made = false;
    };

    // An item with its coordinates, so that the passes of InsertAll read
    // one array in order.
    struct TPlacedItem {
        int X;
        int Y;
        TItem* Item;
    };
    // A node of InsertAll whose item is the first of the range Begin .. End
    // of one of the two buffers; the rest of the range lies below it. Range
    // positions count in the first buffer; in the second (the spare) they
    // start at Base, the begin of the root's quarter above.
    struct TBuildStep {
        TQuadTree* Node;
        size_t Begin;
        size_t End;
        int Buffer;
        size_t Base;
        int MinX;
        int MaxX;
        int MinY;
        int MaxY;
    };

    struct TCircle {
        double X;
        double Y;
        double RadiusSquared;
        double Left;
        double Right;
        double Bottom;
        double Top;
    };

    static size_t NodesPerPage() { return (kPageBytes - kFirstNodeOffset) / sizeof(TQuadTree); }
    // The pool of this root, read at the start of a child's page; null
    // while it has no children.
    TPool* FindPool() const;
    static TQuadTree* NewChild(TPool& pool, TItem* item);
    // A chunk with room for count nodes, to be used next.
    static void AddChunk(TPool& pool, size_t pages);
    static void ReserveNodes(TPool& pool, size_t count);
    // Moves the chunks of the pools into pool, their pages marked as pool's.
    static void AdoptPools(TPool& pool, std::vector<std::unique_ptr<TPool>>& pools);
    // The lists a quarter's task builds at least.
    static constexpr size_t kItemsPerTask = 65536;
    // 0 SouthWest, 1 NorthWest, 2 SouthEast, 3 NorthEast.
    static int Quadrant(int x, int y, int midX, int midY) {
        return (x >= midX ? 2 : 0) + (y >= midY ? 1 : 0);
    }
    TQuadTree*& Child(int quadrant) {
        TQuadTree** children[4] = {&SouthWest, &NorthWest, &SouthEast, &NorthEast};
        return *children[quadrant];
    }
    template <class TSource>
    void SplitBuildStep(const TBuildStep& step, const TSource& from, TPlacedItem* to, TPool& pool,
                        std::vector<TBuildStep>* pending, std::vector<TLeftOut>* leftOut);
    // Builds everything below a quarter of the root, whose items lie in
    // placed, with nodes from pool and spare for at least the quarter's items.
    void BuildQuarter(const TBuildStep& quarter, TPlacedItem* placed, TPlacedItem* spare,
                      TPool& pool, std::vector<TLeftOut>* leftOut);
    static int CollectInCircle(const TQuadTree* node, const TCircle& circle, TList* result,
                               int minX, int maxX, int minY, int maxY);
};

template <class TList, class TItem>
typename TQuadTree<TList, TItem>::TPool* TQuadTree<TList, TItem>::FindPool() const {
    for (const TQuadTree* child : {NorthWest, NorthEast, SouthWest, SouthEast}) {
        if (child != nullptr) {
            const uintptr_t page = reinterpret_cast<uintptr_t>(child) & ~uintptr_t(kPageBytes - 1);
            return *reinterpret_cast<TPool* const*>(page);
        }
    }
    return nullptr;
}

template <class TList, class TItem>
void TQuadTree<TList, TItem>::AddChunk(TPool& pool, size_t pages) {
    pool.Chunks.reserve(pool.Chunks.size() + 1);
    pool.ChunkPages.reserve(pool.Chunks.size() + 1);
    void* chunk = std::aligned_alloc(kPageBytes, pages * kPageBytes);
    if (chunk == nullptr) {
        throw std::bad_alloc();
    }
    pool.Chunks.push_back(chunk);
    pool.ChunkPages.push_back(pages);
    pool.NextPage = static_cast<char*>(chunk);
    pool.ChunkEnd = pool.NextPage + pages * kPageBytes;
    pool.NextNode = pool.PageEnd = nullptr;
}

template <class TList, class TItem>
void TQuadTree<TList, TItem>::ReserveNodes(TPool& pool, size_t count) {
    const size_t pages = (count + NodesPerPage() - 1) / NodesPerPage();
    if (pages > 0) {
        AddChunk(pool, pages);
    }
}

template <class TList, class TItem>
void TQuadTree<TList, TItem>::AdoptPools(TPool& pool, std::vector<std::unique_ptr<TPool>>& pools) {
    for (std::unique_ptr<TPool>& other : pools) {
        if (other == nullptr) {
            continue;
        }
        for (size_t c = 0; c < other->Chunks.size(); ++c) {
            char* page = static_cast<char*>(other->Chunks[c]);
            for (size_t p = 0; p < other->ChunkPages[c]; ++p, page += kPageBytes) {
                *reinterpret_cast<TPool**>(page) = &pool;
            }
        }
        // In front, so that the last chunk stays the one nodes are cut from.
        pool.Chunks.insert(pool.Chunks.begin(), other->Chunks.begin(), other->Chunks.end());
        pool.ChunkPages.insert(pool.ChunkPages.begin(), other->ChunkPages.begin(),
                               other->ChunkPages.end());
        other->Chunks.clear();
        other->ChunkPages.clear();
    }
}

template <class TList, class TItem>
TQuadTree<TList, TItem>* TQuadTree<TList, TItem>::NewChild(TPool& pool, TItem* item) {
    if (pool.NextNode == pool.PageEnd) {
        if (pool.NextPage == pool.ChunkEnd) {
            const size_t pages =
                pool.Chunks.empty()
                    ? 1
                    : std::min(2 * size_t(pool.ChunkEnd - static_cast<char*>(pool.Chunks.back())) /
                                   kPageBytes,
                               kLargestChunkPages);
            AddChunk(pool, pages);
        }
        *reinterpret_cast<TPool**>(pool.NextPage) = &pool;
        pool.NextNode = pool.NextPage + kFirstNodeOffset;
        pool.PageEnd = pool.NextNode + NodesPerPage() * sizeof(TQuadTree);
        pool.NextPage += kPageBytes;
    }
    TQuadTree* child = new (pool.NextNode) TQuadTree(item);
    pool.NextNode += sizeof(TQuadTree);
    return child;
}

template <class TList, class TItem>
void TQuadTree<TList, TItem>::InsertAll(int minX, int maxX, int minY, int maxY,
                                        const std::vector<TItem*>& items,
                                        std::vector<TLeftOut>* leftOut, const TTaskRunner& runner) {
    if (Item != nullptr) {
        for (TItem* item : items) {
            if (!Insert(minX, maxX, minY, maxY, item) && leftOut != nullptr) {
                leftOut->push_back({item, Find(item->X, item->Y, minX, maxX, minY, maxY)});
            }
        }
        return;
    }
    if (items.empty()) {
        return;
    }
    const bool asTasks = runner && items.size() >= 2 * kItemsPerTask;
    TPoolClaim claim(*this);
    TPool& pool = claim.Get();
    ReserveNodes(pool, asTasks ? 4 : items.size() - 1);
    Item = items.front();
    // The root's step reads the list and sorts its items into placed; below
    // each quarter of the root the steps alternate between the quarter's part
    // of placed and a spare of the quarter's size.
    std::unique_ptr<TPlacedItem[]> placed(new TPlacedItem[items.size()]);
    std::vector<TBuildStep> quarters;
    const auto fromList = [&items](size_t i) {
        return TPlacedItem{items[i]->X, items[i]->Y, items[i]};
    };
    // (The root's step is marked as reading the spare, so that its quarters
    // are marked as lying in placed.)
    SplitBuildStep({this, 0, items.size(), 1, 0, minX, maxX, minY, maxY}, fromList, placed.get(),
                   pool, &quarters, leftOut);
    for (TBuildStep& quarter : quarters) {
        quarter.Base = quarter.Begin;
    }
    if (!asTasks) {
        size_t largest = 0;
        for (const TBuildStep& quarter : quarters) {
            largest = std::max(largest, quarter.End - quarter.Begin);
        }
        std::unique_ptr<TPlacedItem[]> spare(new TPlacedItem[largest]);
        for (auto quarter = quarters.rbegin(); quarter != quarters.rend(); ++quarter) {
            BuildQuarter(*quarter, placed.get(), spare.get(), pool, leftOut);
        }
        return;
    }
    // Each quarter of the root is split into its own quarters as a task,
    // and those are built as tasks, so that more threads than four share
    // the work. Each task takes its nodes from a pool of its own, which the
    // root's pool adopts when all are done (or one failed). The pools and
    // spares are made here, so that no task's thread keeps memory of its
    // own. Below a root quarter every step uses that quarter's spare.
    std::vector<std::unique_ptr<TPool>> pools;
    std::vector<std::unique_ptr<TPlacedItem[]>> spares(quarters.size());
    const auto rangeIn = [&](int buffer, const TBuildStep& step, size_t quarter) {
        return buffer == 0 ? placed.get() + step.Begin
                           : spares[quarter].get() + (step.Begin - step.Base);
    };
    const auto newPool = [&](size_t nodes) {
        pools.push_back(std::make_unique<TPool>());
        ReserveNodes(*pools.back(), nodes);
        return pools.back().get();
    };
    try {
        std::vector<TPool*> splitPools(quarters.size());
        for (size_t q = 0; q < quarters.size(); ++q) {
            spares[q].reset(new TPlacedItem[quarters[q].End - quarters[q].Begin]);
            splitPools[q] = newPool(4);
        }
        std::vector<std::vector<TBuildStep>> below(quarters.size());
        std::vector<std::vector<TLeftOut>> splitLeftOut(quarters.size());
        runner(quarters.size(), [&](size_t q) {
            const TPlacedItem* from = rangeIn(quarters[q].Buffer, quarters[q], q);
            SplitBuildStep(
                quarters[q], [from](size_t i) { return from[i]; },
                rangeIn(1 - quarters[q].Buffer, quarters[q], q), *splitPools[q], &below[q],
                leftOut != nullptr ? &splitLeftOut[q] : nullptr);
        });
        std::vector<std::pair<TBuildStep, size_t>> steps;
        for (size_t q = 0; q < quarters.size(); ++q) {
            for (const TBuildStep& step : below[q]) {
                steps.push_back({step, q});
            }
            if (leftOut != nullptr) {
                leftOut->insert(leftOut->end(), splitLeftOut[q].begin(), splitLeftOut[q].end());
            }
        }
        std::vector<TPool*> stepPools(steps.size());
        for (size_t k = 0; k < steps.size(); ++k) {
            stepPools[k] = newPool(steps[k].first.End - steps[k].first.Begin - 1);
        }
        std::vector<std::vector<TLeftOut>> stepLeftOut(steps.size());
        runner(steps.size(), [&](size_t k) {
            const size_t q = steps[k].second;
            BuildQuarter(steps[k].first, placed.get(), spares[q].get(), *stepPools[k],
                         leftOut != nullptr ? &stepLeftOut[k] : nullptr);
        });
        if (leftOut != nullptr) {
            for (const std::vector<TLeftOut>& found : stepLeftOut) {
                leftOut->insert(leftOut->end(), found.begin(), found.end());
            }
        }
    } catch (...) {
        AdoptPools(pool, pools);
        throw;
    }
    AdoptPools(pool, pools);
}

template <class TList, class TItem>
void TQuadTree<TList, TItem>::BuildQuarter(const TBuildStep& quarter, TPlacedItem* placed,
                                           TPlacedItem* spare, TPool& pool,
                                           std::vector<TLeftOut>* leftOut) {
    const auto rangeIn = [placed, spare](int buffer, const TBuildStep& step) {
        return buffer == 0 ? placed + step.Begin : spare + (step.Begin - step.Base);
    };
    std::vector<TBuildStep> pending = {quarter};
    while (!pending.empty()) {
        const TBuildStep step = pending.back();
        pending.pop_back();
        const TPlacedItem* from = rangeIn(step.Buffer, step);
        SplitBuildStep(
            step, [from](size_t i) { return from[i]; }, rangeIn(1 - step.Buffer, step), pool,
            &pending, leftOut);
    }
}

// Sorts the items after the step's first stably into the four quarters, as
// Insert would send them one by one, and makes the first of each quarter its
// child; items at the first one's place are dropped, as Insert rejects them,
// and go to leftOut where given. from(i) is the i-th item of the step's
// range; to receives the range.
template <class TList, class TItem>
template <class TSource>
void TQuadTree<TList, TItem>::SplitBuildStep(const TBuildStep& step, const TSource& from,
                                             TPlacedItem* to, TPool& pool,
                                             std::vector<TBuildStep>* pending,
                                             std::vector<TLeftOut>* leftOut) {
    const size_t count = step.End - step.Begin;
    const TPlacedItem first = from(0);
    const int midX = QuadTreeMidpoint(step.MinX, step.MaxX);
    const int midY = QuadTreeMidpoint(step.MinY, step.MaxY);
    size_t counts[4] = {0, 0, 0, 0};
    for (size_t i = 1; i < count; ++i) {
        const TPlacedItem item = from(i);
        if (item.X != first.X || item.Y != first.Y) {
            ++counts[Quadrant(item.X, item.Y, midX, midY)];
        }
    }
    size_t starts[4] = {1, 0, 0, 0};
    for (int quadrant = 1; quadrant < 4; ++quadrant) {
        starts[quadrant] = starts[quadrant - 1] + counts[quadrant - 1];
    }
    size_t fill[4] = {starts[0], starts[1], starts[2], starts[3]};
    for (size_t i = 1; i < count; ++i) {
        const TPlacedItem item = from(i);
        if (item.X != first.X || item.Y != first.Y) {
            to[fill[Quadrant(item.X, item.Y, midX, midY)]++] = item;
        } else if (leftOut != nullptr) {
            leftOut->push_back({item.Item, first.Item});
        }
    }
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        if (counts[quadrant] == 0) {
            continue;
        }
        TQuadTree* child = NewChild(pool, to[starts[quadrant]].Item);
        step.Node->Child(quadrant) = child;
        if (counts[quadrant] == 1) {
            continue; // a leaf: nothing lies below it
        }
        const bool east = quadrant >= 2;
        const bool north = quadrant % 2 == 1;
        const size_t begin = step.Begin + starts[quadrant];
        pending->push_back({child, begin, begin + counts[quadrant], 1 - step.Buffer, step.Base,
                            east ? midX : step.MinX, east ? step.MaxX : midX,
                            north ? midY : step.MinY, north ? step.MaxY : midY});
    }
}

template <class TList, class TItem>
bool TQuadTree<TList, TItem>::Insert(int minX, int maxX, int minY, int maxY, TItem* item) {
    TQuadTree* node = this;
    if (node->Item == nullptr) {
        node->Item = item;
        return true;
    }
    for (;;) {
        if (node->Item->X == item->X && node->Item->Y == item->Y) {
            return false;
        }
        const int midX = QuadTreeMidpoint(minX, maxX);
        const int midY = QuadTreeMidpoint(minY, maxY);
        const bool east = item->X >= midX;
        const bool north = item->Y >= midY;
        TQuadTree** child = north ? (east ? &node->NorthEast : &node->NorthWest)
                                  : (east ? &node->SouthEast : &node->SouthWest);
        (east ? minX : maxX) = midX;
        (north ? minY : maxY) = midY;
        if (*child == nullptr) {
            TPoolClaim claim(*this);
            *child = NewChild(claim.Get(), item);
            return true;
        }
        node = *child;
    }
}

template <class TList, class TItem>
TItem* TQuadTree<TList, TItem>::Find(int x, int y, int minX, int maxX, int minY, int maxY) const {
    const TQuadTree* node = this;
    while (node != nullptr && node->Item != nullptr) {
        if (node->Item->X == x && node->Item->Y == y) {
            return node->Item;
        }
        const int midX = QuadTreeMidpoint(minX, maxX);
        const int midY = QuadTreeMidpoint(minY, maxY);
        const bool east = x >= midX;
        const bool north = y >= midY;
        node = north ? (east ? node->NorthEast : node->NorthWest)
                     : (east ? node->SouthEast : node->SouthWest);
        (east ? minX : maxX) = midX;
        (north ? minY : maxY) = midY;
    }
    return nullptr;
}

template <class TList, class TItem>
int TQuadTree<TList, TItem>::FindInCircle(double x, double y, double r, TList* result, int minX,
                                          int maxX, int minY, int maxY) const {
    if (Item == nullptr) {
        return 0;
    }
    const TCircle circle{x, y, r * r, x - r, x + r, y - r, y + r};
    return CollectInCircle(this, circle, result, minX, maxX, minY, maxY);
}

template <class TList, class TItem>
int TQuadTree<TList, TItem>::CollectInCircle(const TQuadTree* node, const TCircle& circle,
                                             TList* result, int minX, int maxX, int minY,
                                             int maxY) {
    // Every node below the root holds an item, so only the root can be empty.
    int found = 0;
    const double dx = static_cast<double>(node->Item->X) - circle.X;
    const double dy = static_cast<double>(node->Item->Y) - circle.Y;
    if (circle.RadiusSquared >= dx * dx + dy * dy) {
        result->push_back(node->Item);
        found = 1;
    }
    const int midX = QuadTreeMidpoint(minX, maxX);
    const int midY = QuadTreeMidpoint(minY, maxY);
    const bool west = midX > circle.Left;
    const bool east = midX <= circle.Right;
    const bool south = midY > circle.Bottom;
    const bool north = midY <= circle.Top;
    if (node->SouthWest != nullptr && west && south) {
        found += CollectInCircle(node->SouthWest, circle, result, minX, midX, minY, midY);
    }
    if (node->NorthWest != nullptr && west && north) {
        found += CollectInCircle(node->NorthWest, circle, result, minX, midX, midY, maxY);
    }
    if (node->SouthEast != nullptr && east && south) {
        found += CollectInCircle(node->SouthEast, circle, result, midX, maxX, minY, midY);
    }
    if (node->NorthEast != nullptr && east && north) {
        found += CollectInCircle(node->NorthEast, circle, result, midX, maxX, midY, maxY);
    }
    return found;
}

template <class TList, class TItem> int TQuadTree<TList, TItem>::Dump() const {
    if (Item == nullptr) {
        return 0;
    }
    WriteProgress("%.2f,%.2f\n", CmToMetres(Item->X), CmToMetres(Item->Y));
    int written = 1;
    for (const TQuadTree* child : {NorthWest, NorthEast, SouthEast, SouthWest}) {
        if (child != nullptr) {
            written += child->Dump();
        }
    }
    return written;
}

} // namespace floodlib
