#include "program/model/collision/ImpulseModels.h"

#include "platform/tensa/Matrix3.h"
#include "program/core/AppHelpers.h"
#include "program/model/collision/ImpactModel.h"
#include "program/model/collision/RurovList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/ForwardRun.h"

#include <algorithm>
#include <cmath>

using Tensa::Matrix3d;
using Tensa::Vector2d;
using Tensa::Vector3d;

namespace {

// The contact plane's angle in the ground plane; 0 when its sine is 0.
double ContactPlaneAngle(const Vector2d& dir)
{
    const double c = dir.x;
    const double s = dir.y;
    return s != 0.0 ? std::atan2(s, c) : 0.0;
}

// The pair can be calculated: two different vehicles with positive masses
// and the inertias the model uses (a zero one would fill the results with
// infinities).
bool PairComplete(const ImpulseInputs& in, bool planar)
{
    if (!in.car1 || !in.car2 || in.car1 == in.car2) return false;
    for (const CCar* c : {in.car1, in.car2}) {
        if (!(c->m_dMass > 0.0) || !(c->m_dInertia[2] > 0.0)) return false;
        if (!planar && (!(c->m_dInertia[0] > 0.0) || !(c->m_dInertia[1] > 0.0))) return false;
    }
    return true;
}

// The current pair's vehicles; null for an index of no vehicle in use.
const CCar* CurrentCar(int car)
{
    return car < 0 || car >= g_nCars || car >= kMaxCars ? nullptr : &g_Cars[car];
}

ImpulseInputs CurrentInputs()
{
    ImpulseInputs in;
    in.car1 = CurrentCar(g_RurovCar1);
    in.car2 = CurrentCar(g_RurovCar2);
    in.point = g_ImpactPoint;
    in.planeDir = g_ContactPlaneDir;
    in.planePsi = g_ContactPlanePsi;
    in.restitution = g_CoeffRest;
    in.friction = g_CoeffFriction;
    return in;
}

void StoreVector(double out[3], const Vector3d& v)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// A tangential relative velocity below this [m/s] is no sliding.
constexpr double kNoSliding = 1e-6;

double SignOf(double a)
{
    return a > 0.0 ? 1.0 : (a < 0.0 ? -1.0 : 0.0);
}

// The friction coefficient, at most mu, at which the sliding impulse scaled
// by 1 + k leaves the sliding at exactly 0: b the sliding speed, a = (1 + k)
// times the normal approach, kn, kt and c the inverse effective masses along
// the normal, along the sliding and across them (c signed by the approach).
// The sliding left, b - a (c + mu kt) / (kn + mu c), falls as mu grows.
double StoppingFriction(double a, double b, double kn, double kt, double c, double mu)
{
    const double num = b * kn - a * c;
    if (!(num > 0.0)) return 0.0; // the normal impulse alone stops it
    const double den = a * kt - b * c;
    return den > 0.0 ? std::min(mu, num / den) : mu;
}

struct Slide {
    Vector3d x;       // the impulse on vehicle 2 that stops the normal approach
    Vector3d along;   // unit direction of the sliding; 0 when nothing slides
    double den = 0.0; // <= 0 where friction outweighs the normal stop
};

// The impulse of sticking turned into one on the edge of the friction cone;
// w = u2 - u1 the sliding of vehicle 2's point against vehicle 1's, q = K n.
Slide SlidingImpulse(const Matrix3d& k, const Vector3d& w, const Vector3d& n, const Vector3d& t1, const Vector3d& t2,
                     double mu)
{
    const double wn = w.Dot(n), w1 = w.Dot(t1), w2 = w.Dot(t2);
    const Vector3d q = k * n;
    const double qn = q.Dot(n), q1 = q.Dot(t1), q2 = q.Dot(t2);
    double f = 0.0, d = 0.0, e = 0.0;
    Slide slide;
    if (std::fabs(w1) <= kNoSliding) {
        // Without any sliding there is no direction for friction to oppose.
        const bool sliding = std::fabs(w2) > kNoSliding;
        if (sliding) slide.along = w2 > 0.0 ? t2 : -t2;
        slide.den = !sliding ? qn : (SignOf(w2) * SignOf(wn) > 0.0 ? qn + mu * q2 : qn - mu * q2);
        if (slide.den == 0.0) return slide;
        f = std::fabs(wn / slide.den);
        if (wn > 0.0) f = -f;
        if (sliding) e = w2 > 0.0 ? -mu * std::fabs(f) : mu * std::fabs(f);
    } else {
        const double rho = w2 / w1;
        const double s = std::sqrt(rho * rho + 1.0);
        slide.along = (SignOf(w1) * t1 + std::fabs(rho) * SignOf(w2) * t2) / s;
        const double a = mu * (q1 + rho * q2);
        const bool opposite = (wn >= 0.0 && w1 < 0.0) || (wn < 0.0 && w1 >= 0.0);
        slide.den = opposite ? s * qn - a : s * qn + a;
        if (slide.den == 0.0) return slide;
        f = std::fabs(s * wn / slide.den);
        if (wn > 0.0) f = -f;
        d = mu * std::fabs(f) / s;
        if (w1 > 0.0) d = -d;
        e = std::fabs(rho) * mu * std::fabs(f) / s;
        if (w2 > 0.0) e = -e;
    }
    slide.x = f * n + d * t1 + e * t2;
    return slide;
}

// Friction held at mu through the whole impact would, where the sliding
// stops within it, drive the contact point back the other way and hand the
// vehicles energy they never had: there mu is lowered until the sliding ends
// at exactly 0. scale is 1 + k.
Vector3d FrictionImpulse(const Matrix3d& k, const Vector3d& w, const Vector3d& n, const Vector3d& t1,
                         const Vector3d& t2, double mu, double scale)
{
    const Slide slide = SlidingImpulse(k, w, n, t1, t2, mu);
    const double wn = w.Dot(n);
    if (wn == 0.0 || slide.along.SquaredLength() == 0.0) return slide.x;
    if (slide.den > 0.0 && (w + scale * (k * slide.x)).Dot(slide.along) >= 0.0) return slide.x;
    const Vector3d q = k * slide.along;
    const double stop = StoppingFriction(scale * std::fabs(wn), w.Dot(slide.along), n.Dot(k * n), slide.along.Dot(q),
                                         SignOf(wn) * n.Dot(q), mu);
    return SlidingImpulse(k, w, n, t1, t2, stop).x;
}

double KineticEnergy(const CCar& car, const Vector3d& v, const Vector3d& w)
{
    return 0.5 * (car.m_dInertia[0] * w.x * w.x + car.m_dInertia[1] * w.y * w.y + car.m_dInertia[2] * w.z * w.z +
                  car.m_dMass * v.SquaredLength());
}

void SplitCurrentEES(double energy)
{
    SplitEESByDeformation(energy, g_Cars[g_RurovCar1].m_dMass, g_Cars[g_RurovCar2].m_dMass, g_Deformation1,
                          g_Deformation2, &g_EESInput1, &g_EESInput2, &g_EES1, &g_EES2);
}

} // namespace

