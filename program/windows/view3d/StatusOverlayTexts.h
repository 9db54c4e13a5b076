#pragma once
// What the 3D window's status panel and colour bar show that needs no
// window: the occupant-replay settings, the colour bar's title and values.
#include <cstdint>
#include <string>
#include <vector>

// Profile section MADYMO: NOVEL (not 0: no vehicle lines) and TIMEFACT
// (the time shown is divided by it; 0 or 1 taken as 1).
struct Kin3Settings {
    int32_t m_bNoVehicles = 0;
    int32_t m_nTimeFactor = 1;
};
Kin3Settings ReadKin3Profile();

// The status panel's time line, "t=%.3lf s" [s].
std::wstring StatusTimeText(double t, const Kin3Settings& settings);

// The result kind's name with its unit: kinds 0 to 3 in mm, 4 to 10 in GPa.
std::wstring GetColorBarTitle(const std::wstring& kindName, intptr_t kind);

// The eleven values of the colour bar from the largest down in steps of a
// tenth of the range; negative ones are placed further left.
struct ColorBarValue {
    std::wstring text;
    bool negative = false;
};
std::vector<ColorBarValue> ColorBarValues(double minimum, double maximum);
