#include "check/runner.h"

#include "check/suites.h"
#include "report/report.h"

#include <cstring>
#include <exception>
#include <stdexcept>

namespace floodlib {

const std::vector<TSuite>& SuiteTable() {
    // A suite brings its row when it is built; the order is that of a full
    // run: tools, xy, profil, nodes, quadtree, file, tri, qhull.
    // clang-format off
    static const std::vector<TSuite> table = {
        {"tools", TestTools},
        {"xy", TestXY},
        {"profil", TestProfil},
        {"nodes", TestNodes},
        {"quadtree", TestQuadTree},
        {"file", TestFile},
        {"tri", TestTri},
        {"qhull", TestQHull},
    };
    // clang-format on
    return table;
}

namespace {

bool Selects(const char* argument, const TSuite& suite) {
    return argument == nullptr ||
           std::strncmp(argument, suite.Selector, std::strlen(suite.Selector)) == 0;
}

void RunSelected(const std::vector<TSuite>& table, const char* argument) {
    for (const TSuite& suite : table) {
        if (Selects(argument, suite)) {
            suite.Run();
        }
    }
}

} // namespace

int RunSuites(const std::vector<TSuite>& table, const char* argument) {
    ProgressStream = stderr;
    ErrorStream = stderr;
    try {
        RunSelected(table, argument);
    } catch (const std::runtime_error&) {
        WriteRunAborted();
    } catch (const std::length_error&) {
        WriteOutOfMemoryAbort();
    } catch (const std::exception& e) {
        WriteUnexpectedAbort(e.what());
    } catch (...) {
        ReturnCode = 2;
        WriteUnknownAbort();
    }
    return ReturnCode;
}

} // namespace floodlib
