#pragma once
#include "platform/tensa/Units.h"
// How the RUROV3 pages show the record's values and take them back: a value
// goes out rounded in its display unit and comes back as shown / factor, so it
// keeps only the precision it was shown with.
#include <string>

enum class Rurov3Quantity {
    TestSpeed, // vt, b0 [km/h]
    Slope,     // b1
    StiffnessA,
    StiffnessB,
    StiffnessG,
    TestLength, // Lt, Cavg
    TestCrush,  // C1..C6
    TestMass,
    Profile,     // profile C and L
    Energy,      // Ed
    Speed,       // EBS, EES [m/s]
    Separation,  // v [m/s]
    Restitution, // k
    Direction,   // degrees
};

// The unit factors in force; Current() reads the program's settings.
struct Rurov3UnitFactors {
    double mps2Vel = Tensa::kMsToKmh, m2In = 1, kg2Lb = 1, N2Lbf = 1, J2Ftlb = 1; // km/h, m, kg, N, J
    bool imperial = false;
    static Rurov3UnitFactors Current();
};

struct Rurov3Display {
    double factor = 1;
    int decimals = 0; // negative: shown as it stands
    bool limited = false;
    double low = 0, high = 0;
};

Rurov3Display Rurov3DisplayOf(Rurov3Quantity q, const Rurov3UnitFactors& units);
// The value as the page shows it.
double Rurov3Shown(Rurov3Quantity q, double value, const Rurov3UnitFactors& units);
// A shown (or typed) value back in the record's unit, limited where the quantity is.
double Rurov3Taken(Rurov3Quantity q, double shown, const Rurov3UnitFactors& units);
// One exchange: the shown value, with `value` replaced by what it reads back as.
double Rurov3Exchange(Rurov3Quantity q, double& value, const Rurov3UnitFactors& units);
// The fixed unit texts of b1, A, B, G and Ed; empty for the others, which take
// the program's speed, length and mass units.
std::wstring Rurov3UnitText(Rurov3Quantity q, const Rurov3UnitFactors& units);
