#include "platform/tensa/Angle.h"

#include <cmath>

namespace Tensa {

namespace {

template <class T>
T Periodic(T x, T period)
{
    if (!(period > 0)) return x;
    if (x >= 0 && x < period) return x;
    T r = std::fmod(x, period);
    if (r < 0) r += period;
    // A tiny negative remainder plus the period can round to the period itself.
    if (r >= period) r = 0;
    return r;
}

constexpr double kTwoPi = 6.283185307179586;

} // namespace

double AdjustAngle(double angle)
{
    return Periodic(angle, kTwoPi);
}
float AdjustAngle(float angle)
{
    return Periodic(angle, static_cast<float>(kTwoPi));
}
double AdjustPeriodic(double x, double period)
{
    return Periodic(x, period);
}
float AdjustPeriodic(float x, float period)
{
    return Periodic(x, period);
}

} // namespace Tensa
