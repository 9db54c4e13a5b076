#include "program/model/multibody/MBEngine.h"

#include "program/core/AppHelpers.h"

#include <algorithm>
#include <cmath>
#include <string>

dWorldID g_ODEWorld = nullptr;
std::vector<dBodyID> g_ODEBodies;
std::vector<dJointID> g_ODEJoints;

namespace {

constexpr double kGravity = 9.81;        // [m/s²]
constexpr double kFrictionFloor = 0.001; // [N m]; friction up to this leaves a joint free
constexpr double kMassFloor = 1e-6;      // [kg]
// Axes closer to parallel than this (sine of their angle) make the library
// end the process where a joint needs two independent axes.
constexpr double kParallelSine = 1e-6;

bool Finite(const Tensa::Vector3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Body axis k of b in world axes.
Tensa::Vector3d WorldAxis(const CMultiBodyElement& b, int k)
{
    return b.m_R.GetColumn(k);
}

bool Parallel(const Tensa::Vector3d& a, const Tensa::Vector3d& b)
{
    return a.Cross(b).Length() < kParallelSine;
}

// The ODE body of a joint end; null for a body outside the built list.
dBodyID EndBody(const CMultiBodyElement* b)
{
    if (!b || b->Index < 0 || size_t(b->Index) >= g_ODEBodies.size()) return nullptr;
    return g_ODEBodies[size_t(b->Index)];
}

struct Limits {
    void (*set)(dJointID, int, dReal);
    bool bothGroups;
};

void SetLimits(dJointID j, const CMBJoint& joint, const Limits& l)
{
    l.set(j, dParamLoStop, joint.m_dLoLimit);
    l.set(j, dParamHiStop, joint.m_dHiLimit);
    if (!l.bothGroups) return;
    l.set(j, dParamLoStop2, joint.m_dLoLimit);
    l.set(j, dParamHiStop2, joint.m_dHiLimit);
}

// Creates, attaches and shapes the ODE joint of one joint; null for a type
// the engine has no joint for, or axes the library cannot take.
dJointID MakeJoint(dWorldID world, const CMBJoint& joint, dBodyID first, dBodyID second)
{
    const CMultiBodyElement& a = *joint.m_pBody1;
    const CMultiBodyElement& b = *joint.m_pBody2;
    const Tensa::Vector3d anchor = a.m_R * joint.JointPos1 + a.m_InitPos;
    const Tensa::Vector3d ax = WorldAxis(a, 0), ay = WorldAxis(a, 1), az = WorldAxis(a, 2);
    dJointID j = nullptr;
    switch (joint.GetType()) {
    case CMBJointType::BALL_SOCKET:
        j = dJointCreateBall(world, nullptr);
        dJointAttach(j, first, second);
        dJointSetBallAnchor(j, anchor.x, anchor.y, anchor.z);
        break;
    case CMBJointType::FIXED:
        j = dJointCreateFixed(world, nullptr);
        dJointAttach(j, first, second);
        dJointSetFixed(j);
        break;
    case CMBJointType::HINGE_X:
    case CMBJointType::HINGE_Y:
    case CMBJointType::HINGE_Z: {
        const Tensa::Vector3d axis = WorldAxis(a, int(joint.GetType()) - int(CMBJointType::HINGE_X));
        j = dJointCreateHinge(world, nullptr);
        dJointAttach(j, first, second);
        dJointSetHingeAnchor(j, anchor.x, anchor.y, anchor.z);
        dJointSetHingeAxis(j, axis.x, axis.y, axis.z);
        SetLimits(j, joint, {dJointSetHingeParam, false});
        // Coulomb friction: a motor that holds the relative turn at rest
        // with at most the friction torque.
        if (joint.m_dFriction > kFrictionFloor) {
            dJointSetHingeParam(j, dParamFMax, joint.m_dFriction);
            dJointSetHingeParam(j, dParamBounce, 0);
            dJointSetHingeParam(j, dParamVel, 0);
        }
        break;
    }
    case CMBJointType::TRANS_X:
    case CMBJointType::TRANS_Y:
    case CMBJointType::TRANS_Z: {
        const Tensa::Vector3d axis = WorldAxis(a, int(joint.GetType()) - int(CMBJointType::TRANS_X));
        j = dJointCreateSlider(world, nullptr);
        dJointAttach(j, first, second);
        dJointSetSliderAxis(j, axis.x, axis.y, axis.z);
        SetLimits(j, joint, {dJointSetSliderParam, false});
        break;
    }
    case CMBJointType::HINGE_2: {
        const Tensa::Vector3d by = WorldAxis(b, 1);
        if (Parallel(az, by)) return nullptr;
        j = dJointCreateHinge2(world, nullptr);
        dJointAttach(j, first, second);
        dJointSetHinge2Anchor(j, anchor.x, anchor.y, anchor.z);
        const dReal axis1[3] = {az.x, az.y, az.z};
        const dReal axis2[3] = {by.x, by.y, by.z};
        dJointSetHinge2Axes(j, axis1, axis2);
        SetLimits(j, joint, {dJointSetHinge2Param, false});
        break;
    }
    case CMBJointType::PISTON:
        j = dJointCreatePiston(world, nullptr);
        dJointAttach(j, first, second);
        dJointSetPistonAnchor(j, anchor.x, anchor.y, anchor.z);
        dJointSetPistonAxis(j, ax.x, ax.y, ax.z);
        SetLimits(j, joint, {dJointSetPistonParam, true});
        break;
    case CMBJointType::UNIVERSAL: {
        const Tensa::Vector3d bz = WorldAxis(b, 2);
        if (Parallel(ay, bz)) return nullptr;
        j = dJointCreateUniversal(world, nullptr);
        dJointAttach(j, first, second);
        dJointSetUniversalAnchor(j, anchor.x, anchor.y, anchor.z);
        dJointSetUniversalAxis1(j, ay.x, ay.y, ay.z);
        dJointSetUniversalAxis2(j, bz.x, bz.y, bz.z);
        SetLimits(j, joint, {dJointSetUniversalParam, true});
        break;
    }
    case CMBJointType::PUJOINT: {
        const Tensa::Vector3d bz = WorldAxis(b, 2);
        if (Parallel(ay, bz)) return nullptr;
        j = dJointCreatePU(world, nullptr);
        dJointAttach(j, first, second);
        dJointSetPUAnchor(j, anchor.x, anchor.y, anchor.z);
        dJointSetPUAxis1(j, ay.x, ay.y, ay.z);
        dJointSetPUAxis3(j, ax.x, ax.y, ax.z);
        dJointSetPUAxis2(j, bz.x, bz.y, bz.z);
        SetLimits(j, joint, {dJointSetPUParam, false});
        break;
    }
    case CMBJointType::PRJOINT: {
        const Tensa::Vector3d bz = WorldAxis(b, 2);
        j = dJointCreatePR(world, nullptr);
        dJointAttach(j, first, second);
        dJointSetPRAnchor(j, anchor.x, anchor.y, anchor.z);
        dJointSetPRAxis1(j, ax.x, ax.y, ax.z);
        dJointSetPRAxis2(j, bz.x, bz.y, bz.z);
        SetLimits(j, joint, {dJointSetPRParam, true});
        break;
    }
    }
    return j;
}

// The friction motor of a joint whose kind has no motor of its own: three
// axes fixed to the first body, each held at rest with at most the friction.
dJointID MakeFrictionMotor(dWorldID world, const CMBJoint& joint, dBodyID first, dBodyID second)
{
    static const int fmax[3] = {dParamFMax, dParamFMax2, dParamFMax3};
    static const int bounce[3] = {dParamBounce, dParamBounce2, dParamBounce3};
    static const int vel[3] = {dParamVel, dParamVel2, dParamVel3};
    dJointID m = dJointCreateAMotor(world, nullptr);
    dJointAttach(m, first, second);
    dJointSetAMotorNumAxes(m, 3);
    for (int k = 0; k < 3; ++k) dJointSetAMotorAxis(m, k, 1, k == 0 ? 1 : 0, k == 1 ? 1 : 0, k == 2 ? 1 : 0);
    for (int k = 0; k < 3; ++k) {
        dJointSetAMotorParam(m, fmax[k], joint.m_dFriction);
        dJointSetAMotorParam(m, bounce[k], 0);
        dJointSetAMotorParam(m, vel[k], 0);
    }
    return m;
}

bool OwnMotor(CMBJointType t)
{
    return t == CMBJointType::FIXED || t == CMBJointType::HINGE_X || t == CMBJointType::HINGE_Y ||
           t == CMBJointType::HINGE_Z;
}

// Both ends on distinct built bodies and an anchor that is a number; the
// library ends the process on one body at both ends, and in the world step
// on an anchor that is not a number.
bool Attachable(const CMBJoint& joint, dBodyID& first, dBodyID& second)
{
    if (!joint.HasBodies() || !Finite(joint.JointPos1)) return false;
    first = EndBody(joint.m_pBody1);
    second = EndBody(joint.m_pBody2);
    return first && second && first != second;
}

void DestroyModel()
{
    for (dBodyID b : g_ODEBodies) dBodyDestroy(b);
    g_ODEBodies.clear();
    for (dJointID j : g_ODEJoints)
        if (j) dJointDestroy(j);
    g_ODEJoints.clear();
}

Tensa::Vector3d ToVector(const dReal* v)
{
    return {v[0], v[1], v[2]};
}

// The library ends the process on a turn it cannot normalise and on a step
// over values that are not numbers, so the start state is tested like the mass.
bool StartUsable(const CMultiBodyElement& b)
{
    const Tensa::Quat4d& q = b.m_InitQuat;
    const double length = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    return MBMassUsable(b.m_dMass, b.m_Inertia) && Finite(b.m_InitPos) && Finite(b.m_InitVel) &&
           Finite(b.m_InitOmega) && std::isfinite(length) && length > 1e-12;
}

void NoteBody(uint32_t text, const CMultiBodyElement& b)
{
    const std::wstring name = b.m_strName.empty() ? L"#" + std::to_wstring(b.Index + 1) : b.m_strName;
    ShowAppMessage(LoadAppString(text) + name, false);
}

} // namespace

bool MBMassUsable(double mass, const Tensa::Matrix3d& inertia)
{
    if (!std::isfinite(mass) || !(mass > 0)) return false;
    // The symmetric matrix from the upper triangle, as the mass record holds it.
    double m[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r][c] = r <= c ? inertia(r, c) : inertia(c, r);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(m[r][c])) return false;
    // Cholesky: every pivot must stay above 0.
    double l[3][3] = {};
    for (int i = 0; i < 3; ++i) {
        double d = m[i][i];
        for (int k = 0; k < i; ++k) d -= l[i][k] * l[i][k];
        if (!(d > 0)) return false;
        l[i][i] = std::sqrt(d);
        for (int r = i + 1; r < 3; ++r) {
            double s = m[r][i];
            for (int k = 0; k < i; ++k) s -= l[r][k] * l[i][k];
            l[r][i] = s / l[i][i];
        }
    }
    return true;
}

