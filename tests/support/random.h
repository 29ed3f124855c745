#pragma once
// The one pseudo-random generator of the samples, tests and benchmarks: a
// small deterministic xorshift64*, the same on every build (the standard
// distributions differ between library implementations).

#include <cstdint>

namespace floodlib {

class TSampleRandom {
public:
    explicit TSampleRandom(uint64_t seed) : State(seed != 0 ? seed : 0x9E3779B97F4A7C15ULL) {}

    uint64_t Next() {
        State ^= State >> 12;
        State ^= State << 25;
        State ^= State >> 27;
        return State * 0x2545F4914F6CDD1DULL;
    }
    // As a uniform random bit generator, e.g. for std::shuffle.
    using result_type = uint64_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return UINT64_MAX; }
    result_type operator()() { return Next(); }

    // Uniform in [0, 1).
    double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform integer in [0, limit), limit > 0.
    int64_t Below(int64_t limit) {
        return static_cast<int64_t>(Next() % static_cast<uint64_t>(limit));
    }
    // Uniform integer in [low, high].
    int Between(int low, int high) {
        return low + static_cast<int>(Next() % static_cast<uint64_t>(high - low + 1));
    }

private:
    uint64_t State;
};

} // namespace floodlib
