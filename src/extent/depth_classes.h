#pragma once
// The depth classes of the contouring: their lower limits (cm), from the
// values of -DELTA and the largest depth of a wet node.

#include <optional>
#include <vector>

namespace floodlib {

// Largest number of depth classes; more is error 1452.
constexpr long long kMostDepthClasses = 10000;

// Class k covers the depths (cm) from Lower[k] up to, not including,
// Lower[k + 1]; the last class covers every depth from its lower limit up.
struct TDepthClasses {
    std::vector<int> Lower;
    // The class of a depth, -1 below the first limit.
    int ClassOf(long long depth) const;
    // Whether class k has an upper limit (every class but the last).
    bool Bounded(int k) const { return k + 1 < static_cast<int>(Lower.size()); }
    // Whether class k is dry ground above the water surface (below 0).
    bool Dry(int k) const { return Lower[k] < 0; }
    // The first class of water (limit 0 and up); the number of classes when
    // every class is dry.
    int FirstWetClass() const;
};

// The values of -DELTA (cm): the lowest limit (von), the limit below which
// classes begin (bis) and the step (diff); empty where not given, and so
// where a brace list leaves them out.
struct TClassLimits {
    std::optional<int> From = std::nullopt;
    std::optional<int> To = std::nullopt;
    std::optional<int> Step = std::nullopt;
};

// The classes from From in steps of Step while below To, at least the one at
// From; the last class takes every depth above. Classes that begin below 0
// get 0 as a limit, so that no class holds both dry ground and water. Values
// not given take their defaults: From 0, To the largest depth of a wet node,
// Step a tenth of To - From rounded up to whole cm, at least 1 cm. Throws
// error 1452 for more than kMostDepthClasses classes.
TDepthClasses MakeDepthClasses(const TClassLimits& limits, int largestWetDepth);

// A depth or limit (cm) as the classes hold it: beyond the range of int it
// is clamped to it.
int ClampToInt(long long value);

} // namespace floodlib
