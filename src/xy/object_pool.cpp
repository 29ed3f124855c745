#include "xy/object_pool.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>

namespace floodlib {

namespace {

// One lock for all pools. An allocation holds it for a few instructions, so
// a waiting thread spins (yielding) instead of sleeping, and a thread alone
// pays one atomic exchange per allocation.
class TPoolLock {
public:
    void lock() {
        while (Held.exchange(true, std::memory_order_acquire)) {
            while (Held.load(std::memory_order_relaxed)) {
                std::this_thread::yield();
            }
        }
    }
    void unlock() { Held.store(false, std::memory_order_release); }

private:
    std::atomic<bool> Held{false};
};

TPoolLock& PoolLock() {
    static TPoolLock lock;
    return lock;
}

} // namespace

// The head of a block; its objects follow, handed out front to back first,
// then from the chain of freed ones.
struct TObjectPool::TBlock {
    TBlock* Previous;
    TBlock* Next;
    void* Freed;
    size_t Untouched;
    size_t Live;
    bool Listed;
};

TObjectPool::~TObjectPool() {
    const std::lock_guard<TPoolLock> guard(PoolLock());
    for (TBlock* block = WithRoom; block != nullptr;) {
        TBlock* next = block->Next;
        if (block->Live == 0) {
            Unlist(block);
            std::free(block);
        }
        block = next;
    }
}

size_t TObjectPool::FirstObjectOffset() {
    return (sizeof(TBlock) + 15) / 16 * 16;
}

TObjectPool::TBlock* TObjectPool::NewBlock() {
    void* memory = std::aligned_alloc(kBlockBytes, kBlockBytes);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    TBlock* block = new (memory) TBlock{nullptr, WithRoom, nullptr, FirstObjectOffset(), 0, true};
    if (WithRoom != nullptr) {
        WithRoom->Previous = block;
    }
    WithRoom = block;
    return block;
}

void TObjectPool::Unlist(TBlock* block) {
    if (block->Previous != nullptr) {
        block->Previous->Next = block->Next;
    } else {
        WithRoom = block->Next;
    }
    if (block->Next != nullptr) {
        block->Next->Previous = block->Previous;
    }
    block->Previous = block->Next = nullptr;
    block->Listed = false;
}

void* TObjectPool::Allocate() {
    const std::lock_guard<TPoolLock> guard(PoolLock());
    return TakeOne();
}

void TObjectPool::AllocateMany(size_t count, void** objects) {
    size_t taken = 0;
    try {
        const std::lock_guard<TPoolLock> guard(PoolLock());
        for (; taken < count; ++taken) {
            objects[taken] = TakeOne();
        }
    } catch (const std::bad_alloc&) {
        for (size_t k = 0; k < taken; ++k) {
            Release(objects[k]);
        }
        throw;
    }
}

void* TObjectPool::TakeOne() {
    TBlock* block = WithRoom != nullptr ? WithRoom : NewBlock();
    void* object = nullptr;
    if (block->Freed != nullptr) {
        object = block->Freed;
        block->Freed = *static_cast<void**>(object);
    } else {
        object = reinterpret_cast<char*>(block) + block->Untouched;
        block->Untouched += ObjectSize;
    }
    ++block->Live;
    if (block->Freed == nullptr && block->Untouched + ObjectSize > kBlockBytes) {
        Unlist(block);
    }
    return object;
}

void TObjectPool::Release(void* object) {
    if (object == nullptr) {
        return;
    }
    const std::lock_guard<TPoolLock> guard(PoolLock());
    TBlock* block = reinterpret_cast<TBlock*>(reinterpret_cast<uintptr_t>(object) &
                                              ~(uintptr_t(kBlockBytes) - 1));
    *static_cast<void**>(object) = block->Freed;
    block->Freed = object;
    if (--block->Live == 0) {
        // The last block with room stays, emptied, so that a pool used for
        // one object at a time does not fetch a block for each.
        if (block->Listed && WithRoom == block && block->Next == nullptr) {
            block->Freed = nullptr;
            block->Untouched = FirstObjectOffset();
            return;
        }
        if (block->Listed) {
            Unlist(block);
        }
        std::free(block);
        return;
    }
    if (!block->Listed) {
        block->Listed = true;
        block->Previous = nullptr;
        block->Next = WithRoom;
        if (WithRoom != nullptr) {
            WithRoom->Previous = block;
        }
        WithRoom = block;
    }
}

} // namespace floodlib
