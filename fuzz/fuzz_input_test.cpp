// The shared part of the fuzz entry points: how one input becomes the files
// of a data set, and which ends of a load count as normal.
#include "fuzz_input.h"

#include "file/prj.h"
#include "report/report.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <stdexcept>

namespace floodlib {

namespace {

std::vector<std::string> Split(const std::string& input) {
    return SplitParts(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

TEST(FuzzInput, SplitsAtEverySeparatorKeepingEmptyAndBinaryParts) {
    const std::string sep = kPartSeparator;
    // The length is given because the constructor would otherwise stop at the zero byte and leave
    // only "a".
    const std::string binary("a\0b", 3);
    EXPECT_EQ(Split(""), std::vector<std::string>{""});
    EXPECT_EQ(Split("x y z\n"), std::vector<std::string>{"x y z\n"});
    EXPECT_EQ(Split(binary + sep + sep + "c"), (std::vector<std::string>{binary, "", "c"}));
    EXPECT_EQ(Split(sep), (std::vector<std::string>{"", ""}));
    // A separator cut short is data.
    EXPECT_EQ(Split("a\n@@next file@@b"), std::vector<std::string>{"a\n@@next file@@b"});
}

TEST(FuzzInput, WritesOneFilePerPartAndLeavesLaterFilesMissing) {
    // Three parts for two names: "three" has no name and must leave no file.
    const std::string folder = WriteDataSet({"one", "two", "three"}, {"a.shp", "sub/b.shx"});
    EXPECT_EQ(ReadWholeFile(folder + "a.shp"), "one");
    EXPECT_EQ(ReadWholeFile(folder + "sub/b.shx"), "two");
    // The iterator does not descend, so the two entries are a.shp and the folder sub.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              2);
    // The second, shorter data set must replace a.shp and also remove sub/b.shx, or a loader would
    // read files of an earlier input.
    const std::string again = WriteDataSet({"new"}, {"a.shp", "sub/b.shx"});
    EXPECT_EQ(again, folder);
    EXPECT_EQ(ReadWholeFile(folder + "a.shp"), "new");
    EXPECT_FALSE(std::filesystem::exists(folder + "sub/b.shx"));
}

TEST(FuzzInput, AReportedErrorEndsTheLoadNormallyAndOtherExceptionsPropagate) {
    // Dirty values such as an earlier load could leave behind; the lambda records whether
    // RunLoader cleared them before calling it.
    ReturnCode = 1;
    std::strcpy(Indent, "    ");
    std::strcpy(FirstProjection, "PROJCS");
    std::strcpy(CurrentProjection, "PROJCS");
    bool ran = false;
    RunLoader([&] {
        // Nothing of an earlier input is left.
        ran = ReturnCode == 0 && Indent[0] == '\0' && FirstProjection[0] == '\0' &&
              CurrentProjection[0] == '\0';
        WriteError(2201, "Datei '%s' fehlt\n", "x");
    });
    EXPECT_TRUE(ran);
    // RunLoader resets the code only before the load, so the one set by the report can still be
    // read after it returns.
    EXPECT_EQ(ReturnCode, 2);
    EXPECT_NO_THROW(RunLoader([] { WriteCriticalError("xy.cpp", 12, "Problem\n"); }));
    // std::length_error derives from std::logic_error, not std::runtime_error, so the handler in
    // RunLoader does not catch it.
    EXPECT_THROW(RunLoader([] { throw std::length_error("TNodeList::Add"); }), std::length_error);
}

} // namespace

} // namespace floodlib
