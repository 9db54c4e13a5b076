/*
 * Places a vehicle at its start or target, turns the front axle of a type 6 trailer towards the
 * hitch, and derives or changes the direction and speed of the start velocity. Angles are in
 * radians, positions and velocities in world axes.
 */
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "zeichna/document/GeometryHelpers.h"

#include <cmath>
#include <numbers>

// A nonzero mode is taken as the target kind and changes its slot 0 alone; mode 0 moves the start
// and drags the unused targets along.
void CCar::SetupPosValues(const Tensa::Vector3d& pos, const Tensa::Vector3d& phi, int mode)
{
    if (mode != 0) {
        SetTargetPos(pos, phi, mode, 0);
        return;
    }
    // Targets not yet in use stay where the start is, still not valid.
    auto follow = [&](int kind, int slot) {
        if (IsTargetPosValid(kind, slot)) return;
        SetTargetPos(pos, phi, kind, slot);
        ValidateTargetPos(0, kind, slot);
    };
    follow(kTargetRest, 0);
    for (int slot = 0; slot < kCarInterTargets; ++slot) follow(kTargetIntermediate, slot);
    m_AxleData.startPos.x = pos.x;
    m_AxleData.startPos.y = pos.y;
    m_DynParams.SetPos(pos);
    m_DynParams.SetPhi(phi);
}

// The pair may come in either order: a is the trailer if its link names b, otherwise b is.
void AlignTrailer(int16_t a, int16_t b)
{
    if (a == -1 || b == -1 || !IsCarIndex(a) || !IsCarIndex(b) || a == b) return;
    const bool bTowsA = g_Cars[a].m_nTowingVehicle == b;
    const CCar& towing = g_Cars[bTowsA ? b : a];
    CCar& trailer = g_Cars[bTowsA ? a : b];
    if (trailer.m_nType != 6) return;

    constexpr double quarter = std::numbers::pi / 2;
    const double psiT = towing.GetOrient().z;
    const double psiR = trailer.GetOrient().z;
    // The hitch on the towing vehicle and the turntable point on the trailer, in the ground plane.
    const double along = towing.m_dWheelX[1] + towing.m_dFrontOverhang - towing.m_dLength - trailer.m_dHitchOverhang;
    const double across = trailer.m_dHitchLateral;
    const Tensa::Vector3d& pT = towing.GetCOGPos();
    const double cx = pT.x + along * std::cos(psiT) + across * std::cos(psiT + quarter);
    const double cy = pT.y + along * std::sin(psiT) + across * std::sin(psiT + quarter);
    const Tensa::Vector3d& pR = trailer.GetCOGPos();
    const double qx = pR.x + trailer.m_dWheelX[1] * std::cos(psiR) + trailer.m_dEyeLateral * std::cos(psiR + quarter);
    const double qy = pR.y + trailer.m_dWheelX[1] * std::sin(psiR) + trailer.m_dEyeLateral * std::sin(psiR + quarter);

    const double dx = cx - qx;
    const double dy = cy - qy;
    if (dx == 0.0 || dy == 0.0) return;
    // Direction from turntable to hitch, relative to the trailer's heading: with dx = dy = 2 and
    // heading 0 the axle turns by pi/4.
    const double angle = MyAtan2(dy, dx) - psiR;
    trailer.m_dInitSteer = angle;
    trailer.m_Sim.steer[0] = angle;
    trailer.m_Sim.steer[1] = angle;
}

Tensa::Vector2d CCar::StartHeading() const
{
    const Tensa::Vector3d& v = m_AxleData.startVel;
    const double angle = std::atan2(v.y, v.x);
    return Tensa::Vector2d(std::cos(angle), std::sin(angle));
}

// The floor drops the sign: with floor 0.1, -0.05 becomes +0.1, while -5 stays and reverses the
// direction. rest must be above 0, or a zero velocity would be divided by its zero length.
void CCar::SetStartSpeedAlong(double speedMs, double floor, double rest)
{
    const double speed = std::fabs(speedMs) < floor ? floor : speedMs;
    Tensa::Vector3d& v = m_AxleData.startVel;
    const double length = v.Length();
    const Tensa::Vector3d direction = length < rest ? Tensa::Vector3d(1, 0, 0) : v / length;
    v = direction * speed;
}

// Keeps the ground speed and leaves z alone: (3, 4, 1) at angle 0 becomes (5, 0, 1).
void SetVelocityAngle(Tensa::Vector3d& v, double angle)
{
    const double speed = std::sqrt(v.x * v.x + v.y * v.y);
    v.x = std::cos(angle) * speed;
    v.y = std::sin(angle) * speed;
}

void SetVelocityAngle(CarAxleData& startValues, double angle)
{
    SetVelocityAngle(startValues.startVel, angle);
}
