/*
 * Couples towing vehicles and trailers: places a trailer on its hitch at the start and finds the
 * forces and moments between the two during the run. The solvers let unit forces act through
 * Anhaengerkraft, read the accelerations these cause at the coupling point, and solve for the
 * force that makes both sides move together. The result is stored in the m_Sim of both vehicles as
 * opposite vectors, while CalcHitchMoment adds to the accelerations directly. The accelerations
 * without the coupling force must be in place before a solver runs. Linear quantities are in world
 * axes, angular ones in vehicle axes.
 */
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/vehicle/ModelServices.h"
#include "zeichna/document/GeometryHelpers.h"

#include <cmath>
#include <numbers>

namespace {

using Tensa::Vector3d;

// The solvers' force unit: coupling vectors are in kN.
constexpr double kSolverScale = 1000.0;
// Pulls eye and hitch back together against integration drift [kN/m].
constexpr double kDriftSpring = 100.0;
// A pivot or rod denominator this small means degenerate masses or inertias.
constexpr double kSingular = 1e-12;

bool g_bCouplingNoteShown = false;

const Tensa::Matrix3d& Rotation(const CCar& car)
{
    return car.GetDynParams().GetLocalToWorldTransform().matrix;
}

Vector3d ToLocal(const CCar& car, const Vector3d& world)
{
    return car.GetDynParams().GetWorldToLocalTransform().matrix * world;
}

Vector3d WorldPoint(const CCar& car, const Vector3d& local)
{
    return Rotation(car) * local + car.GetCOGPos();
}

// Velocity of a body point given in the vehicle frame, world axes.
Vector3d PointVelocity(const CCar& car, const Vector3d& local)
{
    const DynParams& d = car.GetDynParams();
    return d.GetVel() + (Rotation(car) * d.GetAVel()).Cross(Rotation(car) * local);
}

Vector3d PointAcceleration(const CCar& car, const Vector3d& local)
{
    const DynParams& d = car.GetDynParams();
    Vector3d out;
    car.CalcRelAcceleration(local.x, local.y, local.z, d.GetAcc().x, d.GetAcc().y, d.GetAcc().z, d.GetAAcc().x,
                            d.GetAAcc().y, d.GetAAcc().z, d.GetAVel().x, d.GetAVel().y, d.GetAVel().z, &out.x, &out.y,
                            &out.z);
    return out;
}

// Acceleration of a body point caused by a coupling force in one role alone
// (the other role's force is set aside meanwhile).
Vector3d PointResponse(CCar& car, bool towingRole, const Vector3d& force, double scale, const Vector3d& local)
{
    CarSimState& s = car.m_Sim;
    const Vector3d keepTrailer = s.hitchForceTrailer, keepTowing = s.hitchForceTowing;
    const double keepScaleTrailer = s.hitchScaleTrailer, keepScaleTowing = s.hitchScaleTowing;
    // A zero vector lies below the 1e-5 threshold in Anhaengerkraft, so the idle role adds neither
    // force nor torque.
    s.hitchForceTrailer = towingRole ? Vector3d() : force;
    s.hitchForceTowing = towingRole ? force : Vector3d();
    (towingRole ? s.hitchScaleTowing : s.hitchScaleTrailer) = scale;
    double a[6];
    car.Anhaengerkraft(&a[0], &a[1], &a[2], &a[3], &a[4], &a[5]);
    s.hitchForceTrailer = keepTrailer;
    s.hitchForceTowing = keepTowing;
    s.hitchScaleTrailer = keepScaleTrailer;
    s.hitchScaleTowing = keepScaleTowing;
    Vector3d out;
    car.CalcRelAcceleration(local.x, local.y, local.z, a[0], a[1], a[2], a[3], a[4], a[5], 0, 0, 0, &out.x, &out.y,
                            &out.z);
    return out;
}

void SetCouplingForce(CCar& towing, CCar& trailer, const Vector3d& f)
{
    towing.m_Sim.hitchForceTowing = f;
    towing.m_Sim.hitchScaleTowing = kSolverScale;
    trailer.m_Sim.hitchForceTrailer = -f;
    trailer.m_Sim.hitchScaleTrailer = kSolverScale;
}

// A pair whose system cannot be solved gets no coupling force for this pass;
// the status line says so once per run, never a box inside the step.
void NoteSingularCoupling(CCar& towing, CCar& trailer)
{
    SetCouplingForce(towing, trailer, Vector3d());
    if (g_bCouplingNoteShown) return;
    g_bCouplingNoteShown = true;
    ShowAppMessage(L"Trailer coupling: no force for a degenerate vehicle (mass or inertia)", false);
}

bool Usable(double pivot)
{
    return std::isfinite(pivot) && std::fabs(pivot) >= kSingular;
}

// Solves m x = b by elimination with row pivoting; false for a singular or
// non-finite system.
bool Solve3(double m[3][3], double b[3], double x[3])
{
    // The largest entry of the column becomes the pivot: a column of 0, 2, 1 brings the second row
    // up, where dividing by the 0 would fail. m and b are overwritten.
    for (int c = 0; c < 3; ++c) {
        int p = c;
        for (int r = c + 1; r < 3; ++r)
            if (std::fabs(m[r][c]) > std::fabs(m[p][c])) p = r;
        if (!Usable(m[p][c])) return false;
        if (p != c) {
            std::swap(m[p], m[c]);
            std::swap(b[p], b[c]);
        }
        for (int r = c + 1; r < 3; ++r) {
            const double f = m[r][c] / m[c][c];
            for (int k = c; k < 3; ++k) m[r][k] -= f * m[c][k];
            b[r] -= f * b[c];
        }
    }
    for (int c = 2; c >= 0; --c) {
        double v = b[c];
        for (int k = c + 1; k < 3; ++k) v -= m[c][k] * x[k];
        x[c] = v / m[c][c];
    }
    return std::isfinite(x[0]) && std::isfinite(x[1]) && std::isfinite(x[2]);
}

// Gives NAN when no wheel has index from or higher, so callers must test the result with isfinite.
double MeanWheelX(const CCar& car, int from)
{
    double sum = 0.0;
    int n = 0;
    for (int i = from; i < car.WheelCount(); ++i, ++n) sum += car.m_dWheelX[i];
    return n ? sum / n : NAN;
}

} // namespace

