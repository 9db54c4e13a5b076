/*
 * Calculates daylight brightness and the clock times of given sun elevations. Angles come in as
 * degrees and are converted with kDeg for the trigonometric functions. Clock times are handled as
 * decimal hours and exchanged as "hh:mm" text, written by ClockText and read back by ReadClock.
 */
#include "program/collision/SunPositionDlg.h"

#include "kzvlib/CLocaleText.h"

#include <cmath>
#include <cwchar>
#include <numbers>

namespace {

struct IlluminanceRange {
    double lower, upper;
    double a0, a1, a2, a3;
};

// Fitted polynomials of log10(lux) over x = h / 90, tried in this order.
constexpr IlluminanceRange kRanges[] = {
    {20, 90, 3.74, 3.97, -4.07, 1.47},
    {5, 20, 3.05, 13.28, -45.98, 64.33},
    {-0.8, 5, 2.88, 22.26, -207.64, 1043.3},
    {-5, -0.8, 2.88, 21.81, -258.11, -858.36},
    {-12, -5, 2.70, 12.17, -431.69, -1899.83},
    {-18, -12, 13.84, 262.72, 1447.42, 2797.93},
};

constexpr double kDeg = std::numbers::pi / 180.0;

std::wstring ClockText(int hours, int minutes)
{
    const std::string s = KZVLib::FormatC("%02d:%02d", hours, minutes);
    return std::wstring(s.begin(), s.end());
}

// "hh:mm" as the dialog writes it; false for anything else.
bool ReadClock(const std::wstring& text, double& hours)
{
    int h = 0, m = 0, used = 0;
    // The %n is not counted in the result, so two numbers give 2. It stores the characters
    // consumed, and the comparison with the text's length then refuses trailing text.
    if (std::swscanf(text.c_str(), L"%2d:%2d%n", &h, &m, &used) != 2)
        return false;
    if (static_cast<size_t>(used) != text.size())
        return false;
    hours = h + m / 60.0;
    return true;
}

} // namespace

double CSunPositionDlg::CalcIlluminance(double h)
{
    for (const IlluminanceRange& r : kRanges) {
        // Both limits are exclusive. For h = 45 the first row applies with x = 0.5, the exponent
        // is about 4.89 and the result about 78,000 lux.
        if (r.lower < h && h < r.upper) {
            const double x = h / 90.0;
            return std::pow(10.0, r.a0 + r.a1 * x + r.a2 * x * x + r.a3 * x * x * x);
        }
    }
    return 0.0;
}

std::wstring CSunPositionDlg::CalcSunTime(double h, int b, double phi, double lambda, double delta, double E,
                                          double Z)
{
    const double cosProduct = std::cos(delta * kDeg) * std::cos(phi * kDeg);
    double H = 0.0;
    // Without this test the division would fail near a pole, where the cosine product approaches
    // 0; H then stays 0.
    if (std::fabs(cosProduct) > 0.000001)
        H = std::acos((std::sin(h * kDeg) - std::sin(delta * kDeg) * std::sin(phi * kDeg)) / cosProduct) / kDeg;
    // H / 15 turns the hour angle into hours before or after solar noon. At the equator with h,
    // delta and E at 0, lambda 15 and Z 1, H is 90, so side -1 gives 12 - 6 = 6 h.
    double T = (15.0 * Z - lambda) / 15.0 + b * H / 15.0 + 12.0 - E / 60.0;
    if (T > 24.0)
        T -= 24.0;
    // NaN (polar day or night) fails the comparison too.
    if (!(std::fabs(T) < 48.0))
        return {};
    const int hours = static_cast<int>(T);
    const int minutes = static_cast<int>((T - hours) * 60.0);
    return ClockText(hours, minutes);
}

std::wstring CSunPositionDlg::MidTime(const std::wstring& t1, const std::wstring& t2)
{
    double a = 0, b = 0;
    if (!ReadClock(t1, a) || !ReadClock(t2, b))
        return {};
    double mid = 0;
    if (a <= b) {
        mid = (a + b) / 2.0;
    } else {
        // The second time belongs to the next day here. For 23:50 and 00:20 the midpoint is 00:05;
        // for 22:00 and 00:00 it comes to -1 and is lifted to 23:00.
        mid = (a + b + 24.0) / 2.0 - 24.0;
        if (mid < 0)
            mid += 24.0;
    }
    // A midpoint that rounds up to midnight is written as 00:00.
    const int total = static_cast<int>(std::lround(mid * 60.0)) % (24 * 60);
    return ClockText(total / 60, total % 60);
}
