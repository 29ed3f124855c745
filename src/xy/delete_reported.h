#pragma once
// Deleting what an owning list holds, with the freed counter its Clear
// writes.

#include "report/progress.h"
#include "report/report.h"

// Deletes every object of list in order, calling afterEach after each
// deletion, then empties the list. Writes "%d von %d Objekte freigegeben" at
// every reportEvery-th object (at any debug level) and "%d Objekte
// freigegeben" at the end; an empty list writes nothing.
template <class List, class AfterEach>
void DeleteAllReported(List* list, int reportEvery, AfterEach afterEach) {
    if (list->empty()) {
        return;
    }
    const int total = static_cast<int>(list->size());
    int deleted = 0;
    for (auto* object : *list) {
        delete object;
        afterEach();
        ++deleted;
        if (CounterDue(0, deleted, reportEvery, reportEvery)) {
            WriteProgress("%d von %d Objekte freigegeben\n", deleted, total);
        }
    }
    WriteProgress("%d Objekte freigegeben\n", deleted);
    list->clear();
}

// DeleteAllReported with nothing to do after each deletion.
template <class List> void DeleteAllReported(List* list, int reportEvery) {
    DeleteAllReported(list, reportEvery, [] {});
}
