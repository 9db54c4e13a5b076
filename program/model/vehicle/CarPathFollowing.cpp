/*
 * Supplies the geometry for following a path and for picking vehicles with a point. Path steering
 * turns the follow offset into world axes with CalcFollowPoint, finds the nearest path point and
 * heading with FindNstInterPoint, and can feed the deviation to the PID controller. PickCarAt
 * tests vehicles at their start or target positions and lets a nearer multibody subsystem win.
 */
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarPicking.h"
#include "program/model/vehicle/RunResultsLink.h"
#include "program/model/vehicle/SimHelpers.h"
#include "program/model/vehicle/ModelServices.h"

#include <cmath>
#include <numbers>

bool CarTrackParams::IsActive(double t) const
{
    double collision = 0.0;
    // The first collision ends path following even inside the time window, but a time exactly at
    // the collision still counts as active.
    if (endAtCollision && RunResults().FirstCollisionTime(collision) && t > collision) return false;
    return tStart <= t && t <= tEnd;
}

double CPIDCtrl::Step(double e, double t)
{
    const double dt = t - lastTime;
    // Trapezoidal rule: errors 1 and then 3 over 0.1 add 0.2 to the integral, and the derivative
    // is 20. Both depend on the stored last error and time, so these may be replaced only after
    // the output is formed.
    integral += (lastError + e) / 2 * dt;
    double out = coeff[1] * integral + coeff[0] * e;
    // Two steps at one time give no derivative.
    if (std::fabs(dt) >= 1e-5) out += coeff[2] * (e - lastError) / dt;
    lastError = e;
    lastTime = t;
    return out;
}

void CCar::CalcFollowPoint(Tensa::Vector2d& out) const
{
    const double psi = m_DynParams.GetPhi().z;
    const double c = std::cos(psi), s = std::sin(psi);
    // An offset from the centre of gravity in world axes, not a position. At a heading of 90
    // degrees, (2, 0) becomes (0, 2).
    out.Set(m_TrackParams.x * c - m_TrackParams.y * s, m_TrackParams.x * s + m_TrackParams.y * c);
}

int CCar::FindNstInterPoint(const Tensa::Vector2d& q, Tensa::Vector2d& point, double* heading) const
{
    // The queries work on the follow path as cached: build it when empty.
    m_Path.GetFollowPathPoints();
    const int result = m_Path.GetNearestPoint(q, &point, heading, nullptr);
    if (heading) {
        constexpr double pi = std::numbers::pi;
        // Heading 180 degrees against a path heading of 10 gives c 170, so the path heading
        // becomes -170 and differs from the vehicle's by 10 degrees modulo a full turn.
        double c = std::fabs(m_DynParams.GetPhi().z - *heading);
        while (c > 2 * pi) c -= 2 * pi;
        // A vehicle pointing against the path follows it backwards.
        if (pi / 2 < c && c < 3 * pi / 2) *heading -= pi;
    }
    return result;
}

// With s 1 the follow point lands where the centre of gravity was; s -1 undoes that while the
// heading is unchanged.
void ShiftCarByFollowOffset(int i, double s)
{
    if (!IsCarIndex(i)) return;
    CCar& car = g_Cars[i];
    Tensa::Vector2d offset;
    car.CalcFollowPoint(offset);
    const Tensa::Vector3d& pos = car.GetCOGPos();
    car.GetDynParams().SetPosXY(pos.x - s * offset.x, pos.y - s * offset.y);
}

int PickCarAt(Tensa::Vector2f q, int n, double& distance, int& kind, int* subsystem)
{
    double best = 1e30;
    int result = -1;
    for (int i = 0; i < g_nCars && i < kMaxCars; ++i) {
        const CCar& car = g_Cars[i];
        if (!car.IsActive()) continue;
        Tensa::Vector2f points[5];
        Tensa::Vector3d local;
        if (n == 0) {
            if (!car.CarInStartPos()) continue;
            car.MyCalcCarBody_(points);
            local =
                car.GetDynParams().GetWorldToLocalTransform().Transform(Tensa::Vector3d(q.x, q.y, car.GetCOGPos().z));
        } else {
            Tensa::Vector3d target;
            Tensa::Vector3d phi;
            // n is the kind of the target (1 rest, 2 and 4 to 12 intermediate);
            // one not yet valid stands at the entered start, where dragging it
            // makes it valid.
            car.GetTargetPos(target, phi, n, 0);
            const double pos[2] = {target.x, target.y};
            float corners[10];
            if (!CalcCarBodyCorners(static_cast<unsigned>(i), pos, phi.z, corners)) continue;
            for (int k = 0; k < 5; ++k) points[k] = {corners[2 * k], corners[2 * k + 1]};
            Tensa::Matrix3d rot;
            rot.RotZYX(phi.x, phi.y, phi.z);
            local = rot.TransposeTimes(Tensa::Vector3d(q.x - target.x, q.y - target.y, 0.0 - target.z));
        }
        // q may lie within the body rectangle enlarged by 1.25 about the centre of gravity.
        if (!car.IsPointInRect(0.8 * local.x, 0.8 * local.y)) continue;
        for (int k = 0; k < 5; ++k) {
            const double d = std::hypot(static_cast<double>(q.x - points[k].x), static_cast<double>(q.y - points[k].y));
            if (d < best) {
                best = d;
                result = i;
                kind = k == 4 ? 1 : 0;
            }
        }
    }
    distance = best;
    if (subsystem) {
        *subsystem = -1;
        double d = 0.0;
        int element = 0, found = -1;
        // A nearer subsystem replaces the vehicle hit: the return value is then -1 and the hit is
        // reported through subsystem, so callers must look at both.
        if (GetModelServices().NearestMultibodySubsystem(q, d, element, found) && d < best) {
            distance = d;
            kind = element;
            *subsystem = found;
            return -1;
        }
    }
    return best > 20.0 ? -1 : result;
}