void ResetCouplingNote()
{
    g_bCouplingNoteShown = false;
}

// A point in this vehicle's frame, relative to its centre of gravity: front axle 1.2, front
// overhang 0.9, length 4.5 and trailer overhang 0.1 give x = 1.2 + 0.9 - 4.5 - 0.1 = -2.5.
Vector3d CCar::HitchPoint(const CCar& trailer) const
{
    return {m_dWheelX[1] + m_dFrontOverhang - m_dLength - trailer.m_dHitchOverhang, trailer.m_dHitchLateral,
            trailer.m_dHitchHeight - m_dCogHeight};
}

// The drawbar end, swung about the front axle by the steering angle: axle at 1, drawbar 2 and no
// lateral offset give (3, 0) at angle 0 and (1, 2) at pi/2. With straight set the angle counts as
// 0.
Vector3d CCar::EyePoint(bool straight) const
{
    const double d0 = straight ? 0.0 : m_Sim.steer[0];
    const double half = std::numbers::pi / 2;
    return {m_dWheelX[1] + m_dDrawbarLength * std::cos(d0) + m_dEyeLateral * std::cos(d0 + half),
            m_dDrawbarLength * std::sin(d0) + m_dEyeLateral * std::sin(d0 + half), m_dHitchHeight - m_dCogHeight};
}

Vector3d CCar::TurntablePoint() const
{
    return {m_dWheelX[1], m_dEyeLateral, m_dHitchHeight - m_dCogHeight};
}

// Climbs the towing links to the head of the train; an untowed vehicle returns its own index. The
// step limit ends the walk when links form a ring.
int CCar::GetTowCar() const
{
    int at = CarTableIndex(this);
    for (int step = 0; step < kMaxCars && at >= 0; ++step) {
        const int up = g_Cars[at].m_nTowingVehicle;
        if (!IsCarIndex(up) || up == at) break;
        at = up;
    }
    return at;
}

// Works from the head backwards because TrailerCouple reads the position and velocity of the
// vehicle in front, which must already be final.
void UpdateCoupledTrain(int vehicle)
{
    if (!IsCarIndex(vehicle)) return;
    CCar& lead = g_Cars[g_Cars[vehicle].GetTowCar()];
    lead.ApplyUserValues();
    lead.SetNewStart();
    CCar* at = &lead;
    for (int step = 0; step < kMaxCars; ++step) {
        at = LinkedCar(at, at->m_nTowedTrailer);
        if (!at || at == &lead) break;
        at->TrailerCouple();
    }
}

void CCar::SetNewStart()
{
    if (m_bUdsCar) {
        const CDataSet* set = m_pCurrentSet;
        if (!set) return;
        GetModelServices().TransformRecorderData(*this, GetCOGPos() - set->pos, GetOrient().z - set->phi.z);
        return;
    }
    WriteDataSet(0, true);
    g_bModified = 1;
}

