/*
 * Advances a multibody system in time: it puts bodies and joints in their start state, gathers
 * loads, moves the bodies with the built-in solver or an engine, and records the results. Step
 * drives this, and each forward internal step begins with DetectContacts, which resets the load
 * accumulators before anything is added to them. Vehicles are coupled through contact lists that
 * fill during Step and that ApplyContactForcesToCar later turns into accelerations. The setters
 * for the initial state finish with InitSimulation, so an edit also clears the recorded history.
 */
#include "program/model/multibody/MBSystem.h"

#include "program/model/vehicle/Car.h"
#include "platform/tensa/Units.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kGravity = 9.81; // [m/s²]
const Tensa::Vector3d kGravityAcc(0, 0, -kGravity);

// NaN and infinity fail here as well as zero and negative values, so an accepted step can be used
// as a divisor.
bool UsableStep(double h)
{
    return std::isfinite(h) && h > 0;
}

// Holds the internal step in the MB time step member while a step runs, as
// the damper rate reads it there, and gives the member back on every way out.
class InternalStepScope {
public:
    InternalStepScope(double& member, double h) : m_member(member), m_saved(member) { m_member = h; }
    ~InternalStepScope() { m_member = m_saved; }
    InternalStepScope(const InternalStepScope&) = delete;
    InternalStepScope& operator=(const InternalStepScope&) = delete;

private:
    double& m_member;
    double m_saved;
};

// List order decides which body is the reference of a group move. Null means that the list is
// empty or that no body is selected.
template <class Bodies>
CMultiBodyElement* FirstTaken(Bodies& bodies, bool selectedOnly)
{
    for (auto& b : bodies)
        if (!selectedOnly || b->m_nSelected) return b.get();
    return nullptr;
}

} // namespace

void CMBSystem::BuildODEWorld()
{
    if (m_bUseODE && GetMBEngine()) GetMBEngine()->BuildODEWorld(*this);
}

void CMBSystem::InitSimulation(double t0)
{
    if (m_Bodies.empty() || !IsActive()) return;
    if (m_nSolverMode < kGaussJordan || m_nSolverMode > kOpenCV) m_nSolverMode = kGaussJordan;
    // The limits start reversed so that the first StoreBodyState call below replaces both the
    // minimum and the maximum of x and of y.
    m_Extents[0] = m_Extents[2] = 1e10;
    m_Extents[1] = m_Extents[3] = -1e10;
    for (auto& b : m_Bodies) {
        b->m_nContact = 0;
        b->m_dTime = t0;
        b->ResetToInitial();
        b->UpdateRotation(true);
        b->m_Acc = kGravityAcc;
        b->m_AngAcc = Tensa::Vector3d();
        b->CalcRadius();
        // AddContactLoad multiplies contact torques by this inverse, so it has to exist before the
        // first contact is tested.
        b->m_InvInertia.Invert(b->m_Inertia);
        // The old history goes before the start state is stored, which makes that state the front
        // entry RestoreStoredState(false) returns to.
        b->ClearHistory();
        StoreBodyState(*b);
    }
    for (auto& j : m_Joints) {
        j->ClearHistory();
        j->StoreHistory(0);
        if (!j->HasBodies()) continue;
        // What is kept is the inverse of the start rotation between the two bodies. Two bodies
        // that start with the same orientation give the identity, whatever that orientation is.
        Tensa::Quat4d rel;
        rel.Invert(j->m_pBody1->m_Quat);
        rel.Mul(j->m_pBody2->m_Quat);
        j->m_InitRelQuat.Invert(rel);
    }
    InitSpringDampers();
    m_dLatestTime = 0;
    BuildODEWorld();
}

