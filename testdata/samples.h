#pragma once
// The writers of the sample folder, one per family of samples. Each takes
// the folder (native path, no trailing slash) and writes its files into it.

#include <cstdio>
#include <string>

// The one projection line that every sample's .prj holds.
extern const char* const kSampleProjection;

void WriteTerrainSamples(const std::string& folder);
void WriteRiverSamples(const std::string& folder);
void WriteParameterSamples(const std::string& folder);
void WritePointSamples(const std::string& folder);
void WriteToolsSamples(const std::string& folder);
void WriteExtentSamples(const std::string& folder);

// Writes folder/<base>.prj with kSampleProjection.
void WriteSampleProjection(const std::string& folder, const std::string& base);

// Ends the generator with "make_test_daten: <what>" on stderr and exit code 1.
[[noreturn]] void FailSamples(const std::string& what);
// Opens name for writing in mode; ends the generator when it cannot.
FILE* CreateSampleFile(const std::string& name, const char* mode = "w");
