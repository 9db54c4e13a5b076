#include "program/core/ProgramState.h"
#include "program/model/multibody/RolloverDetector.h"
#include "program/model/multibody/SuperEllipsoidContact.h"
#include "program/model/multibody/SuperEllipsoidGeometry.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarContactMesh.h"

#include <algorithm>
#include <cmath>

namespace {

const Tensa::Vector3d kUp(0, 0, 1);

// The ground's friction at a plan point: the friction polygon there, else
// the road default.
double GroundFriction(const Tensa::Vector3d& x)
{
    const SlopePolygon* area = g_FrictionPolygons.FindPolygonAt(x.x, x.y);
    return area ? area->m_dMue : g_dDefMue;
}

Tensa::Vector3d PointVelocity(const CROEllipsoid& e, const Tensa::Vector3d& r)
{
    return (e.m_R * e.m_Omega).Cross(r) + e.m_Vel;
}

// Friction of a plane contact against the sliding velocity; ramp scales it.
Tensa::Vector3d PlaneForce(const CROEllipsoid& e, const Tensa::Vector3d& n, double fn, const Tensa::Vector3d& vc,
                           const Tensa::Vector3d& x, bool ramp)
{
    Tensa::Vector3d f = n * fn;
    const Tensa::Vector3d vt = vc - n * vc.Dot(n);
    const double s = vt.Length();
    if (s > 0) {
        const double mu = std::min(e.m_dFrictionGround, GroundFriction(x));
        const double share = ramp ? std::min(20 * s, 1.0) : 1.0;
        f -= vt * (mu * fn * share / s);
    }
    return f;
}

// A lever r (world) from the ellipsoid's centre as a point in vehicle axes.
Tensa::Vector3d VehiclePoint(const CROEllipsoid& e, const Tensa::Vector3d& r)
{
    Tensa::Vector3d l = e.RotateToLocal(r);
    // R turns the ellipsoid's own axes too; the vehicle's axes lie without them.
    const Tensa::Vector3d& own = e.m_InitPhi;
    if (own.x != 0 || own.y != 0 || own.z != 0) {
        Tensa::Matrix3d o;
        o.RotZYX(own.x, own.y, own.z);
        l = o * l;
    }
    return l + e.m_InitPos;
}

// The energy-equivalent speed grown by a deflection step of one ellipsoid.
void RaiseEES(CCar* car, double k, double deflection, double previous)
{
    if (!car) return;
    const double m = car->m_dMass;
    const double e = car->m_dEES;
    car->m_dEES =
        std::sqrt(std::fabs(m * e * e + k * (deflection * deflection - previous * previous)) / std::max(m, 0.01));
}

// Whether the body stands wholly on the outer side of a plane at the given
// height of its centre above it (n the plane's unit normal): its surface
// reaches no farther along -n than its bounding box, so the deepest point
// need not be sought. The margin covers the rounding of that point.
bool WhollyAbove(const CROEllipsoid& e, const Tensa::Vector3d& n, double height)
{
    const Tensa::Vector3d l = e.RotateToLocal(n);
    const double reach = std::fabs(l.x) * e.m_dA + std::fabs(l.y) * e.m_dB + std::fabs(l.z) * e.m_dC;
    return height > reach * (1 + 1e-9) + 1e-12;
}

} // namespace

void CRolloverDetector::AddRecord(CROEllipsoid& e, const Tensa::Vector3d& r, const Tensa::Vector3d& force, int32_t kind)
{
    m_Contacts.push_back({VehiclePoint(e, r), force, kind});
    e.m_nContact = 1;
}

bool CRolloverDetector::DetectGroundContact()
{
    m_nBodyContact = 0;
    if (!g_bShowEllipsoids) return false;
    bool touched = false;
    for (const auto& e : m_Ellipsoids) {
        e->m_nContact = 0;
        ContactGroundPlane(*e);
        ContactSlopePolygons(*e);
        if (e->m_nContact) touched = true;
    }
    return touched;
}