void CCar::TrailerCouple()
{
    CCar* towing = LinkedCar(this, m_nTowingVehicle);
    if (!towing) return;
    UserToModel();

    const Vector3d hitch = towing->HitchPoint(*this);
    const Vector3d ph = WorldPoint(*towing, hitch);
    const Vector3d vh = PointVelocity(*towing, hitch);
    const Vector3d eye = EyePoint(false);
    // Keeps the trailer's orientation and shifts it so that its eye falls on the hitch.
    const Vector3d pos = ph - Rotation(*this) * eye;
    m_DynParams.SetPos(pos);
    m_AxleData.startPos = pos;
    const Vector3d h = ToLocal(*this, vh);

    if (m_nType == 5 || m_nType == 7 || m_nType == 10) {
        const double xa = MeanWheelX(*this, 0);
        if (std::isfinite(xa) && std::fabs(eye.x - xa) > 1e-5) {
            // The mean axle point may not slide sideways while the eye follows the hitch: eye at
            // 4, axles at -1 and h.y = 1 give wz = 0.2 and 0.2 sideways at the centre of gravity,
            // hence 0 at the axles and 1 at the eye.
            const double wz = h.y / (eye.x - xa);
            m_DynParams.SetVel(Rotation(*this) * Vector3d(h.x + eye.y * wz, -wz * xa, h.z));
            m_DynParams.SetAVel(Vector3d(0, 0, wz));
        } else {
            m_DynParams.SetVel(vh);
            m_DynParams.SetAVel(Vector3d());
        }
    } else if (m_nType == 6) {
        const Vector3d turntable = TurntablePoint();
        Vector3d u = eye - turntable;
        const double x0 = turntable.x;
        // With one axle there are no rear wheels: treated like a turntable on the axle line.
        const double xr = MeanWheelX(*this, 2);
        if (u.Normalize() && std::isfinite(xr) && std::fabs(xr - x0) > 1e-5) {
            const double a = u.Dot(h);
            // Only the hitch speed along the drawbar reaches the turntable, and the rear axles may
            // not slide: x0 = 2, xr = -2 and u.y * a = 1 give wz = 0.25 and 0.5 sideways at the
            // centre of gravity, hence 1 at the turntable and 0 at the rear.
            const double wz = -u.y * a / (xr - x0);
            m_DynParams.SetVel(Rotation(*this) * Vector3d(u.x * a, u.y * a * xr / (xr - x0), u.z * a));
            m_DynParams.SetAVel(Vector3d(0, 0, wz));
        } else {
            m_DynParams.SetVel(vh);
            m_DynParams.SetAVel(Vector3d());
        }
    }
    ModelToUser();
    SetNewStart();
}

// Rigid body formula a + alpha x r + omega x (omega x r). The point and the angular values come in
// vehicle axes, the linear acceleration in world axes, as is the result.
void CCar::CalcRelAcceleration(double rx, double ry, double rz, double ax, double ay, double az, double alphax,
                               double alphay, double alphaz, double omegax, double omegay, double omegaz, double* outx,
                               double* outy, double* outz) const
{
    const Tensa::Matrix3d& rot = Rotation(*this);
    const Vector3d r = rot * Vector3d(rx, ry, rz);
    const Vector3d alpha = rot * Vector3d(alphax, alphay, alphaz);
    const Vector3d omega = rot * Vector3d(omegax, omegay, omegaz);
    const Vector3d out = Vector3d(ax, ay, az) + alpha.Cross(r) + omega.Cross(omega.Cross(r));
    *outx = out.x;
    *outy = out.y;
    *outz = out.z;
}

// Turns the stored coupling forces of both roles into accelerations, so a vehicle in the middle of
// a train gets both. A force of 3 at scale 1000 on 1500 kg gives 2 m/s². Roll stays 0, and a zero
// mass or inertia leaves out its share.
void CCar::Anhaengerkraft(double* ax, double* ay, double* az, double* rollAcc, double* pitchAcc, double* yawAcc) const
{
    Vector3d lin, ang;
    const double mass = m_dMass;
    auto addTorque = [&](const Vector3d& torque) {
        if (m_dInertia[2] != 0.0) ang.z += torque.z / m_dInertia[2];
        if (m_dInertia[1] != 0.0) ang.y += torque.y / m_dInertia[1];
    };
    if (const CCar* trailer = LinkedCar(this, m_nTowedTrailer); trailer && m_Sim.hitchForceTowing.Length() > 1e-5) {
        const Vector3d f = m_Sim.hitchForceTowing * m_Sim.hitchScaleTowing;
        const Vector3d lever = Rotation(*this) * HitchPoint(*trailer);
        addTorque(ToLocal(*this, lever.Cross(f)));
        if (mass != 0.0) lin += f / mass;
    }
    if (LinkedCar(this, m_nTowingVehicle) && m_Sim.hitchForceTrailer.Length() > 1e-5) {
        const Vector3d f = m_Sim.hitchForceTrailer * m_Sim.hitchScaleTrailer;
        addTorque(EyePoint(false).Cross(ToLocal(*this, f)));
        if (mass != 0.0) lin += f / mass;
    }
    *ax = lin.x;
    *ay = lin.y;
    *az = lin.z;
    *rollAcc = 0.0;
    *pitchAcc = ang.y;
    *yawAcc = ang.z;
}

