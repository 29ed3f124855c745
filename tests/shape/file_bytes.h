#pragma once
// Small helpers of the shape tests: reading and patching file bytes.

#include "support/test_files.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace floodlib {

inline int BigEndian32(const std::vector<unsigned char>& bytes, size_t at) {
    return static_cast<int>((static_cast<unsigned>(bytes[at]) << 24) | (bytes[at + 1] << 16) |
                            (bytes[at + 2] << 8) | bytes[at + 3]);
}

// Overwrites one byte of a file in place.
inline void PatchByte(const std::string& name, long offset, unsigned char value) {
    FILE* file = std::fopen(name.c_str(), "r+b");
    std::fseek(file, offset, SEEK_SET);
    std::fputc(value, file);
    std::fclose(file);
}

} // namespace floodlib