// Contact loads are summed, so every body is reset before the first test, and its acceleration
// restarts from gravity rather than zero. The ground plane is tried only for bodies that no
// drawing face has touched; otherwise a face at ground level and the plane would both carry the
// same body.
void CMBSystem::DetectContacts()
{
    for (auto& b : m_Bodies) {
        b->m_Acc = kGravityAcc;
        b->m_AngAcc = Tensa::Vector3d();
        b->m_nContact = 0;
        b->m_ContactScratchForce = Tensa::Vector3d();
        b->m_ContactScratchLever = Tensa::Vector3d();
        b->m_ContactForceSum = Tensa::Vector3d();
        b->m_ForceAcc = Tensa::Vector3d();
        b->m_TorqueAcc = Tensa::Vector3d();
    }
    DetectVehicleContacts();
    for (auto& b : m_Bodies)
        if (!ContactDrawingFaces(*b)) b->ContactGround();
    // Only a stored 0 excludes a pair; missing rows and columns are tested.
    for (size_t i = 0; i + 1 < m_Bodies.size(); ++i) {
        // Row i holds only the partners that follow body i, so column j - i - 1 belongs to body j.
        // With four bodies, the pair (1, 3) is found in row 1, column 1.
        const std::vector<uint8_t>* row = i < m_ContactMatrix.size() ? &m_ContactMatrix[i] : nullptr;
        for (size_t j = i + 1; j < m_Bodies.size(); ++j) {
            if (row && j - i - 1 < row->size() && (*row)[j - i - 1] == 0) continue;
            ContactBodies(*m_Bodies[i], *m_Bodies[j]);
        }
    }
}

bool CMBSystem::Step(double dt, bool backward)
{
    if (m_Bodies.empty() || !IsActive()) return false;
    if (m_bReinit) {
        // Assembly shifts the initial positions, so it has to run before InitSimulation resets the
        // bodies to their initial state.
        AssembleJoints(true);
        InitSimulation(0);
        BuildODEWorld();
        m_bReinit = false;
    }
    MBEngine* const engine = m_bUseODE ? GetMBEngine() : nullptr;
    if (engine && !backward && !engine->CanStep(*this)) return false;
    // Cleared once per call and not per internal step: the lists gather the loads of all internal
    // steps, and ApplyContactForcesToCar scales the sum back to a mean.
    for (CCar& car : g_Cars) car.m_MBContactForces.Clear();
    AllocSolverArrays();
    m_dLastStep = dt;

    // A time step that is not a positive number counts as unlimited. An exact
    // multiple of h takes dt / h steps; otherwise the last step is a whole one.
    double h = dt;
    // With dt zero or negative the loop does not run at all. A backward step therefore also needs
    // a positive dt; its sign is turned at Integrate.
    int steps = dt > 0 ? 1 : 0;
    if (!backward && UsableStep(m_dTimeStep) && m_dTimeStep < dt) {
        h = m_dTimeStep;
        // The small subtraction keeps a quotient such as 10.0000000001 from being rounded up to
        // 11. With dt 0.01 and h 0.003 the result is 4 steps, which together cover 0.012.
        steps = static_cast<int>(std::ceil(dt / h - 1e-9));
    }
    const InternalStepScope scope(m_dTimeStep, h);
    for (int k = 0; k < steps; ++k) {
        for (auto& j : m_Joints) {
            j->m_ReactionForce = Tensa::Vector3d();
            j->m_ReactionTorque = Tensa::Vector3d();
        }
        for (auto& b : m_Bodies) b->UpdateRotation(true);
        if (backward) {
            for (auto& b : m_Bodies) b->Integrate(-std::fabs(h), true);
        } else if (engine) {
            DetectContacts();
            CalcSpringDamperForces();
            CalcJointStiffnessTorques();
            // Loads go to the engine before it steps, and the states are read back before the
            // energy is computed from them. A refusal here leaves the internal steps already done
            // in place.
            engine->ApplyForcesToODE(*this);
            if (!engine->CanStep(*this)) return false;
            engine->StepWorld(*this, h);
            engine->ReadBackODEStates(*this);
            for (auto& b : m_Bodies) {
                b->CalcEnergy();
                b->m_dTime += h;
            }
        } else {
            DetectContacts();
            CalcSpringDamperForces();
            CalcJointStiffnessTorques();
            // Joint friction is computed between two solves: the first runs without it, the second
            // with whatever it has added to the loads.
            SolveJointConstraints();
            CalcJointFriction();
            SolveJointConstraints();
            for (auto& b : m_Bodies) b->Integrate(h, false);
        }
    }
    // Closes the joint gaps left by the built-in integration, once per call and not per internal
    // step.
    if (!backward && !engine) AssembleJoints(false);
    return true;
}

