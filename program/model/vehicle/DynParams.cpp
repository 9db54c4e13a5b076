/*
 * Keeps the pose and motion of one rigid body and steps them through time. The position is the
 * translation of the local-to-world transform; the orientation exists as angles, quaternion and
 * matrix, with a flag for each form that is up to date. An orientation setter stores one form and
 * drops the other flags, and a getter rebuilds what it needs, with the matrix as the hub between
 * angles and quaternion. Const getters write these caches, so concurrent reads of one object need
 * a lock.
 */
#include "program/model/vehicle/DynParams.h"

#include <algorithm>
#include <cmath>

// With all flags set nothing is rebuilt before the first change, so the default-constructed
// members must describe one and the same pose.
DynParams::DynParams() : m_Flags(kLocalToWorldValid | kWorldToLocalValid | kPhiValid | kQuatValid) {}

void DynParams::SetVel(const Tensa::Vector3d& v)
{
    m_Vel = v;
}

void DynParams::SetVelXY(double x, double y)
{
    m_Vel.x = x;
    m_Vel.y = y;
}

void DynParams::SetAVel(const Tensa::Vector3d& w)
{
    m_AVel = w;
}

const Tensa::Vector3d& DynParams::GetPhi() const
{
    if (!(m_Flags & kPhiValid)) UpdatePhi();
    return m_Phi;
}

const Tensa::Quat4d& DynParams::GetQuat() const
{
    if (!(m_Flags & kQuatValid)) UpdateQuat();
    return m_Quat;
}

const Tensa::AffineTransformation3d& DynParams::GetLocalToWorldTransform() const
{
    if (!(m_Flags & kLocalToWorldValid)) UpdateLocalToWorld();
    return m_LocalToWorld;
}

const Tensa::AffineTransformation3d& DynParams::GetWorldToLocalTransform() const
{
    if (!(m_Flags & kWorldToLocalValid)) UpdateWorldToLocal();
    return m_WorldToLocal;
}

void DynParams::GetLocVel(Tensa::Vector3d& out) const
{
    // A velocity is a direction, so the matrix alone is applied and the translation left out.
    out = GetWorldToLocalTransform().matrix * m_Vel;
}

void DynParams::GetLocAcc(Tensa::Vector3d& out) const
{
    out = GetWorldToLocalTransform().matrix * m_Acc;
}

void DynParams::GetAbsAVel(Tensa::Vector3d& out) const
{
    out = GetLocalToWorldTransform().matrix * m_AVel;
}

void DynParams::SetPos(double x, double y, double z)
{
    const Tensa::Vector3d& t = m_LocalToWorld.translation;
    // Written as "not equal" so that a NaN always counts as a change.
    if (!(x == t.x) || !(y == t.y) || !(z == t.z)) {
        m_LocalToWorld.translation.Set(x, y, z);
        // The translation holds even while the matrix is stale, because a rebuild writes the
        // matrix alone. The inverse depends on the position and has to go.
        InvalidateWorldToLocal();
    }
}

void DynParams::SetPosXY(double x, double y)
{
    SetPos(x, y, m_LocalToWorld.translation.z);
}

void DynParams::SetPosZ(double z)
{
    const Tensa::Vector3d& t = m_LocalToWorld.translation;
    SetPos(t.x, t.y, z);
}

void DynParams::SetPhi(double roll, double pitch, double yaw)
{
    // Stale angles say nothing about the pose: after a quaternion step they
    // may equal the new ones by chance, and skipping would keep the old pose.
    if (!(m_Flags & kPhiValid) || std::fabs(roll - m_Phi.x) > 1e-6 || std::fabs(pitch - m_Phi.y) > 1e-6 ||
        std::fabs(yaw - m_Phi.z) > 1e-6) {
        // With a stored yaw of 0.5, a call with 0.5000005 changes nothing, while 0.500002 replaces
        // all three angles.
        m_Phi.Set(roll, pitch, yaw);
        InvalidateUsePhi();
    }
}

void DynParams::SetPhiExactly(const Tensa::Vector3d& phi)
{
    m_Phi = phi;
    InvalidateUsePhi();
}

void DynParams::SetPhiX(double roll)
{
    // Brings the angles up to date first, so that the two passed on belong to the current pose.
    const Tensa::Vector3d& phi = GetPhi();
    SetPhi(roll, phi.y, phi.z);
}

