/*
 * Advances a vehicle and the trailers coupled behind it by a number of time steps. In model,
 * FindSequence first lets the phase logic set wheel levels and steering, path following may then
 * replace the steering, and wheel loads, wheel forces and gravity follow before Integrate closes
 * the step. The trailers go through the same force stages, after which coupling passes exchange
 * hitch forces until these die down. The stages hand their results on through m_Sim and
 * m_DynParams, so their order matters. A return of 4 means that the phase logic left a vehicle
 * inactive.
 */
#include "fuzzy/ExpertSystem.h"
#include "program/core/AppHelpers.h"
#include "program/model/manoeuvres/DriverRuleBase.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/vehicle/UserDynamics.h"
#include "zeichna/document/GeometryHelpers.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
// Coupling passes of one step end here, converged or not.
constexpr int kMaxCouplingPasses = 1000;

double HorizontalSpeed(const Tensa::Vector3d& v)
{
    return std::hypot(v.x, v.y);
}

// A trailer's hitch force above its strength breaks the coupling, once the
// trailer has run for this long [s].
constexpr double kCouplingSettleTime = 0.05;

// The vehicles of a train behind its head, in order, without allocation. The
// train ends at the first trailer that has broken away: a decoupled trailer
// further back is stepped on its own and must not be stepped twice.
struct Train {
    CCar* members[kMaxCars] = {};
    int count = 0;

    explicit Train(CCar& head)
    {
        const CCar* at = &head;
        while (count < kMaxCars) {
            CCar* next = LinkedCar(at, at->m_nTowedTrailer);
            if (!next || next == &head || next->m_bDecoupled) break;
            // Trailer links may form a loop that does not lead back to the head. A vehicle already
            // listed ends the train, so it is not stepped twice.
            bool seen = false;
            for (int i = 0; i < count; ++i) seen = seen || members[i] == next;
            if (seen) break;
            members[count++] = next;
            at = next;
        }
    }
    // The vehicle that pulls member i: the head for member 0, otherwise the member before it.
    CCar& Front(int i, CCar& head) const { return i == 0 ? head : *members[i - 1]; }
};

// The characteristic of a steered axle: slope k1 up to the breakpoint, k2 beyond.
double AxleCharacteristic(double x, double k1, double k2, double knee)
{
    // Both branches meet at the knee, so the angle has no jump there. With k1 0.5, k2 0.2 and knee
    // 0.1, an x of 0.3 gives 0.2 * 0.2 + 0.1 * 0.5 = 0.09.
    return x <= knee ? x * k1 : (x - knee) * k2 + knee * k1;
}

void ClearHitchForces(CCar& car)
{
    car.m_Sim.hitchForceTrailer = Tensa::Vector3d();
    car.m_Sim.hitchForceTowing = Tensa::Vector3d();
}

// Adds instead of assigning: the coupling passes call this repeatedly, and their contributions
// must pile up on the accelerations the vehicle already has.
void AddAccelerations(CCar& car)
{
    double a[6];
    car.Anhaengerkraft(&a[0], &a[1], &a[2], &a[3], &a[4], &a[5]);
    car.GetDynParams().GetAcc() += Tensa::Vector3d(a[0], a[1], a[2]);
    car.GetDynParams().GetAAcc() += Tensa::Vector3d(a[3], a[4], a[5]);
}

} // namespace

// Delay leaves a status other than Active when the phases are used up or motion has ended. That
// becomes code 4, and the status itself is put back to Active.
void CCar::FindSequence(double dt, double& dtUsed, uint16_t& code, uint16_t& phaseChange)
{
    Delay();
    if (m_SimStatus != Active) {
        m_SimStatus = Active;
        code = 4;
        return;
    }

    double levels = 0.0;
    for (int i = 0; i < WheelCount(); ++i) levels += m_Sim.level[i];
    // Bit 0x400 survives. The rest becomes 0x1 when the levels sum to zero or more, and 0x2 when
    // braking outweighs drive.
    m_Sim.forceFlags = static_cast<uint16_t>((m_Sim.forceFlags & 0x400) | (levels >= 0.0 ? 0x1 : 0x2));
    UpdateCurrentEnergy();
    ++m_nStepCount;

    // The trial advance to the end of the step; the phase logic may take its
    // reference time and way from it, which the build-up figures rely on.
    const double t = m_dLocalTime, s = m_dLocalWay;
    const double speed = HorizontalSpeed(m_DynParams.GetVel());
    m_dLocalTime += g_dSimDirection * dt;
    m_dLocalWay += speed * dt * g_dSimDirection;
    double wayOver = 0.0, timeOver = 0.0;
    const int bf = CalcBF(wayOver, timeOver);

    // The share of the step that lies before the phase boundary: with dt 0.01 and a time overshoot
    // of 0.004, f is 0.6 and dtUsed about 0.006. The added 1e-6 puts the end just past the
    // boundary, and the cap keeps dtUsed within dt. A zero dt or speed gives f 0 instead of a
    // division by zero.
    double f = 1.0;
    switch (bf) {
    case 1:
    case -1:
    case 2:
    case -2: f = dt == 0.0 ? 0.0 : 1.0 - std::fabs(timeOver / dt); break;
    case 3:
    case -3:
    case 4:
    case -4: f = speed == 0.0 || dt == 0.0 ? 0.0 : 1.0 - std::fabs(wayOver / (speed * dt)); break;
    default: break;
    }
    if (bf != 0) phaseChange = 2;
    dtUsed = std::min(std::fabs(f) + 1e-6, 1.0) * dt;
    m_dLocalTime = t;
    m_dLocalWay = s;
}