ImpulseResult SolveImpulse3D(const ImpulseInputs& in)
{
    ImpulseResult result;
    if (!PairComplete(in, false)) return result;
    const CCar* cars[2] = {in.car1, in.car2};
    const Vector3d v[2] = {cars[0]->GetDynParams().GetVel(), cars[1]->GetDynParams().GetVel()};
    if (std::fabs(v[0].x) + std::fabs(v[0].y) + std::fabs(v[0].z) + std::fabs(v[1].x) + std::fabs(v[1].y) +
            std::fabs(v[1].z) ==
        0.0)
        return result;
    result.calculated = true;

    const double phi = ContactPlaneAngle(in.planeDir);
    const double psi = in.planePsi;
    const Vector3d t1(std::cos(phi), std::sin(phi), 0.0);
    const Vector3d n(-std::sin(phi) * std::cos(psi), std::cos(phi) * std::cos(psi), std::sin(psi));
    const Vector3d t2(std::sin(phi) * std::sin(psi), -std::cos(phi) * std::sin(psi), std::cos(psi));

    // The body axes are the columns of the rotation, so that they turn the
    // body-frame angular velocity exactly as the vehicle's own state does.
    Vector3d g[2][3], u[2], w[2];
    Matrix3d k;
    k.SetZero();
    const double invMass = 1.0 / cars[0]->m_dMass + 1.0 / cars[1]->m_dMass;
    for (int a = 0; a < 3; ++a) k(a, a) = invMass;
    for (int i = 0; i < 2; ++i) {
        const DynParams& dyn = cars[i]->GetDynParams();
        const Matrix3d& r = dyn.GetLocalToWorldTransform().matrix;
        const Vector3d arm = in.point - dyn.GetPos();
        w[i] = dyn.GetAVel();
        u[i] = v[i] + (r * w[i]).Cross(arm);
        for (int a = 0; a < 3; ++a) {
            g[i][a] = r.GetColumn(a).Cross(arm);
            const double inv = 1.0 / cars[i]->m_dInertia[a];
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col) k(row, col) += g[i][a][row] * g[i][a][col] * inv;
        }
    }
    const Vector3d du = u[0] - u[1];

    Vector3d x;
    const double det = k.Determinant();
    if (det != 0.0) {
        for (int c = 0; c < 3; ++c) {
            Matrix3d kc = k;
            kc.SetColumn(c, du);
            x[c] = kc.Determinant() / det;
        }
    }
    const double mu = in.friction;
    const double scale = 1.0 + in.restitution;
    const double xn = x.Dot(n), x1 = x.Dot(t1), x2 = x.Dot(t2);
    if (xn != 0.0 && mu < std::fabs(std::sqrt(x1 * x1 + x2 * x2) / xn))
        x = FrictionImpulse(k, -du, n, t1, t2, mu, scale);

    const Vector3d j = -scale * x;
    result.impulse = j;
    result.preVel1 = v[0];
    result.preVel2 = v[1];
    result.postVel1 = v[0] + j / cars[0]->m_dMass;
    result.postVel2 = v[1] - j / cars[1]->m_dMass;
    for (int a = 0; a < 3; ++a) {
        result.postAVel1[a] = w[0][a] - scale * g[0][a].Dot(x) / cars[0]->m_dInertia[a];
        result.postAVel2[a] = w[1][a] + scale * g[1][a].Dot(x) / cars[1]->m_dInertia[a];
    }
    return result;
}

