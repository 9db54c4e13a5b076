/*
 * Holds the drive train's defaults and checks, builds its full-load torque curve and picks the
 * gear for a road speed. CalcTorqueCurve stretches a normalised shape over the engine's speed
 * range and scales it so that the rated power is met at the rated speed. CalcGearRpm validates the
 * data first and falls back to the full defaults if that fails, because its gear loop relies on a
 * valid gear count and usable ratios.
 */
#include "program/model/manoeuvres/CarEngineData.h"

#include "kzvlib/CLocaleText.h"
#include "program/model/vehicle/Car.h"
#include "platform/tensa/Units.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <numbers>

namespace {

// The normalised full-load torque from 0 to the maximum engine speed, twenty
// values per engine type, in two texts of ten numbers each.
constexpr const char* kFullLoadShapes[4][2] = {
    {"0.73 0.75 0.77 0.80 0.82 0.84 0.86 0.88 0.91 0.93", "0.94 0.97 0.98 0.99 1.00 0.98 0.96 0.92 0.89 0.84 "},
    {"0.30 0.31 0.35 0.37 0.41 0.46 0.50 0.55 0.63 0.72 ", "0.78 0.82 0.88 0.95 0.98 1.00 0.98 0.95 0.90 0.82"},
    {"0.89 0.92 0.94 0.96 0.98 0.99 0.99 1.00 0.99 0.98 ", "0.98 0.97 0.96 0.95 0.93 0.91 0.89 0.86 0.84 0.82 "},
    {"0.60 0.70 0.79 0.87 0.94 0.98 1.00 0.99 0.98 0.97", "0.95 0.92 0.88 0.87 0.86 0.85 0.82 0.78 0.73 0.65 "},
};

// Ten numbers of a text; missing ones read 0.
void ReadTen(const char* text, double* out)
{
    // The C locale keeps the point as decimal separator whatever the user's settings. Reading
    // stops at the first text that is no number, where strtod_l leaves end at p.
    const char* p = text;
    int k = 0;
    for (; k < 10; ++k) {
        char* end = nullptr;
        const double v = strtod_l(p, &end, KZVLib::CLocale());
        if (end == p) break;
        out[k] = v;
        p = end;
    }
    for (; k < 10; ++k) out[k] = 0.0;
}

// PS taken as 736 W.
constexpr double kWattPerPS = 736.0;
// The torque [N·m] times the engine speed [1/min] that gives one PS.
constexpr double kTorqueRpmPerPS = 7025.9;

} // namespace

void CarEngineData::SetDefaults()
{
    power = 102.0;
    maxSpeed = 188.0;
    torqueScale = 150.0;
    ratedRpm = 5500;
    shiftUpRpm = 6600;
    maxRpm = 6600;
    std::fill(std::begin(ratio), std::end(ratio), 1.0);
    ratio[0] = 3.38;
    ratio[1] = 4.23;
    ratio[2] = 2.52;
    ratio[3] = 1.66;
    ratio[4] = 1.22;
    std::fill(std::begin(curve), std::end(curve), 10.0);
    engineType = 0;
    gearCount = 5;
    gear = 1;
    reserved = 1.0;
    shifting = 0;
    shiftStart = 0.0;
    airK = power / (maxSpeed * maxSpeed * maxSpeed);
    frontShare = 0.0;
    efficiency = 1.0;
    // Comes last because it needs the power, both engine speeds and the engine type; it also
    // replaces torqueScale.
    CalcTorqueCurve();
}

bool CarEngineData::Validate()
{
    bool ok = true;
    if (gearCount < 1 || gearCount > 16) {
        gearCount = 5;
        ok = false;
    }
    if (maxRpm < 1000 || maxRpm > 20000) {
        maxRpm = 6600;
        ok = false;
    }
    // The ranges of floating-point values are tested in negated form so that NaN fails them too.
    if (!(power >= 1.0 && power <= 1000.0)) {
        power = 102.0;
        ok = false;
    }
    if (ratedRpm < 1000 || ratedRpm > 20000) {
        ratedRpm = 5500;
        ok = false;
    }
    if (!(maxSpeed >= 20.0 && maxSpeed <= 500.0)) {
        maxSpeed = 200.0;
        ok = false;
    }
    if (!(std::fabs(ratio[0]) >= 0.1)) {
        ratio[0] = 3.38;
        ok = false;
    }
    bool gearsOk = true;
    for (int g = 1; g <= gearCount; ++g)
        if (!(std::fabs(ratio[g]) >= 0.1)) gearsOk = false;
    if (!gearsOk) {
        const double gears[6] = {4.23, 2.52, 1.66, 1.22, 1.0, 1.0};
        std::copy(std::begin(gears), std::end(gears), ratio + 1);
        ok = false;
    }
    // The corrections from here on leave ok as it is, so they do not make CalcGearRpm throw away
    // the whole drive train.
    for (int g = gearCount + 1; g <= 6; ++g) ratio[g] = 1.0;
    if (!(efficiency > 0.0 && efficiency <= 1.0)) efficiency = 1.0;
    maxRpm = std::max(maxRpm, ratedRpm);
    return ok;
}