void CCar::SteerAlongPath(double maxChange)
{
    const Tensa::Vector3d& pos = m_DynParams.GetPos();
    const double psi = m_DynParams.GetPhi().z;
    Tensa::Vector2d offset;
    CalcFollowPoint(offset);
    Tensa::Vector2d follow(pos.x + offset.x, pos.y + offset.y);
    Tensa::Vector2d nearest;
    double theta = 0.0;

    if (m_nType == 9) {
        FindNstInterPoint(follow, nearest, &theta);
        CCar* second = LinkedCar(this, m_nTowedTrailer);
        if (!IsTramWay() || !second) return;
        // The bogies take half the articulation angle to the next section.
        const double a = dNormalizeArc(second->GetOrient().z - psi, 1) / 2;
        // With the next section turned 10 degrees to the left, a is 5 degrees, so wheels 0 and 1
        // get -5 and wheels 2 and 3 get 5. The -a given to the second section stands only in a
        // train of two; a third section replaces it by -b.
        m_Sim.steer[0] = m_Sim.steer[1] = -a;
        m_Sim.steer[2] = m_Sim.steer[3] = a;
        for (int i = 4; i < 10; ++i) m_Sim.steer[i] = 0.0;
        second->m_Sim.steer[0] = second->m_Sim.steer[1] = -a;
        for (int i = 2; i < 10; ++i) second->m_Sim.steer[i] = 0.0;
        CCar* third = LinkedCar(second, second->m_nTowedTrailer);
        if (!third || third == this) return;
        const double b = dNormalizeArc(third->GetOrient().z - second->GetOrient().z, 1) / 2;
        second->m_Sim.steer[0] = second->m_Sim.steer[1] = -b;
        third->m_Sim.steer[0] = third->m_Sim.steer[1] = -b;
        third->m_Sim.steer[2] = third->m_Sim.steer[3] = b;
        for (int i = 4; i < 10; ++i) third->m_Sim.steer[i] = 0.0;
        return;
    }

    // The steering looks ahead in proportion to speed: 20 with a look-ahead of 0.5 moves the point
    // 10 forward. The minimum of 0.01 keeps it in front at standstill.
    const double look = std::max(HorizontalSpeed(m_DynParams.GetVel()) * m_dLookAhead, 0.01);
    follow.x += look * std::cos(psi);
    follow.y += look * std::sin(psi);
    FindNstInterPoint(follow, nearest, &theta);
    // Signed distance across the path, positive when the point lies to its right: with theta 0 and
    // the point 0.3 below its nearest path point, dist is 0.3.
    const float dist = static_cast<float>(std::sin(theta)) * static_cast<float>(follow.x - nearest.x) -
                       static_cast<float>(std::cos(theta)) * static_cast<float>(follow.y - nearest.y);
    const double alpha = dNormalizeArc(psi - theta, 1) * 180.0 / kPi;

    double delta = 0.0;
    if (m_nDriverModel == 0) {
        ExpertSystem* rules = g_pDriverRuleBase;
        if (!rules) return;
        rules->SetInput(L"alpha", alpha);
        rules->SetInput(L"dist", dist);
        rules->Infere();
        double lenk = 0.0;
        rules->GetOutput(L"lenk", &lenk);
        delta = lenk * kPi / 180.0;
    } else if (m_nDriverModel == 2) {
        delta = dNormalizeArc(theta - psi, 1) + m_PID[1].Step(dist, m_dLocalTime) * kPi / 180.0;
    } else {
        // No steering command is defined for other driver models.
        return;
    }

    // Limits the rate before the angle: from 0.1 towards 0.3 with maxChange 0.05, this step
    // reaches 0.15. The clamped result is remembered, so the next step starts from an angle that
    // was really set.
    if (std::fabs(delta - m_dLastSteer) > maxChange) delta = m_dLastSteer + Signum(delta - m_dLastSteer) * maxChange;
    delta = std::clamp(delta, -m_dMaxSteerAngle, m_dMaxSteerAngle);
    m_dLastSteer = delta;
    m_Sim.steer[0] = m_Sim.steer[1] = delta;
    for (int i = 2; i < 6; ++i) m_Sim.steer[i] = 0.0;
    UpdateLenkungAcker(m_Sim.steer);
}

