#pragma once
// The one place where a file name as the library receives it ("test_daten\\dgm.xyz")
// becomes a name of this platform. Every file the library opens or creates
// goes through here; messages keep showing the name as given.

#include <cstdio>
#include <string>

// The name with every backslash turned into a slash.
std::string NativeFileName(const std::string& fileName);

// std::fopen on the native form of fileName.
FILE* OpenFile(const std::string& fileName, const char* mode);
