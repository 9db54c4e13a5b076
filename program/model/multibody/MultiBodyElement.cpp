/*
 * Keeps a rigid body's initial pose and its current state in step, advances the current state in
 * time and answers queries from the stored history. Edits go into the m_Init fields,
 * ResetToInitial copies them to the current state, and ModelToUser takes the matched result back
 * after a rotation. Integrate uses the accelerations already held in m_Acc and m_AngAcc, so these
 * must be set before it. AppendState then records the result, in the time order on which
 * GetStateAtTime relies for its search.
 */
#include "program/model/multibody/MultiBodyElement.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kGravity = 9.81;        // [m/s²]
constexpr double kCurrentState = -1e10;  // the drawing's marker for "now"
constexpr double kAngleTolerance = 1e-4; // [rad]

// The table goes by the whole part of n, without interpolation: 3.7 takes k[1], 0.2481. The
// negated test also sends a NaN to 0.2, so it never reaches the index.
double InertiaCoefficient(double n)
{
    static constexpr double k[] = {0.2, 0.2481, 0.2742, 0.2898, 0.3, 0.306, 0.3119};
    if (!(n >= 3)) return 0.2;
    if (n >= 9) return 0.333333;
    return k[static_cast<int>(n) - 2];
}

void AnglesFromMatrix(const Tensa::Matrix3d& r, Tensa::Vector3d& phi)
{
    r.ToEulerAnglesZYX(phi.x, phi.y, phi.z);
}

} // namespace

void QuatRotate(const Tensa::Quat4d& q, const Tensa::Vector3d& v, Tensa::Vector3d& out)
{
    const Tensa::Vector3d u(q.x, q.y, q.z);
    const Tensa::Vector3d t = u.Cross(v);
    // Holds for a unit q only. A quarter turn about z has u = (0, 0, 0.7071) and w = 0.7071; for v
    // = (1, 0, 0) the terms add up to (1, 0, 0) + (0, 1, 0) + (-1, 0, 0) = (0, 1, 0).
    out = v + 2.0 * q.w * t + 2.0 * u.Cross(t);
}

void QuatRotate(const Tensa::Quat4d& q, Tensa::Vector3d& v)
{
    // The temporary keeps the input apart from the output, which is the same vector here.
    QuatRotate(q, Tensa::Vector3d(v), v);
}

void MulMatVec(const Tensa::Matrix3d& m, const Tensa::Vector3d& v, Tensa::Vector3d& out)
{
    out = m * v;
}

void CMBBodyState::Interpolate(const CMBBodyState& a, const CMBBodyState& b, double x, Tensa::Matrix3d* matrix)
{
    m_Quat.Interpolate(a.m_Quat, b.m_Quat, x);
    m_Quat.Normalize();
    Tensa::Matrix3d r;
    r.Set(m_Quat);
    // Blending the angles themselves would go the long way round between 179 and -179 degrees.
    AnglesFromMatrix(r, m_Phi);
    if (matrix) *matrix = r;
    const double y = 1.0 - x;
    m_dTime = y * a.m_dTime + x * b.m_dTime;
    m_Pos = y * a.m_Pos + x * b.m_Pos;
    m_Vel = y * a.m_Vel + x * b.m_Vel;
    m_Omega = y * a.m_Omega + x * b.m_Omega;
    m_Acc = y * a.m_Acc + x * b.m_Acc;
    m_AngAcc = y * a.m_AngAcc + x * b.m_AngAcc;
    m_dEnergy = y * a.m_dEnergy + x * b.m_dEnergy;
    m_ContactForce = y * a.m_ContactForce + x * b.m_ContactForce;
    m_nContact = (a.m_nContact || b.m_nContact) ? 1 : 0;
}

CMultiBodyElement::CMultiBodyElement()
{
    CalcInertia();
}

CMultiBodyElement::CMultiBodyElement(const CMultiBodyElement& o)
    : CEllipsoidBase(o), Index(o.Index), System(o.System), m_strName(o.m_strName), m_nAge(o.m_nAge), m_dMass(o.m_dMass),
      m_Inertia(o.m_Inertia), m_InvInertia(o.m_InvInertia), m_dTime(o.m_dTime), m_dFrictionCars(o.m_dFrictionCars),
      m_InitVel(o.m_InitVel), m_InitOmega(o.m_InitOmega), m_dEnergy(o.m_dEnergy), m_nSelected(o.m_nSelected),
      bFrontAndBackCarContact(o.bFrontAndBackCarContact)
{}

// Meant to follow the copy constructor, which already takes m_dTime and m_dEnergy; neither is
// copied here.
void CMultiBodyElement::CopyRunData(const CMultiBodyElement& o)
{
    m_nContact = o.m_nContact;
    m_Acc = o.m_Acc;
    m_AngAcc = o.m_AngAcc;
    m_ContactScratchForce = o.m_ContactScratchForce;
    m_ContactScratchLever = o.m_ContactScratchLever;
    m_ContactForceSum = o.m_ContactForceSum;
    m_History = o.m_History;
    m_TestAngAcc = o.m_TestAngAcc;
    m_TestAcc = o.m_TestAcc;
    m_ForceAcc = o.m_ForceAcc;
    m_TorqueAcc = o.m_TorqueAcc;
}

