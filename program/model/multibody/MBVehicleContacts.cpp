/*
 * Finds where bodies touch vehicles and turns each overlap into a spring force with friction,
 * loading the body and entering the opposite force in the vehicle's contact list.
 * DetectVehicleContacts selects either ellipsoids or body faces for the vehicle's hull and then
 * tests the wheels in both cases. Face and wheel tests bring four corner points into world axes
 * and meet in FaceContact, while ellipsoid pairs go through an iterative distance search. Loads
 * are only added here, so the body accumulators and the vehicle lists must have been cleared
 * beforehand.
 */
#include "program/core/PolyNormal.h"
#include "program/model/multibody/MBSystem.h"
#include "program/model/multibody/MultiBodyElement.h"
#include "program/model/multibody/RolloverDetector.h"
#include "program/model/multibody/SuperEllipsoidContact.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/vehicle/SimpleWheelDraw.h"
#include "program/model/vehicle/Car3DModel.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfSolid.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Solids of this group are drawn but never touched.
constexpr uint16_t kNoContactGroup = 254;
// Vehicle types whose wheels take no part: wall, tree or pole, occupant, pedestrian.
constexpr uint16_t kNoWheelTypes[] = {2, 3, 8, 11};
// The trailer whose front axle turns on a turntable.
constexpr uint16_t kTurntableTrailer = 6;

// Vehicles in use, as the table can hold them.
int CarsInUse()
{
    // Keeps loops over g_Cars inside the table even if the counter is negative or too large.
    return std::clamp<int>(g_nCars, 0, kMaxCars);
}

// Velocity of the vehicle's material point at x (world).
Tensa::Vector3d VehiclePointVelocity(const CCar& car, const Tensa::Vector3d& x)
{
    // The angular velocity is held in vehicle axes, so it is turned into world axes before the
    // cross product with the world lever.
    const DynParams& d = car.m_DynParams;
    return d.GetVel() + (d.GetLocalToWorldTransform().matrix * d.GetAVel()).Cross(x - d.GetPos());
}

enum class FaceSide {
    TowardsBody,   // the normal is turned to the side the body's centre is on
    AgainstNormal, // the face pushes along its reversed normal whatever side the body is on
};

// A body against one plane face (four world points) of a vehicle: a spring on
// the body alone, the reaction into the vehicle's multibody list. Wheels keep
// the contact in the body's scratch and ignore creeping below 1 mm/s.
void FaceContact(CMultiBodyElement& body, const Tensa::Vector3d* p, Tensa::Vector3d n, FaceSide side, CCar& car,
                 bool wheel)
{
    // Signed distance of the body's centre from the face plane, which requires n to have unit
    // length. The bounding radius then rules out distant faces before the costlier search for the
    // deepest point.
    const double e = (body.m_Pos - p[0]).Dot(n);
    if (!(body.m_dRadius > std::fabs(e))) return;
    // From here on n is the direction in which the body is pushed, and both the deepest point and
    // the sign of the depth depend on it.
    if (side == FaceSide::AgainstNormal || e < 0) n = -n;
    const Tensa::Vector3d deepest = SuperEllipsoidDeepestPoint(body, -n);
    const Tensa::Vector3d x = body.m_Pos + deepest;
    // Only the body's deepest point is compared with the outline, so a body that overlaps just the
    // rim of a face with other parts gets no force from it.
    if (!PtIsInsidePolygon3d(p, 4, n, x)) return;
    const double depth = (x - p[0]).Dot(n);
    if (!(depth < 0)) return;
    // Moves the lever from the deepest point back onto the face. For a sphere of radius 0.35 with
    // its centre 0.30 above the plane, the depth is -0.05 and the lever is 0.30 long.
    const Tensa::Vector3d r = deepest - n * depth;
    const Tensa::Vector3d vrel = body.m_Vel + (body.m_R * body.m_Omega).Cross(r) - VehiclePointVelocity(car, x);
    const double u = vrel.Dot(n);
    double fn = body.m_dStiffness * std::fabs(depth);
    // While the body separates, the spring force is scaled by the hysteresis, so a factor below 1
    // returns less energy than the approach stored.
    if (u >= 0) fn *= body.m_dHysteresis;
    Tensa::Vector3d f = n * fn;
    const Tensa::Vector3d vt = vrel - n * u;
    const double slide = vt.Length();
    // Friction grows linearly up to a sliding speed of 0.1 m/s. With a coefficient of 0.5, a
    // normal force of 1000 N and 0.05 m/s, it is 250 N against the sliding direction. The
    // threshold also keeps the division away from zero.
    if (slide > (wheel ? 0.001 : 0.0)) f -= vt * (body.m_dFrictionCars * fn * std::min(10 * slide, 1.0) / slide);
    // The list takes the lever from the vehicle's position, as ApplyContactForcesToCar forms the
    // moment from it without any further offset.
    ContactList::Add(car.m_MBContactForces, x - car.m_DynParams.GetPos(), -f);
    if (wheel) {
        body.m_ContactScratchLever = r;
        body.m_ContactScratchForce = f;
    }
    body.AddContactLoad(f, r);
}

