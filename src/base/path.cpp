/*
 * Converts names with either separator for the system calls and answers questions about the files
 * behind them. The functions that touch the disk convert the name first; FolderOf and NameOf only
 * split the text as given.
 */
#include "base/path.h"

#include <algorithm>
#include <sys/stat.h>

namespace floodlib {

namespace {

// Without a separator this is 0, so the folder is empty and the name is the whole text. For a\b/c
// it is 4.
size_t NameStart(const std::string& fileName) {
    const size_t separator = fileName.find_last_of("/\\");
    return separator == std::string::npos ? 0 : separator + 1;
}

bool StatOf(const std::string& fileName, struct stat* status) {
    return stat(NativeFileName(fileName).c_str(), status) == 0;
}

} // namespace

std::string NativeFileName(const std::string& fileName) {
    std::string native = fileName;
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

FILE* OpenFile(const std::string& fileName, const char* mode) {
    return std::fopen(NativeFileName(fileName).c_str(), mode);
}

std::string FolderOf(const std::string& fileName) {
    return fileName.substr(0, NameStart(fileName));
}

std::string NameOf(const std::string& fileName) {
    return fileName.substr(NameStart(fileName));
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    // Inode numbers are unique only within one device.
    return StatOf(a, &first) && StatOf(b, &second) && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

bool IsFolder(const std::string& fileName) {
    struct stat status {};
    return StatOf(fileName, &status) && S_ISDIR(status.st_mode);
}

} // namespace floodlib
