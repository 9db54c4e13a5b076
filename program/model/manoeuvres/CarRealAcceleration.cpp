#include "program/core/AppHelpers.h"
#include "program/model/vehicle/Car.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The engine speed last shown in the status bar; one for the whole program.
int32_t g_nLastShownRpm = 0;

// The status text of string 1650 with the gear and the engine speed put in
// for its first two integer conversions; nothing else of the text is read as a format.
std::wstring GearText(int gear, int rpm)
{
    const std::wstring format = LoadAppString(1650);
    const int numbers[2] = {gear, rpm};
    int used = 0;
    std::wstring out;
    for (size_t k = 0; k < format.size(); ++k) {
        if (format[k] == L'%' && used < 2 && k + 1 < format.size()) {
            size_t e = k + 1;
            if (format[e] == L'l') ++e;
            if (e < format.size() && (format[e] == L'd' || format[e] == L'i')) {
                out += std::to_wstring(numbers[used++]);
                k = e;
                continue;
            }
        }
        out += format[k];
    }
    return out;
}

} // namespace

void CCar::CalcRealAcceleration(double v, double pedal, double shiftTime, int upRpm, int downRpm, double* levels)
{
    CarEngineData& e = m_Engine;
    const int wheels = WheelCount();
    for (int i = 0; i < wheels; ++i) {
        // A wheel without load takes no force.
        const double load = m_dStaticLoad[i];
        levels[i] = (g_bAirDrag || !(load > 0.0)) ? 0.0 : -e.airK * v * v / wheels / load;
    }
    if (e.shifting) {
        if (shiftTime > std::fabs(m_dLocalTime - e.shiftStart)) return;
        e.shifting = 0;
        StoreSeqLine(0);
    }
    const double r = m_dTireRadius[std::fabs(e.frontShare) < 0.1 ? 1 : 0];
    if (std::fabs(r) < 1e-4) return;
    e.gear = std::clamp(e.gear, 1, kEngineRatios - 1);
    const int32_t rpm = std::max<int32_t>(1000, EngineRpm(v, r, e.ratio[0], e.ratio[e.gear]));
    if (rpm >= upRpm && e.gear != e.gearCount && e.gear < kEngineRatios - 1) {
        ++e.gear;
        e.shifting = 1;
        e.shiftStart = m_dLocalTime;
        StoreSeqLine(0);
    } else if (rpm < downRpm && e.gear != 1) {
        --e.gear;
        e.shifting = 1;
        e.shiftStart = m_dLocalTime;
        StoreSeqLine(0);
    } else {
        if (rpm >= e.maxRpm) return;
        const double force = e.TorqueAt(rpm) * e.ratio[0] * e.ratio[e.gear] / r * pedal * e.efficiency;
        for (int i = 0; i < wheels; ++i) {
            const double load = m_dStaticLoad[i];
            if (!(load > 0.0)) continue;
            if (i < 2)
                levels[i] += force * e.frontShare * 0.5 / load;
            else
                levels[i] += force * (1.0 - e.frontShare) * (wheels > 4 ? 0.25 : 0.5) / load;
        }
    }
    if (std::abs(static_cast<int64_t>(rpm) - g_nLastShownRpm) > 10) {
        ShowAppMessage(GearText(e.gear, rpm), false);
        g_nLastShownRpm = rpm;
    }
}
