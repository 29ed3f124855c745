/*
 * Writes the class areas of the flood events as a semicolon-separated table. The writer prints the
 * header and hands each event in turn to a helper that prints its water classes, its total and its
 * dry classes. Failures are gathered in one flag and reported once, after an opened file has been
 * closed.
 */
#include "extent/area_table.h"

#include "base/path.h"
#include "report/progress.h"
#include "report/report.h"
#include "xy/units.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace floodlib {

namespace {

void WriteEventLines(FILE* file, const TFloodEvent& event) {
    const TDepthClasses& classes = event.Classes;
    const std::vector<int>& lower = classes.Lower;
    const int count = static_cast<int>(lower.size());
    const char* tag = event.Tag.c_str();
    for (int k = classes.FirstWetClass(); k < count; ++k) {
        const double area = static_cast<double>(event.ClassArea[k]);
        // Only a bounded class has a lower[k + 1] to read; otherwise the upper field stays empty,
        // which keeps the number of columns.
        if (classes.Bounded(k)) {
            std::fprintf(file, "%s;Wassertiefe;%.2f;%.2f;%.2f\n", tag, CmToMetres(lower[k]),
                         CmToMetres(lower[k + 1]), area);
        } else {
            std::fprintf(file, "%s;Wassertiefe;%.2f;;%.2f\n", tag, CmToMetres(lower[k]), area);
        }
    }
    std::fprintf(file, "%s;Summe;;;%.2f\n", tag, static_cast<double>(event.WetArea));
    // Depths below 0 become heights above the water, so the limits swap: a class from -50 to 0 cm
    // prints 0.00 and 0.50. Negating the whole cm before the conversion keeps a limit of 0 from
    // printing as -0.00.
    for (int k = 0; k < classes.FirstWetClass(); ++k) {
        std::fprintf(file, "%s;Trocken;%.2f;%.2f;%.2f\n", tag, CmToMetres(-lower[k + 1]),
                     CmToMetres(-lower[k]), static_cast<double>(event.ClassArea[k]));
    }
}

} // namespace

void WriteAreaTable(const std::string& fileName,
                    const std::vector<std::unique_ptr<TFloodEvent>>& events) {
    WriteProgress("->Speichern der Flächentabelle gestartet\n");
    FILE* file = OpenFile(fileName, "w");
    bool written = file != nullptr;
    if (written) {
        std::fprintf(file, "Ereignis;Art;Von_m;Bis_m;Flaeche_m2\n");
        for (const auto& event : events) {
            WriteEventLines(file, *event);
        }
        written = std::ferror(file) == 0;
        // Closing flushes the buffer, so a full disk may show only here. fclose stands left of &&
        // so that it runs even after an earlier error, and ferror comes first because the stream
        // is gone afterwards.
        written = std::fclose(file) == 0 && written;
    }
    if (!written) {
        WriteError(4601,
                   "Die Flächentabelle '%s' kann nicht geschrieben werden (%s).\n"
                   "Bitte Ordner, Schreibrechte und freien Platz prüfen.\n",
                   fileName.c_str(), std::strerror(errno));
    }
    WriteProgress("%d Ereignisse gespeichert\n", static_cast<int>(events.size()));
    WriteProgress("<-Speichern der Flächentabelle beendet\n");
}

} // namespace floodlib