ImpulseResult SolveImpulse2D(const ImpulseInputs& in)
{
    ImpulseResult result;
    if (!PairComplete(in, true)) return result;
    const CCar* cars[2] = {in.car1, in.car2};
    const Vector3d v[2] = {Vector3d(cars[0]->GetDynParams().GetVel().x, cars[0]->GetDynParams().GetVel().y, 0.0),
                           Vector3d(cars[1]->GetDynParams().GetVel().x, cars[1]->GetDynParams().GetVel().y, 0.0)};
    if (std::fabs(v[0].x) + std::fabs(v[0].y) + std::fabs(v[1].x) + std::fabs(v[1].y) == 0.0) return result;
    result.calculated = true;

    const double phi = ContactPlaneAngle(in.planeDir);
    const Vector2d t(std::cos(phi), std::sin(phi));
    const Vector2d n(-std::sin(phi), std::cos(phi));

    double rt[2], rn[2], iz[2], yaw[2];
    Vector2d u[2];
    for (int i = 0; i < 2; ++i) {
        const DynParams& dyn = cars[i]->GetDynParams();
        const Vector2d r(in.point.x - dyn.GetPos().x, in.point.y - dyn.GetPos().y);
        const Vector3d rowZ = dyn.GetLocalToWorldTransform().matrix.GetRow(2);
        const double omega = rowZ.Dot(dyn.GetAVel());
        u[i] = Vector2d(v[i].x - omega * r.y, v[i].y + omega * r.x);
        rt[i] = r.x * t.x + r.y * t.y;
        rn[i] = r.x * n.x + r.y * n.y;
        iz[i] = cars[i]->m_dInertia[2];
        yaw[i] = dyn.GetAVel().z;
    }
    const double m1 = cars[0]->m_dMass, m2 = cars[1]->m_dMass;
    const double f = rn[0] * rn[0] / iz[0] + 1.0 / m1 + rn[1] * rn[1] / iz[1] + 1.0 / m2;
    const double g = rt[0] * rt[0] / iz[0] + 1.0 / m1 + rt[1] * rt[1] / iz[1] + 1.0 / m2;
    const double d = rn[0] * rt[0] / iz[0] + rn[1] * rt[1] / iz[1];
    const double h = d * d - g * f;
    const Vector2d du(u[0].x - u[1].x, u[0].y - u[1].y);
    const double wn = du.x * n.x + du.y * n.y;
    const double vt = du.x * t.x + du.y * t.y;

    double it = 0.0, jn = 0.0;
    if (h != 0.0) {
        it = (wn * d + vt * g) / h;
        jn = (vt * d + wn * f) / h;
    }
    const double mu = in.friction;
    const double scale = 1.0 + in.restitution;
    if (std::fabs(it) / std::max(std::fabs(jn), 1e-6) > mu) {
        // With no tangential sliding there is nothing for friction to oppose.
        const bool sliding = std::fabs(vt) > kNoSliding;
        const auto slide = [&](double friction) {
            double den = g;
            if (sliding) den = (wn > 0.0 && vt > 0.0) || (wn < 0.0 && vt < 0.0) ? g - friction * d : g + friction * d;
            if (std::fabs(den) <= 1e-6) {
                it = jn = 0.0;
            } else {
                jn = std::fabs(wn / den);
                if (wn > 0.0) jn = -jn;
                it = !sliding ? 0.0 : (vt > 0.0 ? -friction * std::fabs(jn) : friction * std::fabs(jn));
            }
            return den;
        };
        const double den = slide(mu);
        // As in the spatial model, friction that would reverse the sliding is
        // lowered until the sliding just ends.
        if (sliding && wn != 0.0 && (den <= 0.0 || SignOf(vt) * (vt + scale * (f * it - d * jn)) < 0.0))
            slide(StoppingFriction(scale * std::fabs(wn), std::fabs(vt), g, f, -SignOf(wn) * SignOf(vt) * d, mu));
    }
    const double it1 = scale * it, jn1 = scale * jn;
    const Vector3d j(it1 * t.x + jn1 * n.x, it1 * t.y + jn1 * n.y, 0.0);
    result.impulse = j;
    result.preVel1 = v[0];
    result.preVel2 = v[1];
    result.postVel1 = v[0] + j / m1;
    result.postVel2 = v[1] - j / m2;

    const double dOmega[2] = {(jn1 * rt[0] - it1 * rn[0]) / iz[0], (it1 * rn[1] - jn1 * rt[1]) / iz[1]};
    double yawPost[2];
    for (int i = 0; i < 2; ++i) {
        const double wzz = cars[i]->GetDynParams().GetWorldToLocalTransform().matrix(2, 2);
        yawPost[i] = yaw[i] + wzz * dOmega[i];
    }
    result.postAVel1 = Vector3d(0.0, 0.0, yawPost[0]);
    result.postAVel2 = Vector3d(0.0, 0.0, yawPost[1]);
    return result;
}

