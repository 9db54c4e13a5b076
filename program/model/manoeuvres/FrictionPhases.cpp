/*
 * Converts between two coefficients kept in a phase and the wet-road decelerations at 20 and 80
 * km/h, and works out a car's mean friction deceleration. LoadWetFrictionDecels puts its results
 * in two globals, so the last phase loaded determines them.
 */
#include "program/model/manoeuvres/FrictionPhases.h"

#include "program/model/manoeuvres/NewSeq50.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "platform/tensa/Units.h"

#include <cmath>

double g_WetFrictionDecel20 = 0.0;
double g_WetFrictionDecel80 = 0.0;

namespace {

constexpr double kG = 9.81;
constexpr double kSpeed20 = 20.0 / Tensa::kMsToKmh; // [m/s]
constexpr double kSpeed80 = 80.0 / Tensa::kMsToKmh;

} // namespace

double WetFrictionDecel(double c, double d, double v)
{
    return 2.0 * c / (d * std::pow(v, std::fabs(2.0 - d)));
}

void LoadWetFrictionDecels(const CNewSeq50& phase)
{
    double c = phase.GetLocalWerte(1);
    double d = phase.GetLocalWerte(2);
    // A zero in either one replaces both, since they belong together and WetFrictionDecel divides
    // by d.
    if (c == 0.0 || d == 0.0) {
        c = kWetFrictionDefaultC;
        d = kWetFrictionDefaultD;
    }
    g_WetFrictionDecel20 = WetFrictionDecel(c, d, kSpeed20);
    g_WetFrictionDecel80 = WetFrictionDecel(c, d, kSpeed80);
}

void StoreWetFrictionPhase(CNewSeq50* phase, double a20, double a80)
{
    if (!phase) return;
    phase->SetLocalWerte(0, -1.0);
    // The speeds differ by a factor of 4, so a20 / a80 = 4^(d - 2): 8 and 4 give d = 2.5. Both
    // must be positive, and WetFrictionDecel returns the same pair when a20 is not below a80.
    const double d = 2.0 - std::log(a20 / a80) / std::log(0.25);
    const double c = d * a20 * 0.5 * std::pow(kSpeed20, d - 2.0);
    phase->SetLocalWerte(2, d);
    phase->SetLocalWerte(1, c);
}

// Weights each wheel's friction by its static load: 3000 at 0.8 and 1000 at 0.4 give 0.7 * 9.81 =
// 6.867. A total load near zero gives 0 instead of a division.
double CCar::CalcReibMeanAcc()
{
    double loads = 0.0;
    double weighted = 0.0;
    for (int i = 0; i < WheelCount(); ++i) {
        loads += m_dStaticLoad[i];
        weighted += m_Sim.mu[i] * m_dStaticLoad[i];
    }
    if (std::fabs(loads) < 1e-6) return 0.0;
    return kG * weighted / loads;
}
