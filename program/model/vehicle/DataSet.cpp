/*
 * Resets, orients and blends the stored steps of a vehicle's history. The Euler angles in phi are
 * the source of a record's orientation, and the quaternion is a cache made from them on demand.
 * Interpolate goes the other way: it blends the quaternions and then writes the angles back, so
 * both forms agree in the result.
 */
#include "program/model/vehicle/DataSet.h"

#include "platform/tensa/Matrix3.h"
#include "program/model/vehicle/NormalizeArcNear.h"

#include <algorithm>

int16_t g_bPhaseBoundary = 0;

// The links are zeroed too, so a record still in a list must be unlinked first. The serial
// survives, because assigning it copies nothing.
void CDataSet::Clear()
{
    static const CDataSet zero;
    *this = zero;
}

// Code that changes phi must also set quatValid to 0, or GetQuat goes on returning the old
// orientation.
void CDataSet::UpdateQuat() const
{
    Tensa::Matrix3d m;
    m.RotZYX(phi.x, phi.y, phi.z);
    quat.Set(m);
    quatValid = 1;
}

Tensa::AffineTransformation3d CDataSet::GetLocalToWorld() const
{
    Tensa::Matrix3d m;
    m.RotZYX(phi.x, phi.y, phi.z);
    return Tensa::AffineTransformation3d(m, pos);
}

Tensa::AffineTransformation3d CDataSet::GetWorldToLocal() const
{
    Tensa::AffineTransformation3d t = GetLocalToWorld();
    t.InvertOrthonormal();
    return t;
}

namespace {

double Blend(double a, double b, double f)
{
    return (1.0 - f) * a + f * b;
}

Tensa::Vector3d Blend(const Tensa::Vector3d& a, const Tensa::Vector3d& b, double f)
{
    return {Blend(a.x, b.x, f), Blend(a.y, b.y, f), Blend(a.z, b.z, f)};
}

} // namespace

void CDataSet::Interpolate(CDataSet& out, const CDataSet& a, const CDataSet& b, double f)
{
    // Wheel count and force mode are discrete and come from a, even when f is close to 1.
    out.wheels = a.wheels;
    out.forceMode = a.forceMode;

    out.time = Blend(a.time, b.time, f);
    out.way = Blend(a.way, b.way, f);
    out.dissEnergy = Blend(a.dissEnergy, b.dissEnergy, f);
    out.ees = Blend(a.ees, b.ees, f);
    out.pos = Blend(a.pos, b.pos, f);
    out.vel = Blend(a.vel, b.vel, f);
    out.avel = Blend(a.avel, b.avel, f);
    out.acc = Blend(a.acc, b.acc, f);
    out.aacc = Blend(a.aacc, b.aacc, f);
    // Wheel entries of out at or above this count keep what they held before.
    const int wheels = std::clamp(out.wheels, 0, kDataSetWheels);
    for (int i = 0; i < wheels; ++i) {
        out.level[i] = Blend(a.level[i], b.level[i], f);
        out.mu[i] = Blend(a.mu[i], b.mu[i], f);
        const CarWheelState& wa = a.wheelState[i];
        const CarWheelState& wb = b.wheelState[i];
        CarWheelState& w = out.wheelState[i];
        w.travel = Blend(wa.travel, wb.travel, f);
        w.fy = Blend(wa.fy, wb.fy, f);
        w.fx = Blend(wa.fx, wb.fx, f);
        w.fz = Blend(wa.fz, wb.fz, f);
        w.slipVelX = Blend(wa.slipVelX, wb.slipVelX, f);
        w.slipVelY = Blend(wa.slipVelY, wb.slipVelY, f);
        w.slip = Blend(wa.slip, wb.slip, f);
        w.spin = Blend(wa.spin, wb.spin, f);
        w.phi = Blend(wa.phi, wb.phi, f);
        out.wheelOffset[i] = Blend(a.wheelOffset[i], b.wheelOffset[i], f);
        // The short way round: 3.1 to -3.1 passes through pi, not through 0.
        out.steer[i] = Blend(a.steer[i], NormalizeArcNear(b.steer[i], a.steer[i]), f);
    }

    // Blending roll, pitch and yaw one by one would go wrong where an angle wraps, so the
    // orientation is blended as a whole.
    if (!a.quatValid) a.UpdateQuat();
    if (!b.quatValid) b.UpdateQuat();
    out.quat.Interpolate(a.quat, b.quat, f);
    out.quat.Normalize();
    out.quatValid = 1;
    Tensa::Matrix3d m;
    m.Set(out.quat);
    m.ToEulerAnglesZYX(out.phi.x, out.phi.y, out.phi.z);
}
