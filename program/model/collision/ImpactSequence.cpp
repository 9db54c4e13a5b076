/*
 * Calculates one impact between the current pair, including the trains the two vehicles may belong
 * to. CalcRurov reads its inputs from globals, alternates the main impulse with impulses at the
 * couplings until both die out, and writes the results back to globals and to each vehicle. During
 * the calculation the vehicles' current velocities serve as working values, so they are saved
 * first and put back before the end. The impact models may use the same globals, which is why the
 * inputs are restored on every pass. Poses, energy and the energy-equivalent speeds are derived
 * last, in an order that matters.
 */
#include "program/model/collision/ImpactSequence.h"

#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/model/collision/ImpactModel.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/ImpulseModels.h"
#include "program/model/collision/RurovForwards.h"
#include "program/model/collision/RurovList.h"
#include "program/model/terrain/RoadList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"

#include <algorithm>
#include <cmath>

using Tensa::Vector2d;
using Tensa::Vector3d;

// Impact duration [s] that turns a coupling impulse into a mean force: 500 N s over 0.05 s are
// 10000 N.
double g_RurovDuration = 0.05;

namespace {

// Upper limits for the two nested iterations; when one is reached, the calculation goes on with
// the state so far.
constexpr int kMaxPasses = 100;
constexpr int kMaxSweeps = 100;
// An impulse at or below this is taken as died out [N s].
constexpr double kImpulseLimit = 0.1;
// The post-impact pose is taken this long after the impact [s].
constexpr double kPoseDelay = 0.2;
// A drawbar trailer's type: its coupling transmits only along the drawbar.
constexpr int kDrawbarTrailer = 6;

Vector3d FromArray(const double v[3])
{
    return {v[0], v[1], v[2]};
}

void ToArray(const Vector3d& v, double out[3])
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

int IndexOf(const CCar& car)
{
    // Pointer difference, so the vehicle must be an element of g_Cars, not a copy.
    return static_cast<int>(&car - g_Cars);
}

CCar* TrainRoot(CCar& car)
{
    CCar* root = &car;
    for (int n = 0; n < kMaxCars; ++n) {
        CCar* towing = LinkedCar(root, root->m_nTowingVehicle);
        // Links that lead back to the start end the walk; the count limit ends it for a ring that
        // does not contain the start.
        if (!towing || towing == &car) break;
        root = towing;
    }
    return root;
}

// Calls f for every vehicle of the train from its root, in train order.
template <class F>
void ForEachInTrain(CCar& root, F f)
{
    CCar* car = &root;
    for (int n = 0; car && n < kMaxCars; ++n) {
        f(*car);
        CCar* next = LinkedCar(car, car->m_nTowedTrailer);
        // Stops before the root would be visited a second time.
        if (next == &root) break;
        car = next;
    }
}

bool InCoupledTrain(const CCar& car)
{
    const CCar* trailer = LinkedCar(&car, car.m_nTowedTrailer);
    // The decoupled flag belongs to the trailer: towards the rear the trailer's flag counts,
    // towards the front the vehicle's own.
    if (trailer && !trailer->m_bDecoupled) return true;
    return LinkedCar(&car, car.m_nTowingVehicle) && !car.m_bDecoupled;
}

bool Use3D(const CCar& a, const CCar& b)
{
    // One vehicle without a centre of gravity height is enough to make the whole impact
    // two-dimensional.
    return a.GetCOGHeight() > 0.0 && b.GetCOGHeight() > 0.0;
}

// The impact's inputs as the caller gave them.
struct ImpactInputs {
    int car1 = -1, car2 = -1;
    Vector3d point; // z: height above the ground [m]
    Vector2d planeDir;
    double psi = 0, k = 0, mu = 0;