void CarEngineData::CalcTorqueCurve()
{
    if (engineType > 3 || engineType < 0) engineType = 0;
    if (ratedRpm == 0) return;
    double shape[20];
    ReadTen(kFullLoadShapes[engineType][0], shape);
    ReadTen(kFullLoadShapes[engineType][1], shape + 10);
    // The speed range in steps of 500 1/min, rounded: 6600 gives 13, so points 0 to 13 are filled.
    const int n = static_cast<int>(std::clamp(maxRpm / 500.0 + 0.5, -1.0, 1000.0));
    if (n == 0) return;
    const int h = std::clamp(n, 1, 39);
    // The torque at rated power: 102 PS at 5500 1/min gives about 130.3 N·m.
    double g = power / ratedRpm * kTorqueRpmPerPS;
    for (int i = 0; i <= h; ++i) {
        const double x = static_cast<double>(i) / h * 20.0;
        const int lo = std::min(static_cast<int>(x), 19);
        const int hi = std::min(static_cast<int>(x + 1.0), 19);
        curve[i] = shape[lo] + (shape[hi] - shape[lo]) * (x - lo);
    }
    // The rated speed may lie beyond the filled points; the index stays in the table.
    const int j = std::clamp(ratedRpm / 500, 0, kEngineCurvePoints - 2);
    // The curve still holds the unscaled shape here. With the defaults s is about 0.923, which
    // raises g to about 141.2 N·m, so the scaled curve passes through the rated torque.
    const double s = curve[j] + (curve[j + 1] - curve[j]) * (ratedRpm - 500.0 * j) / 500.0;
    if (std::fabs(s) > 1e-4) g /= s;
    for (int i = 0; i <= h; ++i) curve[i] *= g;
    torqueScale = g;
    std::fill(curve + h + 1, std::end(curve), 0.0);
}

double CarEngineData::TorqueAt(double rpm) const
{
    // The limit of 20500 1/min keeps j + 1 inside the table; NaN also answers 0.
    if (!(rpm >= 0.0 && rpm < 500.0 * (kEngineCurvePoints - 1))) return 0.0;
    const int j = static_cast<int>(rpm / 500.0);
    return curve[j] + (curve[j + 1] - curve[j]) * (rpm - 500.0 * j) / 500.0;
}

int32_t EngineRpm(double v, double radius, double finalDrive, double gearRatio)
{
    const double rpm = v / (2.0 * std::numbers::pi * radius) * finalDrive * gearRatio * 60.0;
    // Tested before the clamp, which would let NaN through; it arises when speed and radius are
    // both 0.
    if (std::isnan(rpm)) return 0;
    // Held in the 32-bit range before it becomes an integer.
    return static_cast<int32_t>(std::clamp(rpm, -2147483520.0, 2147483520.0));
}

int32_t CarEngineData::CalcGearRpm(int vehicle, double v)
{
    if (!Validate()) SetDefaults();
    if (std::fabs(maxSpeed) > 0.01) {
        // Drag takes up the whole rated power at top speed: 102 PS and 188 km/h give an airK of
        // about 0.527.
        const double vmax = maxSpeed / Tensa::kMsToKmh;
        airK = power / (vmax * vmax * vmax) * kWattPerPS;
    }
    shifting = 0;
    gear = 0;
    double r = 0.0;
    if (IsCarIndex(vehicle)) r = g_Cars[vehicle].m_dTireRadius[std::fabs(frontShare) < 0.1 ? 1 : 0];
    if (!(r > 1e-6)) r = 1e-6;
    int32_t rpm = 0;
    // Shifts up until the engine speed is below shiftUpRpm or the last gear is reached. With the
    // default ratios, 20 m/s and a radius of 0.3 m, first gear gives about 9102 1/min and second
    // 5422, so second is taken.
    do {
        ++gear;
        rpm = EngineRpm(v, r, ratio[0], ratio[gear]);
    } while (!(rpm < shiftUpRpm || gear >= gearCount));
    return rpm;
}
