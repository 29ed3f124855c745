#pragma once
// Small helpers of the shape tests: file bytes and fixture folders.

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The whole file as bytes (empty when it cannot be read).
inline std::vector<unsigned char> ReadBytes(const std::string& name) {
    std::vector<unsigned char> bytes;
    if (FILE* file = std::fopen(name.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(file)) != EOF) {
            bytes.push_back(static_cast<unsigned char>(c));
        }
        std::fclose(file);
    }
    return bytes;
}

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

// A fresh, empty folder below the working directory; returns its name with
// a trailing slash.
inline std::string FreshFolder(const std::string& name) {
    std::filesystem::remove_all(name);
    std::filesystem::create_directories(name);
    return name + "/";
}

// A fresh folder named after the running test, so that tests run in parallel
// never share files.
inline std::string FreshTestFolder() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "_" + test->name();
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    return FreshFolder(name);
}
