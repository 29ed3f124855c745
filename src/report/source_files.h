#pragma once
// The module source names that critical errors print ("Datei: ...").

namespace floodlib {

constexpr const char* kXyFile = "xy.cpp";
constexpr const char* kToolsFile = "tools.cpp";
constexpr const char* kToolsHeader = "tools.h";
constexpr const char* kTriFile = "tri.cpp";
constexpr const char* kShapeFile = "shape.cpp";
constexpr const char* kFileFile = "file.cpp";
constexpr const char* kExtentFile = "extent.cpp";

} // namespace floodlib
