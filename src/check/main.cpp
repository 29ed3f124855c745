/*
 * Runs the suites the first argument selects, or all without one.
 */
#include "check/runner.h"

int main(int argc, char** argv) {
    return floodlib::RunSuites(floodlib::SuiteTable(), argc > 1 ? argv[1] : nullptr);
}
