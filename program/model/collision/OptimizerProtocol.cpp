/*
 * Writes the optimiser's results as a text report: for those whose error is within a limit, the
 * smallest and largest value of each parameter. BuildProtocol walks the linked result list once,
 * collects a Range per parameter and then appends headings and lines to the caller's string.
 * Values are converted to the display units before formatting, and the unit names in the lines are
 * replaced afterwards.
 */
#include "program/model/collision/Optimizer.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/model/vehicle/Car.h"

#include <algorithm>

namespace {

constexpr double kUnset = 1e30;

// Starts with lo above hi, so the first value sets both ends: 5 and then 3 give 3 to 5.
struct Range {
    double lo = kUnset, hi = -kUnset;
    void Add(double v)
    {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
};

std::wstring Text(const std::string& s)
{
    return fw::FromUtf8(s);
}

} // namespace

void COptimizer::BuildProtocol(double limit, std::wstring& text) const
{
    // Emptied first, so that without results no earlier report remains in the caller's string.
    text.clear();
    if (!g_OptResults) return;
    const int cars = std::clamp<int>(g_nCars, 0, kOptCars);
    int total = 0, within = 0;
    Range x, y, z, angle, restitution, friction;
    Range speed[kOptCars], heading[kOptCars];
    for (const COptResult* r = g_OptResults; r; r = r->pNext) {
        ++total;
        // The negated comparison also leaves out a NaN error; an error equal to the limit is
        // within it.
        if (!(limit >= r->dError)) continue;
        ++within;
        const COptParamSet& p = r->Params;
        x.Add(p.ImpactPoint.x);
        y.Add(p.ImpactPoint.y);
        z.Add(p.ImpactPoint.z);
        angle.Add(p.dContactAngle);
        restitution.Add(p.dRestitution);
        friction.Add(p.dFriction);
        for (int i = 0; i < cars; ++i) {
            speed[i].Add(p.dSpeed[i]);
            heading[i].Add(p.dHeading[i]);
        }
    }
    const auto line = [&text](const std::wstring& s) { text += s; };
    line(LoadAppString(337) + L"\r\n");
    // The limit is a fraction: 0.05 is printed as 5.0 %.
    line(LoadAppString(338) + Text(KZVLib::FormatC(" %d (%d < %.1lf %%)\r\n", total, within, limit * 100)));
    line(LoadAppString(339) + Text(KZVLib::FormatC(" %.1lf %%\r\n", limit * 100)));
    line(LoadAppString(340) + L"\r\n");
    // The sets hold speeds in km/h. The factor takes them to m/s and on to the display unit, so it
    // is about 1 when g_Mps2Vel is 3.6.
    const double velocity = kKmhToMs * g_Mps2Vel;
    for (int i = 0; i < cars; ++i) {
        std::wstring s = Text(KZVLib::FormatC("v%d: \t%.1lf \t- \t%.1lf \tkm/h\r\n", i + 1, speed[i].lo * velocity,
                                              speed[i].hi * velocity));
        ReplaceVelUnitString(s);
        line(s);
    }
    line(LoadAppString(182) + L":\r\n");
    for (int i = 0; i < cars; ++i)
        line(Text(KZVLib::FormatC("%d: \t%.1lf \t- \t%.1lf \t \xC2\xB0\r\n", i + 1, heading[i].lo, heading[i].hi)));
    line(LoadAppString(40182) + L":\r\n");
    const auto coordinate = [&line](std::string s) {
        std::wstring w = Text(s);
        ReplaceWayUnitString(w);
        line(w);
    };
    coordinate(KZVLib::FormatC("x: \t%.2lf \t- \t%.2lf \t m\r\n", x.lo * g_m2Ft, x.hi * g_m2Ft));
    coordinate(KZVLib::FormatC("y: \t%.2lf \t- \t%.2lf \t m\r\n", y.lo * g_m2Ft, y.hi * g_m2Ft));
    coordinate(KZVLib::FormatC("z: \t%.2lf \t- \t%.2lf \t m\r\n", z.lo * g_m2Ft, z.hi * g_m2Ft));
    line(LoadAppString(341) + L"\r\n");
    line(LoadAppString(2063) + Text(KZVLib::FormatC(" \t%.2lf \t- \t%.2lf \t \r\n", restitution.lo, restitution.hi)));
    line(LoadAppString(185) + Text(KZVLib::FormatC(" \t%.2lf \t- \t%.2lf \t \r\n", friction.lo, friction.hi)));
    // The contact angle is stored in radians and converted here, unlike the headings above, which
    // are stored in degrees.
    line(LoadAppString(40183) +
         Text(KZVLib::FormatC(": \t%.1lf \t- \t%.1lf \t \xC2\xB0\r\n", angle.lo * kRadToDeg, angle.hi * kRadToDeg)));
}
