#pragma once
// The sun-position dialog's calculations that need no window: the
// illuminance at an elevation and the clock times of sunrise, sunset and the
// twilights. The dialog itself adds its members to this class.
#include <string>

class CSunPositionDlg {
public:
    // Illuminance [lux] at a sun elevation h [deg]; 0 outside the fitted
    // ranges and exactly at their limits.
    static double CalcIlluminance(double h);

    // The clock time "hh:mm" at which the sun passes the elevation h [deg]
    // on side b (-1 morning, +1 evening), for latitude phi [deg, +N],
    // longitude lambda [deg, +E], declination delta [deg], equation of time
    // E [min] and time-zone offset Z [h]. Empty when there is no such time.
    // A negative time is not wrapped.
    static std::wstring CalcSunTime(double h, int b, double phi, double lambda, double delta, double E,
                                    double Z);

    // The midpoint of two clock times, across midnight when t1 is later
    // than t2. Empty when either text is not a clock time.
    static std::wstring MidTime(const std::wstring& t1, const std::wstring& t2);
};
