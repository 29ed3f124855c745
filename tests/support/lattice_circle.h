#pragma once
// Integer points exactly on a circle: (2 + i)^j (2 - i)^(2k - j) has the
// norm 5^(2k), so its real and imaginary parts lie on the circle of radius
// 5^k around the origin, for every j from 0 to 2k.

#include <cstdint>
#include <utility>

namespace floodlib {

inline std::pair<int64_t, int64_t> LatticeCirclePoint(int k, int j) {
    int64_t re = 1, im = 0;
    for (int step = 0; step < 2 * k; ++step) {
        const int64_t sign = step < j ? 1 : -1;
        const int64_t nextRe = 2 * re - sign * im;
        im = 2 * im + sign * re;
        re = nextRe;
    }
    return {re, im};
}

} // namespace floodlib
