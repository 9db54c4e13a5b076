#include "program/model/multibody/MBSystem.h"
#include "program/model/multibody/MultiBodyElement.h"
#include "program/model/multibody/SuperEllipsoidGeometry.h"
#include "program/model/terrain/SlopePolygonList.h"

#include <algorithm>
#include <cmath>

namespace {

// Below this mass a contact load changes the accumulators only.
constexpr double kMinAccelMass = 0.1;
// Friction reaches its full value at this sliding speed [m/s].
constexpr double kFullFrictionSpeed = 0.1;

// Velocity of the body point at r (world) from the centre.
Tensa::Vector3d PointVelocity(const CMultiBodyElement& body, const Tensa::Vector3d& r)
{
    return body.m_Vel + (body.m_R * body.m_Omega).Cross(r);
}

// The terrain's friction at a plan point: a friction polygon may lower the
// body's own value, never raise it.
double TerrainFriction(const CMultiBodyElement& body, const Tensa::Vector3d& point)
{
    const SlopePolygon* const area = g_FrictionPolygons.FindPolygonAt(point.x, point.y);
    return area && area->m_dMue < body.m_dFrictionGround ? area->m_dMue : body.m_dFrictionGround;
}

// Normal force along n plus friction against the sliding velocity, ramped
// in up to full friction so that resting bodies do not jitter.
Tensa::Vector3d TerrainForce(const CMultiBodyElement& body, const Tensa::Vector3d& vc, const Tensa::Vector3d& n,
                             double fn, const Tensa::Vector3d& point)
{
    Tensa::Vector3d f = n * fn;
    const Tensa::Vector3d vt = vc - n * vc.Dot(n);
    const double slide = vt.Length();
    if (slide > 0) {
        const double mu = TerrainFriction(body, point);
        f -= vt * (mu * fn * std::min(slide / kFullFrictionSpeed, 1.0) / slide);
    }
    return f;
}

} // namespace

void CMultiBodyElement::AddContactLoad(const Tensa::Vector3d& f, const Tensa::Vector3d& r)
{
    m_ContactForceSum += f;
    m_ForceAcc += m_R.TransposeTimes(f);
    if (std::fabs(m_dMass) > kMinAccelMass) m_Acc += f / m_dMass;
    const Tensa::Vector3d torque = m_R.TransposeTimes(r.Cross(f));
    m_TorqueAcc += torque;
    m_AngAcc += m_InvInertia * torque;
    m_nContact = 1;
}

void CMultiBodyElement::ContactGround()
{
    if (m_nContactEnabled == 0 || m_dRadius <= std::fabs(m_Pos.z)) return;
    const Tensa::Vector3d n(0, 0, 1);
    const Tensa::Vector3d p = SuperEllipsoidDeepestPoint(*this, -n);
    const double depth = (m_Pos + p).Dot(n);
    if (depth >= 0) return;
    const Tensa::Vector3d r = p - n * depth;
    m_ContactScratchLever = r;
    const Tensa::Vector3d vc = PointVelocity(*this, r);
    const double u = vc.Dot(n);
    double fn = m_dStiffness * std::fabs(depth);
    // While separating the force falls towards h k |depth| by 0.1 m/s.
    if (u > 0) fn *= 1 + (m_dHysteresis - 1) * std::min(u, 0.1) / 0.1;
    m_ContactScratchForce = TerrainForce(*this, vc, n, fn, m_Pos + r);
    AddContactLoad(m_ContactScratchForce, r);
}

bool CMBSystem::ContactDrawingFaces(CMultiBodyElement& body)
{
    if (body.m_nContactEnabled == 0) return false;
    bool touched = false;
    for (const auto& e : g_SlopePolygons.GetEntities()) {
        if (!e || e->GetRuntimeClass() != SlopePolygon::GetThisClass()) continue;
        const SlopePolygon& face = static_cast<const SlopePolygon&>(*e);
        const Tensa::Vector3d& n = face.GetPlaneNormal();
        const double d = face.GetPlaneD();
        // A centre below the plane never touches it.
        const double height = body.m_Pos.Dot(n) - d;
        if (!(height > 0 && height < body.m_dRadius)) continue;
        const Tensa::Vector3d p = SuperEllipsoidDeepestPoint(body, -n);
        const double depth = (body.m_Pos + p).Dot(n) - d;
        if (depth >= 0) continue;
        const Tensa::Vector3d r = p - n * depth;
        body.m_ContactScratchLever = r;
        const Tensa::Vector3d x = body.m_Pos + r;
        face.GetVertices3D(m_FacePoints);
        if (!PtIsInsidePolygon3d(m_FacePoints.data(), static_cast<int>(m_FacePoints.size()), n, x)) continue;
        const Tensa::Vector3d vc = PointVelocity(body, r);
        double fn = body.m_dStiffness * std::fabs(depth);
        if (vc.Dot(n) > 0) fn *= body.m_dHysteresis;
        body.m_ContactScratchForce = TerrainForce(body, vc, n, fn, x);
        body.AddContactLoad(body.m_ContactScratchForce, r);
        touched = true;
    }
    return touched;
}
