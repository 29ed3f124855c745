#include "check/runner.h"

#include "check/suites.h"
#include "report/report.h"

#include <cstring>
#include <exception>
#include <stdexcept>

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
        WriteProgress("Fehler wurde korrekt abgefangen\n");
        WriteProgress("Programmabbruch\n");
    } catch (const std::length_error&) {
        WriteProgress("Es steht leider nicht genug Speicher zur Verfügung\n");
        WriteProgress("Fehler wurde korrekt abgefangen\n");
        WriteProgress("Programmabbruch\n");
    } catch (const std::exception& e) {
        WriteProgress("%s\n", e.what());
        WriteProgress("Fehler wurde korrekt abgefangen\n");
        WriteProgress("Bitte informieren sie den Programmierer\n");
        WriteProgress("Programmabbruch\n");
    } catch (...) {
        ReturnCode = 2;
        WriteProgress("Unbekannter Fehler wurde korrekt abgefangen\n");
        WriteProgress("Bitte informieren sie den Programmierer\n");
        WriteProgress("Programmabbruch\n");
    }
    return ReturnCode;
}
