/*
 * Turns a wheel's motion, load and demand into tyre forces while integrating its spin. Each
 * sub-step derives slip and its direction from the current spin, asks the combined curve for the
 * force and its slope, and uses both to advance the spin that the next sub-step reads. Spin,
 * rotation angle, smoothed lateral slip velocity and combined slip stay in the wheel state between
 * calls, so the result depends on earlier calls as well as on the input.
 */
#include "program/model/vehicle/TMEasyTyreModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double kAntiLockMinSpeed = 1.3888888888888888; // 5 km/h [m/s]

// Blends a longitudinal value x and a lateral value y for a unit direction: 4000 and 3000 along
// (0.6, 0.8) give sqrt(2400² + 2400²), about 3394.
double Along(double x, double y, double ex, double ey)
{
    return std::sqrt((x * ex) * (x * ex) + (y * ey) * (y * ey));
}

double Quotient(double num, double den)
{
    return std::fabs(den) <= 1e-6 ? 0.0 : num / den;
}
} // namespace

TMEasyCurve TMEasyCurve::FromWheel(const CarWheelData& w)
{
    // The values are matched by position, so this order must follow the member order of
    // TMEasyCurve, lateral before longitudinal.
    return {w.fy0p, w.fyMax, w.fySlip, w.syMax, w.sySlip, w.fx0p, w.fxMax, w.fxSlip, w.sxMax, w.sxSlip};
}

TMEasyCurve TMEasyCurve::FromParams(const TMEasyParams& p, int i)
{
    return {p.fy0p[i], p.fyMax[i], p.fySlip[i], p.syMax[i], p.sySlip[i],
            p.fx0p[i], p.fxMax[i], p.fxSlip[i], p.sxMax[i], p.sxSlip[i]};
}

double TMEasyCombinedForce(const TMEasyCurve& c, double s, double fz, double mu, double ey, double ex, double* fx,
                           double* fy, double omega, double radius, double vLong, double vLat)
{
    // Forces scale with friction and load, slips with friction, slopes with load only.
    const double fm = Along(fz * mu * c.fxMax, fz * mu * c.fyMax, ex, ey);
    const double fs = Along(fz * mu * c.fxSlip, fz * mu * c.fySlip, ex, ey);
    const double df0 = Along(fz * c.fx0p, fz * c.fy0p, ex, ey);
    const double sm = Along(mu * c.sxMax, mu * c.syMax, ex, ey);
    const double ss = Along(mu * c.sxSlip, mu * c.sySlip, ex, ey);

    double f = 0.0;
    double slope = 0.0;
    if (!(sm < 1e-6 || fm <= 1e-6)) {
        if (s <= sm) {
            const double sigma = s / sm;
            // Starts with slope df0 and reaches fm at sm with slope 0. With df0 = 100000, sm = 0.1
            // and fm = 4000, slip 0.05 gives 5000 / 1.5, about 3333 N.
            f = std::fabs(Quotient(df0 * s, 1.0 + sigma * (sigma + df0 * sm / fm - 2.0)));
            const double h = fm * (sm - s) * (sm - s) + df0 * sm * sm * s;
            slope = Quotient(df0 * sm * sm * fm * fm * (sm * sm - s * s), h * h);
        } else if (s <= ss) {
            if (std::fabs(ss - sm) > 1e-6) {
                const double sigma = (s - sm) / (ss - sm);
                // A cubic blend with zero slope at both ends falls from fm to fs, so force and
                // slope join the neighbouring branches without a jump.
                f = std::fabs(fm - (fm - fs) * sigma * sigma * (3.0 - 2.0 * sigma));
                const double d = ss - sm;
                slope = Quotient(6.0 * (fs - fm) * (s - sm) * (ss - s), d * d * d);
            }
        } else {
            f = std::fabs(fs);
        }
    }
    *fx = f * ex;
    *fy = f * ey;

    const double k = omega * radius;
    const double l = std::sqrt((vLong - k) * (vLong - k) + vLat * vLat);
    double m = 0.0;
    if (std::fabs(k) > 1e-5 && std::fabs(l) > 1e-5)
        m = radius * (k - vLong) / (l * k) - l / (k * radius);
    else if (std::fabs(omega) > 0.001)
        m = -1.0 / omega;
    if (vLong < 0.0) m = -m;
    return m * slope * ex;
}

