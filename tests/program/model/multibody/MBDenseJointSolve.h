/*
 * Finds the joint reactions by probing. SolveJointsDense puts a unit force or torque on a joint
 * and stores the accelerations it causes in the bodies' test fields; AddDenseColumn turns these
 * into one matrix column. The right side is the relative acceleration still present at the joints,
 * so the solution cancels it and is then added to the reactions and body accelerations. StepDense
 * does this twice within a time step, before and after joint friction. The test fields are shared
 * scratch space and must be cleared between columns.
 */
#pragma once
// The joint solver as a plain dense system: six variables for every joint,
// force columns and rows for all of them, torque columns for the blocked
// turns, and every dropped reaction kept as an identity row. The block solver
// must give what this gives; the bench takes it as the speed to beat.
#include "program/model/multibody/MBSystem.h"

#include <vector>

namespace mbtest {

// Row 3k+i takes the relative linear acceleration along axis i of body 1, row 3nJ+3k+i the
// relative angular one; with two joints, k = 1 and i = 2 give rows 5 and 11. The difference is
// body 1 minus body 2, the opposite of the right side in SolveJointsDense, and the two must keep
// these opposite signs.
inline void AddDenseColumn(CMBSystem& s, std::vector<double>& a, int column, int n, int nJ)
{
    for (int k = 0; k < nJ; ++k) {
        const CMBJoint& j = *s.m_Joints[size_t(k)];
        if (!j.HasBodies()) continue;
        const CMultiBodyElement& p = *j.m_pBody1;
        const CMultiBodyElement& q = *j.m_pBody2;
        // A joint whose bodies both stay at rest under this unit load keeps the zeros the matrix
        // was filled with.
        if (p.m_TestAcc == Tensa::Vector3d() && p.m_TestAngAcc == Tensa::Vector3d() &&
            q.m_TestAcc == Tensa::Vector3d() && q.m_TestAngAcc == Tensa::Vector3d())
            continue;
        const Tensa::Vector3d qa = p.m_TestAcc + p.m_R * p.m_TestAngAcc.Cross(j.JointPos1);
        const Tensa::Vector3d qb = q.m_TestAcc + q.m_R * q.m_TestAngAcc.Cross(j.JointPos2);
        const Tensa::Vector3d lin = p.m_R.TransposeTimes(qa - qb);
        const Tensa::Vector3d rot = p.m_R.TransposeTimes(p.m_R * p.m_TestAngAcc - q.m_R * q.m_TestAngAcc);
        for (int i = 0; i < 3; ++i) {
            a[size_t((3 * k + i) * n + column)] = lin[i];
            a[size_t((3 * nJ + 3 * k + i) * n + column)] = rot[i];
        }
    }
}

inline void ZeroDenseTests(CMBSystem& s)
{
    for (auto& b : s.m_Bodies) b->m_TestAcc = b->m_TestAngAcc = Tensa::Vector3d();
}

inline bool DenseLocked(const CMBJoint& j, int axis)
{
    return axis == 0 ? j.IsRotXLocked() : (axis == 1 ? j.IsRotYLocked() : j.IsRotZLocked());
}

// One solve of the joints by the system's solver mode, on the whole dense matrix.
inline void SolveJointsDense(CMBSystem& s)
{
    const Tensa::Vector3d axes[3] = {Tensa::Vector3d::UNIT_X, Tensa::Vector3d::UNIT_Y, Tensa::Vector3d::UNIT_Z};
    const int nJ = static_cast<int>(s.m_Joints.size());
    const int n = 6 * nJ;
    if (nJ == 0) return;
    std::vector<double> a(size_t(n) * size_t(n), 0.0), b(size_t(n), 0.0);
    for (int k = 0; k < nJ; ++k) {
        const CMBJoint& j = *s.m_Joints[size_t(k)];
        if (!j.HasBodies()) continue;
        const CMultiBodyElement& p = *j.m_pBody1;
        const CMultiBodyElement& q = *j.m_pBody2;
        Tensa::Vector3d pa, pb;
        p.PointAcceleration(j.JointPos1, p.m_Acc, p.m_AngAcc, p.m_Omega, pa);
        q.PointAcceleration(j.JointPos2, q.m_Acc, q.m_AngAcc, q.m_Omega, pb);
        // Body 2 minus body 1: once the reactions' effect, taken as body 1 minus body 2, equals
        // this, both bodies accelerate alike at the joint.
        const Tensa::Vector3d lin = p.m_R.TransposeTimes(pb - pa);
        const Tensa::Vector3d rot = p.m_R.TransposeTimes(q.m_R * q.m_AngAcc) - p.m_AngAcc;
        for (int i = 0; i < 3; ++i) {
            b[size_t(3 * k + i)] = lin[i];
            b[size_t(3 * nJ + 3 * k + i)] = rot[i];
        }
    }
    for (int jx = 0; jx < nJ; ++jx) {
        const CMBJoint& j = *s.m_Joints[size_t(jx)];
        if (!j.HasBodies()) continue;
        CMultiBodyElement& p = *j.m_pBody1;
        CMultiBodyElement& q = *j.m_pBody2;
        for (int i = 0; i < 3; ++i) {
            ZeroDenseTests(s);
            const Tensa::Vector3d f = p.m_R * axes[i];
            p.m_TestAcc = f / p.m_dMass;
            // The force lies along body 1's own axis i and needs no turning back from world axes.
            // Body 2 gets the opposite force, turned into its own frame for the torque.
            p.m_TestAngAcc = p.m_InvInertia * j.JointPos1.Cross(axes[i]);
            q.m_TestAcc = -f / q.m_dMass;
            q.m_TestAngAcc = q.m_InvInertia * j.JointPos2.Cross(q.m_R.TransposeTimes(-f));
            AddDenseColumn(s, a, 3 * jx + i, n, nJ);
        }
        for (int i = 0; i < 3; ++i) {
            if (!DenseLocked(j, i)) continue;
            ZeroDenseTests(s);
            const Tensa::Vector3d t = p.m_R * axes[i];
            // A pure torque does not accelerate the centre of mass, so the linear test
            // accelerations stay at the zeros just set.
            p.m_TestAngAcc = p.m_InvInertia * axes[i];
            q.m_TestAngAcc = q.m_InvInertia * q.m_R.TransposeTimes(-t);
            AddDenseColumn(s, a, 3 * nJ + 3 * jx + i, n, nJ);
        }
    }
    ZeroDenseTests(s);
    // Gives unknown v the equation 1 * x = 0, so that its reaction comes out as zero and the other
    // equations do not feel it. It must run after assembly, as the force columns also fill the
    // rows of the free turns.
    const auto drop = [&](int v) {
        for (int k = 0; k < n; ++k) a[size_t(v * n + k)] = a[size_t(k * n + v)] = 0;
        a[size_t(v * n + v)] = 1;
        b[size_t(v)] = 0;
    };
    for (int jx = 0; jx < nJ; ++jx) {
        const CMBJoint& j = *s.m_Joints[size_t(jx)];
        for (int i = 0; i < 3; ++i) {
            if (!j.HasBodies()) drop(3 * jx + i);
            if (!j.HasBodies() || !DenseLocked(j, i)) drop(3 * nJ + 3 * jx + i);
        }
    }
    s.SolveLinearSystem(n, a.data(), b.data());
    for (int jx = 0; jx < nJ; ++jx) {
        CMBJoint& j = *s.m_Joints[size_t(jx)];
        if (!j.HasBodies()) continue;
        CMultiBodyElement& p = *j.m_pBody1;
        CMultiBodyElement& q = *j.m_pBody2;
        const Tensa::Vector3d f(b[size_t(3 * jx)], b[size_t(3 * jx + 1)], b[size_t(3 * jx + 2)]);
        const Tensa::Vector3d t(b[size_t(3 * nJ + 3 * jx)], b[size_t(3 * nJ + 3 * jx + 1)],
                                b[size_t(3 * nJ + 3 * jx + 2)]);
        // Added, not assigned: the second solve of a step starts from the accelerations already
        // corrected and finds only what is still missing.
        j.m_ReactionForce += f;
        j.m_ReactionTorque += t;
        const Tensa::Vector3d fw = p.m_R * f;
        const Tensa::Vector3d tw = p.m_R * t;
        p.m_Acc += fw / p.m_dMass;
        p.m_AngAcc += p.m_InvInertia * (j.JointPos1.Cross(p.m_R.TransposeTimes(fw)) + p.m_R.TransposeTimes(tw));
        q.m_Acc -= fw / q.m_dMass;
        q.m_AngAcc += q.m_InvInertia * (j.JointPos2.Cross(q.m_R.TransposeTimes(-fw)) + q.m_R.TransposeTimes(-tw));
    }
}

// One internal step of h in own-solver mode, as CMBSystem::Step takes it
// with an MB time step of h, the joints solved by SolveJointsDense.
inline void StepDense(CMBSystem& s, double h)
{
    s.AllocSolverArrays();
    s.m_dLastStep = h;
    // The system's own time step is replaced by h for the calls below and put back before the
    // joints are assembled.
    const double saved = s.m_dTimeStep;
    s.m_dTimeStep = h;
    for (auto& j : s.m_Joints) j->m_ReactionForce = j->m_ReactionTorque = Tensa::Vector3d();
    for (auto& b : s.m_Bodies) b->UpdateRotation(true);
    s.DetectContacts();
    s.CalcSpringDamperForces();
    s.CalcJointStiffnessTorques();
    SolveJointsDense(s);
    s.CalcJointFriction();
    SolveJointsDense(s);
    for (auto& b : s.m_Bodies) b->Integrate(h, false);
    s.m_dTimeStep = saved;
    s.AssembleJoints(false);
}

} // namespace mbtest
