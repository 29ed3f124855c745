#pragma once
// The terrain entry points: the data set's files, then LoadDgm on the one
// whose extension selects the reader.

#include "fuzz_input.h"

#include "file/dgm.h"
#include "xy/elements.h"
#include "xy/nodes.h"

inline int FuzzDgm(const uint8_t* data, size_t size, const std::vector<std::string>& names,
                   const std::string& loadName) {
    const std::string folder = WriteDataSet(SplitParts(data, size), names);
    RunLoader([&] {
        TNodeList nodes;
        TElementList elements;
        LoadDgm(folder + loadName, &nodes, &elements, nullptr, kFuzzDebug);
    });
    return 0;
}