bool TakesNoWheelContact(const CCar& car)
{
    return car.m_nWheels == 0 ||
           std::find(std::begin(kNoWheelTypes), std::end(kNoWheelTypes), car.m_nType) != std::end(kNoWheelTypes);
}

// Centre of wheel j in vehicle axes, from the reference point.
Tensa::Vector3d WheelCentre(const CCar& car, int j)
{
    // Radii are stored per axle: wheels 0 and 1 share entry 0, wheels 2 and 3 entry 1.
    const double r = car.m_dTireRadius[j / 2];
    // The spring never shows more than its static deflection.
    const double lift = r + std::max(-car.m_WheelState[j].travel, -car.GetDxStatic(j));
    Tensa::Vector3d c;
    if (car.m_nType == kTurntableTrailer && j < 2) {
        // The wheel circles the middle of the axle at a distance of m_dWheelY. At zero steer the
        // angle is 90 degrees and the centre is (m_dWheelX, m_dWheelY); at 90 degrees of steer it
        // becomes (m_dWheelX - m_dWheelY, 0).
        const double delta = car.m_Sim.steer[j] + std::numbers::pi / 2;
        c = {car.m_dWheelX[j] + std::cos(delta) * car.m_dWheelY[j], std::sin(delta) * car.m_dWheelY[j], lift};
    } else {
        const Tensa::Vector3d& off = car.m_Sim.wheelOffset[j];
        c = {car.m_dWheelX[j] + off.x, car.m_dWheelY[j] + off.y, lift + off.z};
    }
    // Until here the height counts from the ground under the wheel; the subtraction refers it to
    // the vehicle's reference point.
    c.z -= car.m_dCogHeight;
    return c;
}

Tensa::Vector3d ToDouble(const Tensa::Vector3f& v)
{
    return {v.x, v.y, v.z};
}

} // namespace

// Bounding spheres rule out distant pairs first. After that a start direction is turned into
// surface angles, from which the search for the smallest distance proceeds, so these calls have to
// keep their order.
void CMBSystem::ContactVehicleEllipsoid(CMultiBodyElement& x, CROEllipsoid& y, CCar& car)
{
    if (x.m_nContactEnabled == 0 || y.m_nContactEnabled == 0) return;
    const Tensa::Vector3d centres = y.m_Pos - x.m_Pos;
    if (!(centres.Length() < x.m_dRadius + y.m_dRadius)) return;

    // Start on the larger body where the line of centres leaves it.
    Tensa::Vector3d towards = centres, v;
    towards.Normalize();
    if (LargestSemiAxis(y) > LargestSemiAxis(x)) {
        Tensa::Vector3d w;
        y.WorldToLocal(-towards, w);
        w = {w.x / y.m_dA, w.y / y.m_dB, w.z / y.m_dC};
        w.Normalize();
        y.LocalToWorld(w);
        x.WorldToLocal(-w, v);
    } else {
        x.WorldToLocal(towards, v);
        // Dividing by the semi-axes maps the ellipsoid to a unit sphere. With semi-axes 2 and 1,
        // the diagonal (0.71, 0.71) becomes (0.35, 0.71) and, normalized, (0.45, 0.89).
        v = {v.x / x.m_dA, v.y / x.m_dB, v.z / x.m_dC};
        v.Normalize();
    }
    SuperEllipsoidPair pair;
    SuperEllipsoidAngles(x.m_dN, v, pair.eta, pair.omega);
    SuperEllipsoidPairDistance(x, y, pair);
    MinimizeSuperEllipsoidDistance(x, y, pair);

    // The vehicle's ellipsoid unloads with its hysteresis once, the body's squared.
    SuperEllipsoidContact contact;
    if (!SuperEllipsoidContactForce(x, y, pair, y.m_dHysteresis, contact)) return;
    const double force = contact.force;
    const Tensa::Vector3d& vt = contact.slip;
    const double slide = vt.Length();
    Tensa::Vector3d friction;
    if (slide > 0) {
        const double mu = std::min(x.m_dFrictionCars, y.m_dFrictionGround);
        // Two ramps are multiplied, so friction starts quadratically and is full only at 1 m/s: a
        // slip of 0.05 m/s gives 0.5 * 0.05 = 2.5 % of it, and 0.5 m/s gives half. It acts along
        // the slip on the body and against it on the vehicle.
        friction = vt * (mu * force * std::min(10 * slide, 1.0) * std::min(slide, 1.0) / slide);
    }
    x.AddContactLoad(pair.NA * -force + friction, contact.PA);
    ContactList::Add(car.m_MBContactForces, y.m_Pos + contact.PB - car.m_DynParams.GetPos(),
                     pair.NA * force - friction);
    // AddContactLoad marks only the body, so the vehicle's ellipsoid is marked here.
    y.m_nContact = 1;
}