CODEEngine& TheODEEngine()
{
    static CODEEngine engine;
    return engine;
}

void CODEEngine::BuildODEWorld(CMBSystem& system)
{
    // The world and its handles are the process's one model: only the
    // program's system builds it, never a working copy or a temporary system.
    if (&system != g_pMBSystem || !system.m_bUseODE || system.m_Bodies.empty()) return;
    for (const auto& b : system.m_Bodies) {
        if (StartUsable(*b)) continue;
        m_pBuilt = nullptr;
        NoteBody(kStrMBBodyNotUsable, *b);
        return;
    }

    if (!g_ODEWorld) g_ODEWorld = dWorldCreate();
    dWorldSetGravity(g_ODEWorld, 0, 0, -kGravity);
    dWorldSetCFM(g_ODEWorld, 1e-6);
    dWorldSetERP(g_ODEWorld, 0.1);
    dWorldSetDamping(g_ODEWorld, 0, 0);
    dWorldSetAutoDisableFlag(g_ODEWorld, 0);
    DestroyModel();

    g_ODEBodies.resize(system.m_Bodies.size());
    for (size_t i = 0; i < system.m_Bodies.size(); ++i) {
        const CMultiBodyElement& b = *system.m_Bodies[i];
        dBodyID body = dBodyCreate(g_ODEWorld);
        g_ODEBodies[i] = body;
        dBodySetFiniteRotationMode(body, 1);
        dMass mass;
        dMassSetZero(&mass);
        const Tensa::Matrix3d& in = b.m_Inertia;
        dMassSetParameters(&mass, b.m_dMass, 0, 0, 0, in(0, 0), in(1, 1), in(2, 2), in(0, 1), in(0, 2), in(1, 2));
        dBodySetMass(body, &mass);
        dBodySetPosition(body, b.m_InitPos.x, b.m_InitPos.y, b.m_InitPos.z);
        const dReal q[4] = {b.m_InitQuat.w, b.m_InitQuat.x, b.m_InitQuat.y, b.m_InitQuat.z};
        dBodySetQuaternion(body, q);
        dBodySetLinearVel(body, b.m_InitVel.x, b.m_InitVel.y, b.m_InitVel.z);
        const Tensa::Vector3d w = b.m_R * b.m_InitOmega;
        dBodySetAngularVel(body, w.x, w.y, w.z);
    }

    const size_t joints = system.m_Joints.size();
    g_ODEJoints.assign(joints, nullptr);
    m_Feedback.assign(joints, dJointFeedback{});
    size_t slot = 0;
    for (size_t i = 0; i < joints; ++i) {
        const CMBJoint& joint = *system.m_Joints[i];
        dBodyID first = nullptr, second = nullptr;
        if (!Attachable(joint, first, second)) continue;
        dJointID j = MakeJoint(g_ODEWorld, joint, first, second);
        if (!j) continue;
        dJointSetFeedback(j, &m_Feedback[i]);
        g_ODEJoints[slot++] = j;
    }
    for (const auto& joint : system.m_Joints) {
        dBodyID first = nullptr, second = nullptr;
        if (joint->m_dFriction <= kFrictionFloor || OwnMotor(joint->GetType()) || !Attachable(*joint, first, second))
            continue;
        g_ODEJoints.push_back(MakeFrictionMotor(g_ODEWorld, *joint, first, second));
    }
    m_pBuilt = &system;
}

