/*
 * Converts the RUROV3 record's values to what the pages show and back. One table gives factor,
 * decimals and limits per quantity, and both directions read it, so a value has to go out and come
 * back with the same unit factors. Showing multiplies, limits and then rounds; taking back limits
 * and then divides.
 */
#include "program/model/collision/Rurov3Units.h"

#include "kzvlib/KZVWinApp.h"
#include "program/core/AppHelpers.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "platform/tensa/Units.h"

#include <algorithm>

Rurov3UnitFactors Rurov3UnitFactors::Current()
{
    Rurov3UnitFactors u;
    u.mps2Vel = g_Mps2Vel;
    u.m2In = g_m2In;
    u.kg2Lb = g_kg2Lb;
    u.N2Lbf = g_N2Lbf;
    // Without an application object the joule factor keeps its default of 1.
    if (KZVLib::CKZVWinApp* app = AppObject()) u.J2Ftlb = app->GetJ2Ftlb();
    u.imperial = AppUnitWay() == 1;
    return u;
}

Rurov3Display Rurov3DisplayOf(Rurov3Quantity q, const Rurov3UnitFactors& u)
{
    switch (q) {
    // The record holds test speeds in km/h already, so the m/s factor is divided by the km/h one
    // and a metric display ends up with factor 1.
    case Rurov3Quantity::TestSpeed: return {u.mps2Vel / Tensa::kMsToKmh, 1};
    case Rurov3Quantity::Slope: return {u.imperial ? u.mps2Vel / u.m2In : u.mps2Vel / 100.0, 2};
    case Rurov3Quantity::StiffnessA: return {u.N2Lbf / u.m2In, 1};
    case Rurov3Quantity::StiffnessB: return {u.N2Lbf / u.m2In / u.m2In, 1};
    case Rurov3Quantity::StiffnessG: return {u.N2Lbf, 1};
    case Rurov3Quantity::TestLength: return {u.m2In, 3};
    case Rurov3Quantity::TestCrush: return {u.m2In, u.imperial ? 1 : 3};
    case Rurov3Quantity::TestMass: return {u.kg2Lb, 1};
    case Rurov3Quantity::Profile: return {u.m2In, 3, true, 0.0, 1000.0};
    case Rurov3Quantity::Energy: return {u.J2Ftlb, 0};
    case Rurov3Quantity::Speed: return {u.mps2Vel, 1};
    case Rurov3Quantity::Separation: return {u.mps2Vel, 2};
    case Rurov3Quantity::Restitution: return {1.0, 2};
    case Rurov3Quantity::Direction: return {1.0, -1, true, -45.0, 45.0};
    }
    return {};
}

namespace {

double Limit(const Rurov3Display& d, double shown)
{
    // The limits apply to the shown number, not the record's: a direction of 50 becomes 45 in
    // either direction of the conversion.
    return d.limited ? std::clamp(shown, d.low, d.high) : shown;
}

} // namespace

double Rurov3Shown(Rurov3Quantity q, double value, const Rurov3UnitFactors& units)
{
    const Rurov3Display d = Rurov3DisplayOf(q, units);
    const double shown = Limit(d, value * d.factor);
    return d.decimals < 0 ? shown : Round(shown, d.decimals);
}

double Rurov3Taken(Rurov3Quantity q, double shown, const Rurov3UnitFactors& units)
{
    const Rurov3Display d = Rurov3DisplayOf(q, units);
    return Limit(d, shown) / d.factor;
}

double Rurov3Exchange(Rurov3Quantity q, double& value, const Rurov3UnitFactors& units)
{
    const double shown = Rurov3Shown(q, value, units);
    // With 3.6 km/h per m/s, a separation speed of 10.123 m/s shows as 36.44 and is written back
    // as about 10.1222.
    value = Rurov3Taken(q, shown, units);
    return shown;
}

std::wstring Rurov3UnitText(Rurov3Quantity q, const Rurov3UnitFactors& u)
{
    switch (q) {
    case Rurov3Quantity::Slope: return u.imperial ? L"mph/in" : L"km/h / cm";
    case Rurov3Quantity::StiffnessA: return u.imperial ? L"lb/in" : L"N/m";
    case Rurov3Quantity::StiffnessB: return u.imperial ? L"lb/in^2" : L"N/m^2";
    case Rurov3Quantity::StiffnessG: return u.imperial ? L"lb" : L"N";
    case Rurov3Quantity::Energy: return u.imperial ? L"ft-lb" : L"J";
    case Rurov3Quantity::Direction: return L"deg";
    default: return {};
    }
}
