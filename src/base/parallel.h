#pragma once
// Loops split over threads. Every part writes only what is its own, so the
// results do not depend on how many threads share the work.

#include <cstddef>
#include <functional>

namespace floodlib {

// The cores this process may run on, as its CPU affinity tells (at least
// 1): the default number of threads.
int MachineCores();
// The threads the loops use: the machine's cores until SetThreadCount.
int ThreadCount();
// Sets the threads the loops use (at least 1).
void SetThreadCount(int threads);

// The number of ranges ForRanges makes of count items of at least minimum
// each (at least 1, at most ThreadCount()).
int RangeCount(size_t count, size_t minimum);

// Runs work(part, begin, end) for the RangeCount(count, minimum) consecutive
// ranges that cover [0, count) (part k from count * k / parts), each on a
// thread of its own, the first on the calling one, and returns when all are
// done. An exception of a range is thrown then, of the first range that had
// one.
void ForRanges(size_t count, size_t minimum,
               const std::function<void(int part, size_t begin, size_t end)>& work);

// Runs work(k) for every k in [0, count) on up to ThreadCount() threads, each
// taking the next k when it is done with one (for items of uneven cost).
// Returns when all are done; an exception is thrown then, of the smallest k
// that had one.
void ForItems(size_t count, const std::function<void(size_t k)>& work);

// Runs alone() on the calling thread while work(part, begin, end) covers
// [0, count) in ranges of at least minimum items on the other threads (at
// most ThreadCount() - 1 ranges; with one thread, alone() first, then the
// whole range on the calling thread). Returns when all are done; an
// exception of alone() is thrown then, else that of the first range.
void BesideRanges(const std::function<void()>& alone, size_t count, size_t minimum,
                  const std::function<void(int part, size_t begin, size_t end)>& work);

// Runs rounds in turn on threads started once: before round r, between(r)
// on the calling thread while the others wait; then work(part, r) for every
// part in [0, parts) (parts at most ThreadCount()), part 0 on the calling
// thread. Between the rounds nothing is allocated, so that what between frees
// is there for its next call to take. An exception ends the rounds; the one
// of between, else of the smallest part, is thrown when all threads are
// done.
void ForRounds(size_t rounds, int parts, const std::function<void(size_t round)>& between,
               const std::function<void(int part, size_t round)>& work);

} // namespace floodlib
