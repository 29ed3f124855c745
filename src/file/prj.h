#pragma once
// Projection files (".prj") beside the shapefiles. Their one line of text is
// not interpreted: the first one read in a run is remembered, later ones are
// compared with it, and it is written beside every shapefile written.

#include <string>

namespace floodlib {

// Characters a projection buffer holds, without its terminating zero.
constexpr int kProjectionLength = 4999;

// The first line of the projection file read last, line end included as read.
extern char CurrentProjection[kProjectionLength + 1];
// The first projection read in the run; set once, never cleared.
extern char FirstProjection[kProjectionLength + 1];

// The projection file beside the data file fileName: fileName with its
// extension exchanged for ext, or with ext appended where exchanging would
// give the data file's own name (no extension, or ext already).
std::string ProjectionFileName(const std::string& fileName, const std::string& ext);

// Reads the first line of the ".prj", ".PRJ" or ".Prj" file beside fileName
// (the first that opens) into CurrentProjection. The first projection read
// becomes FirstProjection; a later one that differs in its first
// kProjectionLength characters is warning 3115. A missing or empty file is
// only reported in the progress log. Returns true; never throws.
bool LoadPrj(const std::string& fileName, int debug);

// Takes projection, the coordinate system that a data file carries itself
// (a raster's), as the line of that file's projection file: it becomes
// CurrentProjection (its first kProjectionLength characters) and counts as
// read by LoadPrj, the first one becoming FirstProjection, a later different
// one warning 3115. source names the data file in the progress log.
void TakeProjection(const std::string& projection, const std::string& source, int debug);

// Writes FirstProjection, exactly as read, to the ".prj" file beside the
// shapefile fileName, replacing an existing one. Writes nothing while no
// projection was read (debug > 2 says so). Failures are only reported in the
// progress log (and noted with NoteWriteFailure). Returns true; never throws.
bool SavePrj(const std::string& fileName, int debug);

} // namespace floodlib
