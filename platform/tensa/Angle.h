#pragma once
// Angle reduction.

namespace Tensa {

// The equivalent angle in [0, 2·pi); an angle already in that range is returned
// unchanged, so applying it twice changes nothing.
double AdjustAngle(double angle);
float AdjustAngle(float angle);

// x reduced by whole periods into [0, period); x unchanged for a period that is not positive.
double AdjustPeriodic(double x, double period);
float AdjustPeriodic(float x, float period);

} // namespace Tensa
