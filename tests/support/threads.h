#pragma once
// The thread count of the loops, set for one test.

#include "base/parallel.h"

namespace floodlib {

// Sets the thread count for a test and puts the machine's back.
class TThreads {
public:
    explicit TThreads(int threads) { SetThreadCount(threads); }
    ~TThreads() { SetThreadCount(MachineCores()); }
    TThreads(const TThreads&) = delete;
    TThreads& operator=(const TThreads&) = delete;
};

} // namespace floodlib
