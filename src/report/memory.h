#pragma once
// Tracked memory blocks: zero-filled arrays whose addresses and byte sizes
// are kept in one process-wide register, so that a block can be resized with
// its contents kept. Every tenth live block is announced in the progress log.

#include <map>
#include <shapefil.h>

namespace floodlib {

using TMemMap = std::map<void*, int>;

// Address -> size in bytes of every live block of the family.
extern TMemMap MemMap;

// Returns a zero-filled block of count elements; the first bytes of old (if
// given) are copied and old is released. Never returns null: a failed
// allocation reports error 9201 (old stays registered), any other failure 9202.
int* ReallocMemory(int* old, int count);
char* ReallocMemory(char* old, int count);
double* ReallocMemory(double* old, int count);
SHPInfo* ReallocMemory(SHPInfo* old, int count);
SHPObject* ReallocMemory(SHPObject* old, int count);
DBFInfo* ReallocMemory(DBFInfo* old, int count);

// Unregisters and releases a block; an unregistered block is released
// silently, a failure is reported as warning 9103.
void FreeMemory(int* block);
void FreeMemory(char* block);
void FreeMemory(double* block);
void FreeMemory(SHPInfo* block);
void FreeMemory(SHPObject* block);
void FreeMemory(DBFInfo* block);

// Hands the free pages of the heap back to the system. The heap keeps what
// large structures freed, which would otherwise stay resident beside what is
// allocated next.
void ReturnFreedMemory();

} // namespace floodlib
