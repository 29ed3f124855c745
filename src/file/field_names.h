#pragma once
// The column names the loaders accept, in the order they are tried.

#include <cstring>
#include <initializer_list>

namespace floodlib {

inline constexpr std::initializer_list<const char*> kStationFieldNames = {
    "STATION", "Station", "station", "KILOMETER", "Kilometer", "kilometer", "KM", "Km", "km"};

inline constexpr std::initializer_list<const char*> kWspFieldNames = {
    "WSP", "Wsp", "wsp", "WASSERSTAND", "Wasserstand", "wasserstand"};

inline constexpr std::initializer_list<const char*> kTypeFieldNames = {"TYP",  "Typ",  "typ",
                                                                       "TYPE", "Type", "type"};

// Whether text equals one of names (any range of texts) exactly.
template <class TNames> bool IsOneOf(const char* text, const TNames& names) {
    for (const char* name : names) {
        if (std::strcmp(text, name) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace floodlib