    void Save()
    {
        car1 = g_RurovCar1;
        car2 = g_RurovCar2;
        point = g_ImpactPoint;
        planeDir = g_ContactPlaneDir;
        psi = g_ContactPlanePsi;
        k = g_CoeffRest;
        mu = g_CoeffFriction;
    }
    void Restore() const
    {
        g_RurovCar1 = car1;
        g_RurovCar2 = car2;
        g_ImpactPoint = point;
        g_ContactPlaneDir = planeDir;
        g_ContactPlanePsi = psi;
        g_CoeffRest = k;
        g_CoeffFriction = mu;
    }
};

// One impulse calculation of the current inputs. A model that declines
// applies nothing: the impulse is 0 and false is returned.
bool CalcImpulse(bool threeD, int trial, Vector3d& impulse)
{
    // The models return non-zero when they decline. g_ImpactImpulse may then still hold an earlier
    // result, so it is not read.
    const int declined = threeD ? CalcImpulse3D(trial) : CalcImpulse2D(trial);
    impulse = declined ? Vector3d(0, 0, 0) : FromArray(g_ImpactImpulse);
    return !declined;
}

void TakePostImpactMotion(CCar& a, CCar& b)
{
    // The result becomes the current motion, from which the coupling sweeps and the next pass
    // start.
    a.GetVel() = FromArray(g_PostImpactVel1);
    a.GetAVel() = FromArray(g_PostImpactAVel1);
    b.GetVel() = FromArray(g_PostImpactVel2);
    b.GetAVel() = FromArray(g_PostImpactAVel2);
}

// The impulse would pull the two body points together although they separate.
bool IsPulling(const CCar& car1)
{
    Vector3d w;
    CalcRelVelAtImpactPoint(g_RurovCar1, g_RurovCar2, w);
    const double phi = g_ContactPlaneDir.y == 0.0 ? 0.0 : std::atan2(g_ContactPlaneDir.y, g_ContactPlaneDir.x);
    const double psi = g_ContactPlanePsi;
    Vector3d n(-std::sin(phi) * std::cos(psi), std::cos(phi) * std::cos(psi), std::sin(psi));
    // Turns the normal towards vehicle 1. With the plane along x and vehicle 1 at y = -2 from the
    // point, n becomes (0, -1, 0); a relative velocity of (0, -3, 0) then gives 3 > 0, so the
    // bodies separate. Must run before TakePostImpactMotion, while the velocities are still those
    // before this impulse.
    if (n.Dot(g_ImpactPoint - car1.GetCOGPos()) > 0.0) n = -n;
    return w.Dot(n) > 0.0;
}

bool PullingImpulseAllowed()
{
    // Without the setting the answer is no and nobody is asked.
    if (fw::AppProfile().GetInt(L"MABA", L"SHOWDIALOG", 0) == 0) return false;
    return fw::ShowMessage(kPullingImpulseQuestion, fw::MB_YESNO | fw::MB_ICONQUESTION, L"Info") == fw::IDYES;
}

// The impulses at the couplings of one train until they die out; each
// coupling is an impact of its own, calculated straight from its inputs.
void SweepCouplings(CCar& root)
{
    // Each coupling uses the velocities the one before it just left, so a change travels down the
    // train within one sweep and back up over later ones.
    for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
        bool converged = true;
        CCar* a = &root;
        for (int n = 0; a && n < kMaxCars; ++n) {
            CCar* b = LinkedCar(a, a->m_nTowedTrailer);
            // The first decoupled trailer ends the chain; vehicles behind it are not reached from
            // this root.
            if (!b || b == &root || b->m_bDecoupled) break;
            const bool threeD = Use3D(*a, *b);
            Vector3d local = a->HitchPoint(*b);
            if (!threeD) local.z = 0.0;
            ImpulseInputs in;
            in.car1 = a;
            in.car2 = b;
            in.point = a->GetDynParams().GetLocalToWorldTransform().Transform(local);
            // The plane is perpendicular to the trailer's axis, or to its drawbar.
            const double alpha = b->GetOrient().z + (b->m_nType == kDrawbarTrailer ? b->m_Sim.steer[0] : 0.0);
            // With alpha 0 the trailer points along x and the plane runs along y. A drawbar adds
            // its own steer angle to the yaw.
            in.planeDir = Vector2d(-std::sin(alpha), std::cos(alpha));
            in.planePsi = 0.0;
            // Couplings have no rebound here; CalcRurov applies the restitution once at the end.
            in.restitution = 0.0;
            // Friction 0 leaves only the force along the drawbar; 1000 lets other couplings hold
            // sideways as well.
            in.friction = b->m_nType == kDrawbarTrailer ? 0.0 : 1000.0;
            const ImpulseResult r = threeD ? SolveImpulse3D(in) : SolveImpulse2D(in);
            // A declined coupling leaves the impulse 0.
            const Vector3d& impulse = r.impulse;
            if (r.calculated) {
                // The sum is kept at the towing vehicle, over all sweeps and passes, for
                // AddCouplingForces.
                a->m_ImpactWork.couplingImpulse += impulse;
                a->GetVel() = r.postVel1;
                a->GetAVel() = r.postAVel1;
                b->GetVel() = r.postVel2;
                b->GetAVel() = r.postAVel2;
            }
            // One coupling above the limit is enough to require another sweep of the whole train.
            if (impulse.Length() > kImpulseLimit) converged = false;
            a = b;
        }
        if (converged) break;
    }
}