// Must run again after a change of mass, exponent or axes. The mass and at least two axes must be
// non-zero, or the matrix has no inverse. With n = 2, mass 10, m_dB 0.3 and m_dC 0.4 the first
// term is 0.2 * 10 * 0.25 = 0.5.
void CMultiBodyElement::CalcInertia()
{
    const double k = InertiaCoefficient(m_dN) * m_dMass;
    m_Inertia.SetZero();
    m_Inertia.m[0][0] = k * (m_dB * m_dB + m_dC * m_dC);
    m_Inertia.m[1][1] = k * (m_dA * m_dA + m_dC * m_dC);
    m_Inertia.m[2][2] = k * (m_dA * m_dA + m_dB * m_dB);
    m_InvInertia.Invert(m_Inertia);
}

void CMultiBodyElement::UpdateRotation(bool fromQuat)
{
    if (!fromQuat) {
        m_R.RotZYX(m_Phi.x, m_Phi.y, m_Phi.z);
        m_Quat.Set(m_R);
    }
    // Both sources end here, so matrix and angles derive from the one quaternion; entered angles
    // may come back as an equivalent set.
    m_R.Set(m_Quat);
    AnglesFromMatrix(m_R, m_Phi);
}

// Leaves m_R alone; the setters that change the orientation call UpdateRotation next.
void CMultiBodyElement::ResetToInitial()
{
    m_Quat = m_InitQuat;
    m_Pos = m_InitPos;
    m_Phi = m_InitPhi;
    m_Vel = m_InitVel;
    m_Omega = m_InitOmega;
}

void CMultiBodyElement::ModelToUser()
{
    m_InitQuat = m_Quat;
    m_InitPos = m_Pos;
    m_InitPhi = m_Phi;
    m_InitVel = m_Vel;
    m_InitOmega = m_Omega;
}

void CMultiBodyElement::SetInitPos(const Tensa::Vector3d& p)
{
    if (p == m_InitPos) return;
    m_InitPos = p;
    ResetToInitial();
}

void CMultiBodyElement::SetInitPhi(const Tensa::Vector3d& phi)
{
    bool changed = false;
    for (int k = 0; k < 3; ++k)
        if (std::fabs(phi[k] - m_InitPhi[k]) > kAngleTolerance) changed = true;
    if (!changed) return;
    m_InitPhi = phi;
    // The reset brings the new angles into m_Phi, where UpdateRotation reads them; ModelToUser
    // then stores the matching quaternion as the initial one.
    ResetToInitial();
    UpdateRotation(false);
    ModelToUser();
}

void CMultiBodyElement::SetInitVelocity(const Tensa::Vector3d& v)
{
    m_InitVel = v;
    ResetToInitial();
}

void CMultiBodyElement::MoveInitPos(const Tensa::Vector3d& d)
{
    m_InitPos += d;
    ResetToInitial();
}

void CMultiBodyElement::TransformInit(const Tensa::AffineTransformation3d& t)
{
    Tensa::Matrix3d r;
    r.Set(m_InitQuat);
    Tensa::AffineTransformation3d frame(r, m_InitPos);
    // Multiplying from the left applies t in world axes, after the body's own pose. The initial
    // velocities are not turned.
    frame.MulLeft(t);
    m_InitQuat.Set(frame.matrix);
    m_InitPos = frame.translation;
    ResetToInitial();
    // The quaternion has to be the source, since m_InitPhi still holds the angles from before the
    // transformation.
    UpdateRotation(true);
    ModelToUser();
}

void CMultiBodyElement::RotateInitAbout(const Tensa::Quat4d& q, const Tensa::Vector3d& centre)
{
    Tensa::Vector3d d = m_InitPos - centre;
    QuatRotate(q, d);
    m_InitPos = centre + d;
    m_InitQuat.MulLeft(q);
    ResetToInitial();
    UpdateRotation(true);
    ModelToUser();
}

void CMultiBodyElement::GetCurrentState(CMBBodyState& s, Tensa::Matrix3d* matrix) const
{
    s.m_dTime = m_dTime;
    s.m_Quat = m_Quat;
    s.m_Pos = m_Pos;
    s.m_Phi = m_Phi;
    s.m_Vel = m_Vel;
    s.m_Omega = m_Omega;
    s.m_Acc = m_Acc;
    s.m_AngAcc = m_AngAcc;
    s.m_dEnergy = m_dEnergy;
    s.m_ContactForce = m_ContactForceSum;
    s.m_nContact = m_nContact;
    if (matrix) *matrix = m_R;
}

