#pragma once
// Fixture folders below the working directory and whole files as bytes,
// shared by the tests that write their own input files.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace floodlib {

// A fresh, empty folder below the working directory; returns its name with
// a trailing slash.
inline std::string FreshFolder(const std::string& name) {
    std::filesystem::remove_all(name);
    std::filesystem::create_directories(name);
    return name + "/";
}

// prefix + suite + "_" + test of the running test, with the slashes of
// parameterised names turned into '_', so that tests run in parallel never
// share a folder.
inline std::string TestFolderName(const std::string& prefix) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = prefix + test->test_suite_name() + "_" + test->name();
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

// A fresh folder named after the running test; returns its name with a
// trailing slash.
inline std::string FreshTestFolder(const std::string& prefix = "") {
    return FreshFolder(TestFolderName(prefix));
}

// Number of open file descriptors of this process.
inline size_t OpenFileCount() {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                             std::filesystem::directory_iterator()));
}

// Writes content to path byte for byte, replacing what was there.
inline void WriteWholeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// The whole file as text (empty when it cannot be read).
inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The whole file as bytes (empty when it cannot be read).
inline std::vector<unsigned char> ReadBytes(const std::string& path) {
    const std::string text = ReadWholeFile(path);
    return std::vector<unsigned char>(text.begin(), text.end());
}

// How often part occurs in text (overlapping occurrences count).
inline size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A fixture that gives each test a fresh folder of its own, named prefix +
// suite + test.
class TFolderFixture : public ::testing::Test {
protected:
    explicit TFolderFixture(std::string prefix) : Prefix(std::move(prefix)) {}

    void SetUp() override {
        Folder = TestFolderName(Prefix);
        FreshFolder(Folder);
    }

    // The native path of name inside the test's folder.
    std::string PathOf(const std::string& name) const { return Folder + "/" + name; }

    void WriteFile(const std::string& name, const std::string& content) const {
        WriteWholeFile(PathOf(name), content);
    }

    std::string ReadFile(const std::string& name) const { return ReadWholeFile(PathOf(name)); }

    bool Exists(const std::string& name) const { return std::filesystem::exists(PathOf(name)); }

    std::string Folder;

private:
    std::string Prefix;
};

// A fresh folder of its own for each test of the text-file readers.
class TTextFixture : public TFolderFixture {
protected:
    TTextFixture() : TFolderFixture("fixture_") {}
};

// The names in folder, hidden ones included.
inline std::set<std::string> FolderEntries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

} // namespace floodlib