bool CODEEngine::CanStep(const CMBSystem& system) const
{
    return &system == m_pBuilt && g_ODEWorld && g_ODEBodies.size() == system.m_Bodies.size();
}

void CODEEngine::ApplyForcesToODE(CMBSystem& system)
{
    if (!CanStep(system)) return;
    // A load that is not a number would end the process in the world step:
    // the system stops before it, with its last good state.
    for (const auto& b : system.m_Bodies) {
        if (Finite(b->m_ForceAcc) && Finite(b->m_TorqueAcc)) continue;
        m_pBuilt = nullptr;
        NoteBody(kStrMBLoadNotUsable, *b);
        return;
    }
    for (size_t i = 0; i < g_ODEBodies.size(); ++i) {
        const CMultiBodyElement& b = *system.m_Bodies[i];
        const Tensa::Vector3d f = b.m_R * b.m_ForceAcc;
        const Tensa::Vector3d t = b.m_R * b.m_TorqueAcc;
        dBodySetForce(g_ODEBodies[i], f.x, f.y, f.z);
        dBodySetTorque(g_ODEBodies[i], t.x, t.y, t.z);
    }
}

void CODEEngine::StepWorld(CMBSystem& system, double h)
{
    if (CanStep(system) && std::isfinite(h) && h > 0) dWorldStep(g_ODEWorld, h);
}

