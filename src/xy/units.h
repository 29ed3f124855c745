#pragma once
// The units of the data model: centimetres, stations in 1/10000 km, and
// their conversions to and from the metres and kilometres of files and messages.

// Metres to centimetres: × 100, plus 0.5, truncated toward zero (so -1.25 m
// becomes -124 cm). Coordinates and structure heights.
inline int MetresToCm(double metres) {
    return static_cast<int>(metres * 100.0 + 0.5);
}

// Kilometres to a station in 1/10000 km, rounded half away from zero.
inline int KmToStation(double km) {
    return static_cast<int>(km * 10000.0 + (km >= 0.0 ? 0.5 : -0.5));
}

// Metres to a water level in centimetres, rounded half away from zero.
inline int MetresToWsp(double metres) {
    return static_cast<int>(metres * 100.0 + (metres >= 0.0 ? 0.5 : -0.5));
}

// A station as the messages print it: kilometres.
inline double StationKm(int station) {
    return station * 0.0001;
}

// Centimetres as the messages print them: metres.
inline double CmToMetres(int cm) {
    return cm * 0.01;
}
