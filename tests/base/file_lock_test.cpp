/*
 * Checks TFileLock against real files in the fixture's folder, and the record of the first write
 * failure with its German error texts. The lock tests compare the result of Take with what then
 * stands on disk, where the file holds the holder's text and a newline. The failure record is
 * shared by the whole process, so its test clears it at both ends.
 */
#include "base/file_lock.h"
#include "base/write_failure.h"

#include "support/test_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace floodlib {

namespace {

class FileLockTest : public TFolderFixture {
protected:
    FileLockTest() : TFolderFixture("file_lock_") {}
};

// flock locks belong to the open file, so a second lock in the same process
// meets the first as another process would.
TEST_F(FileLockTest, ASecondLockIsBusyAndReadsTheHolder) {
    TFileLock first;
    ASSERT_EQ(first.Take(PathOf(".res.lock"), "Prozess 1 mit -AUSGABE=res.shp"),
              TLockResult::Locked);
    EXPECT_EQ(ReadFile(".res.lock"), "Prozess 1 mit -AUSGABE=res.shp\n");
    TFileLock second;
    EXPECT_EQ(second.Take(PathOf(".res.lock"), "Prozess 2"), TLockResult::Busy);
    // The holder's line comes back without its newline.
    EXPECT_EQ(second.OtherHolder, "Prozess 1 mit -AUSGABE=res.shp");
    // A busy Take must leave the file as it was; emptying it before the lock is held would wipe
    // the holder's line.
    EXPECT_EQ(ReadFile(".res.lock"), "Prozess 1 mit -AUSGABE=res.shp\n");
    TFileLock other;
    EXPECT_EQ(other.Take(PathOf(".res_sol.lock"), "Prozess 2"), TLockResult::Locked);
}

TEST_F(FileLockTest, ReleaseRemovesTheFileAndFreesTheLock) {
    {
        // The inner scope ends the lock by its destructor; the second half does the same through
        // Release.
        TFileLock first;
        ASSERT_EQ(first.Take(PathOf(".res.lock"), "eins"), TLockResult::Locked);
    }
    EXPECT_FALSE(Exists(".res.lock"));
    TFileLock second;
    // The backslash path must reach the same file, which the next line reads under its plain name.
    EXPECT_EQ(second.Take(Folder + "\\.res.lock", "zwei"), TLockResult::Locked);
    EXPECT_EQ(ReadFile(".res.lock"), "zwei\n");
    second.Release();
    EXPECT_FALSE(Exists(".res.lock"));
}

// A lock file that a killed holder left is taken over; its old line goes.
TEST_F(FileLockTest, ALeftLockFileIsTakenOver) {
    // The old line is longer than the new one, so writing without truncating would leave its tail
    // behind.
    WriteFile(".res.lock", "Prozess 99 mit einem langen Namen\n");
    TFileLock lock;
    EXPECT_EQ(lock.Take(PathOf(".res.lock"), "neu"), TLockResult::Locked);
    EXPECT_EQ(ReadFile(".res.lock"), "neu\n");
}

TEST_F(FileLockTest, AMissingFolderFailsWithItsErrno) {
    TFileLock lock;
    EXPECT_EQ(lock.Take(PathOf("fehlt/.res.lock"), "x"), TLockResult::Failed);
    EXPECT_EQ(lock.Error, ENOENT);
    EXPECT_FALSE(Exists("fehlt"));
}

TEST(WriteFailure, KeepsTheFirstUntilForgotten) {
    ForgetWriteFailures();
    EXPECT_EQ(FirstWriteFailure().Error, 0);
    NoteWriteFailure("a.dbf", ENOSPC);
    NoteWriteFailure("b.shp", EFBIG);
    EXPECT_EQ(FirstWriteFailure().FileName, "a.dbf");
    EXPECT_EQ(FirstWriteFailure().Error, ENOSPC);
    ForgetWriteFailures();
    // Error 0 means that nothing was noted, so a failure noted without an errno is kept as EIO.
    NoteWriteFailure("c.shx", 0);
    EXPECT_EQ(FirstWriteFailure().FileName, "c.shx");
    EXPECT_EQ(FirstWriteFailure().Error, EIO);
    ForgetWriteFailures();
    EXPECT_EQ(FirstWriteFailure().FileName, "");
}

TEST(WriteFailure, ReasonsInGermanWithTheirSymbol) {
    EXPECT_EQ(SystemErrorText(ENOSPC), "auf dem Datenträger ist kein Platz mehr frei (ENOSPC)");
    EXPECT_EQ(SystemErrorText(EFBIG),
              "die Datei würde größer, als die Dateigrößengrenze erlaubt (EFBIG)");
    EXPECT_EQ(SystemErrorText(EACCES), "keine Berechtigung (EACCES)");
    // EDOM stands for the codes without a German text: the system's wording and the number are
    // used instead.
    EXPECT_EQ(SystemErrorText(EDOM), std::string(std::strerror(EDOM)) + " (Fehler 33)");
}

} // namespace

} // namespace floodlib
