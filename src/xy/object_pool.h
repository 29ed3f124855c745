#pragma once
// Storage for the many small objects of a mesh (nodes, elements): objects of
// one size are cut from blocks of 1 MiB instead of each coming from the heap
// with its own bookkeeping. A block is aligned to its size, so an object
// finds its block from its address; a block whose last object is deleted goes
// back to the system. The classes route their own new and delete here, so
// owners and callers keep using new and delete.

#include <cstddef>
#include <new>

namespace floodlib {

class TObjectPool {
public:
    // objectSize: the size of the objects served, at least that of a pointer;
    // objectSize is rounded up to a multiple of 8.
    explicit constexpr TObjectPool(size_t objectSize)
        : ObjectSize(objectSize < sizeof(void*) ? sizeof(void*) : (objectSize + 7) / 8 * 8) {}
    // Returns the empty blocks; blocks that still hold objects stay.
    ~TObjectPool();
    TObjectPool(const TObjectPool&) = delete;
    TObjectPool& operator=(const TObjectPool&) = delete;

    // Storage for one object; throws std::bad_alloc when no block can be had.
    // Safe to call from several threads.
    void* Allocate();
    // Storage for count objects into objects, the same as count calls of
    // Allocate would give, in one hold of the lock; on std::bad_alloc none is
    // kept.
    void AllocateMany(size_t count, void** objects);
    // Gives back storage that Allocate of this pool returned; null is ignored.
    void Release(void* object);

    static constexpr size_t kBlockBytes = size_t(1) << 20;

private:
    struct TBlock;

    static size_t FirstObjectOffset();
    TBlock* NewBlock();
    void* TakeOne();
    void Unlist(TBlock* block);

    const size_t ObjectSize;
    // The blocks that have room for another object.
    TBlock* WithRoom = nullptr;
};

// The class-specific new and delete of a class whose pool serves objects of
// poolSize bytes: objects of another size (of a derived class) come from the
// heap.
inline void* AllocateFrom(TObjectPool& pool, size_t poolSize, size_t size) {
    return size == poolSize ? pool.Allocate() : ::operator new(size);
}

inline void ReleaseTo(TObjectPool& pool, size_t poolSize, void* object, size_t size) {
    if (size == poolSize) {
        pool.Release(object);
    } else {
        ::operator delete(object);
    }
}

} // namespace floodlib
