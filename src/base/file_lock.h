#pragma once
// An advisory lock (flock) on a lock file, so that two processes never work
// on the same thing at once. The lock file holds a line that names its
// holder; it is removed when the lock is released, and a process that locks
// a file removed meanwhile tries again with the new one.

#include <string>

namespace floodlib {

enum class TLockResult { Locked, Busy, Failed };

class TFileLock {
public:
    TFileLock() = default;
    // Releases a lock held.
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    // Takes the lock on fileName (created when missing) without waiting and
    // writes holder into the file. Busy: another process holds it, its line
    // is in OtherHolder (empty when it has written none yet). Failed: the
    // file could not be created or locked, errno in Error.
    TLockResult Take(const std::string& fileName, const std::string& holder);

    // Removes the lock file and releases the lock; nothing when none is held.
    void Release();

    std::string FileName;
    std::string OtherHolder;
    int Error = 0;

private:
    int Descriptor = -1;
};

} // namespace floodlib
