// The parameter file of the file suite: every option the suite checks, one
// per line, in upper and lower case, with a comment and an echo line.

#include "samples.h"

#include <cstdio>

namespace floodlib {

void WriteParameterSamples(const std::string& folder) {
    const std::string name = folder + "/test.par";
    FILE* file = CreateSampleFile(name);
    std::fputs("# Parameter des Prüflaufs\n"
               "'Alle Dateinamen sind egal\n"
               "-DGM=egal.shp\n"
               "-pro=egal.shp\n"
               "-WSP=egal.shp\n"
               "-achse=egal.shp\n"
               "-GEBIET=\"total egal.shp\"\n"
               "-gel=SPERRE\n"
               "-DELTA=0,1,0.23\n"
               "-strecke=123.34,123.78\n"
               "-AUSGABE=egal.shp\n"
               "-savetri\n",
               file);
    std::fclose(file);
}

} // namespace floodlib
