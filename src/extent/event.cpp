/*
 * Turns the level columns named on the command line into one tag per flood, and each tag into a
 * suffix that keeps the floods' output files apart.
 */
#include "extent/event.h"

#include "base/text.h"
#include "report/report.h"

#include <cstring>

namespace floodlib {

std::vector<std::string> EventTags(const std::string& wspTag, const std::string& wspFileName) {
    std::vector<std::string> tags;
    size_t start = 0;
    for (;;) {
        const size_t comma = wspTag.find(',', start);
        // Without a further comma the count reaches past the end, and substr takes the rest of the
        // text.
        const std::string tag = Trim(wspTag.substr(start, comma - start));
        for (const std::string& taken : tags) {
            if (taken == tag) {
                WriteError(1453,
                           "Die Wasserstandsspalte '%s' ist bei -WSPTAG mehrfach angegeben.\n"
                           "Bitte jede Spalte nur einmal nennen.\n",
                           tag.c_str());
            }
        }
        tags.push_back(tag);
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    // A single column passes with any file type; the extension's case does not matter.
    if (tags.size() > 1 && ToUpperCase(GetFileExt(wspFileName)) != ".WST") {
        WriteError(1454,
                   "Mehrere Wasserstandsspalten (-WSPTAG) gibt es nur in WST-Tabellen,\n"
                   "'%s' ist keine.\n",
                   wspFileName.c_str());
    }
    return tags;
}

std::string EventSuffix(const std::string& tag, bool several) {
    if (!several) {
        return "";
    }
    std::string name = tag;
    for (char& c : name) {
        // The cast keeps bytes above 127, as in UTF-8 umlauts, from counting as control characters
        // where char is signed.
        if (static_cast<unsigned char>(c) < 32 || std::strchr("/\\:*?\"<>|", c) != nullptr) {
            c = '_';
        }
    }
    return "_" + name;
}

} // namespace floodlib
