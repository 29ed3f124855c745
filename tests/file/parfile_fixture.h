#pragma once
// Small text fixtures for the parameter and projection file tests: each test
// gets a fresh folder of its own below the working directory.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class TTextFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Folder = std::string("fixture_") + info->test_suite_name() + "_" + info->name();
        for (char& c : Folder) {
            if (c == '/') {
                c = '_';
            }
        }
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
    }

    // The native path of name inside the test's folder.
    std::string PathOf(const std::string& name) const { return Folder + "/" + name; }

    void WriteFile(const std::string& name, const std::string& content) const {
        std::ofstream out(PathOf(name), std::ios::binary);
        out << content;
    }

    std::string ReadFile(const std::string& name) const {
        std::ifstream in(PathOf(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    bool Exists(const std::string& name) const { return std::filesystem::exists(PathOf(name)); }

    std::string Folder;
};
