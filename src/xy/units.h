#pragma once
// The units of the data model: centimetres, stations in 1/10000 km, and
// their conversions to and from the metres and kilometres of files and messages.
//
// Every conversion of a value read from a file or the command line is
// checked: NaN, infinity and every value whose rounded result lies outside
// the 32-bit int range end in an error that names where the value was read
// and the value itself. No float-to-int conversion outside that range happens.

namespace floodlib {

// Where a value was read, as the error of a value that does not fit names
// it: "in der Datei '<File>' " (left out when File is null) followed by Where
// with Number put in for its %d (Where may hold none).

struct TValuePlace {
    const char* File;
    const char* Where;
    int Number;
};

// A value of line `line` (counted from 1) of a text file.
inline TValuePlace AtLine(const char* file, int line) {
    return {file, "in der Zeile %d", line};
}

// A value of record `record` (counted from 1) of a shapefile or table.
inline TValuePlace AtRecord(const char* file, int record) {
    return {file, "im Objekt %d", record};
}

// A value of node `node` of a node file.
inline TValuePlace AtNode(const char* file, int node) {
    return {file, "beim Knoten %d", node};
}

// The value at position `position` (counted from 1) of a file of values.
inline TValuePlace AtValue(const char* file, int position) {
    return {file, "beim %d. Wert", position};
}

// A value given without a file (an option, a caller's argument); where
// names it, e.g. "beim Parameter -DELTA".
inline TValuePlace AtOption(const char* where) {
    return {nullptr, where, 0};
}

// The errors of a value whose result does not fit; they throw (WriteError).
// 3250: metres to centimetres; 3251: metres to a water level; 3252: km to a
// station; 3253: km to a distance in centimetres.
[[noreturn]] void CmDoesNotFit(double metres, const TValuePlace& place);
[[noreturn]] void WspDoesNotFit(double metres, const TValuePlace& place);
[[noreturn]] void StationDoesNotFit(double km, const TValuePlace& place);
[[noreturn]] void DistanceDoesNotFit(double km, const TValuePlace& place);

// Whether a rounded value (before truncation toward zero) truncates into
// the int range; false for NaN.
inline bool TruncatesToInt(double rounded) {
    return rounded > -2147483649.0 && rounded < 2147483648.0;
}

// Metres to centimetres: × 100, plus 0.5, truncated toward zero (so -1.25 m
// becomes -124 cm). Coordinates and structure heights. Error 3250 when the
// result does not fit an int (from -21474836.49 m to 21474836.47 m fit).
inline int MetresToCm(double metres, const TValuePlace& place) {
    const double rounded = metres * 100.0 + 0.5;
    if (!TruncatesToInt(rounded))
        CmDoesNotFit(metres, place);
    return static_cast<int>(rounded);
}

// The same into cm without the error: false where the result does not fit.
inline bool FitsAsCm(double metres, int* cm) {
    const double rounded = metres * 100.0 + 0.5;
    if (!TruncatesToInt(rounded))
        return false;
    *cm = static_cast<int>(rounded);
    return true;
}

// Kilometres to a station in 1/10000 km, rounded half away from zero.
// Error 3252 when the result does not fit an int.
inline int KmToStation(double km, const TValuePlace& place) {
    const double rounded = km * 10000.0 + (km >= 0.0 ? 0.5 : -0.5);
    if (!TruncatesToInt(rounded))
        StationDoesNotFit(km, place);
    return static_cast<int>(rounded);
}

// Kilometres to a station bound in 1/10000 km: plus 0.5, truncated toward
// zero, without the sign rule of the stations. Error 3252 when the result
// does not fit an int.
inline int KmToStationBound(double km, const TValuePlace& place) {
    const double rounded = km * 10000.0 + 0.5;
    if (!TruncatesToInt(rounded))
        StationDoesNotFit(km, place);
    return static_cast<int>(rounded);
}

// Metres to a water level in centimetres, rounded half away from zero.
// Error 3251 when the result does not fit an int.
inline int MetresToWsp(double metres, const TValuePlace& place) {
    const double rounded = metres * 100.0 + (metres >= 0.0 ? 0.5 : -0.5);
    if (!TruncatesToInt(rounded))
        WspDoesNotFit(metres, place);
    return static_cast<int>(rounded);
}

// Kilometres to a distance in centimetres, kept as a double: km × 10000 × 100.
// Error 3253 unless the distance lies within the int range.
inline double KmToCmDistance(double km, const TValuePlace& place) {
    const double cm = km * 10000 * 100;
    if (!(cm >= -2147483648.0 && cm <= 2147483647.0))
        DistanceDoesNotFit(km, place);
    return cm;
}

// A station as the messages print it: kilometres.
inline double StationKm(int station) {
    return station * 0.0001;
}

// Centimetres as the messages print them: metres.
inline double CmToMetres(int cm) {
    return cm * 0.01;
}
inline double CmToMetres(double cm) {
    return cm * 0.01;
}

// Centimetres in a metre, for lengths kept as a double (a raster's cells).
constexpr double kCmPerMetre = 100;

// -DIST's distance as the parameter set holds it (kilometres × 10^6, see
// KmToCmDistance) in the centimetres of the axis: a tenth of it.
inline double DistOptionToCm(double dist) {
    return dist / 10.0;
}

// Square centimetres in a square metre (areas are computed in cm²).
constexpr long double kCm2PerM2 = 10000;

} // namespace floodlib
