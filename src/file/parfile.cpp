#include "file/parfile.h"

#include "report/report.h"
#include "tools/path.h"

#include <cstring>

namespace {

void RemoveTrailing(char* line, char end) {
    size_t length = std::strlen(line);
    if (length > 0 && line[length - 1] == end) {
        line[length - 1] = '\0';
    }
}

void RemoveLineEnd(char* line) {
    RemoveTrailing(line, '\n');
    RemoveTrailing(line, '\r');
    RemoveTrailing(line, '\n');
}

} // namespace

bool LoadParameterFile(const std::string& fileName, std::vector<std::string>* arguments) {
    WriteProgress("->Laden der Parameterdatei '%s' gestartet\n", fileName.c_str());
    FILE* file = OpenFile(fileName, "r");
    if (file == nullptr) {
        WriteError(2201, "Konnte '%s' nicht zum Lesen öffnen\n", fileName.c_str());
    }
    char line[kParameterPieceLength + 1];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        RemoveLineEnd(line);
        arguments->push_back(line);
    }
    std::fclose(file);
    WriteProgress("<-Laden der Parameterdatei '%s' beendet\n", fileName.c_str());
    return true;
}
