#pragma once
// Text and file-name utilities on single-byte ISO-8859-1 texts.

#include <string>

namespace floodlib {

// The extension including its dot (the last dot of the whole name), or "".
std::string GetFileExt(std::string fileName);
// The name with its extension replaced by newExt; a name without extension
// is returned unchanged.
std::string ExchangeFileExt(std::string fileName, std::string newExt);
// The directory part up to and including the last '\', '/' or ':', or "".
std::string GetFilePath(std::string fileName);
// The text without leading and trailing blanks (tabs and line ends stay).
std::string Trim(std::string text);
// The text with a-z replaced by A-Z; every other byte stays.
std::string ToUpperCase(std::string text);

// Capacity of the shared result buffer of ToUTF8, without its zero byte.
constexpr int kUtf8Capacity = 1000;
// Converts the German letters to UTF-8 into one shared buffer that the next
// call overwrites. A letter that no longer fits is dropped with the rest.
const char* ToUTF8(std::string text);

// The first character at or after line that is neither blank nor tab.
char* SkipSpaces(char* line);
// Zero-terminates the token starting at token in place and returns token. A
// token in double quotes ends at its closing quote (the result still begins
// with the opening one); without a closing quote it reports error 2214.
char* CutToken(char* token);

// The integer at the start of text as the "%d" conversion reads it (white
// space, a sign, digits), kept in 64 bits so that a number beyond the int
// range can be refused; beyond the long long range it is that range's limit.
// *start receives where the number begins (behind the white space). Answers
// the end of the digits, or null when there are none.
const char* ReadWideInteger(const char* text, long long* value, const char** start);

// The number at the start of text (up to textEnd, the end of its zero-
// terminated string) as strtod reads it: the same value and the same end,
// white space, sign, hexadecimal, infinity and values out of range included.
// Plain decimals are converted by std::from_chars, the rest by strtod.
// Answers the end of the number, or null when there is none (*value 0.0).
const char* ReadDouble(const char* text, const char* textEnd, double* value);

// Reverse the byte order of a 4- or 8-byte value in place.
void SwapBytes4(void* bytes);
void SwapBytes8(void* bytes);

} // namespace floodlib
