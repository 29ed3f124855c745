/*
 * Splits loops over threads that are started for one call and joined before it returns. The
 * calling thread takes index 0 itself, so a loop on n threads starts n - 1. An exception that left
 * the body of a started thread would end the process, so the bodies store it in a slot of their
 * own; after the join the slots are searched in order and the first one filled is thrown again.
 * The thread count is one plain variable read by the loops, to be set while none of them is
 * running.
 */
#include "base/parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace floodlib {

int MachineCores() {
    // The cores this process may run on: a batch system (or taskset) that
    // binds a task to some cores leaves it the others' threads to spare.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
        return CPU_COUNT(&allowed);
    }
    // The affinity call fails when the kernel's mask is larger than cpu_set_t. The standard
    // library may answer 0 for an unknown count, hence the lower bound of 1.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

namespace {

int Threads = MachineCores();

// Runs body(t) for t in [0, count) on threads of their own, t = 0 on the
// calling thread, and joins them; body catches what it throws.
void RunOnThreads(int count, const std::function<void(int)>& body) {
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(count));
    for (int t = 1; t < count; ++t) {
        // Each thread gets its own copy of body. The loops pass lambdas that capture by reference,
        // so the copies still share the caller's slots and counters.
        threads.emplace_back(body, t);
    }
    body(0);
    for (std::thread& thread : threads) {
        thread.join();
    }
}

// Holds threads until all of them have arrived, as often as needed.
class TBarrier {
public:
    explicit TBarrier(int threads) : Threads(threads) {}

    void Wait() {
        std::unique_lock<std::mutex> lock(Mutex);
        // Waiting for a change of generation, not for a value of Arrived, lets a slow thread leave
        // even when faster ones have already arrived for the next wait. It also sends a spurious
        // wake-up back to waiting.
        const long long generation = Generation;
        if (++Arrived == Threads) {
            Arrived = 0;
            ++Generation;
            Released.notify_all();
            return;
        }
        Released.wait(lock, [&] { return Generation != generation; });
    }

private:
    std::mutex Mutex;
    std::condition_variable Released;
    const int Threads;
    int Arrived = 0;
    long long Generation = 0;
};

void RethrowFirst(const std::vector<std::exception_ptr>& errors) {
    for (const std::exception_ptr& error : errors) {
        if (error) {
            std::rethrow_exception(error);
        }
    }
}

} // namespace

int ThreadCount() {
    return Threads;
}

void SetThreadCount(int threads) {
    Threads = std::max(1, threads);
}

int RangeCount(size_t count, size_t minimum) {
    // For 100 items of at least 30 a range the division gives 3: 8 threads make 3 ranges, 2
    // threads make 2. A minimum of 0 counts as 1, and no items still make one range.
    const size_t most = std::max<size_t>(count / std::max<size_t>(minimum, 1), 1);
    return static_cast<int>(std::min<size_t>(most, static_cast<size_t>(Threads)));
}

void ForRanges(size_t count, size_t minimum,
               const std::function<void(int part, size_t begin, size_t end)>& work) {
    const int parts = RangeCount(count, minimum);
    // With count 0 work is still called once, with the empty range [0, 0).
    if (parts == 1) {
        work(0, 0, count);
        return;
    }
    std::vector<std::exception_ptr> errors(static_cast<size_t>(parts));
    RunOnThreads(parts, [&](int part) {
        // The end of a part uses the same formula as the begin of the next, so the ranges leave no
        // gap and never overlap: 10 items in 3 parts give [0, 3), [3, 6) and [6, 10). The product
        // count * parts has to fit in size_t.
        const size_t begin = count * static_cast<size_t>(part) / static_cast<size_t>(parts);
        const size_t end = count * static_cast<size_t>(part + 1) / static_cast<size_t>(parts);
        try {
            work(part, begin, end);
        } catch (...) {
            errors[static_cast<size_t>(part)] = std::current_exception();
        }
    });
    RethrowFirst(errors);
}

