/*
 * Adds the loads of spring-dampers, joint stiffness and joint friction to the bodies they connect.
 * InitSpringDampers sets the unstressed and the last length from the initial poses, and
 * CalcSpringDamperForces needs both for elongation and rate. The Calc methods add to the bodies'
 * sums and never clear them. Springs and stiffness feed both the accelerations and the body-axis
 * load sums that the engine reads, while friction feeds the angular accelerations alone, because
 * the engine build gives joints friction motors of their own.
 */
#include "program/model/multibody/MBSystem.h"

#include "program/model/vehicle/Car.h"

#include <algorithm>
#include <cmath>

namespace {

double Signum(double v)
{
    return v < 0 ? -1.0 : 1.0;
}

// A bilinear law: slope k1 up to the knee, k2 beyond it.
double Bilinear(double v, double k1, double knee, double k2)
{
    // With k1 1000, knee 0.1 and k2 200, v = -0.3 gives -(1000 * 0.1 + 200 * 0.2) = -140. A knee
    // of 0 leaves k2 in force throughout.
    const double a = std::fabs(v);
    return Signum(v) * (k1 * std::min(a, knee) + k2 * std::max(a - knee, 0.0));
}

// The world anchor of the second end; false for a vehicle end outside the table.
bool SecondAnchor(const CMBSpringDamper& s, bool initial, Tensa::Vector3d& anchor, Tensa::Vector3d& vehiclePos)
{
    if (const CMultiBodyElement* b = s.m_pBody2) {
        // The start anchor is built from the initial pose itself, so it does not depend on m_R and
        // m_Pos being at the start.
        if (initial) {
            QuatRotate(b->m_InitQuat, s.JointPos2, anchor);
            anchor += b->m_InitPos;
        } else {
            anchor = b->m_R * s.JointPos2 + b->m_Pos;
        }
        return true;
    }
    return MBVehicleAnchor(s.m_nBody2, s.JointPos2, anchor, vehiclePos);
}

// A force through the body-fixed point r (body axes) of body b, world axes.
void ApplyAt(CMultiBodyElement& b, const Tensa::Vector3d& r, const Tensa::Vector3d& force)
{
    // The accelerations take the force at once; the load sums keep it in body axes, and
    // ApplyForcesToODE turns them back to world axes.
    b.m_Acc += force / b.m_dMass;
    const Tensa::Vector3d local = b.m_R.TransposeTimes(force);
    const Tensa::Vector3d torque = r.Cross(local);
    b.m_AngAcc += b.m_InvInertia * torque;
    b.m_ForceAcc += local;
    b.m_TorqueAcc += torque;
}

} // namespace

void CMBSystem::InitSpringDampers()
{
    for (auto& s : m_SpringDampers) {
        Tensa::Vector3d a1, a2, vehiclePos;
        if (!s->m_pBody1 || !SecondAnchor(*s, true, a2, vehiclePos)) {
            s->m_nBroken = 1;
        } else {
            QuatRotate(s->m_pBody1->m_InitQuat, s->JointPos1, a1);
            a1 += s->m_pBody1->m_InitPos;
            const double length = (a2 - a1).Length();
            s->m_nBroken = 0;
            s->m_dLength = length;
            s->m_dInitLength = length;
        }
        // The record at time 0 opens the new history, and StoreHistory then accepts only later
        // times.
        if (IsActive()) {
            s->ClearHistory();
            s->StoreHistory(0);
        }
    }
}