void CCar::SteerRearAxles()
{
    if (!m_bSteeredAxles || WheelCount() < 4) return;
    // Wheel 1 gives the input on a positive angle, wheel 0 otherwise. The curves take a magnitude,
    // so the sign travels separately, and starting at axle 1 leaves the front axle as steered.
    const double u = m_Sim.steer[0] > 0.0 ? m_Sim.steer[1] : m_Sim.steer[0];
    const double s = Signum(u);
    SteerAxlesByCurves(1, std::fabs(u), s);
}

void CCar::SteerTrailerAxles(const CCar& towing)
{
    const double psiT = towing.GetOrient().z, psi = GetOrient().z;
    // The angle between the two headings, from their dot product, capped at 90 degrees: 10 and 30
    // degrees give 20, with s 1 because the trailer is turned further left. The inner clamp keeps
    // rounding from pushing acos out of its domain.
    const double d = std::min(
        std::fabs(std::acos(std::clamp(std::cos(psiT) * std::cos(psi) + std::sin(psiT) * std::sin(psi), -1.0, 1.0))),
        kPi / 2);
    const double s = std::sin(psi - psiT) >= 0.0 ? 1.0 : -1.0;
    SteerAxlesByCurves(m_nType == 6 ? 1 : 0, d, s);
}

void CCar::SteerAxlesByCurves(int firstAxle, double x, double s)
{
    for (int a = firstAxle; a < WheelCount() / 2; ++a) {
        const double A = AxleCharacteristic(x, m_dSteerCurveA[2 * a], m_dSteerCurveA[2 * a + 1], m_dSteerKnee[a]);
        const double B = AxleCharacteristic(x, m_dSteerCurveB[2 * a], m_dSteerCurveB[2 * a + 1], m_dSteerKnee[a]);
        // The curves swap wheels with the direction, which mirrors the axle. If A is 0.03 and B
        // 0.04, the pair gets 0.04 and 0.03 for positive s, but -0.03 and -0.04 otherwise.
        if (s > 0) {
            m_Sim.steer[2 * a] = B;
            m_Sim.steer[2 * a + 1] = A;
        } else {
            m_Sim.steer[2 * a] = -A;
            m_Sim.steer[2 * a + 1] = -B;
        }
    }
}

void CCar::NoteSimDirection()
{
    double& lastDirection = m_dRunValues[1];
    // A value of 2 forces the change to be reported even when the direction is the same. model
    // clears the flag after a step, so later steps of the same call do not see it.
    if (m_bDirChanged == 2 || lastDirection != g_dSimDirection) {
        m_bDirChanged = 1;
        lastDirection = g_dSimDirection;
    } else {
        m_bDirChanged = 0;
    }
}