void CMBSystem::StoreBodyState(CMultiBodyElement& body)
{
    if (!IsActive()) return;
    // Time and extents only widen here; InitSimulation is what resets them.
    m_dLatestTime = std::max(m_dLatestTime, body.m_dTime);
    m_Extents[0] = std::min(m_Extents[0], body.m_Pos.x);
    m_Extents[1] = std::max(m_Extents[1], body.m_Pos.x);
    m_Extents[2] = std::min(m_Extents[2], body.m_Pos.y);
    m_Extents[3] = std::max(m_Extents[3], body.m_Pos.y);
    body.AppendState();
}

void CMBSystem::StoreTimeStep()
{
    for (auto& b : m_Bodies) StoreBodyState(*b);
    if (m_Bodies.empty() || !IsActive()) return;
    const double t = m_Bodies.front()->m_dTime;
    for (auto& j : m_Joints) j->StoreHistory(t);
    for (auto& s : m_SpringDampers) s->StoreHistory(t);
}

// A result of 1 lets the run end, so an empty or inactive system does not hold it up.
int CMBSystem::SimStopCriterion() const
{
    if (m_Bodies.empty() || !IsActive()) return 1;
    switch (g_bSimStopCriterion) {
    case 0: {
        double energy = 0, mass = 0;
        for (const auto& b : m_Bodies) {
            energy += 0.5 * b->m_dMass * b->m_Vel.SquaredLength();
            mass += b->m_dMass;
        }
        // This is the mass-weighted root mean square speed; rotation does not count. A body of 100
        // kg at 0.3 m/s with one of 300 kg at rest gives sqrt(2 * 4.5 / 400) = 0.15 m/s, which is
        // below 1 km/h although one body is faster. The mass floor avoids a division by zero.
        const double v = std::sqrt(std::fabs(2 * energy / std::max(mass, 1e-4)));
        return v < Tensa::kKmhToMs ? 1 : 0;
    }
    case 1: return std::fabs(m_Bodies.front()->m_dTime) > g_dMaxSimTime ? 1 : 0;
    case 2: return 0;
    default:
        // No verdict of its own: the vehicles decide.
        return 1;
    }
}

void CMBSystem::RestoreStoredState(bool last)
{
    for (auto& b : m_Bodies)
        if (!b->m_History.empty()) b->SetCurrentState(last ? b->m_History.back() : b->m_History.front());
}

// Closes each joint by shifting its second body by the whole gap; the first body stays and no
// orientation changes. If joint B-C is listed before A-B, the first pass moves C to B and then B
// away from C, and the second pass brings C after it. Hence the repeated passes.
void CMBSystem::AssembleJoints(bool initial)
{
    for (int pass = 0; pass < 10; ++pass) {
        for (auto& j : m_Joints) {
            if (!j->HasBodies()) continue;
            CMultiBodyElement& a = *j->m_pBody1;
            CMultiBodyElement& b = *j->m_pBody2;
            Tensa::Vector3d a1, a2;
            QuatRotate(initial ? a.m_InitQuat : a.m_Quat, j->JointPos1, a1);
            QuatRotate(initial ? b.m_InitQuat : b.m_Quat, j->JointPos2, a2);
            a1 += initial ? a.m_InitPos : a.m_Pos;
            a2 += initial ? b.m_InitPos : b.m_Pos;
            if (initial)
                b.SetInitPos(b.m_InitPos + (a1 - a2));
            else
                b.m_Pos += a1 - a2;
        }
    }
}