void CODEEngine::ReadBackODEStates(CMBSystem& system)
{
    if (!CanStep(system)) return;
    for (size_t i = 0; i < system.m_Joints.size() && i < m_Feedback.size(); ++i) {
        CMBJoint& joint = *system.m_Joints[i];
        const dJointFeedback& fb = m_Feedback[i];
        joint.m_ReactionForce = ToVector(fb.f1);
        joint.m_ReactionTorque = ToVector(fb.t1);
        if (!joint.HasBodies()) continue;
        joint.m_pBody1->m_Acc += joint.m_ReactionForce / std::max(joint.m_pBody1->m_dMass, kMassFloor);
        joint.m_pBody2->m_Acc += ToVector(fb.f2) / std::max(joint.m_pBody2->m_dMass, kMassFloor);
    }
    for (size_t i = 0; i < g_ODEBodies.size(); ++i) {
        CMultiBodyElement& b = *system.m_Bodies[i];
        const dBodyID body = g_ODEBodies[i];
        b.m_Pos = ToVector(dBodyGetPosition(body));
        const dReal* q = dBodyGetQuaternion(body);
        b.m_Quat.Set(q[1], q[2], q[3], q[0]);
        b.UpdateRotation(true);
        b.m_Vel = ToVector(dBodyGetLinearVel(body));
        b.m_Omega = b.m_R.TransposeTimes(ToVector(dBodyGetAngularVel(body)));
    }
}

void CODEEngine::DestroyWorld()
{
    if (g_ODEWorld) {
        DestroyModel();
        dWorldDestroy(g_ODEWorld);
        g_ODEWorld = nullptr;
    }
    g_ODEBodies.clear();
    g_ODEJoints.clear();
    m_Feedback.clear();
    m_pBuilt = nullptr;
}