namespace {

// The results of a calculated impact as the current impact's state.
void StoreCurrent(const ImpulseResult& r)
{
    StoreVector(g_ImpactImpulse, r.impulse);
    StoreVector(g_PreImpactVel1, r.preVel1);
    StoreVector(g_PreImpactVel2, r.preVel2);
    StoreVector(g_PostImpactVel1, r.postVel1);
    StoreVector(g_PostImpactVel2, r.postVel2);
    g_PostImpactSpeed1 = r.postVel1.Length() * g_Mps2Vel;
    g_PostImpactSpeed2 = r.postVel2.Length() * g_Mps2Vel;
    StoreVector(g_PostImpactAVel1, r.postAVel1);
    StoreVector(g_PostImpactAVel2, r.postAVel2);
    g_DeltaV1 = (r.postVel1 - r.preVel1).Length();
    g_DeltaV2 = (r.postVel2 - r.preVel2).Length();

    const Vector2d at(g_ImpactPoint.x, g_ImpactPoint.y);
    const Vector2d dir(r.impulse.x, r.impulse.y);
    g_Deformation1 = CalcDeformationDepth(g_RurovCar1, at, dir);
    g_Deformation2 = CalcDeformationDepth(g_RurovCar2, at, dir);
}

// Trial 0 is the impact itself, not one of the optimiser's variations: it
// becomes the last calculated impact, and the two vehicles' values take it.
void KeepTrialZero(int trial, bool storeRecord)
{
    if (trial != 0) return;
    g_LastCalcRurovNo = g_CurRurovNo;
    if (storeRecord) StoreRurov(g_CurRurovNo);
    g_Cars[g_RurovCar1].ModelToUser();
    g_Cars[g_RurovCar2].ModelToUser();
}

} // namespace