void CMBSystem::ApplyContactForcesToCar(CCar& car) const
{
    if (m_Bodies.empty() || !IsActive()) return;
    const double last = std::fabs(m_dLastStep);
    if (last < 1e-6) return;
    // With a last step of 0.01 and an internal step of 0.001, ten internal steps have added their
    // forces, so each counts with a factor of 0.1. This needs the member's own value, which Step
    // has restored by then.
    const double f = !UsableStep(m_dTimeStep) || last <= m_dTimeStep ? 1.0 : m_dTimeStep / last;
    const Tensa::Matrix3d& w = car.m_DynParams.GetWorldToLocalTransform().matrix;
    Tensa::Vector3d& acc = car.m_DynParams.GetAcc();
    Tensa::Vector3d& angAcc = car.m_DynParams.GetAAcc();
    for (const ContactRecord& r : car.m_MBContactForces) {
        const Tensa::Vector3d force = f * r.force;
        if (car.m_dMass != 0) acc += force / car.m_dMass;
        // The stored point is a lever from the vehicle's position in world axes. The moment is
        // turned into vehicle axes before the division, because the inertias apply there.
        const Tensa::Vector3d local = w * r.point.Cross(force);
        for (int k = 0; k < 3; ++k)
            if (car.m_dInertia[k] != 0) angAcc[k] += local[k] / car.m_dInertia[k];
    }
}

void CMBSystem::SetInitPosition(const Tensa::Vector3d& target, bool selectedOnly)
{
    if (!IsActive()) return;
    const CMultiBodyElement* ref = FirstTaken(m_Bodies, selectedOnly);
    // The taken bodies move as one group. With the reference at x = 2, another body at 5 and a
    // target of 10, they end at 10 and 13.
    const Tensa::Vector3d reference = ref ? ref->m_InitPos : Tensa::Vector3d();
    for (auto& b : m_Bodies)
        if (!selectedOnly || b->m_nSelected) b->SetInitPos(target - reference + b->m_InitPos);
    InitSimulation(0);
}

void CMBSystem::SetInitOrientation(const Tensa::Vector3d& angles, bool selectedOnly, bool rotateVelocities)
{
    if (!IsActive()) return;
    const CMultiBodyElement* ref = FirstTaken(m_Bodies, selectedOnly);
    if (ref) {
        Tensa::Matrix3d r;
        r.RotZYX(angles.x, angles.y, angles.z);
        Tensa::Quat4d delta;
        // delta is the rotation that takes the reference body from its present orientation to the
        // requested one; applying it to every taken body about the same centre keeps the group
        // rigid.
        delta.Set(r);
        Tensa::Quat4d refInverse;
        refInverse.Invert(ref->m_InitQuat);
        delta.Mul(refInverse);
        const Tensa::Vector3d centre = ref->m_InitPos;
        // A quaternion takes half the angle, so a yaw change of 90 degrees gives sine and cosine
        // of 45 degrees. Velocities follow this yaw change alone, not roll or pitch. It is read
        // before the loop, which turns the reference body too.
        const double yaw = 0.5 * (angles.z - ref->m_InitPhi.z);
        const Tensa::Quat4d qz(0, 0, std::sin(yaw), std::cos(yaw));
        for (auto& b : m_Bodies) {
            if (selectedOnly && !b->m_nSelected) continue;
            b->RotateInitAbout(delta, centre);
            if (rotateVelocities) {
                Tensa::Vector3d v = b->m_InitVel;
                QuatRotate(qz, v);
                b->SetInitVelocity(v);
            }
        }
    }
    // Turning only some of the bodies can pull joints apart, so they are closed again before the
    // start state is taken over.
    AssembleJoints(true);
    InitSimulation(0);
}

void CMBSystem::ModelToUser()
{
    if (!IsActive()) return;
    for (auto& b : m_Bodies) {
        b->m_dTime = 0;
        b->m_nContact = 0;
        b->ModelToUser();
        b->m_Acc = kGravityAcc;
        b->m_AngAcc = Tensa::Vector3d();
    }
    m_dLatestTime = 0;
    AssembleJoints(true);
    InitSimulation(0);
}

// A key of -1 addresses all bodies; any other value only those whose System equals it.
void CMBSystem::SetInitVelocity(const Tensa::Vector3d& v, int32_t key)
{
    if (!IsActive()) return;
    for (auto& b : m_Bodies)
        if (key == -1 || b->System == key) b->SetInitVelocity(v);
    InitSimulation(0);
}