// Finds the three force components that give hitch and eye the same acceleration. Without a
// trailer the plain model runs instead.
int CCar::CalcAnhaengerForces(double dt, unsigned short n, double* out)
{
    CCar* trailer = LinkedCar(this, m_nTowedTrailer);
    if (!trailer) return model(dt, n, out);

    const Vector3d hitch = HitchPoint(*trailer);
    const Vector3d eye = trailer->EyePoint(true);
    const Vector3d rhs = PointAcceleration(*this, hitch) - PointAcceleration(*trailer, eye);
    double m[3][3], b[3] = {rhs.x, rhs.y, rhs.z}, f[3] = {};
    for (int j = 0; j < 3; ++j) {
        Vector3d e;
        e[j] = 1.0;
        const Vector3d rh = PointResponse(*this, true, e, kSolverScale, hitch);
        const Vector3d re = PointResponse(*trailer, false, -e, kSolverScale, eye);
        // From ah + rh f = ae + re f follows (re - rh) f = ah - ae, the right side held in rhs.
        for (int i = 0; i < 3; ++i) m[i][j] = re[i] - rh[i];
    }
    if (!Solve3(m, b, f)) {
        NoteSingularCoupling(*this, *trailer);
        return 1;
    }
    // An eye 0.01 m ahead of the hitch adds 1 kN forward on the towing vehicle and backward on the
    // trailer, which closes the gap.
    const Vector3d drift = (WorldPoint(*trailer, eye) - WorldPoint(*this, hitch)) * kDriftSpring;
    SetCouplingForce(*this, *trailer, Vector3d(f[0], f[1], f[2]) + drift);
    return 1;
}

// Here the drawbar is a rod that carries its solved force along the ground direction u, so one
// unknown is left; the lateral part q is computed beforehand from the front wheel forces.
int CCar::CalcAnhaengerForcesGelenkt(double dt, unsigned short n, double* out, int first)
{
    CCar* trailer = LinkedCar(this, m_nTowedTrailer);
    if (!trailer) return model(dt, n, out);

    const Vector3d hitch = HitchPoint(*trailer);
    const Vector3d turntable = trailer->TurntablePoint();
    const Vector3d ph = WorldPoint(*this, hitch), pt = WorldPoint(*trailer, turntable);
    Vector3d u = ph - pt;
    u.z = 0.0;
    if (!u.Normalize()) {
        NoteSingularCoupling(*this, *trailer);
        return 1;
    }

    // The front axle's longitudinal forces turn the turntable: a lateral drawbar force.
    Vector3d q;
    if (first) {
        Vector3d rod = ToLocal(*trailer, ph - pt);
        rod.z = 0.0;
        const double len = std::max(rod.Length(), 0.01);
        Vector3d nrm = rod;
        nrm.Normalize();
        // In newtons: wheel forces 100 left and 300 right, wheelY 1 and rod length 2 give b = 100
        // to the left. The floor on len prevents a division by zero.
        const double b = -(trailer->m_WheelState[0].fx - trailer->m_WheelState[1].fx) * trailer->m_dWheelY[0] / len;
        q = Rotation(*trailer) * Vector3d(-nrm.y * b, nrm.x * b, 0.0);
        m_Sim.hitchForceTowing = q;
        m_Sim.hitchScaleTowing = 1.0;
        double a[6];
        Anhaengerkraft(&a[0], &a[1], &a[2], &a[3], &a[4], &a[5]);
        // q counts in the accelerations only for the readings below; it has to come out again
        // afterwards because the force set at the end contains it.
        m_DynParams.GetAcc() += Vector3d(a[0], a[1], a[2]);
        m_DynParams.GetAAcc() += Vector3d(a[3], a[4], a[5]);
    }

    const Vector3d ah = PointAcceleration(*this, hitch);
    const Vector3d rh = PointResponse(*this, true, u, kSolverScale, hitch);
    const Vector3d at = PointAcceleration(*trailer, turntable);
    const Vector3d rt = PointResponse(*trailer, false, -u, kSolverScale, turntable);

    const Vector3d vrel = PointVelocity(*this, hitch) - PointVelocity(*trailer, turntable);
    const double across = vrel.Dot(Vector3d(-u.y, u.x, 0.0)), along = vrel.Dot(u);
    // Acceleration towards the pivot, speed squared over length: 2 m/s on a 4 m drawbar gives 1
    // m/s². With length 0 the division is left out.
    double s = across * across + along * along;
    if (trailer->m_dDrawbarLength != 0.0) s /= trailer->m_dDrawbarLength;

    if (first) {
        m_Sim.hitchForceTowing = q * 0.001;
        m_Sim.hitchScaleTowing = kSolverScale;
        double a[6];
        Anhaengerkraft(&a[0], &a[1], &a[2], &a[3], &a[4], &a[5]);
        m_DynParams.GetAcc() -= Vector3d(a[0], a[1], a[2]);
        m_DynParams.GetAAcc() -= Vector3d(a[3], a[4], a[5]);
    }

    // Along u, the hitch acceleration minus the turntable acceleration must be -s; e is the rod
    // force in kN that brings this about.
    const double denominator = u.Dot(rt) - u.Dot(rh);
    const double e = (u.Dot(ah) - u.Dot(at) + s) / denominator;
    if (!Usable(denominator) || !std::isfinite(e)) {
        NoteSingularCoupling(*this, *trailer);
        return 1;
    }
    SetCouplingForce(*this, *trailer, u * e + q * 0.001);
    return 1;
}

