/*
 * Reports numbers that do not fit the program's integer units, each kind under its own error
 * number from 3250 to 3253. The reporters turn the value and its place into text and hand both to
 * WriteError. No range is tested here: the limits are fixed message text, so the caller decides
 * what fits.
 */
#include "xy/units.h"

#include "report/report.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace floodlib {

namespace {

// The shortest text that reads back as value: without exponent below 1e15
// ("300000", "21474836.48"), else with one ("1e+308"); "nan", "inf", "-inf".
std::string ValueText(double value) {
    // NaN equals nothing, itself included, so the read-back test below could not end the loop
    // early.
    if (std::isnan(value))
        return "nan";
    const bool plain = std::fabs(value) < 1e15;
    char text[64];
    // 21474836.48 fails with 0 and 1 decimals and stops at 2; %g starts at 1 because it treats
    // precision 0 as 1.
    for (int digits = plain ? 0 : 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, plain ? "%.*f" : "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value)
            break;
    }
    return text;
}

std::string PlaceText(const TValuePlace& place) {
    std::string text;
    if (place.File != nullptr)
        text = std::string("in der Datei '") + place.File + "' ";
    char where[200];
    // Where serves as the printf format for Number, so its conversion must match Number's type;
    // text beyond 199 characters is cut.
    std::snprintf(where, sizeof where, place.Where, place.Number);
    return text + where;
}

} // namespace

void CmDoesNotFit(double metres, const TValuePlace& place) {
    WriteError(3250,
               "Der Wert %s %s lässt sich nicht in ganze Zentimeter umrechnen.\nEs sind nur "
               "Zahlen von -21474836.49 bis 21474836.47 m möglich.\n",
               ValueText(metres).c_str(), PlaceText(place).c_str());
}

// The limits are those of a 32-bit int in centimetres: 2147483647 cm is 21474836.47 m.
void WspDoesNotFit(double metres, const TValuePlace& place) {
    WriteError(3251,
               "Der Wasserstand %s %s lässt sich nicht in ganze Zentimeter umrechnen.\nEs sind "
               "nur Zahlen von -21474836.48 bis 21474836.47 m möglich.\n",
               ValueText(metres).c_str(), PlaceText(place).c_str());
}

void StationDoesNotFit(double km, const TValuePlace& place) {
    WriteError(3252,
               "Die Station %s %s lässt sich nicht in 1/10000 km umrechnen.\nEs sind nur "
               "Zahlen von -214748.3648 bis 214748.3647 km möglich.\n",
               ValueText(km).c_str(), PlaceText(place).c_str());
}

void DistanceDoesNotFit(double km, const TValuePlace& place) {
    WriteError(3253,
               "Der Abstand %s %s lässt sich nicht in ganze Zentimeter umrechnen.\nEs sind nur "
               "Zahlen von -2147.483648 bis 2147.483647 km möglich.\n",
               ValueText(km).c_str(), PlaceText(place).c_str());
}

} // namespace floodlib
