#pragma once
// The capacity and release rules that the library's growable lists share,
// with the progress lines they write.

#include "report/report.h"

#include <climits>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace floodlib {

// Fixed part of the growth of the element and edge lists.
constexpr double kListGrowthStep = 200000.0;

// Makes room for one more item: a full array grows to capacity x 1.1 + step,
// so that even big meshes reallocate only a few times, and reports the new
// capacity; listName completes "Kapazität der %s wurde auf %d erhöht". Throws
// std::length_error when the capacity would leave the int range.
template <class T>
void GrowIfFull(std::vector<T>& list, const char* listName, double step = kListGrowthStep) {
    constexpr double kGrowthFactor = 1.1;
    if (list.capacity() >= list.size() + 1) {
        return;
    }
    const double wanted = static_cast<double>(list.capacity()) * kGrowthFactor + step;
    if (wanted > static_cast<double>(INT_MAX)) {
        throw std::length_error(listName);
    }
    list.reserve(static_cast<size_t>(wanted));
    WriteProgress("Kapazität der %s wurde auf %d erhöht\n", listName,
                  static_cast<int>(list.capacity()));
}

// The release counter, at any debug level: "%d von %d Objekte freigegeben"
// after every reportEvery-th of total objects.
inline void ReportFreedSoFar(int freed, int total, int reportEvery) {
    if (freed > 0 && freed % reportEvery == 0) {
        WriteProgress("%d von %d Objekte freigegeben\n", freed, total);
    }
}

// The closing line of a release; nothing when no object was freed.
inline void ReportFreedAll(int total) {
    if (total > 0) {
        WriteProgress("%d Objekte freigegeben\n", total);
    }
}

// Deletes every object of list in order, calling afterEach after each
// deletion, then empties the list, with the release counter above.
template <class List, class AfterEach>
void DeleteAllReported(List* list, int reportEvery, AfterEach afterEach) {
    const int total = static_cast<int>(list->size());
    int deleted = 0;
    for (auto* object : *list) {
        delete object;
        afterEach();
        ReportFreedSoFar(++deleted, total, reportEvery);
    }
    ReportFreedAll(deleted);
    list->clear();
}

// DeleteAllReported with nothing to do after each deletion.
template <class List> void DeleteAllReported(List* list, int reportEvery) {
    DeleteAllReported(list, reportEvery, [] {});
}

} // namespace floodlib