void CMBSystem::ContactVehicleShape(CMultiBodyElement& body)
{
    if (body.m_nContactEnabled == 0) return;
    // Has to come before g_SimpleWheelDraw is read below.
    BuildSimpleWheelDraw();
    const Zeichna::CDxfDraw& wheelDraw = g_SimpleWheelDraw;
    const size_t faces = wheelDraw.GetNumEntities();
    Tensa::Vector3d p[4];
    for (int v = 0; v < CarsInUse(); ++v) {
        CCar& car = g_Cars[v];
        if (TakesNoWheelContact(car)) continue;
        const DynParams& d = car.m_DynParams;
        const Tensa::AffineTransformation3d& pose = d.GetLocalToWorldTransform();
        const int wheels = std::min<int>(car.m_nWheels, kMaxWheels);
        for (int j = 0; j < wheels; ++j) {
            const double r = car.m_dTireRadius[j / 2];
            const Tensa::Vector3d centre = WheelCentre(car, j);
            // Compares bounding spheres, so that the faces of a distant wheel need not be
            // transformed.
            if ((pose.Transform(centre) - body.m_Pos).Length() > body.m_dRadius + r) continue;
            const Tensa::Vector3d& phi = d.GetPhi();
            // The order matters: scaling and steering act while the wheel is still at the origin.
            // After the shift to its centre, the same steering rotation would swing it around the
            // vehicle's reference point.
            Tensa::AffineTransformation3d t;
            t.Scale(r, car.m_WheelData[j].tireWidth / 2, r);
            // The right-hand wheels are the unit wheel turned round.
            t.RotateZ(car.m_Sim.steer[j] + (j % 2 ? std::numbers::pi : 0.0));
            t.Translate(centre);
            t.RotateX(phi.x).RotateY(phi.y).RotateZ(phi.z);
            t.Translate(d.GetPos());
            for (size_t k = 0; k < faces; ++k) {
                const Zeichna::Entity* entity = wheelDraw.GetEntity(k);
                if (!entity || entity->GetRuntimeClass() != Zeichna::CDxfSolid::GetThisClass()) continue;
                const auto& solid = static_cast<const Zeichna::CDxfSolid&>(*entity);
                if (solid.GetGroupNr() == kNoContactGroup) continue;
                for (int i = 0; i < 4; ++i) p[i] = t.Transform(ToDouble(solid.GetPoint(i)));
                const Tensa::Vector3d c = (p[1] - p[0]).Cross(p[2] - p[0]);
                const double length = c.Length();
                // The length of the cross product is twice the area of the triangle. Edges of 0.05
                // and 0.02 at a right angle give 0.001 and are skipped, since a sliver has no
                // dependable normal.
                if (length <= 0.001) continue;
                Tensa::Vector3d n = c / -length;
                if (m_nFlags & kFlagOccupant) n = -n;
                FaceContact(body, p, n, FaceSide::TowardsBody, car, true);
            }
        }
    }
}

