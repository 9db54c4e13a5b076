/*
 * Solves one stopping-distance equation, s = v0·tr + v0·ts/2 − A·ts²/8 + v0²/(2A), for the
 * deceleration, the initial speed, the reaction time and the distance itself. The speed left at
 * the danger point is found separately, by picking the braking phase in which that point lies.
 */
#include "program/model/kinematics/StopKinematics.h"

#include <cmath>

namespace {

double DecelerationToStop(const StopKinematicsInput& in, bool zeroDistanceGivesNoDeceleration)
{
    const double ts = in.ts, v0 = in.v0, tr = in.tr, s = in.s;
    if (zeroDistanceGivesNoDeceleration && s == 0) return 0;
    if (ts != 0) {
        // d equals (2s − 2·v0·tr − v0·ts)² + (v0·ts)², so apart from rounding it is zero only when
        // v0 and s both are.
        const double d =
            (4 * tr * tr + 4 * tr * ts + 2 * ts * ts) * v0 * v0 - 8 * v0 * tr * s - 4 * v0 * ts * s + 4 * s * s;
        if (d <= 0) return 0;
        // The larger root of ts²·a² + (8s − 8·v0·tr − 4·v0·ts)·a − 4·v0² = 0.
        return (2 * std::sqrt(d) + 2 * v0 * ts + 4 * v0 * tr - 4 * s) / (ts * ts);
    }
    // Without a threshold phase the equation is linear: v0 = 20, tr = 1, s = 60 give l = −80 and
    // 400 / 80 = 5 m/s².
    const double l = 2 * v0 * tr - 2 * s;
    return l == 0 ? 0 : -v0 * v0 / l;
}

// Speed at s of a vehicle starting at the permitted speed; the roots take
// magnitudes so that no input fails.
double SpeedAtDangerPoint(const StopKinematicsInput& in, double A)
{
    const double v0p = in.v0p, tr = in.tr, ts = in.ts, s = in.s;
    if (A <= 0.001 || s < v0p * tr) return v0p;
    double x = s - v0p * tr;
    const double r = v0p * ts - A * ts * ts / 4;
    double f = v0p;
    double d = A / 2;
    // Beyond the threshold distance r, full braking starts from the reduced speed and only the
    // rest of x counts.
    if (s > r + v0p * tr) {
        f = v0p - A * ts / 2;
        d = A;
        x -= r;
    }
    // Time to cover x: v0p = 20, tr = 1, ts = 0, A = 5, s = 50 leave x = 30, tau = 2 and 10 m/s.
    const double tau = (f - std::sqrt(std::fabs(f * f - 2 * d * x))) / d;
    if (tau < 0 || f < std::sqrt(std::fabs(2 * d * x))) return 0;
    return f - tau * d;
}

} // namespace

StopKinematicsResult ComputeStopKinematics(const StopKinematicsInput& in, bool zeroDistanceGivesNoDeceleration)
{
    const double ts = in.ts, v0 = in.v0, tr = in.tr, s = in.s;
    const double A = std::fabs(in.a);
    StopKinematicsResult r;
    r.av = DecelerationToStop(in, zeroDistanceGivesNoDeceleration);

    const double l = (2 * tr * tr + 2 * tr * ts + ts * ts) * A + 4 * s;
    // Positive root for v0: A = 5, tr = 1, ts = 0, s = 60 give l = 250 and 5·(5 − 1) = 20 m/s.
    if (A != 0 && l != 0) r.vv = A * (0.5 * std::sqrt(2 * l / A) - (ts / 2 + tr));

    if (A != 0 && v0 != 0) r.trv = -(v0 * ts / 2 - A * ts * ts / 8 + v0 * v0 / (2 * A) - s) / v0;

    if (A != 0) r.sv = v0 * ts / 2 + v0 * tr - A * ts * ts / 8 + v0 * v0 / (2 * A);

    r.v1p = SpeedAtDangerPoint(in, A);
    return r;
}

int CalcStopKinematics(double ts, double v0, double tr, double s, double a, double v0p, double& av, double& trv,
                       double& vv, double& sv, double& v1p)
{
    // The braces fill the input by position, so its field order must match.
    const StopKinematicsResult r = ComputeStopKinematics({ts, v0, tr, s, a, v0p}, true);
    av = r.av;
    trv = r.trv;
    vv = r.vv;
    sv = r.sv;
    v1p = r.v1p;
    return 1;
}