// The mean impact force of each coupling joins the stored coupling forces of
// the multi-element train model.
void AddCouplingForces(CCar& root)
{
    ForEachInTrain(root, [&root](CCar& a) {
        CCar* b = LinkedCar(&a, a.m_nTowedTrailer);
        if (!b || b == &root) return;
        const Vector3d& sum = a.m_ImpactWork.couplingImpulse;
        // Adds to the force already stored. A scale below 1 counts as 1: 500 N s over 0.05 s with
        // scale 2 add 5000 N.
        a.m_Sim.hitchForceTowing += sum / g_RurovDuration / std::max(a.m_Sim.hitchScaleTowing, 1.0);
        // The trailer's front coupling took the opposite impulse.
        b->m_Sim.hitchForceTrailer -= sum / g_RurovDuration / std::max(b->m_Sim.hitchScaleTrailer, 1.0);
    });
}

void SetPoseAfterImpact(CCar& car, int apply, int rurovNo)
{
    const Vector3d& phi = car.GetOrient();
    const Vector3d& w = car.GetAVel();
    const double roll = phi.x, pitch = phi.y;
    // cos(pitch) kept away from 0 with its sign; a zero counts as positive.
    double c = std::cos(pitch);
    // The angle rates below divide by this cosine, which vanishes when the vehicle stands on end.
    if (std::fabs(c) < 1e-6) c = c < 0.0 ? -1e-6 : 1e-6;
    const double sr = std::sin(roll), cr = std::cos(roll), sp = std::sin(pitch);
    const Vector3d pos = car.GetCOGPos() + car.GetVel() * kPoseDelay;
    // Turns the rates about the vehicle's axes into rates of roll, pitch and yaw, held constant
    // over the delay. With roll and pitch 0, a yaw rate of 0.5 rad/s adds 0.1 rad.
    const double r = roll + kPoseDelay * (w.x + sr * sp / c * w.y + cr * sp / c * w.z);
    const double p = pitch + kPoseDelay * (w.y * cr - w.z * sr);
    const double y = phi.z + kPoseDelay * (sr / c * w.y + cr / c * w.z);
    // With automatic secondary collisions only the first collision, number 0, stores a pose.
    // Without apply nothing is stored.
    if (apply && (!g_bAutoSecondaryCollisions || rurovNo == 0)) {
        const Vector3d& v = car.m_ImpactWork.finalVel;
        SetCarPostImpactState(IndexOf(car), pos.x, pos.y, pos.z, r, p, y, v.x, v.y, v.z, car.m_Sim.steer,
                              car.GetLocalTime() + kPoseDelay);
    }
}

double KineticEnergy(const CCar& car, const Vector3d& v, const Vector3d& w)
{
    const double* I = car.m_dInertia;
    // The rates must be about the vehicle's own axes, to which the three moments of inertia
    // belong.
    return 0.5 * (I[0] * w.x * w.x + I[1] * w.y * w.y + I[2] * w.z * w.z + car.m_dMass * v.SquaredLength());
}

} // namespace

