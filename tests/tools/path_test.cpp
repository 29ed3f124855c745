/*
 * Checks that file names written with backslashes are turned into slash form and that files can be
 * opened under such names.
 */
#include "tools/path.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(NativeFileName, TurnsBackslashesIntoSlashes) {
    EXPECT_EQ(NativeFileName("test_daten\\dgmtin\\hdr.adf"), "test_daten/dgmtin/hdr.adf");
    EXPECT_EQ(NativeFileName("plain.txt"), "plain.txt");
    EXPECT_EQ(NativeFileName("a/b\\c"), "a/b/c");
}

TEST(OpenFile, OpensABackslashNameInASubfolder) {
    // The result is ignored on purpose of repetition: the folder stays behind after the test and
    // may already exist.
    mkdir("path_test_dir", 0755);
    FILE* out = OpenFile("path_test_dir\\probe.txt", "w");
    ASSERT_NE(out, nullptr);
    std::fputs("inhalt", out);
    std::fclose(out);
    // Plain fopen with a slash shows that the file really lies in the subfolder; on POSIX systems
    // a backslash is an ordinary character in a name.
    FILE* in = std::fopen("path_test_dir/probe.txt", "r");
    ASSERT_NE(in, nullptr);
    char text[16] = {};
    EXPECT_NE(std::fgets(text, sizeof text, in), nullptr);
    std::fclose(in);
    EXPECT_STREQ(text, "inhalt");
    std::remove("path_test_dir/probe.txt");
}

} // namespace
