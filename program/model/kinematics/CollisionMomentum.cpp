/*
 * Computes a two-vehicle collision backwards, from the run-outs to the speeds before the impact,
 * and formats or stores the outcome. ReadCollisionVehicle fills the input from a vehicle;
 * AnalyseCollision turns run-outs into speeds after the impact, solves the momentum balance, then
 * derives impulse, yaw rates, restitution and EES from both sets of speeds. CollisionReport and
 * StoreCollision use the result and do nothing unless solved is set, which happens as the last
 * step after a finite check.
 */
#include "program/model/kinematics/CollisionMomentum.h"

#include "program/model/collision/CarTargetPos.h"
#include "program/model/collision/LinearSolver.h"
#include "program/core/AppHelpers.h"
#include "program/model/kinematics/CarKinParams.h"
#include "program/model/kinematics/KinReportLines.h"
#include "program/model/vehicle/Car.h"
#include "platform/tensa/Units.h"

#include <algorithm>
#include <cmath>

namespace {

using KinReport::Line;
using Tensa::Vector2d;
using Tensa::Vector2f;

using Tensa::kRadToDeg;

// Single precision as the impact model keeps its directions; a zero vector
// stays zero.
Vector2f UnitF(Vector2d v)
{
    // shortened first, so that no length beyond single precision is cast
    if (!v.Normalize()) return Vector2f::ZERO;
    // Shortening to single precision rounds the components, so the vector is normalised once more.
    Vector2f u(v);
    u.Normalize();
    return u;
}

// Speeds beyond single precision give no result.
constexpr double kMaxSpeed = 1e30;

// The test keeps signed zeros away from atan2, which would return π for a y of 0 and an x of −0.
double Angle(const Vector2f& v)
{
    return v.x == 0 && v.y == 0 ? 0.0 : std::atan2(static_cast<double>(v.y), static_cast<double>(v.x));
}

Vector2d D(const Vector2f& v)
{
    return Vector2d(v);
}

bool Finite(const Vector2d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Target positions are checked only where their flag is set; without it their content does not
// matter.
bool InputFinite(const CollisionInput& in)
{
    if (!Finite(in.impactPoint)) return false;
    for (const CollisionVehicle& c : in.car) {
        for (double x : {c.mass, c.inertia, c.s, c.a, c.ees})
            if (!std::isfinite(x)) return false;
        for (const Vector2d* v : {&c.start, &c.startVel, &c.cog})
            if (!Finite(*v)) return false;
        if (c.hasIntermediate && !Finite(c.intermediate)) return false;
        if (c.hasRest && !Finite(c.rest)) return false;
    }
    return true;
}

} // namespace

std::wstring CollisionReport(const CollisionAnalysis& r)
{
    // An unsolved analysis gives an empty text, which callers can tell from a report.
    if (!r.solved) return {};
    const double vel = g_Mps2Vel, len = g_m2Ft;
    const CollisionVehicleResult& a = r.car[0];
    const CollisionVehicleResult& b = r.car[1];
    // Lengths and speeds follow the display units, while decelerations, momenta and yaw rates stay
    // in SI units; angles are turned from radians into degrees.
    std::wstring lengthLine = Line(L"s1, s2: \t%.2lf \t%.2lf \t\t\t", {a.s * len, b.s * len});
    std::wstring t = lengthLine + KinReport::LengthUnitWord() + L"\r\n";
    t += Line(L"a1, a2: \t%.2lf \t%.2lf \t\t\tm/s²", {a.a, b.a}) + L"\r\n";
    t += KinReport::WithSpeedUnit(Line(L"v1, v1', dv1, EES1: \t%.1lf \t%.1lf \t%.1lf \t%.1lf \tkm/h",
                                       {a.v * vel, a.vp * vel, a.dv * vel, a.ees * vel})) +
         L"\r\n";
    t += KinReport::WithSpeedUnit(Line(L"v2, v2', dv2, EES2: \t%.1lf \t%.1lf \t%.1lf \t%.1lf \tkm/h",
                                       {b.v * vel, b.vp * vel, b.dv * vel, b.ees * vel})) +
         L"\r\n";
    t += Line(L"ny1, ny1', ny2, ny2': \t%.1lf \t%.1lf \t%.1lf \t%.1lf \t°",
              {a.nu * kRadToDeg, a.nup * kRadToDeg, b.nu * kRadToDeg, b.nup * kRadToDeg}) +
         L"\r\n";
    t += Line(L"Omega1', Omega2': \t%.2lf \t%.2lf \t\t\trad/s", {a.omegaP, b.omegaP}) + L"\r\n";
    t += Line(L"Imp1, Imp1': \t%.1lf \t%.1lf\tkg*m/s", {a.imp, a.impP}) + L"\r\n";
    t += Line(L"Imp2, Imp2': \t%.1lf \t%.1lf\tkg*m/s", {b.imp, b.impP}) + L"\r\n";
    t += Line(L"S, phi SImp1': \t%.1lf \t%.1lf\t\tkg*m/s, Grad", {r.impulse, r.impulseAngle * kRadToDeg}) + L"\r\n";
    t += Line(L"k: \t%.2lf", {r.k});
    return t;
}

namespace {

// Catches overflow that arises during the calculation, which the check of the input cannot see.
bool ResultFinite(const CollisionAnalysis& r)
{
    for (const CollisionVehicleResult& c : r.car)
        for (double x : {c.s, c.a, c.v, c.vp, c.dv, c.ees, c.nu, c.nup, c.omegaP, c.imp, c.impP})
            if (!std::isfinite(x)) return false;
    return std::isfinite(r.energyLoss) && std::isfinite(r.k) && std::isfinite(r.impulse) &&
           std::isfinite(r.impulseAngle);
}

} // namespace

CollisionAnalysis AnalyseCollision(const CollisionInput& in)
{
    CollisionAnalysis out;
    if (!InputFinite(in)) return out;

    Vector2f e[2], ep[2];
    double m[2], vp[2], v[2];
    bool bothTargets = true;
    for (int i = 0; i < 2; ++i) {
        const CollisionVehicle& c = in.car[i];
        CollisionVehicleResult& r = out.car[i];
        // Going through the angle gives a vehicle with zero start velocity the direction (1, 0),
        // because atan2(0, 0) is 0. The direction before the impact is therefore not a zero vector
        // for finite input.
        e[i] =
            UnitF({std::cos(std::atan2(c.startVel.y, c.startVel.x)), std::sin(std::atan2(c.startVel.y, c.startVel.x))});
        // The direction after the impact points to the intermediate target when there is one,
        // otherwise to the rest target. The distance taken from the plan view below still runs
        // straight to the rest target, and is 0 without one.
        Vector2d after;
        if (c.hasIntermediate)
            after = c.intermediate - c.start;
        else if (c.hasRest)
            after = c.rest - c.start;
        else
            bothTargets = false;
        ep[i] = UnitF(after);
        if (in.takeFromPlanView)
            r.s = c.hasRest ? (c.rest - c.start).Length() : 0;
        else
            r.s = std::fabs(c.s);
        r.a = std::fabs(c.a);
        // Speed from which a constant deceleration stops the vehicle within s: 6 m/s² over 12 m
        // gives √144 = 12 m/s.
        r.vp = vp[i] = std::sqrt(2 * r.a * r.s);
        m[i] = c.mass;
    }

    const Vector2d pAfter = m[0] * vp[0] * D(ep[0]) + m[1] * vp[1] * D(ep[1]);
    v[0] = vp[0];
    v[1] = vp[1];
    if (bothTargets) {
        // The unknowns are the two speeds along e[0] and e[1]; the first row balances momentum in
        // x, the second in y. With equal masses, directions (1, 0) and (0, 1), and momentum after
        // the impact of (10, 5) per unit mass, the speeds are 10 and 5 m/s. The solver leaves them
        // in b.
        double a[4] = {m[0] * e[0].x, m[1] * e[1].x, m[0] * e[0].y, m[1] * e[1].y};
        double b[2] = {pAfter.x, pAfter.y};
        // parallel directions make the system singular: the run-out speeds stand
        if (SolveLinearSystem(2, a, b)) {
            // A solved speed may be negative: the balance then needs the vehicle to move against
            // its entered direction, and V below points the other way.
            v[0] = b[0];
            v[1] = b[1];
        }
    }

    // Written as negated comparisons so that NaN is rejected as well as a speed that is too large.
    for (int i = 0; i < 2; ++i)
        if (!(std::fabs(v[i]) < kMaxSpeed) || !(vp[i] < kMaxSpeed)) return CollisionAnalysis{};
    Vector2d s[2];
    Vector2f V[2], Vp[2];
    for (int i = 0; i < 2; ++i) {
        const CollisionVehicle& c = in.car[i];
        CollisionVehicleResult& r = out.car[i];
        r.v = v[i];
        const Vector2d p = m[i] * v[i] * D(e[i]);
        const Vector2d pp = m[i] * vp[i] * D(ep[i]);
        r.imp = p.Length();
        r.impP = pp.Length();
        // The impulse on a vehicle is its change of momentum. When the balance was solved, the two
        // impulses are equal and opposite apart from rounding.
        s[i] = pp - p;
        const Vector2d lever = in.impactPoint - c.cog;
        // The lower limit keeps the division defined for a vehicle without inertia. The yaw rate
        // comes from the impulse's moment about the centre of gravity alone; no yaw before the
        // impact enters.
        const double j = c.inertia > 0.001 ? c.inertia : 0.001;
        // + 0 keeps a zero lever from showing as −0
        r.omegaP = lever.Cross(s[i]) / j + 0.0;
        V[i] = static_cast<float>(v[i]) * e[i];
        Vp[i] = static_cast<float>(vp[i]) * ep[i];
    }
    const Vector2f dV = V[0] - V[1];
    const Vector2f dVp = Vp[0] - Vp[1];
    // Restitution is positive when the relative velocity reverses. A closing speed of 10 m/s that
    // becomes 2 m/s the other way gives 0.2; still 2 m/s the same way gives −0.2. The divisor is
    // at least 0.001 m/s, so equal velocities before the impact do not divide by zero.
    const double sigma = dVp.Dot(dV) > 0 ? -1 : 1;
    out.k = sigma * dVp.Length() / std::max(static_cast<double>(dV.Length()), 0.001);

    double energy = 0;
    for (int i = 0; i < 2; ++i) {
        const CollisionVehicle& c = in.car[i];
        // The loss is the drop in translational energy less the rotational energy after the
        // impact. A negative sum, an apparent gain, counts as no loss, which also keeps the roots
        // below real.
        energy += 0.5 * m[i] * (v[i] * v[i] - vp[i] * vp[i]) - 0.5 * c.inertia * out.car[i].omegaP * out.car[i].omegaP;
    }
    if (energy < 0) energy = 0;
    out.energyLoss = energy;
    const double m1 = std::max(m[0], 0.1), m2 = std::max(m[1], 0.1);
    double ees1 = std::fabs(in.car[0].ees), ees2 = std::fabs(in.car[1].ees);
    // A given EES takes its share of the loss and the other vehicle gets the rest; if both are
    // given, vehicle 0's counts. With 100 kJ and 1000 kg each, 10 m/s uses 50 kJ and leaves 10 m/s
    // for the other. A given 20 m/s would need 200 kJ, so it is cut to √200 ≈ 14.1 m/s and the
    // other gets 0.
    if (in.car[0].eesGiven) {
        const double e2 = energy - 0.5 * m[0] * ees1 * ees1;
        if (e2 > 0) {
            ees2 = std::sqrt(2 * e2 / m2);
        } else {
            ees1 = std::sqrt(2 * energy / m1);
            ees2 = 0;
        }
    } else if (in.car[1].eesGiven) {
        const double e1 = energy - 0.5 * m[1] * ees2 * ees2;
        if (e1 > 0) {
            ees1 = std::sqrt(2 * e1 / m1);
        } else {
            ees1 = 0;
            ees2 = std::sqrt(2 * energy / m2);
        }
    } else {
        // the loss split in equal halves
        ees1 = std::sqrt(energy / m1);
        ees2 = std::sqrt(energy / m2);
    }
    out.car[0].ees = ees1;
    out.car[1].ees = ees2;

    for (int i = 0; i < 2; ++i) {
        CollisionVehicleResult& r = out.car[i];
        // Length of the vector difference, so a change of direction counts even at equal speed.
        r.dv = (Vp[i] - V[i]).Length();
        r.nu = Angle(V[i]);
        r.nup = Angle(Vp[i]);
    }
    out.impulse = s[0].Length();
    out.impulseAngle = s[0].x == 0 && s[0].y == 0 ? 0 : std::atan2(s[0].y, s[0].x);

    // A fresh object is returned so that no partly filled figures reach the caller.
    if (!ResultFinite(out)) return CollisionAnalysis{};
    out.solved = true;
    return out;
}

void ReadCollisionVehicle(const CCar& car, CollisionVehicle& out)
{
    out.mass = car.m_dMass;
    out.inertia = car.m_dInertia[2];
    const CarAxleData& start = car.m_AxleData;
    out.start = {start.startPos.x, start.startPos.y};
    out.startVel = {start.startVel.x, start.startVel.y};
    const Tensa::Vector3d& cog = car.m_DynParams.GetPos();
    out.cog = {cog.x, cog.y};
    // Both target queries write into the same pos, so intermediate and rest have a meaning only
    // together with their flags.
    Tensa::Vector3d pos, phi;
    out.hasIntermediate = car.GetTargetPos(pos, phi, kTargetIntermediate, 0) != 0;
    out.intermediate = {pos.x, pos.y};
    out.hasRest = car.GetTargetPos(pos, phi, kTargetRest, 0) != 0;
    out.rest = {pos.x, pos.y};
}

// The index i must belong to the vehicle that owns the record. An unsolved analysis leaves the
// record's earlier values in place. The slots follow the order given at CarKinParams::collValues.
void StoreCollision(CarKinParams& record, const CollisionInput& in, const CollisionAnalysis& analysis, int i)
{
    if (!analysis.solved) return;
    const CollisionVehicleResult& r = analysis.car[i];
    double* d = record.collValues;
    d[0] = r.s;
    d[1] = r.a;
    d[2] = r.v;
    d[3] = r.vp;
    d[4] = r.dv;
    d[5] = r.nu;
    d[6] = r.nup;
    d[7] = r.ees;
    d[8] = analysis.k;
    record.collFlags[0] = in.car[i].eesGiven;
    record.collFlags[1] = in.takeFromPlanView;
}