int TMEasySubSteps(double mass, double inertia)
{
    // A mass of 1500 with inertia 0.04 gives 37 sub-steps; with inertia 1 the quotient truncates
    // to 1 and the lower bound of 25 applies.
    const double n = std::min(std::trunc(mass / inertia / 1000.0), 50.0);
    return static_cast<int>(std::max(n, 25.0));
}

void TMEasyTyreForces(const TyreInput& in, CarWheelState& state, double& heldForce)
{
    const CarWheelData& data = *in.data;
    const bool drive = in.mode == WheelForceMode::Drive;
    const double inertia = data.inertia > 0.01 ? data.inertia : 0.01;
    const int steps = TMEasySubSteps(in.mass, inertia);
    const double h = in.dt / steps;
    const double vLong = WheelLongVel(in.vx, in.vy, in.steer);
    const double vLat = WheelLatVel(in.vx, in.vy, in.steer);
    const double r = in.radius;
    const double w = -r * h / inertia;
    const TMEasyCurve curve = TMEasyCurve::FromWheel(data);

    // Halves the gap to the new lateral velocity once per call, whatever dt is: from 0 towards 1
    // m/s it goes 0.5, 0.75. The sub-steps then hold it constant.
    state.slipVelY += 0.5 * (vLat - state.slipVelY);
    const double vsy = state.slipVelY;

    double torque = in.demand;
    if (in.mode == WheelForceMode::AntiLockBrake) {
        const double u = std::sqrt(in.vx * in.vx + in.vy * in.vy);
        // The slip is still that of the previous call here; the sub-steps overwrite it below.
        const bool slipping = state.slip >= data.syMax && u >= kAntiLockMinSpeed;
        if (in.absUpdate)
            heldForce = slipping ? SignOf(in.demand) * std::min(std::fabs(in.demand), in.fz * in.mu) * 0.6 : in.demand;
        // Between updates a slipping wheel keeps the held force: a demand of 3000 N with fz·mu =
        // 2500 N was held as 1500 N.
        torque = slipping ? heldForce : in.demand;
    }

    double& omega = state.spin;
    for (int k = 0; k < steps; ++k) {
        double vsx = vLong - omega * r;
        if (std::fabs(vsx) < 1e-4) vsx = 0.0;
        state.slipVelX = vsx;
        const double sign = drive ? (in.driveForwards ? 1.0 : -1.0) : (omega * r >= 0.0 ? -1.0 : 1.0);
        const double n = std::sqrt(vsx * vsx + vsy * vsy);
        // Without slip velocity the force is zero, but the slope is not, and it still needs a
        // direction.
        double ex = 0.7071, ey = 0.7071;
        if (n != 0.0) {
            ex = -vsx / n;
            ey = -vsy / n;
        }
        // The 0.1 bounds the slip of a slowly turning wheel; a wheel at rest reaches full slip at
        // 0.1 m/s.
        double s = omega * r != 0.0 ? n / (std::fabs(omega * r) + 0.1) : std::min(10.0 * n, 1.0);
        s = std::min(s, 1.0);
        state.slip = s;

        const double p =
            TMEasyCombinedForce(curve, s, in.fz, in.mu, ey, ex, &state.fx, &state.fy, omega, r, vLong, vLat);
        const double den = 1.0 - p * w;
        // w is negative, so a force that grows with spin makes den exceed 1 and shortens the step,
        // which damps the stiff tyre response.
        double dOmega = std::fabs(den) > 1e-6 ? (state.fx - sign * torque) * w / den : 0.0;
        omega += dOmega;

        if (drive) {
            // Limits drive spin to twice the rolling speed, but allows at least one turn per
            // second so that a standing vehicle can start.
            const double omegaMax = std::max(std::fabs(2.0 * vLong / r), 2.0 * std::numbers::pi);
            if (std::fabs(omega) > omegaMax) omega = SignOf(omega) * omegaMax;
        } else {
            // A brake never turns the wheel backwards.
            if (vLong > 0.0 && omega < 0.0) omega = dOmega = 0.001;
            // A small spin in the travel direction remains instead of zero, because the brake sign
            // above would treat zero as forward rolling.
            if (vLong < 0.0 && omega > 0.0) omega = dOmega = -0.001;
        }
        // Advances the angle by the mean of old and new spin: 10 rad/s after a change of 0.4
        // counts as 9.8.
        state.phi += (omega - dOmega / 2.0) * h;
    }
}
