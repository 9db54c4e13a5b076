/*
 * Works out the velocities two vehicles had before an impact from those they had after it, with
 * three models: momentum alone, momentum with deformation energy, and momentum with angular
 * momentum. Solve picks the model; each one passes Start, which sets the headings and the contact
 * plane, finds speeds and impulse, and ends in Finish, which derives the remaining values, stores
 * the record and updates the global impact state. The impulse is the one acting on the first
 * vehicle; the second receives its opposite. TakeFromPathBackwards can fill in the motion after
 * the impact beforehand.
 */
#include "program/model/collision/RurovBackwards.h"

#include "kzvlib/KZVResourceHandler.h"
#include "kzvlib/KZVWinApp.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/model/collision/ImpactModel.h"
#include "program/model/collision/LinearSolver.h"
#include "program/model/collision/RurovList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/ForwardRun.h"
#include "zeichna/document/GeometryHelpers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using Tensa::Vector2d;
using Tensa::Vector3d;

namespace {

constexpr double kPi = std::numbers::pi;

Vector2d Unit(double angle)
{
    return {std::cos(angle), std::sin(angle)};
}

Vector2d Flat(const Vector3d& v)
{
    return {v.x, v.y};
}

Vector3d Spatial(const Vector2d& v)
{
    return {v.x, v.y, 0.0};
}

// ω × r in the ground plane.
Vector2d Spin(double omega, const Vector2d& r)
{
    return {-omega * r.y, omega * r.x};
}

double AngleOf(const Vector2d& v)
{
    return std::atan2(v.y, v.x);
}

// Folds only A to Z, so the result does not depend on the locale. Both strings must end together:
// "ENG64.DLL" equals "eng64.dll", but "eng64" does not.
bool SameAscii(const std::wstring& a, const wchar_t* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        const auto lower = [](wchar_t c) { return (c >= L'A' && c <= L'Z') ? wchar_t(c - L'A' + L'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return i == a.size() && !b[i];
}

} // namespace

CRurovBackwardsDlg* g_pRurovBackwardsDlg = nullptr;

bool DefaultMirrorImpulseAngles()
{
    // The application's language file decides whenever there is an application object; the
    // resource handler is asked only without one, and with neither the angles stay unmirrored.
    if (const KZVLib::CKZVWinApp* app = AppObject()) return SameAscii(app->GetLangFile(), L"eng64.dll");
    if (const auto* handler = KZVLib::KZVResourceHandler::pKZVResourceHandler)
        return SameAscii(handler->GetLangFile(), L"eng64.dll");
    return false;
}

CRurovBackwardsDlg::CRurovBackwardsDlg() : m_bMirrorImpulseAngles(DefaultMirrorImpulseAngles()) {}

void CRurovBackwardsDlg::SetStatus(uint32_t number)
{
    // Number 0 stands for a solved impact and clears the text; other numbers are also the id of
    // the string to load.
    m_nStatus = number;
    m_strStatus = number ? LoadAppString(number) : std::wstring();
}

void CRurovBackwardsDlg::Solve()
{
    switch (m_nModel) {
    case MomentumEnergy: SolveEnergyBackward(); break;
    case AngularMomentum: SolveAngularMomentumBackward(); break;
    default: SolveMomentumBackward(); break;
    }
}

bool CRurovBackwardsDlg::Start(bool courseFromYaw)
{
    // The status starts as unsolved and a model clears it only on success, so an early return
    // leaves the right message.
    SetStatus(kNoSolution);
    if (g_nCars <= 0 || !IsCarIndex(m_nCar[0]) || !IsCarIndex(m_nCar[1])) return false;
    for (int i = 0; i < 2; ++i) {
        // With m_bTakeData set, the headings and courses already in the members are kept;
        // otherwise the heading comes from the vehicle's present orientation.
        if (!m_bTakeData) {
            m_dYaw[i] = g_Cars[m_nCar[i]].GetOrient().z;
            if (courseFromYaw) m_dCourse[i] = m_dYaw[i];
        }
        // The impact does not turn the vehicles.
        m_dYawPost[i] = m_dYaw[i];
    }
    m_dPlaneAngleXY = MyAtan2(g_ContactPlaneDir.y, g_ContactPlaneDir.x);
    return true;
}

void CRurovBackwardsDlg::SolveMomentumBackward()
{
    if (!Start(true)) return;
    const CCar& car1 = g_Cars[m_nCar[0]];
    const CCar& car2 = g_Cars[m_nCar[1]];
    const double m1 = car1.m_dMass, m2 = car2.m_dMass;
    for (int i = 0; i < 2; ++i) {
        // The courses come from the direction of the start velocity and replace whatever Start has
        // put there.
        const Vector3d& start = g_Cars[m_nCar[i]].m_AxleData.startVel;
        m_dCourse[i] = std::atan2(start.y, start.x);
    }
    const Vector2d u1 = Unit(m_dCourse[0]), u2 = Unit(m_dCourse[1]);
    const Vector2d p = m1 * m_dVPost[0] * Unit(m_dCoursePost[0]) + m2 * m_dVPost[1] * Unit(m_dCoursePost[1]);
    // Momentum balance in x and y, stored row by row, with the two speeds as unknowns; the solver
    // leaves them in b. Two 1000 kg vehicles on courses 0° and 90° that both leave at 5 m/s under
    // 45° give p = (7071, 7071) and about 7.07 m/s each.
    double A[4] = {m1 * u1.x, m2 * u2.x, m1 * u1.y, m2 * u2.y};
    double b[2] = {p.x, p.y};
    // Parallel courses leave the speeds undetermined; rounding (sin π is not
    // 0) must not turn that into an arbitrary solution.
    const bool parallel = std::fabs(u1.Cross(u2)) <= 1e-9;
    if (!parallel && SolveLinearSystem(2, A, b)) {
        SetStatus(0);
        m_dV[0] = b[0];
        m_dV[1] = b[1];
    } else {
        m_dV[0] = m_dV[1] = 0.0;
    }
    // The first vehicle's change of momentum, after minus before. Finish and the other models rely
    // on this sign.
    m_Impulse = Spatial(m1 * (m_dVPost[0] * Unit(m_dCoursePost[0]) - m_dV[0] * u1));
    Finish(true);
}

void CRurovBackwardsDlg::SolveEnergyBackward()
{
    if (!Start(false)) return;
    const CCar& car1 = g_Cars[m_nCar[0]];
    const CCar& car2 = g_Cars[m_nCar[1]];
    const double m1 = car1.m_dMass, m2 = car2.m_dMass;
    const double J1 = car1.m_dInertia[2], J2 = car2.m_dInertia[2];
    const double v1p = m_dVPost[0], v2p = m_dVPost[1];
    const double n1p = m_dCoursePost[0], n2p = m_dCoursePost[1];
    const Vector2d u1p = Unit(n1p), u2p = Unit(n2p);
    const double w1 = m_dYawRate[0], w2 = m_dYawRate[1];
    const double w1p = m_dYawRatePost[0], w2p = m_dYawRatePost[1];

    m_dEnergy = 0.5 * m1 * m_dEES[0] * m_dEES[0] + 0.5 * m2 * m_dEES[1] * m_dEES[1];
    // EES energy plus the gain in rotational energy is the energy the translation has to lose, so
    // the speeds are solved against this sum.
    const double Ed = m_dEnergy + 0.5 * (J1 * w1p * w1p + J2 * w2p * w2p) - 0.5 * (J1 * w1 * w1 + J2 * w2 * w2);
    // A stale impulse from an earlier solution must not reach the speeds.
    Vector2d S(0.0, 0.0);
    bool found = false;
    if (Ed >= 0.0 && m1 > 0.0 && m2 > 0.0) {
        // Momentum expresses one velocity by the other, which turns the energy balance into a
        // quadratic in the speed along the given course. D is its scaled discriminant; the model
        // takes a solution only where it is positive.
        const double base = 2.0 * Ed * (1.0 / m1 + 1.0 / m2) + v1p * v1p - 2.0 * v1p * v2p * u1p.Dot(u2p) + v2p * v2p;
        if (m_nGivenCourse == 0) {
            const double n1 = m_dCourse[0];
            const double s = (m1 / m2) * v1p * std::sin(n1p - n1) + v2p * std::sin(n2p - n1);
            const double D = base - s * s;
            if (D > 0.0) {
                // The positive root gives the larger of the two speeds. With 1000 kg each, both
                // leaving at 5 m/s on course 0 and EES 5 m/s each, Ed is 25000 and D is 100, so v1
                // = (5 + 5 + 10) / 2 = 10 and the second vehicle stood still.
                const double v1 =
                    ((m1 / m2) * v1p * std::cos(n1p - n1) + v2p * std::cos(n2p - n1) + std::sqrt(D)) * m2 / (m1 + m2);
                S = m1 * v1p * u1p - m1 * v1 * Unit(n1);
                found = true;
            }
        } else {
            const double n2 = m_dCourse[1];
            const double s = (m2 / m1) * v2p * std::sin(n2p - n2) + v1p * std::sin(n1p - n2);
            const double D = base - s * s;
            if (D > 0.0) {
                const double v2 =
                    ((m2 / m1) * v2p * std::cos(n2p - n2) + v1p * std::cos(n1p - n2) + std::sqrt(D)) * m1 / (m1 + m2);
                S = m2 * v2 * Unit(n2) - m2 * v2p * u2p;
                found = true;
            }
        }
    }
    // The floor of 0.1 keeps the divisions below defined for a zero mass, where no solution was
    // sought.
    const double M1 = std::max(m1, 0.1), M2 = std::max(m2, 0.1);
    m_dV[0] = (m1 * v1p * u1p - S).Length() / M1;
    m_dV[1] = (m2 * v2p * u2p + S).Length() / M2;
    const double balance = 0.5 * m1 * m_dV[0] * m_dV[0] + 0.5 * (J1 * w1 * w1 + J2 * w2 * w2) -
                           0.5 * (J1 * w1p * w1p + J2 * w2p * w2p) + 0.5 * m2 * m_dV[1] * m_dV[1] -
                           0.5 * m1 * v1p * v1p - 0.5 * m2 * v2p * v2p;
    // The total kinetic energy lost is recomputed from the final speeds; a result that falls more
    // than 10 short of the EES energy is rejected like a missing root.
    if (!found || balance < m_dEnergy - 10.0) {
        m_dV[0] = 0.0;
        S = Vector2d(0.0, 0.0);
    } else {
        SetStatus(0);
    }
    // The course that was not given follows from that vehicle's momentum before the impact. This
    // has to come after the check above, which may reset S.
    if (m_nGivenCourse == 0)
        m_dCourse[1] = AngleOf(m2 * v2p * u2p + S);
    else
        m_dCourse[0] = AngleOf(m1 * v1p * u1p - S);
    m_Impulse = Spatial(S);
    Finish(false);
}

void CRurovBackwardsDlg::SolveAngularMomentumBackward()
{
    if (!Start(true)) return;
    const CCar& car1 = g_Cars[m_nCar[0]];
    const CCar& car2 = g_Cars[m_nCar[1]];
    const double m1 = car1.m_dMass, m2 = car2.m_dMass;
    const double J1 = car1.m_dInertia[2], J2 = car2.m_dInertia[2];
    const Vector2d P(g_ImpactPoint.x, g_ImpactPoint.y);
    // Lever arms from each centre of gravity to the impact point, which turn the impulse into a
    // yaw moment.
    const Vector2d r1 = P - Flat(car1.GetCOGPos()), r2 = P - Flat(car2.GetCOGPos());
    const Vector2d p1 = m1 * m_dVPost[0] * Unit(m_dCoursePost[0]);
    const Vector2d p2 = m2 * m_dVPost[1] * Unit(m_dCoursePost[1]);
    // Unknowns v1x, v1y, v2x, v2y, w1, w2, Sx, Sy.
    double A[64] = {};
    double b[8] = {p1.x,          p1.y,         p2.x, p2.y, J1 * m_dYawRatePost[0], J2 * m_dYawRatePost[1],
                   m_dYawRate[0], m_dYawRate[1]};
    // Rows 0 to 3 balance each vehicle's momentum, rows 4 and 5 its angular momentum, and rows 6
    // and 7 fix the yaw rates before the impact to the given ones. The impulse therefore follows
    // from the yaw rate changes alone, which fails when r1 and r2 are parallel, that is, when the
    // impact point lies on the line through both centres of gravity.
    auto at = [&A](int row, int col) -> double& { return A[row * 8 + col]; };
    at(0, 0) = m1;
    at(0, 6) = 1.0;
    at(1, 1) = m1;
    at(1, 7) = 1.0;
    at(2, 2) = m2;
    at(2, 6) = -1.0;
    at(3, 3) = m2;
    at(3, 7) = -1.0;
    at(4, 4) = J1;
    at(4, 6) = -r1.y;
    at(4, 7) = r1.x;
    at(5, 5) = J2;
    at(5, 6) = r2.y;
    at(5, 7) = -r2.x;
    at(6, 4) = 1.0;
    at(7, 5) = 1.0;
    if (SolveLinearSystem(8, A, b)) {
        SetStatus(0);
        m_dCourse[0] = std::atan2(b[1], b[0]);
        m_dCourse[1] = std::atan2(b[3], b[2]);
        // The solution holds velocity components, so here the courses are results and the speeds
        // cannot be negative.
        m_dV[0] = std::hypot(b[0], b[1]);
        m_dV[1] = std::hypot(b[2], b[3]);
        m_Impulse = Vector3d(b[6], b[7], 0.0);
        m_dYawRate[0] = b[4];
        m_dYawRate[1] = b[5];
    } else {
        m_dV[0] = m_dV[1] = 0.0;
        m_dCourse[0] = m_dCourse[1] = 0.0;
        m_dYawRate[0] = m_dYawRate[1] = 0.0;
        m_Impulse = Vector3d();
    }
    Finish(true);
}

// What every model derives from the velocities and the impulse, then the
// result stored as collision 0 and the inputs kept.
void CRurovBackwardsDlg::Finish(bool splitEES)
{
    const Vector2d P(g_ImpactPoint.x, g_ImpactPoint.y);
    const double Txy = m_dPlaneAngleXY;
    // Unit normal of the contact plane: its direction turned by 90° to the left.
    const Vector2d n(-std::sin(Txy), std::cos(Txy));
    const Vector2d S = Flat(m_Impulse);
    double mass[2], inertia[2];
    Vector2d r[2], vel[2], velPost[2], impactVelPost[2];
    for (int i = 0; i < 2; ++i) {
        const CCar& car = g_Cars[m_nCar[i]];
        mass[i] = car.m_dMass;
        inertia[i] = car.m_dInertia[2];
        r[i] = P - Flat(car.GetCOGPos());
        vel[i] = m_dV[i] * Unit(m_dCourse[i]);
        velPost[i] = m_dVPost[i] * Unit(m_dCoursePost[i]);
        m_Vel[i] = Spatial(vel[i]);
        m_VelPost[i] = Spatial(velPost[i]);
        m_dDeltaV[i] = (velPost[i] - vel[i]).Length();
    }

    // Models 0 and 2: each vehicle's yaw rate change from its own momentum
    // change, and the energy lost in translation and rotation.
    if (m_nModel != MomentumEnergy) {
        double energy = 0.0;
        for (int i = 0; i < 2; ++i) {
            const Vector2d Si = mass[i] * (velPost[i] - vel[i]);
            // Moment of the impulse about the centre of gravity over the yaw inertia: 3000 Ns at a
            // right-angled arm of 1 m with an inertia of 2000 changes the yaw rate by 1.5 rad/s.
            // Zero inertia counts as no change.
            const double dOmega = inertia[i] != 0.0 ? r[i].Cross(Si) / inertia[i] : 0.0;
            m_dYawRateInd[i] = m_nModel == Momentum ? dOmega - m_dYawRate[i] : dOmega;
            const double after = m_dYawRate[i] + dOmega;
            energy += 0.5 * mass[i] * (m_dV[i] * m_dV[i] - m_dVPost[i] * m_dVPost[i]) +
                      0.5 * inertia[i] * (m_dYawRate[i] * m_dYawRate[i] - after * after);
        }
        // Speeds that would gain energy in the impact are shown with a loss of 0, which also keeps
        // the square roots of the EES split real.
        m_dEnergy = std::max(energy, 0.0);
    } else {
        m_dYawRateInd[0] = inertia[0] != 0.0 ? r[0].Cross(S) / inertia[0] : 0.0;
        m_dYawRateInd[1] = inertia[1] != 0.0 ? r[1].Cross(-S) / inertia[1] : 0.0;
    }

    for (int i = 0; i < 2; ++i) {
        // The energy model uses the yaw rate induced by the impulse, the other two the entered yaw
        // rate after the impact.
        const double omega = m_nModel == MomentumEnergy ? m_dYawRateInd[i] : m_dYawRatePost[i];
        impactVelPost[i] = velPost[i] + Spin(omega, r[i]);
        m_ImpactPointVel[i] = Spatial(impactVelPost[i]);
        m_dImpactPointSpeed[i] = impactVelPost[i].Length();
    }
    const Vector2d relPost = impactVelPost[0] - impactVelPost[1];
    m_dSepSpeed = relPost.Dot(n);
    // Relative velocity of the two contact points before the impact, with the rotation included;
    // relPost is its counterpart afterwards.
    const Vector2d W = (vel[0] + Spin(m_dYawRate[0], r[0])) - (vel[1] + Spin(m_dYawRate[1], r[1]));
    m_dSpeedRatio = relPost.Length() / std::max(W.Length(), 0.001);
    // Separation over approach along the normal, so 10 before and -2 after gives 0.2. With hardly
    // any approach the quotient means nothing and 0 is used.
    m_dRestitution = std::fabs(W.Dot(n)) > 0.001 ? -relPost.Dot(n) / W.Dot(n) : 0.0;
    m_dRelSpeedShown = relPost.Length() * g_Mps2Vel;

    for (int i = 0; i < 2; ++i) m_dDeformation[i] = CalcDeformationDepth(m_nCar[i], P, S);

    if (splitEES) {
        // A given EES is kept in g_ImpactParams with a negative sign, so the sign is dropped
        // before calculating.
        m_dEES[0] = std::fabs(m_dEES[0]);
        m_dEES[1] = std::fabs(m_dEES[1]);
        const double M1 = std::max(mass[0], 0.1), M2 = std::max(mass[1], 0.1);
        const double E = m_dEnergy;
        if (!m_bEESGiven[0] && !m_bEESGiven[1]) {
            // Each vehicle's share of the energy is proportional to its deformation depth. With E
            // = 30000, depths 0.2 and 0.4 and 1000 kg each, the shares are 10000 and 20000, hence
            // EES 4.47 and 6.32 m/s.
            m_dEES[0] = std::sqrt((2.0 * E / M1) / (m_dDeformation[1] / std::max(m_dDeformation[0], 1e-6) + 1.0));
            m_dEES[1] = std::sqrt((2.0 * E / M2) / (m_dDeformation[0] / std::max(m_dDeformation[1], 1e-6) + 1.0));
        } else if (m_bEESGiven[0]) {
            // The other vehicle gets what the given EES leaves over: from E = 30000, 1000 kg at 6
            // m/s take 18000, and 12000 remain for 1500 kg, which is 4 m/s. If both are given, the
            // first vehicle's value counts and the second is recalculated.
            const double e = E - 0.5 * mass[0] * m_dEES[0] * m_dEES[0];
            // A given EES that uses up the whole energy is cut back to exactly that energy, and
            // the other vehicle is left with 0.
            if (e <= 0.0) {
                m_dEES[0] = std::sqrt(2.0 * E / M1);
                m_dEES[1] = 0.0;
            } else {
                m_dEES[1] = std::sqrt(2.0 * e / M2);
            }
        } else {
            const double e = E - 0.5 * mass[1] * m_dEES[1] * m_dEES[1];
            if (e <= 0.0) {
                m_dEES[0] = 0.0;
                m_dEES[1] = std::sqrt(2.0 * E / M2);
            } else {
                m_dEES[0] = std::sqrt(2.0 * e / M1);
            }
        }
    }

    for (int i = 0; i < 2; ++i) {
        const double s = m_dDeformation[i];
        // A linear spring that stores the EES energy over the depth s: 1000 kg, EES 10 m/s and 0.5
        // m give 400000 N/m. The mean deceleration is then 100 m/s², and a speed change of 12 m/s
        // lasts 0.12 s.
        m_dStiffness[i] = std::fabs(s) > 0.001 ? mass[i] * m_dEES[i] * m_dEES[i] / (s * s) : 0.0;
        m_dDecel[i] = s * m_dStiffness[i] / 2.0 / std::max(mass[i], 0.1);
        m_dDuration[i] = m_dDeltaV[i] / std::max(m_dDecel[i], 0.1);
    }

    // Without an impulse there is no impulse line and no lever arm.
    Vector2d q(-S.y, S.x);
    const double qLength = q.Length();
    // q is perpendicular to the impulse, so projecting r on its unit vector gives the distance of
    // the centre of gravity from the impulse line.
    for (int i = 0; i < 2; ++i) m_dLeverArm[i] = qLength > 0.0 ? std::fabs((q / qLength).Dot(-r[i])) : 0.0;

    // Directions are relative to each vehicle's own heading, and the second vehicle sees the
    // opposite impulse.
    m_dImpulseDir[0] = std::atan2(S.y, S.x) - g_Cars[m_nCar[0]].GetOrient().z;
    m_dImpulseDir[1] = std::atan2(-S.y, -S.x) - g_Cars[m_nCar[1]].GetOrient().z;
    MirrorImpulseAngles();

    // Tangent of the angle between impulse and plane normal, thus tangential over normal impulse:
    // along a plane at angle 0, S = (1, 4) gives 0.25.
    m_dFrictionRatio = std::fabs(std::tan(std::atan2(S.y, S.x) - Txy - kPi / 2.0));
    m_dPlaneAngleZ = g_ContactPlanePsi;
    m_dImpactPoint[0] = g_ImpactPoint.x;
    m_dImpactPoint[1] = g_ImpactPoint.y;
    m_dImpactPoint[2] = g_ImpactPoint.z;

    // Earlier collisions are dropped, so the backward result becomes the sole entry. StoreResult
    // reads the plane angle and impact point members, which must be set before it.
    g_RurovList.RemoveAll();
    StoreResult(0);
    g_LastCalcRurovNo = 0;

    g_ImpactParams.fromPathBackwards = m_bTakeData;
    for (int i = 0; i < 2; ++i) {
        const int slot = m_nCar[i];
        g_ImpactParams.postSpeed[slot] = m_dVPost[i];
        g_ImpactParams.postCourse[slot] = m_dCoursePost[i];
        g_ImpactParams.postYaw[slot] = m_dYawPost[i];
        g_ImpactParams.postYawRate[slot] = m_dYawRatePost[i];
        // The minus sign marks an EES that was entered rather than calculated; the energy model
        // stores its values unsigned.
        g_ImpactParams.ees[slot] = (m_nModel != MomentumEnergy && m_bEESGiven[i]) ? -m_dEES[i] : m_dEES[i];
        if (m_nModel == MomentumEnergy) g_ImpactParams.preCourse[slot] = m_dCourse[i];
    }
    if (m_nModel == MomentumEnergy) g_ImpactParams.coeffRest = m_dRestitution;
    g_ImpactParams.mode = m_nModel;
    // Called last, so that the receiver finds the record and the global parameters already
    // updated.
    if (m_ResultStored) m_ResultStored();
}

void CRurovBackwardsDlg::StoreResult(int collisionNo)
{
    if (!IsCarIndex(m_nCar[0]) || !IsCarIndex(m_nCar[1])) return;
    const CCar& car1 = g_Cars[m_nCar[0]];
    const CCar& car2 = g_Cars[m_nCar[1]];
    const Vector2d planeDir(std::cos(m_dPlaneAngleXY), std::sin(m_dPlaneAngleXY));
    auto copy3 = [](double* to, const Vector3d& v) {
        to[0] = v.x;
        to[1] = v.y;
        to[2] = v.z;
    };

    CRurovData record;
    record.car1 = m_nCar[0];
    record.car2 = m_nCar[1];
    record.contactPlaneDir[0] = planeDir.x;
    record.contactPlaneDir[1] = planeDir.y;
    record.contactPlanePsi = m_dPlaneAngleZ;
    for (int k = 0; k < 3; ++k) record.impactPoint[k] = m_dImpactPoint[k];
    record.coeffRest = m_dRestitution;
    record.coeffFriction = m_dFrictionRatio;
    record.separationSpeed = m_dSepSpeed;
    copy3(record.impulse, m_Impulse);
    copy3(record.preVel1, m_Vel[0]);
    copy3(record.preVel2, m_Vel[1]);
    copy3(record.postVel1, m_VelPost[0]);
    copy3(record.postVel2, m_VelPost[1]);
    record.deltaV1 = m_dDeltaV[0];
    record.deltaV2 = m_dDeltaV[1];
    record.eesInput1 = record.ees1 = m_dEES[0];
    record.eesInput2 = record.ees2 = m_dEES[1];
    record.deformation1 = m_dDeformation[0];
    record.deformation2 = m_dDeformation[1];
    record.deformationEnergy = m_dEnergy;
    record.dataSet1 = car1.GetCurrentPos();
    record.dataSet2 = car2.GetCurrentPos();
    // The serial is stored beside the data set pointer; a vehicle without a current data set gets
    // 0.
    record.dataSetSerial1 = record.dataSet1 ? record.dataSet1->serial.Get() : 0;
    record.dataSetSerial2 = record.dataSet2 ? record.dataSet2->serial.Get() : 0;
    record.time = car1.GetLocalTime();
    copy3(record.impactPointVel1, m_ImpactPointVel[0]);
    copy3(record.impactPointVel2, m_ImpactPointVel[1]);
    g_RurovList.SetRurov(collisionNo, &record, 0);

    // The global impact state has to match the record just stored. The plane direction is written
    // back as a unit vector, and the next Start reads its angle from it.
    g_ContactPlaneDir = planeDir;
    g_CoeffFriction = m_dFrictionRatio;
    copy3(g_ImpactImpulse, m_Impulse);
    copy3(g_PreImpactVel1, m_Vel[0]);
    copy3(g_PreImpactVel2, m_Vel[1]);
    copy3(g_PostImpactVel1, m_VelPost[0]);
    copy3(g_PostImpactVel2, m_VelPost[1]);
    ClearAllPostImpactStates();
    g_NewImpactCalculated = 1;
}

void CRurovBackwardsDlg::TakeFromPathBackwards()
{
    for (int i = 0; i < 2; ++i) {
        // A vehicle slot without a valid index keeps its present values.
        if (!IsCarIndex(m_nCar[i])) continue;
        const CKinPathBackwardsParams& path = g_Cars[m_nCar[i]].m_KinBackwards;
        const CKinPathBackwardsParams::Row& start = path.rows[CKinPathBackwardsParams::kStartRow];
        m_dVPost[i] = start.speed;
        m_dCoursePost[i] = start.course;
        m_dYawPost[i] = start.yaw;
        m_dYawRatePost[i] = path.StartYawRate();
        // The course before the impact starts out as the heading, not as the path's course, which
        // belongs to the motion after the impact.
        m_dCourse[i] = m_dYaw[i] = start.yaw;
    }
}

void CRurovBackwardsDlg::MirrorImpulseAngles()
{
    if (!m_bMirrorImpulseAngles) return;
    for (double& rho : m_dImpulseDir) {
        // Reflects the angle as π minus rho. If the normalised angle is 150°, subtracting 360°
        // gives -210°, and the next line lifts it back to 150°; 200° would end as -160°.
        rho = dNormalizeArc(kPi - rho, 0) - 2.0 * kPi;
        if (rho < -kPi) rho += 2.0 * kPi;
    }
}
