/*
 * Helpers for file names, tokens, numbers and byte order. The functions that take a std::string
 * work on a copy, while CutToken and the byte swaps change the caller's memory. The number readers
 * answer the place where the number ended, so a caller can go on reading from there, and null when
 * there was no number.
 */
#include "base/text.h"

#include "report/report.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace floodlib {

std::string GetFileExt(std::string fileName) {
    size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? std::string() : fileName.substr(dot);
}

std::string ExchangeFileExt(std::string fileName, std::string newExt) {
    std::string ext = GetFileExt(fileName);
    if (ext.empty()) {
        return fileName;
    }
    // ext starts at the last dot, so its last occurrence is the end of the name: a.x.x with .y
    // becomes a.x.y.
    return fileName.substr(0, fileName.rfind(ext)) + newExt;
}

std::string GetFilePath(std::string fileName) {
    size_t separator = fileName.find_last_of("\\/:");
    return separator == std::string::npos ? std::string() : fileName.substr(0, separator + 1);
}

std::string Trim(std::string text) {
    size_t first = text.find_first_not_of(' ');
    // A text of blanks only has no first character to keep; substr would throw on npos.
    if (first == std::string::npos) {
        return std::string();
    }
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::string ToUpperCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

namespace {

// The extra byte holds the terminator of a full buffer. Because the buffer is shared, two results
// used in one printf call would both show the later text.
char Utf8Buffer[kUtf8Capacity + 1];

// The second UTF-8 byte of the seven German letters (all start with 0xC3).
int Utf8SecondByte(unsigned char c) {
    switch (c) {
    case 0xE4:
        return 0xA4; // ä
    case 0xF6:
        return 0xB6; // ö
    case 0xFC:
        return 0xBC; // ü
    case 0xC4:
        return 0x84; // Ä
    case 0xD6:
        return 0x96; // Ö
    case 0xDC:
        return 0x9C; // Ü
    case 0xDF:
        return 0x9F; // ß
    default:
        return 0;
    }
}

} // namespace

const char* ToUTF8(std::string text) {
    int length = 0;
    // Read as unsigned char, because a negative char would match none of the codes above 0x7F.
    for (unsigned char c : text) {
        int second = Utf8SecondByte(c);
        int needed = second != 0 ? 2 : 1;
        // Both bytes of a letter have to fit, so none is cut in half: at length 999 an ü needs
        // 1001 and ends the text, while a plain letter still fits.
        if (length + needed > kUtf8Capacity) {
            break;
        }
        if (second != 0) {
            Utf8Buffer[length++] = static_cast<char>(0xC3);
            Utf8Buffer[length++] = static_cast<char>(second);
        } else {
            Utf8Buffer[length++] = static_cast<char>(c);
        }
    }
    Utf8Buffer[length] = '\0';
    return Utf8Buffer;
}

char* SkipSpaces(char* line) {
    while (*line == ' ' || *line == '\t') {
        ++line;
    }
    return line;
}

char* CutToken(char* token) {
    if (*token == '"') {
        char* closing = std::strchr(token + 1, '"');
        if (closing == nullptr) {
            WriteError(2214, "Zeichenkette '%s' nicht korrekt geschlossen", token);
        }
        *closing = '\0';
        return token;
    }
    // At the end of the line strcspn stops at the zero byte, and writing there changes nothing.
    // Elsewhere the separator is overwritten, so what follows the token can only be reached by a
    // pointer behind that new zero.
    char* end = token + std::strcspn(token, " \t\n\r");
    *end = '\0';
    return token;
}

const char* ReadWideInteger(const char* text, long long* value, const char** start) {
    *start = text + std::strspn(text, " \t\n\v\f\r");
    char* end = nullptr;
    *value = std::strtoll(*start, &end, 10);
    // strtoll leaves end at the start when it finds no digits. For " -12x" *start is at the minus,
    // the value is -12 and the answer points to the x.
    return end == *start ? nullptr : end;
}

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A number that from_chars reads exactly as strtod does: an optional minus,
// then a digit or a point. A plus, infinity and NaN take the other way.
bool StartsPlainDecimal(const char* text, const char* textEnd) {
    if (text < textEnd && *text == '-')
        ++text;
    return text < textEnd && (IsDigit(*text) || *text == '.');
}

} // namespace

const char* ReadDouble(const char* text, const char* textEnd, double* value) {
    const char* start = text + std::strspn(text, " \t\n\v\f\r");
    if (StartsPlainDecimal(start, textEnd)) {
        // For 0x1A the conversion stops behind the 0, and the test for x hands the text to strtod,
        // which reads 26. Setting bit 0x20 makes an X count as well.
        const std::from_chars_result result = std::from_chars(start, textEnd, *value);
        // "0x" goes on as a hexadecimal number for strtod; values out of
        // range take strtod's infinity, zero or subnormal.
        if (result.ec == std::errc() && (result.ptr == textEnd || (*result.ptr | 0x20) != 'x'))
            return result.ptr;
    }
    char* end = nullptr;
    *value = std::strtod(start, &end);
    return end == start ? nullptr : end;
}

// Bytes 1 2 3 4 become 4 3 2 1; a second call restores them.
void SwapBytes4(void* bytes) {
    char* b = static_cast<char*>(bytes);
    std::swap(b[0], b[3]);
    std::swap(b[1], b[2]);
}

void SwapBytes8(void* bytes) {
    char* b = static_cast<char*>(bytes);
    for (int i = 0; i < 4; ++i) {
        std::swap(b[i], b[7 - i]);
    }
}

} // namespace floodlib
