#include "base/file_lock.h"

#include "base/path.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace floodlib {

namespace {

// Whether the open descriptor is still the file under name: a holder that
// released meanwhile has removed it, or a newer one has taken its place.
bool StillNamed(int descriptor, const std::string& name) {
    struct stat opened {};
    struct stat named {};
    return fstat(descriptor, &opened) == 0 && stat(name.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

std::string ReadHolder(int descriptor) {
    char text[512];
    const ssize_t length = pread(descriptor, text, sizeof text - 1, 0);
    std::string holder(text, length > 0 ? static_cast<size_t>(length) : 0);
    while (!holder.empty() && (holder.back() == '\n' || holder.back() == '\0')) {
        holder.pop_back();
    }
    return holder;
}

} // namespace

TFileLock::~TFileLock() {
    Release();
}

TLockResult TFileLock::Take(const std::string& fileName, const std::string& holder) {
    Release();
    FileName = fileName;
    const std::string native = NativeFileName(fileName);
    for (;;) {
        const int descriptor = open(native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (descriptor < 0) {
            Error = errno;
            return TLockResult::Failed;
        }
        if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            Error = errno;
            OtherHolder = Error == EWOULDBLOCK ? ReadHolder(descriptor) : std::string();
            close(descriptor);
            return Error == EWOULDBLOCK ? TLockResult::Busy : TLockResult::Failed;
        }
        if (StillNamed(descriptor, native)) {
            Descriptor = descriptor;
            break;
        }
        close(descriptor);
    }
    // The line only serves the message of a second process: the lock holds
    // without it.
    const std::string line = holder + "\n";
    [[maybe_unused]] const bool named =
        ftruncate(Descriptor, 0) == 0 &&
        pwrite(Descriptor, line.data(), line.size(), 0) == static_cast<ssize_t>(line.size());
    return TLockResult::Locked;
}

void TFileLock::Release() {
    if (Descriptor < 0) {
        return;
    }
    // Removed while still locked, so no other process can lock the old file
    // and believe it holds the name.
    unlink(NativeFileName(FileName).c_str());
    close(Descriptor);
    Descriptor = -1;
}

} // namespace floodlib
