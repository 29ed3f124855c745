/*
 * Hands out zero-filled, resizable arrays of a few element types and keeps the byte size of each
 * live block in one shared map. The typed overloads all lead to one untyped routine for reserving
 * and one for freeing. Resizing relies on the recorded size to know how much to carry over, so a
 * block must come from and go back through these functions.
 */
#include "report/memory.h"

#include "report/report.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace floodlib {

TMemMap MemMap;

namespace {

const char* const kRequestedText = "%d Speicherblöcke wurden angefordert\n";
const char* const kManagedText = "%d Speicherblöcke werden verwaltet\n";

// Always moves to a fresh block: old is freed and its pointer is dead afterwards. Growing 3
// doubles to 5 copies 24 bytes and leaves the last 16 zero. Elements are copied bytewise.
void* ReallocBlock(void* old, int count, int elementSize, const char* progressText) {
    // The size is formed in 64 bits so that a huge count cannot wrap around
    // into a small block; a size beyond int cannot be registered.
    long long bytes = static_cast<long long>(std::max(count, 0)) * elementSize;
    // Zero bytes become a request for one, so that a null result means failure only; 300000000
    // doubles (2400000000 bytes) are refused without calling malloc.
    void* block = bytes <= 0x7fffffffLL ? std::malloc(bytes > 0 ? bytes : 1) : nullptr;
    if (block == nullptr) {
        WriteError(9201, "Es steht nicht genug Arbeitsspeicher zur Verfügung\n");
    }
    int size = static_cast<int>(bytes);
    try {
        std::memset(block, 0, size);
        if (old != nullptr) {
            int oldSize = MemMap[old]; // an unknown block counts as size 0
            std::memcpy(block, old, std::min(size, oldSize));
            MemMap.erase(old);
            std::free(old);
        }
        MemMap[block] = size;
        int live = static_cast<int>(MemMap.size());
        // A resize leaves the number of blocks unchanged, so at 10 live blocks each resize logs
        // again.
        if (live % 10 == 0) {
            WriteProgress(progressText, live);
        }
    } catch (...) {
        WriteError(9202,
                   "Es hat einen unbekannten Fehler beim Reservieren von Arbeitsspeicher "
                   "gegeben\nVermutlich steht nicht genügend Arbeitsspeicher zur Verfügung\n");
    }
    return block;
}

// A null block is harmless to free.
void FreeBlock(void* block) {
    try {
        MemMap.erase(block);
        std::free(block);
    } catch (...) {
        WriteWarning(
            9103, "Es hat einen unbekannten Fehler beim Freigeben von Arbeitsspeicher gegeben\n");
    }
}

template <typename T> T* Realloc(T* old, int count, const char* progressText) {
    return static_cast<T*>(ReallocBlock(old, count, sizeof(T), progressText));
}

} // namespace

int* ReallocMemory(int* old, int count) {
    return Realloc(old, count, kRequestedText);
}
char* ReallocMemory(char* old, int count) {
    return Realloc(old, count, kRequestedText);
}
double* ReallocMemory(double* old, int count) {
    return Realloc(old, count, kRequestedText);
}
SHPInfo* ReallocMemory(SHPInfo* old, int count) {
    return Realloc(old, count, kRequestedText);
}
SHPObject* ReallocMemory(SHPObject* old, int count) {
    return Realloc(old, count, kRequestedText);
}
DBFInfo* ReallocMemory(DBFInfo* old, int count) {
    return Realloc(old, count, kManagedText);
}

void FreeMemory(int* block) {
    FreeBlock(block);
}
void FreeMemory(char* block) {
    FreeBlock(block);
}
void FreeMemory(double* block) {
    FreeBlock(block);
}
void FreeMemory(SHPInfo* block) {
    FreeBlock(block);
}
void FreeMemory(SHPObject* block) {
    FreeBlock(block);
}
void FreeMemory(DBFInfo* block) {
    FreeBlock(block);
}

void ReturnFreedMemory() {
#ifdef __GLIBC__
    // Asks glibc to hand free heap pages back to the system, with no reserve kept at the top;
    // elsewhere the function does nothing.
    malloc_trim(0);
#endif
}

} // namespace floodlib