void CRolloverDetector::ContactGroundPlane(CROEllipsoid& e)
{
    if (std::fabs(e.m_Pos.z) >= e.m_dRadius || WhollyAbove(e, kUp, e.m_Pos.z)) return;
    const Tensa::Vector3d q = SuperEllipsoidDeepestPoint(e, -kUp);
    const double depth = e.m_Pos.z + q.z;
    if (depth >= 0) return;
    const Tensa::Vector3d r = q - kUp * depth;
    const Tensa::Vector3d vc = PointVelocity(e, r);
    const double u = vc.z;
    double fn = e.m_dStiffness * std::fabs(depth);
    // Opening, the force falls to the hysteresis share by 0.2 m/s.
    if (u > 0) {
        const double w = std::min(5 * u, 1.0);
        fn *= e.m_dHysteresis * w + 1 - w;
    }
    const Tensa::Vector3d x = e.m_Pos + r;
    const Tensa::Vector3d force = PlaneForce(e, kUp, fn, vc, x, true);
    // Over a slope polygon that polygon stands for the ground.
    if (g_SlopePolygons.FindPolygonAt(x.x, x.y)) return;
    const bool body = e.IsBodyEllipsoid();
    if (body) m_nBodyContact = 1;
    // The contact mesh carries the body's own contacts.
    if (body && g_bMeshContact) return;
    AddRecord(e, r, force, kGroundContact);
}

void CRolloverDetector::ContactSlopePolygons(CROEllipsoid& e)
{
    for (const auto& entity : g_SlopePolygons.GetEntities()) {
        if (!entity || entity->GetRuntimeClass() != SlopePolygon::GetThisClass()) continue;
        const SlopePolygon& face = static_cast<const SlopePolygon&>(*entity);
        const Tensa::Vector3d& n = face.GetPlaneNormal();
        const double d = face.GetPlaneD();
        const double height = n.Dot(e.m_Pos) - d;
        if (!(std::fabs(height) < e.m_dRadius) || WhollyAbove(e, n, height)) continue;
        const Tensa::Vector3d q = SuperEllipsoidDeepestPoint(e, -n);
        const double depth = n.Dot(e.m_Pos + q) - d;
        if (depth >= 0) continue;
        const Tensa::Vector3d r = q - n * depth;
        const Tensa::Vector3d x = e.m_Pos + r;
        face.GetVertices3D(m_FacePoints);
        if (!PtIsInsidePolygon3d(m_FacePoints.data(), static_cast<int>(m_FacePoints.size()), n, x)) continue;
        const Tensa::Vector3d vc = PointVelocity(e, r);
        double fn = e.m_dStiffness * std::fabs(depth);
        if (vc.Dot(n) > 0) fn *= e.m_dHysteresis;
        const Tensa::Vector3d force = PlaneForce(e, n, fn, vc, x, false);
        const bool body = e.IsBodyEllipsoid();
        if (body) m_nBodyContact = 1;
        if (body && g_bMeshContact) continue;
        AddRecord(e, r, force, kGroundContact);
    }
}

void CRolloverDetector::DetectCarContacts(CRolloverDetector* other)
{
    if (g_bMeshContact || !other) return;
    for (const auto& own : m_Ellipsoids)
        for (const auto& theirs : other->m_Ellipsoids) ContactEllipsoids(*own, *theirs, other);
}

