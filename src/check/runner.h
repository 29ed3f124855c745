#pragma once
// Suite selection and the exception guard of floodcheck.

#include <vector>

namespace floodlib {

struct TSuite {
    const char* Selector; // the argument must begin with the whole selector
    void (*Run)();
};

// The suites of a full run, in the order they run.
const std::vector<TSuite>& SuiteTable();

// Points both report streams at standard error, runs the suites of table that
// argument selects (all of them when argument is null) inside one guard and
// returns ReturnCode.
int RunSuites(const std::vector<TSuite>& table, const char* argument);

} // namespace floodlib
