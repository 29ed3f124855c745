#pragma once
// The parameter set of the flood-boundary computation, read from its command
// line and, through -PAR, from a parameter file.

#include <string>
#include <vector>

namespace floodlib {

// Every field is public and final once the constructor returns. Water depths
// are in centimetres, stations in kilometres.
class TParameter {
public:
    // Evaluates argv[1] to argv[argc - 1] (argv[0] is the program name) and
    // then the lines of the first -PAR file, echoes every option in the
    // progress log and validates the combination. An unusable or incomplete
    // command line is reported with WriteError and throws std::runtime_error;
    // doubtful ones are warnings (ReturnCode 1).
    TParameter(int argc, const char* const* argv);

    bool OutputGiven = false;
    int OutputLevel = 0; // the highest level given; the debug level of the library
    bool ParGiven = false;
    std::string ParFileName;
    bool DeltaGiven = false;
    bool DeltaVonGiven = false;
    int DeltaVon = 0; // cm
    bool DeltaBisGiven = false;
    int DeltaBis = 0; // cm
    bool DeltaDiffGiven = false;
    int DeltaDiff = 0; // cm
    bool DistGiven = false;
    double Dist = 999999.0; // the kilometres given × 10000 × 100
    bool GelGiven = false;
    bool Sperre = true; // the terrain acts as a barrier to the water
    bool DgmGiven = false;
    std::string DgmFileName;
    bool ProGiven = false;
    std::string ProFileName;
    bool WspGiven = false;
    std::string WspFileName;
    bool WspTagGiven = false;
    std::string WspTag;
    bool LinGiven = false;
    std::vector<std::string> LinFileNames; // in argument order
    bool AchseGiven = false;
    std::string AchseFileName;
    bool GebietGiven = false;
    std::string GebietFileName;
    bool StreckeGiven = false;
    bool StreckeVonGiven = false;
    double StreckeVon = -9999.9; // km
    bool StreckeBisGiven = false;
    double StreckeBis = 9999.9; // km
    bool SaveTri = false;
    bool Save2dm = false;
    bool SaveSol = false;
    bool RasterGiven = false;
    double RasterCellSize = 0; // m; depth and level rasters with cells of that size
    bool Bild = false;         // a preview picture per flood
    bool ThreadsGiven = false;
    int Threads = 0; // the threads of the computation; 0: the machine's cores
    bool AusgabeGiven = false;
    std::string AusgabeFileName = "KAVENTO.SHP";
};

// The names of the options the constructor recognises, in upper case ("-PAR",
// "-DGM", ...), in the order in which an argument is matched against them.
std::vector<std::string> ParameterOptionNames();

} // namespace floodlib