void CRolloverDetector::ContactEllipsoids(CROEllipsoid& e1, CROEllipsoid& e2, CRolloverDetector* otherDetector)
{
    const Tensa::Vector3d& P1 = e1.m_Pos;
    const Tensa::Vector3d& P2 = e2.m_Pos;
    const double reach = e1.m_dRadius + e2.m_dRadius;
    if ((P2 - P1).SquaredLength() >= reach * reach) return;

    Tensa::Vector3d dir = P2 - P1;
    dir.Normalize();
    Tensa::Vector3d d = e1.RotateToLocal(dir);
    d = Tensa::Vector3d(d.x * e1.m_dA, d.y * e1.m_dB, d.z * e1.m_dC);
    d.Normalize();
    SuperEllipsoidPair pair;
    SuperEllipsoidAngles(e1.m_dN, d, pair.eta, pair.omega);
    SuperEllipsoidPairDistance(e1, e2, pair);
    MinimizeSuperEllipsoidDistance(e1, e2, pair);
    const Tensa::Vector3d& n1 = pair.NA;
    const Tensa::Vector3d& n2 = pair.NB;

    const double overlap = n1.Dot(pair.D);
    const double s1 = SuperEllipsoidInsideValue(e2, P1 + pair.PA);
    const double s2 = SuperEllipsoidInsideValue(e1, P2 + pair.PB);
    if (!(overlap < -1e-4 && (s1 < 1 || s2 < 1))) return;

    Tensa::Vector3d t = pair.D, r1 = pair.PA, r2 = pair.PB;
    // A surface point outside the other body is replaced by the point the
    // overlap reaches along the other's normal.
    if (s2 >= 1) {
        t = -n1;
        r2 = P1 + pair.PA + n1 * overlap - P2;
    }
    if (s1 >= 1) {
        t = n2;
        r1 = P2 + r2 + n2 * overlap - P1;
    }
    t.Normalize();

    const Tensa::Vector3d v1 = PointVelocity(e1, r1);
    const Tensa::Vector3d v2 = PointVelocity(e2, r2);
    const double u = (v2 - v1).Dot(n1);
    double k1 = e1.m_dStiffness, k2 = e2.m_dStiffness;
    if (u > 0.01) {
        const double h = std::min(e1.m_dHysteresis, e2.m_dHysteresis);
        k1 *= h;
        k2 *= h;
    }
    if (k1 + k2 <= 0.1) return;

    // Two springs in series share the overlap.
    const double depth = std::fabs(overlap);
    const double d1 = k2 * depth / (k1 + k2);
    const double d2 = depth - d1;
    const double fn = k1 * d1;
    r1 += t * d1;
    r2 -= t * d2;

    Tensa::Vector3d friction;
    const Tensa::Vector3d vt = (v2 - v1) - n1 * u;
    const double s = vt.Length();
    if (s > 0) friction = vt * (std::min(e1.m_dFrictionGround, e2.m_dFrictionGround) * fn * std::min(s, 1.0) / s);
    const Tensa::Vector3d f1 = -n1 * fn + friction;

    // Wheel discs give no force against another vehicle.
    if (!e1.IsBodyEllipsoid() || !e2.IsBodyEllipsoid()) return;
    AddRecord(e1, r1, f1, kVehicleContact);
    e2.m_nContact = 1;
    RaiseEES(m_pCar, k1, d1, e1.m_dPrevDeflection);
    if (otherDetector) {
        otherDetector->AddRecord(e2, r2, -f1, kVehicleContact);
        RaiseEES(otherDetector->m_pCar, k2, d2, e2.m_dPrevDeflection);
        e2.m_dPrevDeflection = d2;
    }
    e1.m_dPrevDeflection = d1;
}

void CRolloverDetector::ApplyContactForces(double* ax, double* ay, double* az, double* alphaX, double* alphaY,
                                           double* alphaZ)
{
    if (!m_pCar || m_Contacts.empty()) return;
    const CCar& car = *m_pCar;
    const Tensa::Matrix3d& toLocal = car.GetDynParams().GetWorldToLocalTransform().matrix;
    double* const alpha[3] = {alphaX, alphaY, alphaZ};
    for (const ContactForceRecord& c : m_Contacts) {
        // A vehicle without mass or inertia takes no acceleration from it.
        if (car.m_dMass != 0) {
            *ax += c.force.x / car.m_dMass;
            *ay += c.force.y / car.m_dMass;
            *az += c.force.z / car.m_dMass;
        }
        const Tensa::Vector3d torque = c.point.Cross(toLocal * c.force);
        for (int i = 0; i < 3; ++i)
            if (car.m_dInertia[i] != 0) *alpha[i] += torque[i] / car.m_dInertia[i];
    }
}
