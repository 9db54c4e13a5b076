#pragma once
// The air-resistance and cross-wind values as the wind sheet shows them:
// per vehicle the four coefficients and the seven points of application in
// percent, and the global wind as direction and speed in display units.
#include "program/model/vehicle/CarWindParams.h"

#include <array>

constexpr int kWindCarValues = 11;
using WindCarValues = std::array<double, kWindCarValues>;
using WindCarChanges = std::array<bool, kWindCarValues>;

// Coefficients as stored, points of application × 100.
WindCarValues LoadCarWindValues(const CarWindParams& params);
// The inverse, for the values marked changed only: the others keep their
// stored bits (percent does not give every fraction back exactly), and the
// table of wind forces, which the sheet does not show, stays as it is.
void StoreCarWindValues(CarWindParams& params, const WindCarValues& values, const WindCarChanges& changed);

struct WindSettings {
    double direction = 0; // [°], two decimals
    double speed = 0;     // display velocity unit
    double tStart = 0;    // [s]
    double tEnd = 0;      // [s]
    int check = 0;        // air resistance and cross wind applied
};

// From the global wind; a zero wind vector has direction 0.
WindSettings LoadWindSettings();
// Into the global wind (z stays 0).
void StoreWindSettings(const WindSettings& settings);
