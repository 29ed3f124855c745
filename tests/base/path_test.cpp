/*
 * Checks how file names with backslashes, slashes or a mix of both are converted, opened, split
 * and compared. The conversion and splitting cases are plain tables of literal strings, while the
 * opening and comparing cases create real files and look at them through the functions.
 * SameFileTest takes its folder and path helpers from TFolderFixture.
 */
#include "base/path.h"

#include "support/test_files.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace floodlib {

namespace {

TEST(NativeFileName, TurnsBackslashesIntoSlashes) {
    EXPECT_EQ(NativeFileName("test_daten\\dgmtin\\hdr.adf"), "test_daten/dgmtin/hdr.adf");
    EXPECT_EQ(NativeFileName("plain.txt"), "plain.txt");
    EXPECT_EQ(NativeFileName("a/b\\c"), "a/b/c");
}

TEST(OpenFile, OpensABackslashNameInASubfolder) {
    mkdir("path_test_dir", 0755);
    // If the backslash stayed in the name, a POSIX system would create one file of that whole name
    // in the working directory, and the fopen with a slash would return null.
    FILE* out = OpenFile("path_test_dir\\probe.txt", "w");
    ASSERT_NE(out, nullptr);
    std::fputs("inhalt", out);
    std::fclose(out);
    FILE* in = std::fopen("path_test_dir/probe.txt", "r");
    ASSERT_NE(in, nullptr);
    char text[16] = {};
    EXPECT_NE(std::fgets(text, sizeof text, in), nullptr);
    std::fclose(in);
    EXPECT_STREQ(text, "inhalt");
    std::remove("path_test_dir/probe.txt");
}

TEST(FolderOf, EndsAtTheLastSeparatorOfEitherKind) {
    EXPECT_EQ(FolderOf("out/res.shp"), "out/");
    EXPECT_EQ(FolderOf("a.b\\c/ergebnis"), "a.b\\c/");
    // The last separator decides, whatever its kind: the backslash at index 3 follows the slash at
    // index 1, so NameOf is left with ".shp".
    EXPECT_EQ(FolderOf("a/b\\.shp"), "a/b\\");
    EXPECT_EQ(FolderOf("res.shp"), "");
    EXPECT_EQ(NameOf("a/b\\.shp"), ".shp");
    EXPECT_EQ(NameOf("out/"), "");
    EXPECT_EQ(NameOf("res.shp"), "res.shp");
}

class SameFileTest : public TFolderFixture {
protected:
    SameFileTest() : TFolderFixture("path_") {}
};

// One file under other spellings and through a link is the same; an equal
// copy, a missing name and a folder against a file are not.
TEST_F(SameFileTest, ComparesTheFilesNotTheNames) {
    WriteFile("a.shp", "inhalt");
    WriteFile("b.shp", "inhalt");
    std::filesystem::create_directory(PathOf("unter"));
    // A relative link target is resolved from the link's own folder, so "a.shp" needs no PathOf.
    std::filesystem::create_symlink("a.shp", PathOf("link.shp"));
    EXPECT_TRUE(SameFile(PathOf("a.shp"), Folder + "\\a.shp"));
    EXPECT_TRUE(SameFile(PathOf("a.shp"), PathOf("unter/../a.shp")));
    EXPECT_TRUE(SameFile(PathOf("link.shp"), PathOf("a.shp")));
    EXPECT_FALSE(SameFile(PathOf("a.shp"), PathOf("b.shp")));
    EXPECT_FALSE(SameFile(PathOf("fehlt.shp"), PathOf("fehlt.shp")));
    EXPECT_FALSE(SameFile(PathOf("unter"), PathOf("a.shp")));
    EXPECT_TRUE(IsFolder(Folder + "\\unter"));
    EXPECT_FALSE(IsFolder(PathOf("a.shp")));
    EXPECT_FALSE(IsFolder(PathOf("fehlt")));
}

} // namespace

} // namespace floodlib