void BesideRanges(const std::function<void()>& alone, size_t count, size_t minimum,
                  const std::function<void(int part, size_t begin, size_t end)>& work) {
    // Here an exception of alone leaves before work has started; on several threads both run
    // regardless of the other's failure.
    if (Threads <= 1) {
        alone();
        work(0, 0, count);
        return;
    }
    const size_t most = std::max<size_t>(count / std::max<size_t>(minimum, 1), 1);
    // One thread is kept for alone: 100 items with a minimum of 30 make 3 ranges on 4 threads, but
    // 2 ranges on 3 threads.
    const int parts = static_cast<int>(std::min<size_t>(most, static_cast<size_t>(Threads - 1)));
    // Slot 0 takes what alone throws, slot 1 + part what the part throws.
    std::vector<std::exception_ptr> errors(static_cast<size_t>(parts) + 1);
    RunOnThreads(parts + 1, [&](int t) {
        try {
            if (t == 0) {
                alone();
                return;
            }
            const auto part = static_cast<size_t>(t - 1);
            work(t - 1, count * part / static_cast<size_t>(parts),
                 count * (part + 1) / static_cast<size_t>(parts));
        } catch (...) {
            errors[static_cast<size_t>(t)] = std::current_exception();
        }
    });
    RethrowFirst(errors);
}

void ForRounds(size_t rounds, int parts, const std::function<void(size_t round)>& between,
               const std::function<void(int part, size_t round)>& work) {
    // The barrier below needs exactly as many threads as are started, so both use this limited
    // number. If 8 parts are asked for with 4 threads, parts 4 to 7 get no call.
    parts = std::max(1, std::min(parts, Threads));
    // Slot 0 takes what between throws, slot 1 + part what the part throws.
    std::vector<std::exception_ptr> errors(static_cast<size_t>(parts) + 1);
    // Each flag is set before the barrier after which every thread reads it.
    std::atomic<bool> betweenFailed{false};
    std::atomic<bool> workFailed{false};
    TBarrier barrier(parts);
    RunOnThreads(parts, [&](int part) {
        for (size_t round = 0; round < rounds; ++round) {
            if (part == 0) {
                try {
                    between(round);
                } catch (...) {
                    errors[0] = std::current_exception();
                    betweenFailed = true;
                }
            }
            // Part 0 comes here after a failed between as well; otherwise the others would wait
            // forever.
            barrier.Wait();
            if (betweenFailed) {
                return;
            }
            try {
                work(part, round);
            } catch (...) {
                errors[static_cast<size_t>(part) + 1] = std::current_exception();
                workFailed = true;
            }
            barrier.Wait();
            // The flag can only be set again behind the next round's first barrier, which needs
            // every thread. So all of them read the same value here and leave together, and none
            // is left waiting for one that is gone.
            if (workFailed) {
                return;
            }
        }
    });
    RethrowFirst(errors);
}

void ForItems(size_t count, const std::function<void(size_t k)>& work) {
    const int threads = static_cast<int>(std::min<size_t>(count, static_cast<size_t>(Threads)));
    if (threads <= 1) {
        for (size_t k = 0; k < count; ++k) {
            work(k);
        }
        return;
    }
    // One slot for each item, not each thread, makes the smallest failing k win whichever thread
    // ran it. A failure does not stop the remaining items here, while the loop on one thread above
    // ends at the first.
    std::vector<std::exception_ptr> errors(count);
    std::atomic<size_t> next{0};
    RunOnThreads(threads, [&](int) {
        // The atomic increment hands each k to one thread only. A thread ends when it draws a
        // number of count or more, so next finishes above count.
        for (size_t k = next++; k < count; k = next++) {
            try {
                work(k);
            } catch (...) {
                errors[k] = std::current_exception();
            }
        }
    });
    RethrowFirst(errors);
}

} // namespace floodlib
