#pragma once
// The terrain entry points: the data set's files, then LoadDgm on the one
// whose extension selects the reader. A part after the files is a boundary
// polygon, one point "x y" (whole centimetres) per line.

#include "fuzz_input.h"

#include "file/dgm.h"
#include "xy/elements.h"
#include "xy/nodes.h"
#include "xy/points.h"

#include <climits>
#include <cstdlib>

namespace floodlib {

// The next whole number of text from *at on (clamped to the int range);
// false when none follows on this line.
inline bool ReadCentimetres(const char** at, int* value) {
    char* end = nullptr;
    long long number = std::strtoll(*at, &end, 10);
    if (end == *at) {
        return false;
    }
    *at = end;
    *value = static_cast<int>(number < INT_MIN ? INT_MIN : number > INT_MAX ? INT_MAX : number);
    return true;
}

// The points of lines "x y"; lines without two numbers are left out.
inline void ReadBoundary(const std::string& text, TXYZList* boundary) {
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(begin, end - begin);
        const char* at = line.c_str();
        int x = 0, y = 0;
        if (ReadCentimetres(&at, &x) && ReadCentimetres(&at, &y)) {
            boundary->AddPoint(x, y, 0);
        }
        begin = end + 1;
    }
}

inline int FuzzDgm(const uint8_t* data, size_t size, const std::vector<std::string>& names,
                   const std::string& loadName) {
    const std::vector<std::string> parts = SplitParts(data, size);
    const std::string folder = WriteDataSet(parts, names);
    RunLoader([&] {
        TXYZList boundary;
        if (parts.size() > names.size()) {
            ReadBoundary(parts[names.size()], &boundary);
        }
        TNodeList nodes;
        TElementList elements;
        LoadDgm(folder + loadName, &nodes, &elements, &boundary, kFuzzDebug);
    });
    return 0;
}

} // namespace floodlib