// The state carries no matrix, so m_R keeps its old value until UpdateRotation(true) is called.
void CMultiBodyElement::SetCurrentState(const CMBBodyState& s)
{
    m_dTime = s.m_dTime;
    m_Quat = s.m_Quat;
    m_Pos = s.m_Pos;
    m_Phi = s.m_Phi;
    m_Vel = s.m_Vel;
    m_Omega = s.m_Omega;
    m_Acc = s.m_Acc;
    m_AngAcc = s.m_AngAcc;
    m_dEnergy = s.m_dEnergy;
    m_nContact = s.m_nContact;
}

// Stores only at the two ends, which keeps the times strictly increasing. With states from 0.1 to
// 0.5 s, 0.6 is appended, 0.05 goes in front, and 0.3 or a repeated 0.5 is dropped.
void CMultiBodyElement::AppendState()
{
    // Made in place at the end: a run or an open stores many thousand states a body.
    if (m_History.empty() || m_dTime > m_History.back().m_dTime) GetCurrentState(m_History.emplace_back());
    if (!m_History.empty() && m_History.front().m_dTime > m_dTime) {
        CMBBodyState s;
        GetCurrentState(s);
        m_History.insert(m_History.begin(), s);
    }
}

size_t CMultiBodyElement::FindStateIndex(double t) const
{
    const auto it = std::lower_bound(m_History.begin(), m_History.end(), t,
                                     [](const CMBBodyState& s, double v) { return s.m_dTime < v; });
    return static_cast<size_t>(it - m_History.begin());
}

bool CMultiBodyElement::GetStateAtTime(double t, CMBBodyState& s, Tensa::Matrix3d* matrix) const
{
    if (m_History.size() < 2 || t == kCurrentState) {
        GetCurrentState(s, matrix);
        return false;
    }
    // Times outside the history are held at the first or last state, not extrapolated.
    const size_t i = t <= m_History.front().m_dTime ? 0 : FindStateIndex(t);
    if (i == 0 || i >= m_History.size()) {
        s = i == 0 ? m_History.front() : m_History.back();
        if (matrix) matrix->Set(s.m_Quat);
        return true;
    }
    const CMBBodyState& e0 = m_History[i - 1];
    const CMBBodyState& e1 = m_History[i];
    const double span = e1.m_dTime - e0.m_dTime;
    // State i is the first not before t, so t lies between i - 1 and i: states at 0.1 and 0.2 s
    // and t = 0.125 give x = 0.25. A tiny span would make the division unstable, so the earlier
    // state is used.
    const double x = span > 1e-6 ? (t - e0.m_dTime) / span : 0.0;
    s.Interpolate(e0, e1, x, matrix);
    return true;
}

void CMultiBodyElement::CalcEnergy()
{
    const Tensa::Vector3d iw = m_Inertia * m_Omega;
    // Height counts from z = 0. Inertia and m_Omega are both in body axes, so the spin term needs
    // no rotation.
    m_dEnergy = 0.5 * m_dMass * m_Vel.SquaredLength() + m_dMass * kGravity * m_Pos.z + 0.5 * m_Omega.Dot(iw);
}

void CMultiBodyElement::Integrate(double h, bool backward)
{
    // Clearing these keeps velocity and orientation constant through the step; the former spin is
    // lost.
    if (backward) {
        m_Acc = Tensa::Vector3d();
        m_AngAcc = Tensa::Vector3d();
        m_Omega = Tensa::Vector3d();
    }
    m_Vel += h * m_Acc;
    // Uses the velocity just updated: 10 m/s with -5 m/s² over 0.1 s gives 9.5 m/s and a move of
    // 0.95 m.
    m_Pos += h * m_Vel;
    m_Omega += h * m_AngAcc;
    // The old quaternion is copied because each component below needs all the old ones. The spin
    // stands on the right of the product, as it is in body axes.
    const Tensa::Quat4d q = m_Quat;
    const Tensa::Vector3d& w = m_Omega;
    const double k = 0.5 * h;
    m_Quat.x = q.x + k * (q.w * w.x + q.y * w.z - q.z * w.y);
    m_Quat.y = q.y + k * (q.w * w.y + q.z * w.x - q.x * w.z);
    m_Quat.z = q.z + k * (q.w * w.z + q.x * w.y - q.y * w.x);
    m_Quat.w = q.w - k * (q.x * w.x + q.y * w.y + q.z * w.z);
    // The linear step leaves the quaternion slightly too long, and the matrix needs unit length.
    m_Quat.Normalize();
    m_R.Set(m_Quat);
    AnglesFromMatrix(m_R, m_Phi);
    CalcEnergy();
    m_dTime += h;
}

void CMultiBodyElement::PointAcceleration(const Tensa::Vector3d& r, const Tensa::Vector3d& acc,
                                          const Tensa::Vector3d& angAcc, const Tensa::Vector3d& omega,
                                          Tensa::Vector3d& result) const
{
    // The bracket is worked out in body axes and turned to world once. A spin of 2 rad/s about z
    // at r = (1, 0, 0) adds (-4, 0, 0) before turning, towards the centre.
    result = acc + m_R * (angAcc.Cross(r) + omega.Cross(omega.Cross(r)));
}