void CMBSystem::ContactVehicleMesh(CMultiBodyElement& body)
{
    if (body.m_nContactEnabled == 0) return;
    const FaceSide side = body.bFrontAndBackCarContact ? FaceSide::TowardsBody : FaceSide::AgainstNormal;
    Tensa::Vector3d p[4];
    const auto face = [&](CCar& car) {
        // With AgainstNormal, FaceContact reverses the normal once more. Without the occupant flag
        // the body is thus pushed along the polygon's own normal, and with the flag in the
        // opposite direction.
        Tensa::Vector3d n = CalcPolyNormal(p, 4);
        if (!(m_nFlags & kFlagOccupant)) n = -n;
        FaceContact(body, p, n, side, car, false);
    };
    for (int v = 0; v < CarsInUse(); ++v) {
        // A value of -1 admits all vehicles; otherwise only the vehicle with that index is tested.
        if (m_nOccupantCar != -1 && v != m_nOccupantCar) continue;
        CCar& car = g_Cars[v];
        Tensa::AffineTransformation3d t;
        car.GetCarToWorldTransform(t);
        const double up = (car.m_dHeight - car.m_dCogHeight) / 2;
        // Front axle plus overhang is the front end, and half the length back from there is the
        // middle. An axle at 1.2, an overhang of 0.9 and a length of 4.5 give x = -0.15.
        const Tensa::Vector3d box(car.m_dWheelX[0] + car.m_dFrontOverhang - car.m_dLength / 2, 0, up);
        const double reach = std::sqrt(car.m_dLength * car.m_dLength / 4 + car.m_dWidth * car.m_dWidth / 4 + up * up);
        if ((t.Transform(box) - body.m_Pos).Length() > reach + body.m_dRadius) continue;

        const bool drawingFaces = (m_nFlags & kFlagDrawingContact) != 0;
        if (drawingFaces) {
            const C3DCarModel* model = car.m_DxfTime.Get3DModel();
            const C3DTriangleList triangles = model ? model->GetTriangleList() : C3DTriangleList();
            if (triangles.count > 0 && triangles.vertices) {
                for (int32_t k = 0; k < triangles.count; ++k) {
                    // A triangle takes 24 floats, 8 per vertex, and the first three of each are
                    // the position. The index is widened before the multiplication so that a large
                    // mesh cannot overflow it.
                    const float* tri = triangles.vertices + size_t(k) * 24;
                    for (int i = 0; i < 3; ++i) {
                        // A winding of 0 is read backwards, as 2, 1, 0, so that the normals of
                        // both kinds of list point to the same side.
                        const float* vertex = tri + 8 * (triangles.winding == 0 ? 2 - i : i);
                        p[i] = t.Transform(Tensa::Vector3d(vertex[0], vertex[1], vertex[2]));
                    }
                    // FaceContact works on four corners, so the triangle is closed by repeating
                    // its first one.
                    p[3] = p[0];
                    face(car);
                }
                // A vehicle tested by its triangles skips its drawing, which would otherwise load
                // the body a second time.
                continue;
            }
        }
        const Zeichna::CDxfDraw* drawing = car.m_pDxfCar3D.get();
        if (drawingFaces) {
            // The drawing for the body's current time replaces the fixed one only if it has
            // elements and is a 3D vehicle drawing.
            const Zeichna::CDxfDraw* timed = car.m_DxfTime.GetDrawingAt(body.m_dTime);
            if (timed && timed->HasElements() && timed->IsDxfCar3D()) drawing = timed;
        }
        if (!drawing) continue;
        const size_t count = drawing->GetNumEntities();
        for (size_t k = 0; k < count; ++k) {
            const Zeichna::Entity* entity = drawing->GetEntity(k);
            // The exact class comparison is what makes the cast below valid; other entities,
            // derived classes included, are passed over.
            if (!entity || entity->GetRuntimeClass() != Zeichna::CDxfSolid::GetThisClass()) continue;
            const auto& solid = static_cast<const Zeichna::CDxfSolid&>(*entity);
            if (solid.GetGroupNr() == kNoContactGroup) continue;
            for (int i = 0; i < 4; ++i) p[i] = t.Transform(ToDouble(solid.GetPoint(i)));
            face(car);
        }
    }
}

void CMBSystem::DetectVehicleContacts()
{
    if (m_nFlags & kFlagEllipsoidContact) {
        // The ellipsoids of all vehicles are brought up to date before the first body is tested
        // against them.
        for (int v = 0; v < CarsInUse(); ++v) g_Cars[v].m_Rollover.UpdateEllipsoids(&g_Cars[v]);
        for (auto& b : m_Bodies) {
            if (b->m_nContactEnabled == 0) continue;
            for (int v = 0; v < CarsInUse(); ++v) {
                CRolloverDetector& r = g_Cars[v].m_Rollover;
                for (size_t k = 0; k < r.GetCount(); ++k) ContactVehicleEllipsoid(*b, r.GetAt(k), g_Cars[v]);
            }
        }
    } else {
        for (auto& b : m_Bodies) ContactVehicleMesh(*b);
    }
    for (auto& b : m_Bodies) ContactVehicleShape(*b);
}