int CalcImpulse3D(int trial)
{
    g_ImpactImpulse[0] = g_ImpactImpulse[1] = g_ImpactImpulse[2] = 0.0;
    if (!IsRurovToolActive()) return 1;
    const ImpulseInputs in = CurrentInputs();
    const ImpulseResult r = SolveImpulse3D(in);
    if (!r.calculated) return 1;
    g_NewImpactCalculated = 1;
    g_dSimDirection = 1.0;
    StoreCurrent(r);

    double energy = KineticEnergy(*in.car1, r.preVel1, in.car1->GetDynParams().GetAVel()) +
                    KineticEnergy(*in.car2, r.preVel2, in.car2->GetDynParams().GetAVel()) -
                    KineticEnergy(*in.car1, r.postVel1, r.postAVel1) - KineticEnergy(*in.car2, r.postVel2, r.postAVel2);
    if (energy < 0.0) energy = 0.1;
    SplitCurrentEES(energy);

    KeepTrialZero(trial, false);
    return 0;
}

int CalcImpulse2D(int trial)
{
    if (!IsRurovToolActive()) return 1;
    const ImpulseInputs in = CurrentInputs();
    const ImpulseResult r = SolveImpulse2D(in);
    if (!r.calculated) return 1;
    g_NewImpactCalculated = 1;
    g_dSimDirection = 1.0;
    g_ImpactPoint.z = 0.0;
    StoreCurrent(r);

    const double m1 = in.car1->m_dMass, m2 = in.car2->m_dMass;
    const double iz[2] = {in.car1->m_dInertia[2], in.car2->m_dInertia[2]};
    const double yaw[2] = {in.car1->GetDynParams().GetAVel().z, in.car2->GetDynParams().GetAVel().z};
    const double yawPost[2] = {r.postAVel1.z, r.postAVel2.z};
    const double s1 = g_PostImpactSpeed1 * g_Vel2Mps, s2 = g_PostImpactSpeed2 * g_Vel2Mps;
    double energy = 0.5 * (m1 * r.preVel1.SquaredLength() + iz[0] * yaw[0] * yaw[0]) +
                    0.5 * (m2 * r.preVel2.SquaredLength() + iz[1] * yaw[1] * yaw[1]) -
                    0.5 * (m1 * s1 * s1 + iz[0] * yawPost[0] * yawPost[0]) -
                    0.5 * (m2 * s2 * s2 + iz[1] * yawPost[1] * yawPost[1]);
    if (energy < 0.0) energy = 0.1;
    g_DeformationEnergy = energy;
    SplitCurrentEES(energy);

    KeepTrialZero(trial, true);
    return 0;
}
