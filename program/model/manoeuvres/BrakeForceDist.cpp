/*
 * Builds the two-piece rear brake line from the vehicle's geometry and the profile's margins, and
 * reads it at a given braking ratio. Init has to run before GetValRear gives anything but 0.
 */
#include "program/model/manoeuvres/BrakeForceDist.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/Profile.h"

#include <cmath>

namespace {

double ProfileNumber(const wchar_t* key, const wchar_t* def)
{
    return KZVLib::LeadingDouble(fw::AppProfile().GetString(L"PARAMETERS", key, def));
}

} // namespace

bool BrakeForceDist::IsValid() const
{
    return !(std::fabs(k1) < 1e-5 && std::fabs(z0) < 1e-5 && std::fabs(k2) < 1e-5);
}

void BrakeForceDist::Init(double a, double h, double l)
{
    const double wheelbase = l > 0.01 ? l : 0.01;
    const double p1 = ProfileNumber(L"PRO1", L"0.05");
    const double p2 = ProfileNumber(L"PRO2", L"0.1");
    double knee = ProfileNumber(L"Z0", L"0.5");
    // A knee at 0 or at 1 and beyond would divide by zero or reverse the polyline.
    if (!(knee > 0.0 && knee < 1.0)) knee = 0.5;
    // For a = 1.2, h = 0.5, l = 2.5 and the defaults, r0 = 0.1805 and r1 = 0.252, so k1 = 0.361
    // and k2 = 0.143.
    const double r0 = (a - knee * h) * knee / wheelbase * (1.0 - p1);
    const double r1 = (a - h) / wheelbase * (1.0 - p2);
    k1 = r0 / knee;
    k2 = (r1 - r0) / (1.0 - knee);
    z0 = knee;
}

double BrakeForceDist::GetValRear(double z) const
{
    if (z < z0) return k1 * z;
    return z0 * k1 + (z - z0) * k2;
}