void CMBSystem::CalcSpringDamperForces()
{
    for (auto& sp : m_SpringDampers) {
        CMBSpringDamper& s = *sp;
        if (!s.m_pBody1) continue;
        CMultiBodyElement& b1 = *s.m_pBody1;
        Tensa::Vector3d a2, vehiclePos;
        // A vehicle end outside the vehicle table leaves the element inert.
        if (!SecondAnchor(s, false, a2, vehiclePos)) continue;
        const Tensa::Vector3d arm1 = b1.m_R * s.JointPos1;
        const Tensa::Vector3d a1 = arm1 + b1.m_Pos;
        const Tensa::Vector3d d = a2 - a1;
        const double length = d.Length();
        // Coinciding anchors give no direction and so no force.
        const Tensa::Vector3d n = length < 1e-12 ? Tensa::Vector3d() : d / length;
        // The pre-load acts as extra stretch: 50 N at 1000 N/m adds 0.05 m. The test keeps a
        // stiffness near 0 out of the division.
        const double elongation =
            std::fabs(s.m_dC1) > 0.001 ? length - s.m_dInitLength + s.m_dInitForce / s.m_dC1 : length - s.m_dInitLength;
        // With m_nStrainOnly set, neither spring nor damper acts unless the elongation, pre-load
        // included, is above 0.
        const bool carries = !s.m_nBroken && !(s.m_nStrainOnly && elongation <= 0);
        const double spring = carries ? Bilinear(elongation, s.m_dC1, s.m_dX1, s.m_dC2) : 0.0;
        // The rate compares with the length left by the previous call, so this must run once per
        // time step; a second call at the same positions would see no damping.
        const double rate = (length - s.m_dLength) / m_dTimeStep;
        const double damper = carries ? Bilinear(rate, s.m_dD1, s.m_dX2, s.m_dD2) : 0.0;
        s.m_dLength = length;
        Tensa::Vector3d force = (spring + damper) * n;
        // The broken mark keeps later forces at 0 until InitSpringDampers clears it.
        if (force.Length() > s.m_dMaxForce) {
            s.m_nBroken = 1;
            s.m_dLength = 0;
            force = Tensa::Vector3d();
        }
        s.m_Force = force;
        s.m_Moment = arm1.Cross(force);
        ApplyAt(b1, s.JointPos1, force);
        if (s.m_pBody2)
            ApplyAt(*s.m_pBody2, s.JointPos2, -force);
        else
            ContactList::Add(g_Cars[-s.m_nBody2 - 1].m_MBContactForces, a2 - vehiclePos, -force);
    }
}

void CMBSystem::CalcJointStiffnessTorques()
{
    for (auto& jp : m_Joints) {
        CMBJoint& j = *jp;
        // Written so that a stiffness that is not a number is skipped too.
        if (!(std::fabs(j.m_dStiffness) > 1e-4) || !j.HasBodies()) continue;
        CMultiBodyElement& a = *j.m_pBody1;
        CMultiBodyElement& b = *j.m_pBody2;
        Tensa::Quat4d rel;
        rel.Invert(a.m_Quat);
        rel.Mul(b.m_Quat);
        const Tensa::Quat4d q = j.m_InitRelQuat * rel;
        Tensa::Vector3d u(q.x, q.y, q.z);
        // Without a turn there is no axis to normalise, so the joint is left out, damping
        // included.
        if (u.SquaredLength() <= 1e-12) continue;
        u /= u.Length();
        // Not folded to ±pi: a turn past half a revolution keeps pulling back the long way.
        const double theta = 2 * std::acos(std::clamp(q.w, -1.0, 1.0));
        // The second body's turn rate is brought into the first body's axes, the only ones in
        // which it can be subtracted from a.m_Omega.
        const Tensa::Vector3d omega2 = a.m_R.TransposeTimes(b.m_R * b.m_Omega);
        const Tensa::Vector3d torque = j.m_dStiffness * theta * u + 0.1 * j.m_dStiffness * (omega2 - a.m_Omega);
        j.m_ReactionTorque += torque;
        a.m_TorqueAcc += torque;
        a.m_AngAcc += a.m_InvInertia * torque;
        // The opposite torque goes through world axes into the second body's own axes, where its
        // inertia is held.
        const Tensa::Vector3d t2 = b.m_R.TransposeTimes(a.m_R * -torque);
        b.m_AngAcc += b.m_InvInertia * t2;
        b.m_TorqueAcc += t2;
    }
}

void CMBSystem::CalcJointFriction()
{
    for (auto& jp : m_Joints) {
        CMBJoint& j = *jp;
        if (!(j.m_dFriction > 1e-5) || !j.HasBodies()) continue;
        CMultiBodyElement& a = *j.m_pBody1;
        CMultiBodyElement& b = *j.m_pBody2;
        const Tensa::Vector3d delta = b.m_R * b.m_Omega - a.m_R * a.m_Omega;
        const double s = delta.Length();
        if (s == 0) continue;
        // The size is friction * min(s, 1): a fifth of it at 0.2 rad/s, all of it from 1 rad/s.
        // The ramp avoids a jump where the slip changes direction.
        const Tensa::Vector3d torque = j.m_dFriction * std::min(s, 1.0) / s * delta;
        a.m_AngAcc += a.m_InvInertia * a.m_R.TransposeTimes(torque);
        b.m_AngAcc += b.m_InvInertia * b.m_R.TransposeTimes(-torque);
    }
}
