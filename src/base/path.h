#pragma once
// The one place where a file name as the library receives it ("test_daten\\dgm.xyz")
// becomes a name of this platform. Every file the library opens or creates
// goes through here; messages keep showing the name as given.

#include <cstdio>
#include <string>

namespace floodlib {

// The name with every backslash turned into a slash.
std::string NativeFileName(const std::string& fileName);

// std::fopen on the native form of fileName.
FILE* OpenFile(const std::string& fileName, const char* mode);

// fileName up to and with its last separator ('/' or '\'), as given; empty
// when it has none.
std::string FolderOf(const std::string& fileName);

// fileName behind its last separator.
std::string NameOf(const std::string& fileName);

// Whether both names lead to one existing file (the same device and inode,
// links followed), whatever their spelling, case or links. False when either
// does not exist.
bool SameFile(const std::string& a, const std::string& b);

// Whether fileName exists and is a folder (links followed).
bool IsFolder(const std::string& fileName);

} // namespace floodlib
