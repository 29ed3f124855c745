/*
 * Replaces the backslashes in a copy of the name, then opens the file under that copy.
 */
#include "tools/path.h"

#include <algorithm>

std::string NativeFileName(const std::string& fileName) {
    std::string native = fileName;
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

FILE* OpenFile(const std::string& fileName, const char* mode) {
    return std::fopen(NativeFileName(fileName).c_str(), mode);
}