int CCar::model(double dt, int steps, double* out)
{
    double outStore = 0.0;
    if (!out) out = &outStore;
    // For a dt near zero the limit becomes 6.28, wide enough that in practice the clamp to
    // m_dMaxSteerAngle alone bounds the steering.
    const double maxChange = std::fabs(dt) > 1e-6 ? std::fabs(dt * m_dMaxSteerRate) : 6.28;

    NoteSimDirection();

    // The train is collected once and holds for all steps of this call.
    const Train train(*this);
    *out = 0.0;
    ClearHitchForces(*this);

    for (int k = 0; k < steps; ++k) {
        double dtUsed = dt;
        uint16_t code = 0, phaseChange = 0;
        FindSequence(dt, dtUsed, code, phaseChange);
        const uint16_t ownPhaseChange = phaseChange;
        for (int i = 0; i < train.count; ++i) {
            CCar& trailer = *train.members[i];
            uint16_t trailerCode = 0, trailerChange = 0;
            double trailerDt = dt;
            trailer.FindSequence(dt, trailerDt, trailerCode, trailerChange);
            if (trailerCode == 4) code = 4;
            if (trailer.m_nType == 6)
                AlignTrailer(static_cast<int16_t>(CarTableIndex(&trailer)),
                             static_cast<int16_t>(CarTableIndex(&train.Front(i, *this))));
        }
        if (code == 4) {
            // Local time still moves on by the steps not run: stopping at k 2 of 5 steps with dt
            // 0.01 adds 0.03.
            m_dLocalTime += (steps - k) * g_dSimDirection * dt;
            return 4;
        }
        if (ownPhaseChange) g_bPhaseBoundary = 1;

        if (HasTrackPoints(1) && m_TrackParams.IsActive(m_dLocalTime)) SteerAlongPath(maxChange);

        StabilityControl();
        g_DynLib.CallStep(1, this, dt);
        NewFz(dt);
        g_DynLib.CallStep(2, this, dt);
        SteerRearAxles();
        WheelForces(dt);
        g_DynLib.CallStep(3, this, dt);
        DiffParams();
        g_DynLib.CallStep(4, this, dt);
        Gravity();
        g_DynLib.CallStep(5, this, dt);

        if (train.count > 0) {
            ClearHitchForces(*this);
            m_HitchSumTrailer = Tensa::Vector3d();
            m_HitchSumTowing = Tensa::Vector3d();
            for (int i = 0; i < train.count; ++i) {
                CCar& trailer = *train.members[i];
                if (trailer.m_bSteeredAxles && LinkedCar(&trailer, trailer.m_nTowingVehicle))
                    trailer.SteerTrailerAxles(train.Front(i, *this));
                trailer.m_HitchSumTrailer = Tensa::Vector3d();
                trailer.m_HitchSumTowing = Tensa::Vector3d();
                trailer.NewFz(dt);
                trailer.WheelForces(dt);
                trailer.DiffParams();
                trailer.Gravity();
                ClearHitchForces(trailer);
            }

            // A force at one joint changes the accelerations that the neighbouring joints respond
            // to, so one sweep is not enough. The sweeps repeat until no joint in a pass shows a
            // scaled force above 0.01.
            for (int pass = 0; pass < kMaxCouplingPasses; ++pass) {
                bool converged = true;
                for (int i = 0; i < train.count; ++i) {
                    CCar& towing = train.Front(i, *this);
                    CCar& trailer = *train.members[i];
                    // Clamped before the cast, because a value outside 0 to 65535 would wrap round
                    // in an unsigned short.
                    const unsigned short n = static_cast<unsigned short>(std::clamp(g_nRefreshSteps, 0, 65535));
                    if (trailer.m_nType == 6)
                        towing.CalcAnhaengerForcesGelenkt(g_dCurTimeStep, n, out, pass == 0);
                    else
                        towing.CalcAnhaengerForces(g_dCurTimeStep, n, out);
                    const double f = trailer.m_Sim.hitchForceTrailer.Length() * trailer.m_Sim.hitchScaleTrailer;
                    if (f > trailer.m_dCouplingStrength && trailer.m_dLocalTime > kCouplingSettleTime)
                        trailer.m_bDecoupled = 1;
                    AddAccelerations(towing);
                    towing.m_HitchSumTowing += towing.m_Sim.hitchForceTowing;
                    towing.m_Sim.hitchForceTowing = Tensa::Vector3d();
                    AddAccelerations(trailer);
                    trailer.m_HitchSumTrailer += trailer.m_Sim.hitchForceTrailer;
                    // Cleared once it is in the sum, so this trailer enters the next joint, where
                    // it is the towing vehicle, without the part already counted.
                    trailer.m_Sim.hitchForceTrailer = Tensa::Vector3d();
                    if (f > 0.01) converged = false;
                }
                if (converged) break;
            }

            // The passes left the hitch forces at zero, so the sums go back as the forces of the
            // whole step before anything is integrated.
            m_Sim.hitchForceTowing = m_HitchSumTowing;
            for (int i = 0; i < train.count; ++i) {
                CCar& trailer = *train.members[i];
                trailer.m_Sim.hitchForceTrailer = trailer.m_HitchSumTrailer;
                trailer.m_Sim.hitchForceTowing = trailer.m_HitchSumTowing;
                trailer.Integrate(dt, g_dSimDirection);
                trailer.UpdateCurrentEnergy();
            }
        }

        Integrate(dt, g_dSimDirection);
        UpdateCurrentEnergy();
        m_bDirChanged = 0;
    }
    return 0;
}
