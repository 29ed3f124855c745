#pragma once
// One flood on the run's mesh: its column of levels and everything that
// follows from them, by node index beside the mesh, so that several floods
// share one terrain, one triangulation and one edge graph.

#include "extent/depth_classes.h"
#include "extent/mesh_graph.h"
#include "xy/ergebnis.h"
#include "xy/profiles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace floodlib {

class TFloodEvent {
public:
    explicit TFloodEvent(std::string tag) : Tag(std::move(tag)) {}
    TFloodEvent(const TFloodEvent&) = delete;
    TFloodEvent& operator=(const TFloodEvent&) = delete;

    // The level column (-WSPTAG); empty where none was named.
    std::string Tag;
    // The levels per station as read.
    TProfilList Levels;
    // Per node index: the level (cm; kNoWsp for none).
    TNodeLevels Wsp;
    // Per node index: it received its level from TransferWsp.
    std::vector<uint8_t> Seed;
    // Per node index: wet.
    std::vector<uint8_t> Wet;
    TDepthClasses Classes;
    // The rings of every class, Diff = the class's lower limit (cm).
    TErgebnisPolygonList Rings;
    // Area per class (m²) and the flooded area: the sum of the water
    // classes (from 0 up).
    std::vector<long double> ClassArea;
    long double WetArea = 0;
};

// What an event's rasters (-RASTER) and preview (-BILD) add to its base.
constexpr const char* kDepthRasterSuffix = "_tiefe.tif";
constexpr const char* kLevelRasterSuffix = "_wsp.tif";
constexpr const char* kPreviewSuffix = ".png";

// The level columns that -WSPTAG names, separated by commas and trimmed;
// one empty tag where it names none. Throws error 1453 for a column named
// twice and 1454 for several columns of a level table that is no WST table.
std::vector<std::string> EventTags(const std::string& wspTag, const std::string& wspFileName);

// What an event's files add to the output base: nothing for the only event,
// else "_<tag>" with every character that a file name cannot hold
// (/ \ : * ? " < > | and control characters) replaced by '_'.
std::string EventSuffix(const std::string& tag, bool several);

} // namespace floodlib
