#include "file/dgm.h"

#include "base/text.h"
#include "file/dgm_read.h"
#include "report/progress.h"
#include "report/report.h"
#include "xy/nodes.h"
#include "xy/units.h"

#include <cstring>

namespace {

bool IsBlankLine(const char* line) {
    return line[std::strspn(line, " \t\r\n")] == '\0';
}

// The same values as sscanf("%lf%lf%lf") (white space skipped as %lf
// does), at a fraction of its cost on files of millions of lines.
bool ReadThreeNumbers(const char* line, double* x, double* y, double* z) {
    const char* lineEnd = line + std::strlen(line);
    double* values[3] = {x, y, z};
    for (double* value : values) {
        line = ReadDouble(line, lineEnd, value);
        if (line == nullptr)
            return false;
    }
    return true;
}

void WriteXyzCounter(int values, const TNodeList* nodes, int kept) {
    WriteProgress("%d Werte gelesen, %d von %d Knoten im Speicher\n", values,
                  static_cast<int>(nodes->size()), kept);
}

} // namespace

bool LoadDgmXyz(const std::string& fileName, TNodeList* nodes, TXYZList* boundary, int debug) {
    WriteProgress("->Laden des DGM in Datei '%s' als XYZ gestartet\n", fileName.c_str());
    TFileHandle file = OpenForReading(fileName);

    TLinePiece line;
    if (!ReadLinePiece(file.get(), line))
        WriteError(2298, "Konnte die Kopfzeile in der Datei '%s' nicht lesen\n", fileName.c_str());

    int lineNumber = 1, values = 0, kept = 0;
    while (ReadLinePiece(file.get(), line)) {
        lineNumber++;
        CommasToPoints(line);
        if (IsBlankLine(line))
            continue;
        double x, y, z;
        if (!ReadThreeNumbers(line, &x, &y, &z))
            WriteError(2297, "Konnte keine 3 Werte in der Datei '%s' in der Zeile %d lesen\n",
                       fileName.c_str(), lineNumber);
        values++;
        if (CounterDue(debug, values, 10000, 100000))
            WriteXyzCounter(values, nodes, kept);
        if (AddTerrainPoint(nodes, boundary, kept + 1, x, y, z,
                            AtLine(fileName.c_str(), lineNumber)))
            kept++;
    }
    WriteXyzCounter(values, nodes, kept);
    file.reset();
    WriteProgress("<-Laden des DGM in Datei '%s' als XYZ beendet\n", fileName.c_str());
    return true;
}
