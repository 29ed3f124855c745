#pragma once
// The rule behind every "%d von %d" progress counter: every step above debug
// level 8, every everyFew-th step at levels 1 to 8, and every always-th
// positive step at any level. A counter of 0 is due at levels 1 to 8.

namespace floodlib {

inline bool CounterDue(int debug, long long counter, int everyFew, int always) {
    return debug > 8 || (debug > 0 && counter % everyFew == 0) ||
           (counter > 0 && counter % always == 0);
}

} // namespace floodlib