void DynParams::SetPhiY(double pitch)
{
    const Tensa::Vector3d& phi = GetPhi();
    SetPhi(phi.x, pitch, phi.z);
}

void DynParams::SetPhiZ(double yaw)
{
    const Tensa::Vector3d& phi = GetPhi();
    SetPhi(phi.x, phi.y, yaw);
}

void DynParams::SetQuat(const Tensa::Quat4d& q)
{
    if (!(m_Flags & kQuatValid) || !m_Quat.Equals(q)) {
        m_Quat = q;
        InvalidateUseQuat();
    }
}

void DynParams::InvertBoundaryConditions()
{
    // Reversing time flips the sign of velocities but not of accelerations, which therefore stay.
    m_Vel = -m_Vel;
    m_AVel = -m_AVel;
}

void DynParams::UpdateLocalToWorld() const
{
    // The matrix flag is dropped only by setting the angle or quaternion flag alone, so one of the
    // two sources is valid here.
    if (m_Flags & kQuatValid)
        m_LocalToWorld.matrix.Set(m_Quat);
    else
        m_LocalToWorld.matrix.RotZYX(m_Phi.x, m_Phi.y, m_Phi.z);
    m_Flags |= kLocalToWorldValid;
}

void DynParams::UpdateWorldToLocal() const
{
    if (!(m_Flags & kLocalToWorldValid)) UpdateLocalToWorld();
    m_WorldToLocal.InvertOrthonormal(m_LocalToWorld);
    m_Flags |= kWorldToLocalValid;
}

void DynParams::UpdatePhi() const
{
    if (!(m_Flags & kLocalToWorldValid)) UpdateLocalToWorld();
    m_LocalToWorld.matrix.ToEulerAnglesZYX(m_Phi.x, m_Phi.y, m_Phi.z);
    m_Flags |= kPhiValid;
}

void DynParams::UpdateQuat() const
{
    if (!(m_Flags & kLocalToWorldValid)) UpdateLocalToWorld();
    m_Quat.Set(m_LocalToWorld.matrix);
    m_Flags |= kQuatValid;
}

void DynParams::Integrate(double dt, bool useQuat)
{
    m_Vel += m_Acc * dt;
    m_LocalToWorld.translation += m_Vel * dt;
    m_AVel += m_AAcc * dt;

    const double wx = m_AVel.x, wy = m_AVel.y, wz = m_AVel.z;
    if (useQuat) {
        if (!(m_Flags & kQuatValid)) UpdateQuat();
        // The old components are copied, since each new one needs all four. Adds half the product
        // of q and the body rates: from the identity with wz = 1 and dt = 0.01, z becomes 0.005.
        const Tensa::Quat4d q = m_Quat;
        const double h = 0.5 * dt;
        m_Quat.x = q.x + h * (q.w * wx - q.z * wy + q.y * wz);
        m_Quat.y = q.y + h * (q.w * wy + q.z * wx - q.x * wz);
        m_Quat.z = q.z + h * (q.w * wz + q.x * wy - q.y * wx);
        m_Quat.w = q.w + h * (-q.x * wx - q.y * wy - q.z * wz);
        // The linear step lengthens the quaternion slightly, and without this the matrix would
        // drift away from a pure rotation.
        m_Quat.Normalize();
        InvalidateUseQuat();
        return;
    }
    if (!(m_Flags & kPhiValid)) UpdatePhi();
    const double roll = m_Phi.x, pitch = m_Phi.y;
    const double cp = std::cos(pitch);
    // Held away from zero with its sign, so that a pitch of 90 degrees does not divide by zero.
    const double c = (cp < 0 ? -1.0 : 1.0) * std::max(std::fabs(cp), 1e-6);
    // Body rates become angle rates; all three lines use the roll and pitch from before the step.
    const double sr = std::sin(roll), cr = std::cos(roll);
    m_Phi.y = pitch + dt * (wy * cr - wz * sr);
    m_Phi.x = roll + dt * (wx + (wy * sr + wz * cr) * std::sin(pitch) / c);
    m_Phi.z += dt * (wy * sr + wz * cr) / c;
    InvalidateUsePhi();
}
