/*
 * Computes one wheel's forces for a time step from its load, friction, velocity and the demanded
 * drive or brake force. It first finds the lateral and longitudinal forces separately, then cuts
 * them back to the friction circle of radius fz * mu in a way that depends on the wheel mode. From
 * the result it decides whether the wheel rolls, spins or locks, and last it sets the signs and
 * fades the forces out near standstill.
 */
#include "program/model/vehicle/DefaultTyreModel.h"

#include "program/model/vehicle/Car.h"
#include "zeichna/document/GeometryHelpers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// The constant the slip angle uses at zero forward speed, kept as it is.
constexpr double kQuarterTurn = 1.570796327;
constexpr double kAntiLockMinSpeed = 1.3888888888888888; // 5 km/h [m/s]
} // namespace

double MaxSlipAngleRad(const CarWheelData& data)
{
    const double alphaMax = data.maxSlipAngle > 0.01 ? data.maxSlipAngle : 0.01;
    return alphaMax * std::numbers::pi / 180.0;
}

double DefaultTyreSlipAngle(double vx, double vy, double steer)
{
    if (vx == 0.0) return vy > 0.0 ? steer - kQuarterTurn : steer + kQuarterTurn;
    return steer - MyAtan2(vy, vx);
}

void DefaultTyreForces(const TyreInput& in, CarWheelState& state)
{
    const double fmax = in.fz * in.mu;
    const bool drive = in.mode == WheelForceMode::Drive;
    const bool antiLock = in.mode == WheelForceMode::AntiLockBrake;
    bool limited = false;

    state.spin = 0.0;
    const double vLong = WheelLongVel(in.vx, in.vy, in.steer);
    const double vLat = WheelLatVel(in.vx, in.vy, in.steer);

    const double alpha = DefaultTyreSlipAngle(in.vx, in.vy, in.steer);

    // With a slip angle of 5 degrees and a maximum of 10, k is about 0.087 / 0.175 = 0.5. At a
    // load of 4000 N and mu 0.8 the side force is then about 2000 N; from k = 0.8 on it stays at
    // 3200 N.
    const double k = std::sin(alpha) / MaxSlipAngleRad(*in.data);
    const double lat = SignOf(k) * std::min(std::fabs(k), in.mu) * in.fz;

    double lon = std::min(in.demand, fmax);
    if (drive) {
        if (!in.driveForwards) lon = -lon;
    } else {
        lon = -SignOf(vLong) * lon;
    }
    if (in.demand > fmax) limited = true;

    double fx = lon, fy = lat;
    bool held = false;
    if (std::sqrt(lon * lon + lat * lat) > fmax) {
        limited = true;
        const double u = std::sqrt(in.vx * in.vx + in.vy * in.vy);
        // A driven wheel keeps its longitudinal force and the side force gets the rest: with fmax
        // 4000 and lon 3000, at most 2646 N.
        if (drive) {
            fx = lon;
            fy = SignOf(lat) * std::sqrt(std::max(fmax * fmax - lon * lon, 0.0));
        } else if (!antiLock || u <= kAntiLockMinSpeed) {
            // The share along the wheel of a full sliding force against the motion. If the brake
            // demand is smaller than that, the wheel does not lock and keeps lon; otherwise both
            // components follow the sliding direction.
            const double slide = u == 0.0 ? 0.0 : -fmax * vLong / u;
            if (std::fabs(slide) > std::fabs(lon)) {
                fx = lon;
                fy = SignOf(lat) * std::sqrt(std::max(fmax * fmax - lon * lon, 0.0));
            } else {
                fx = slide;
                fy = u == 0.0 ? 0.0 : -fmax * vLat / u;
            }
        } else if (!in.absUpdate) {
            // The controller holds its decision for a cycle.
            fx = state.fx;
            fy = state.fy;
            held = true;
        } else {
            // Anti-lock braking leaves room for the side force but keeps at least 60 % of the
            // brake force. With fmax 4000, lat 3000 and lon 4000, rest is 2646 and exceeds 2400,
            // so 2646 is used, capped by the sliding share w.
            const double rest = std::sqrt(std::fabs(fmax * fmax - lat * lat));
            const double l1 = SignOf(lon) * std::max(0.6 * std::fabs(lon), rest);
            const double w = u > 0.001 ? SignOf(l1) * fmax * std::fabs(vLong) / u : 0.0;
            fx = SignOf(l1) * std::min(std::fabs(l1), std::fabs(w));
            fy = SignOf(lat) * std::min(std::fabs(lat), std::sqrt(std::max(fmax * fmax - fx * fx, 0.0)));
        }
    }

    if (std::fabs(in.fz) >= 0.01) {
        const double r = in.radius > 0.01 ? in.radius : 0.01;
        const double omega0 = vLong / r;
        // Up to 95 % of the limit the wheel rolls with the ground. Above it a driven wheel turns
        // at twice that rate, while any other keeps spin 0 and its angle, which means it is
        // locked.
        if (std::fabs(fx) <= 0.95 * fmax) {
            state.spin = in.direction == -1.0 ? -omega0 : omega0;
            state.phi += state.spin * in.dt;
        } else if (drive) {
            state.spin = in.direction == -1.0 ? -2.0 * omega0 : 2.0 * omega0;
            state.phi += state.spin * in.dt;
        }
    }

    // Held forces already went through this step when they were stored; a second pass would fade
    // them again.
    if (!held) {
        fy = -SignOf(vLat) * std::fabs(fy);
        if (drive)
            fx = in.driveForwards ? std::fabs(fx) : -std::fabs(fx);
        else
            fx = -SignOf(vLong) * std::fabs(fx) * std::min(40.0 * std::fabs(vLong), 1.0);
        if (in.direction == -1.0 && !limited) fy = -fy;
        // The side force fades linearly below 0.05 m/s of lateral speed, as the braking force does
        // below 0.025 m/s. Without this a wheel at rest would flip between full forces of opposite
        // sign.
        fy *= std::min(20.0 * std::fabs(vLat), 1.0);
    }
    state.fx = fx;
    state.fy = fy;
}