// Finds the joint's resisting moments about three axes and adds them to this vehicle alone. With a
// trailer of its own the vehicle acts as the towing side, otherwise as the trailer; a decoupled
// trailer gives none.
void CCar::CalcHitchMoment()
{
    CCar* towing = this;
    CCar* trailer = LinkedCar(this, m_nTowedTrailer);
    if (!trailer) {
        towing = LinkedCar(this, m_nTowingVehicle);
        trailer = this;
    }
    if (!towing || trailer->m_bDecoupled) return;

    // The trailer's axes seen from the towing vehicle.
    const Tensa::Matrix3d rel = towing->GetDynParams().GetWorldToLocalTransform().matrix * Rotation(*trailer);
    const Vector3d xAxis = rel * Vector3d(1, 0, 0), yAxis = rel * Vector3d(0, 1, 0);
    const double yaw = MyAtan2(xAxis.y, xAxis.x);
    const double pitch = MyAtan2(xAxis.z, xAxis.x);
    const double roll = MyAtan2(yAxis.z, yAxis.y);
    const double angle[3] = {roll - trailer->m_HitchLimits[0].neutral, -trailer->m_HitchLimits[1].neutral - pitch,
                             yaw - trailer->m_HitchLimits[2].neutral};

    const double dt = std::max(g_dCurTimeStep, 1e-6);
    Vector3d moment;
    for (int k = 0; k < 3; ++k) {
        const HitchLimit& lim = trailer->m_HitchLimits[k];
        const double q = angle[k], change = q - towing->m_dHitchAngles[k];
        // No spring within the free play: with 0.03 play an angle of 0.05 counts as 0.02, keeping
        // its sign.
        const double spring = Signum(q) * (std::max(std::fabs(q), lim.freePlay) - lim.freePlay) * lim.stiffness;
        const double damper = change * lim.stiffness / dt * 0.1;
        // Full friction from 0.01 rad/s on and a proportional share below, such as half at 0.005,
        // so the moment does not jump when the motion reverses.
        const double friction = Signum(change) * lim.friction * std::min(std::fabs(change) / dt * 100, 1.0);
        moment[k] = spring + damper + friction;
        towing->m_dHitchAngles[k] = q;
    }

    if (this == trailer) {
        // The moment was found in towing axes; the trailer takes its opposite, rotated through
        // world into its own axes.
        moment = ToLocal(*trailer, Rotation(*towing) * -moment);
        m_Sim.hitchMomentTrailer = moment;
    } else {
        m_Sim.hitchMomentTowing = moment;
    }
    Tensa::Vector3d& aacc = m_DynParams.GetAAcc();
    // Roll and pitch count only with a centre of gravity above the ground; yaw does not depend on
    // it.
    if (m_AxleData.cogHeight > 0.0) {
        if (m_dInertia[0] != 0.0) aacc.x += moment.x / m_dInertia[0];
        if (m_dInertia[1] != 0.0) aacc.y += moment.y / m_dInertia[1];
    }
    if (m_dInertia[2] != 0.0) aacc.z += moment.z / m_dInertia[2];
}
