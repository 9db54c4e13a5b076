/*
 * Converts wind data between its stored form and display units, as load and store pairs. The
 * vehicle pair reaches the members by index through one shared table, while the global pair works
 * directly on the g_ wind variables.
 */
#include "program/model/vehicledata/WindParams.h"

#include "program/core/AppHelpers.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int kCoefficients = 4;

double* Field(CarWindParams& p, int i)
{
    // This order gives each index of WindCarValues its meaning; the kCoefficients unscaled members
    // must stay in front.
    double* fields[kWindCarValues] = {&p.cf,  &p.cs,  &p.cr,  &p.cl,  &p.kfy, &p.ksx,
                                      &p.kry, &p.klx, &p.kfz, &p.ksz, &p.krz};
    return fields[i];
}

} // namespace

WindCarValues LoadCarWindValues(const CarWindParams& params)
{
    CarWindParams copy = params;
    WindCarValues values{};
    for (int i = 0; i < kWindCarValues; ++i) values[size_t(i)] = *Field(copy, i) * (i < kCoefficients ? 1.0 : 100.0);
    return values;
}

void StoreCarWindValues(CarWindParams& params, const WindCarValues& values, const WindCarChanges& changed)
{
    for (int i = 0; i < kWindCarValues; ++i)
        if (changed[size_t(i)]) *Field(params, i) = i < kCoefficients ? values[size_t(i)] : values[size_t(i)] / 100.0;
}

WindSettings LoadWindSettings()
{
    WindSettings s;
    s.tEnd = g_dWindTEnd;
    s.tStart = g_dWindTStart;
    const double x = g_vWindVel.x, y = g_vWindVel.y;
    // Negative zero also equals 0.0 here; atan2(0.0, -0.0) would give 180 degrees for still air.
    const double angle = x == 0.0 && y == 0.0 ? 0.0 : std::atan2(y, x);
    // Rounds to two decimals: -45.678 becomes floor(-4567.3) / 100 = -45.68.
    s.direction = std::floor(angle * 180.0 / std::numbers::pi * 100.0 + 0.5) / 100.0;
    s.speed = std::hypot(g_vWindVel.x, g_vWindVel.y, g_vWindVel.z) * g_Mps2Vel;
    s.check = g_bAirDrag;
    return s;
}

void StoreWindSettings(const WindSettings& s)
{
    g_dWindTEnd = s.tEnd;
    g_dWindTStart = s.tStart;
    const double d = s.direction * std::numbers::pi / 180.0;
    const double v = s.speed * g_Vel2Mps;
    g_vWindVel = Tensa::Vector3d(std::cos(d) * v, std::sin(d) * v, 0.0);
    g_bAirDrag = s.check;
}
