#include "extent/depth_classes.h"

#include "report/report.h"

#include <algorithm>
#include <climits>

namespace floodlib {

int ClampToInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

int TDepthClasses::ClassOf(long long depth) const {
    const auto above = std::upper_bound(Lower.begin(), Lower.end(), depth,
                                        [](long long d, int limit) { return d < limit; });
    return static_cast<int>(above - Lower.begin()) - 1;
}

int TDepthClasses::FirstWetClass() const {
    return static_cast<int>(std::lower_bound(Lower.begin(), Lower.end(), 0) - Lower.begin());
}

TDepthClasses MakeDepthClasses(const TClassLimits& limits, int largestWetDepth) {
    const long long from = limits.From.value_or(0);
    const long long to = limits.To.value_or(largestWetDepth);
    // The default step is rounded up, so that the defaults give ten classes
    // at most.
    const long long step =
        limits.Step ? *limits.Step : std::max<long long>((to - from + 9) / 10, 1);
    const long long count = step > 0 && to > from ? (to - from + step - 1) / step : 1;
    // Water and dry ground never share a class: 0 is always a limit of
    // classes that begin below it.
    const bool zeroAdded = from < 0 && !(-from % step == 0 && -from / step < count);
    if (count + zeroAdded > kMostDepthClasses) {
        WriteError(1452,
                   "Mit -DELTA entstünden %lld Tiefenklassen.\nEs sind höchstens %lld möglich.\n",
                   count + zeroAdded, kMostDepthClasses);
    }
    TDepthClasses classes;
    for (long long k = 0; k < count; ++k) {
        classes.Lower.push_back(ClampToInt(from + k * step));
    }
    if (zeroAdded) {
        classes.Lower.insert(std::upper_bound(classes.Lower.begin(), classes.Lower.end(), 0), 0);
    }
    return classes;
}

} // namespace floodlib
