/*
 * Appends each line of a text file to the caller's list, behind the entries it already holds, and
 * closes the file before reporting the end.
 */
#include "file/parfile.h"

#include "file/text_file.h"
#include "report/report.h"

namespace floodlib {

bool LoadParameterFile(const std::string& fileName, std::vector<std::string>* arguments) {
    WriteProgress("->Laden der Parameterdatei '%s' gestartet\n", fileName.c_str());
    TFileHandle file = OpenForReading(fileName);
    TLineReader lines(file.get());
    while (lines.Next()) {
        arguments->push_back(lines.Line);
    }
    file.reset();
    WriteProgress("<-Laden der Parameterdatei '%s' beendet\n", fileName.c_str());
    return true;
}

} // namespace floodlib