int CalcRurov(int apply)
{
    // An invalid pair leaves everything unchanged. The return value is 0 here as well as after a
    // full calculation, so it does not tell them apart.
    if (!IsCarIndex(g_RurovCar1) || !IsCarIndex(g_RurovCar2) || g_RurovCar1 == g_RurovCar2) return 0;
    CCar& car1 = g_Cars[g_RurovCar1];
    CCar& car2 = g_Cars[g_RurovCar2];
    const int rurovNo = g_CurRurovNo;

    // The coupling sums grow over all passes, so they must start from zero for each impact.
    for (int i = 0; i < g_nCars; ++i) g_Cars[i].m_ImpactWork.couplingImpulse = Vector3d(0, 0, 0);
    // The body drawing after this collision is shown from now on.
    for (CCar* car : {&car1, &car2}) {
        CDxfTime& drawings = car->m_DxfTime;
        // Collision 0 switches on drawing 1, so drawing 0 is the one before the first collision.
        if (drawings.GetDrawMode() != 0 && drawings.DrawingCount() > rurovNo + 1)
            drawings.SetDrawingTime(rurovNo + 1, car->GetLocalTime());
    }
    const bool train = InCoupledTrain(car1) || InCoupledTrain(car2);
    const bool maba = (g_nMabaMode & 1) != 0;

    ImpactInputs saved;
    saved.Save();
    Vector3d ground(saved.point.x, saved.point.y, 0.0), normal(0, 0, 1);
    if (g_pRoadList) g_pRoadList->GetGroundHeight(saved.point, &ground, &normal);
    // The impact point is entered as a height above the ground, but the velocity calculation needs
    // an absolute z.
    const double zAbs = ground.z + saved.point.z * normal.z;

    for (int i = 0; i < g_nCars; ++i) {
        CCar& car = g_Cars[i];
        // Taken for all vehicles, not just the pair, because coupling impulses change the motion
        // of the others in a train too.
        car.m_ImpactWork.preVel = car.m_ImpactWork.preVelCopy = car.GetVel();
        car.m_ImpactWork.preAVel = car.GetAVel();
    }

    Vector3d total(0, 0, 0);
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        // Starts each pass from the caller's inputs; this also brings back the height above
        // ground, so the absolute z must be set again after it.
        saved.Restore();
        g_ImpactPoint.z = zAbs;
        // Rebound in every pass would act repeatedly; for trains it is left out here and applied
        // once after the loop.
        if (train) g_CoeffRest = 0.0;
        Vector3d impulse;
        bool applied = CalcImpulse(Use3D(car1, car2), 0, impulse);
        // The order of the conditions matters: the question can appear only for an impulse that
        // was calculated and pulls.
        if (applied && (train || maba) && IsPulling(car1) && !PullingImpulseAllowed()) applied = false;
        // Leaves before the impulse is added or the motion taken over, so a rejected pass has no
        // effect.
        if (!applied) break;
        total += impulse;
        TakePostImpactMotion(car1, car2);
        // Without a coupled train nothing disturbs the result, and one pass is enough.
        if (!train) break;
        SweepCouplings(*TrainRoot(car1));
        SweepCouplings(*TrainRoot(car2));
        // Checked after the sweeps, so the couplings have already answered the last impulse.
        if (impulse.Length() <= kImpulseLimit) break;
    }

    saved.Restore();
    for (int i = 0; i < g_nCars; ++i) {
        g_Cars[i].m_ImpactVel = g_Cars[i].GetVel();
        g_Cars[i].m_ImpactAVel = g_Cars[i].GetAVel();
    }
    ToArray(car1.m_ImpactWork.preVelCopy, g_PreImpactVel1);
    ToArray(car2.m_ImpactWork.preVelCopy, g_PreImpactVel2);

    if (train) {
        // The trains were calculated with k = 0: restitution acts once on every velocity change.
        const double k = saved.k;
        // With k = 0.2, a vehicle slowed from 10 to 6 m/s ends at 6 + (6 - 10) * 0.2 = 5.2 m/s,
        // and the impulse grows by the same factor of 1.2. Vehicles whose motion did not change
        // stay as they are.
        total *= 1.0 + k;
        for (int i = 0; i < g_nCars; ++i) {
            CCar& car = g_Cars[i];
            car.GetVel() += (car.GetVel() - car.m_ImpactWork.preVel) * k;
            car.GetAVel() += (car.GetAVel() - car.m_ImpactWork.preAVel) * k;
            car.m_ImpactVel = car.GetVel();
            car.m_ImpactAVel = car.GetAVel();
        }
        if (maba) {
            // The floor is written back to the global, so later impacts use it too.
            g_RurovDuration = std::max(g_RurovDuration, 0.001);
            CCar* root1 = TrainRoot(car1);
            CCar* root2 = TrainRoot(car2);
            AddCouplingForces(*root1);
            // When both vehicles belong to one train, a second call would add its forces twice.
            if (root2 != root1) AddCouplingForces(*root2);
        }
    }

    // Must follow the restitution step and precede the poses, which read finalVel.
    for (int i = 0; i < g_nCars; ++i) g_Cars[i].m_ImpactWork.finalVel = g_Cars[i].GetVel();
    g_DeltaV1 = (car1.m_ImpactWork.preVelCopy - car1.m_ImpactWork.finalVel).Length();
    g_DeltaV2 = (car2.m_ImpactWork.preVelCopy - car2.m_ImpactWork.finalVel).Length();
    ToArray(car1.m_ImpactWork.finalVel, g_PostImpactVel1);
    ToArray(car2.m_ImpactWork.finalVel, g_PostImpactVel2);

    // Removes poses of an earlier calculation, also from vehicles outside the two trains. The new
    // poses need the post-impact velocities, so this comes before the motion is put back.
    ClearAllPostImpactStates();
    for (CCar* car : {&car1, &car2})
        ForEachInTrain(*TrainRoot(*car), [&](CCar& c) { SetPoseAfterImpact(c, apply, rurovNo); });

    // The vehicles leave the calculation as they came; the results stay beside them.
    for (int i = 0; i < g_nCars; ++i) {
        CCar& car = g_Cars[i];
        // The results must be copied out before the next lines overwrite the motion with the state
        // before the impact.
        car.m_ImpactVel = car.GetVel();
        car.m_ImpactAVel = car.GetAVel();
        car.GetVel() = car.m_ImpactWork.preVel;
        car.GetAVel() = car.m_ImpactWork.preAVel;
        car.ModelToUser();
    }

    g_PostImpactSpeed1 = car1.m_ImpactVel.Length() * g_Mps2Vel;
    g_PostImpactSpeed2 = car2.m_ImpactVel.Length() * g_Mps2Vel;
    // All three rates: a model that declined left its own outputs stale.
    ToArray(car1.m_ImpactAVel, g_PostImpactAVel1);
    ToArray(car2.m_ImpactAVel, g_PostImpactAVel2);
    // Replaces the impulse of the last pass by the sum over all passes.
    ToArray(total, g_ImpactImpulse);
    saved.Restore();

    const Vector2d point(saved.point.x, saved.point.y), direction(total.x, total.y);
    // The depth is measured along the horizontal part of the total impulse. If that is zero, both
    // depths are 0 and the energy is shared equally below.
    g_Deformation1 = CalcDeformationDepth(saved.car1, point, direction);
    g_Deformation2 = CalcDeformationDepth(saved.car2, point, direction);

    double before = 0.0, after = 0.0;
    for (CCar* car : {&car1, &car2})
        ForEachInTrain(*TrainRoot(*car), [&](CCar& c) {
            // Uses the stored velocities, because the current motion is already back at its state
            // before the impact. A 1000 kg vehicle slowed from 10 to 6 m/s without rotation
            // contributes 50000 - 18000 = 32000 J.
            before += KineticEnergy(c, c.m_ImpactWork.preVelCopy, c.m_ImpactWork.preAVel);
            after += KineticEnergy(c, c.m_ImpactVel, c.m_ImpactAVel);
        });
    g_DeformationEnergy = before - after;
    // The two input speeds go in and out: a negative one fixes that vehicle's speed, otherwise
    // both are overwritten with the calculated values.
    SplitEESByDeformation(g_DeformationEnergy, car1.m_dMass, car2.m_dMass, g_Deformation1, g_Deformation2, &g_EESInput1,
                          &g_EESInput2, &g_EES1, &g_EES2);
    StoreRurov(rurovNo);

    // The window is optional; the calculation itself does not depend on it.
    if (g_pRurovForwardsDlg) {
        g_pRurovForwardsDlg->UpdateResults(1);
        g_pRurovForwardsDlg->UpdatePreImpactSpeeds();
    }
    return 0;
}
