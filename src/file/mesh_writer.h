#pragma once
// The mesh as a 2DM file, which LoadDgm2dm reads back to the same nodes and
// elements.

#include <string>

namespace floodlib {

class TNodeList;
class TElementList;

// Writes "MESH2D", one "ND <Nr> <x> <y> <z>" line per node except the
// corner nodes of the triangulation (Z kCornerNodeZ), in list order, and
// one "E3T" or "E4Q" line with material 1 per element of Type 1 or 2,
// numbered from 1 in list order. Coordinates and heights are written in
// metres as the value that LoadDgm2dm's conversion (× 100 + 0.5, truncated
// toward zero) turns back into the same centimetres: cm / 100, and for
// negative values (cm - 1) / 100. Errors: 4201 when the file cannot be
// created, 4400 when writing or closing it fails (the file then stays as
// far as it was written); both are noted with NoteWriteFailure first.
// Returns true.
bool SaveMesh2dm(const std::string& fileName, TNodeList* nodes, TElementList* elements, int debug);

} // namespace floodlib
