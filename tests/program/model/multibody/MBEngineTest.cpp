// The engine half through the real library: what a build leaves in the world
// is read back through the library's own getters.
#include "program/model/multibody/MBEngine.h"
#include "program/core/AppHelpers.h"
#include "tests/program/model/multibody/MBTestSupport.h"
#include "tests/support/TempFolder.h"

#include "platform/fw/CodePage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

struct StatusNotes : AppMessageOutput {
    bool SetStatusText(const std::wstring& text) override
    {
        status.push_back(text);
        return true;
    }
    void ShowPopup(const std::wstring& text) override { popups.push_back(text); }
    std::vector<std::wstring> status, popups;
};

Tensa::Vector3d Get(void (*getter)(dJointID, dVector3), dJointID j)
{
    dVector3 v;
    getter(j, v);
    return {v[0], v[1], v[2]};
}

Tensa::Vector3d ToVector(const dReal* v)
{
    return {v[0], v[1], v[2]};
}

void ExpectNear(const Tensa::Vector3d& got, const Tensa::Vector3d& want, double tolerance = 1e-12)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

} // namespace

class MBEngineTest : public MBTest {
protected:
    void SetUp() override
    {
        StartLibrary();
        SetMBEngine(&TheODEEngine());
        SetAppMessageOutput(&notes);
        m_saved = g_pMBSystem;
        g_pMBSystem = &system;
        system.m_bUseODE = true;
    }
    void TearDown() override
    {
        g_pMBSystem = m_saved;
        SetAppMessageOutput(nullptr);
        SetMBEngine(nullptr);
        CloseLibrary();
    }
    static void StartLibrary()
    {
        dInitODE2(0);
        dAllocateODEDataForThread(dAllocateFlagBasicData);
    }
    static void CloseLibrary()
    {
        TheODEEngine().DestroyWorld();
        dCloseODE();
    }

    // A body of 1 kg turned by yaw [rad] about z.
    CMultiBodyElement& AddTurned(const Tensa::Vector3d& pos, double yaw)
    {
        CMultiBodyElement& b = Add(pos);
        b.m_nContactEnabled = 0;
        b.SetInitPhi({0, 0, yaw});
        return b;
    }

    StatusNotes notes;

private:
    CMBSystem* m_saved = nullptr;
};

TEST_F(MBEngineTest, EachJointKindTakesTheFirstBodysAxesAnchorAndStops)
{
    // The first body is turned by 90° about z: its x axis points along world
    // y, its y axis along world −x. The second is not turned.
    const Tensa::Vector3d wx(0, 1, 0), wy(-1, 0, 0), wz(0, 0, 1);
    const Tensa::Vector3d secondY(0, 1, 0), secondZ(0, 0, 1);
    const Tensa::Vector3d anchor(1 - 0.2, 2 + 0.3, 3 + 0.4); // first-body (0.3, 0.2, 0.4) turned, plus the centre
    const struct {
        CMBJointType type;
        int odeType;
        Tensa::Vector3d axis1; // the joint's first axis in world axes
    } cases[] = {
        {CMBJointType::HINGE_X, dJointTypeHinge, wx},       {CMBJointType::HINGE_Y, dJointTypeHinge, wy},
        {CMBJointType::HINGE_Z, dJointTypeHinge, wz},       {CMBJointType::TRANS_X, dJointTypeSlider, wx},
        {CMBJointType::TRANS_Y, dJointTypeSlider, wy},      {CMBJointType::TRANS_Z, dJointTypeSlider, wz},
        {CMBJointType::HINGE_2, dJointTypeHinge2, wz},      {CMBJointType::PISTON, dJointTypePiston, wx},
        {CMBJointType::UNIVERSAL, dJointTypeUniversal, wy}, {CMBJointType::PUJOINT, dJointTypePU, wy},
        {CMBJointType::PRJOINT, dJointTypePR, wx},          {CMBJointType::BALL_SOCKET, dJointTypeBall, {}},
        {CMBJointType::FIXED, dJointTypeFixed, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        system.Clear();
        AddTurned({1, 2, 3}, kPi / 2);
        Add({1, 2, 2});
        CMBJoint& joint = Join(0, 1, {0.3, 0.2, 0.4}, {}, c.type);
        joint.m_dLoLimit = -0.1;
        joint.m_dHiLimit = 0.2;
        system.InitSimulation(0);
        ASSERT_EQ(g_ODEJoints.size(), 1u);
        const dJointID j = g_ODEJoints[0];
        ASSERT_NE(j, nullptr);
        EXPECT_EQ(dJointGetType(j), c.odeType);
        EXPECT_EQ(dJointGetBody(j, 0), g_ODEBodies[0]);
        EXPECT_EQ(dJointGetBody(j, 1), g_ODEBodies[1]);
        EXPECT_NE(dJointGetFeedback(j), nullptr);
        switch (c.type) {
        case CMBJointType::HINGE_X:
        case CMBJointType::HINGE_Y:
        case CMBJointType::HINGE_Z:
            ExpectNear(Get(dJointGetHingeAxis, j), c.axis1);
            ExpectNear(Get(dJointGetHingeAnchor, j), anchor, 1e-9);
            EXPECT_EQ(dJointGetHingeParam(j, dParamLoStop), -0.1);
            EXPECT_EQ(dJointGetHingeParam(j, dParamHiStop), 0.2);
            break;
        case CMBJointType::TRANS_X:
        case CMBJointType::TRANS_Y:
        case CMBJointType::TRANS_Z:
            ExpectNear(Get(dJointGetSliderAxis, j), c.axis1);
            EXPECT_EQ(dJointGetSliderParam(j, dParamLoStop), -0.1);
            EXPECT_EQ(dJointGetSliderParam(j, dParamHiStop), 0.2);
            break;
        case CMBJointType::HINGE_2:
            ExpectNear(Get(dJointGetHinge2Axis1, j), c.axis1);
            ExpectNear(Get(dJointGetHinge2Axis2, j), secondY);
            ExpectNear(Get(dJointGetHinge2Anchor, j), anchor, 1e-9);
            EXPECT_EQ(dJointGetHinge2Param(j, dParamLoStop), -0.1);
            EXPECT_EQ(dJointGetHinge2Param(j, dParamHiStop), 0.2);
            break;
        case CMBJointType::PISTON:
            ExpectNear(Get(dJointGetPistonAxis, j), c.axis1);
            ExpectNear(Get(dJointGetPistonAnchor, j), anchor, 1e-9);
            for (int p : {dParamLoStop, dParamLoStop2}) EXPECT_EQ(dJointGetPistonParam(j, p), -0.1);
            for (int p : {dParamHiStop, dParamHiStop2}) EXPECT_EQ(dJointGetPistonParam(j, p), 0.2);
            break;
        case CMBJointType::UNIVERSAL:
            ExpectNear(Get(dJointGetUniversalAxis1, j), c.axis1);
            ExpectNear(Get(dJointGetUniversalAxis2, j), secondZ);
            ExpectNear(Get(dJointGetUniversalAnchor, j), anchor, 1e-9);
            for (int p : {dParamLoStop, dParamLoStop2}) EXPECT_EQ(dJointGetUniversalParam(j, p), -0.1);
            for (int p : {dParamHiStop, dParamHiStop2}) EXPECT_EQ(dJointGetUniversalParam(j, p), 0.2);
            break;
        case CMBJointType::PUJOINT:
            ExpectNear(Get(dJointGetPUAxis1, j), c.axis1);
            ExpectNear(Get(dJointGetPUAxis2, j), secondZ);
            ExpectNear(Get(dJointGetPUAxis3, j), wx);
            ExpectNear(Get(dJointGetPUAnchor, j), anchor, 1e-9);
            EXPECT_EQ(dJointGetPUParam(j, dParamLoStop), -0.1);
            EXPECT_EQ(dJointGetPUParam(j, dParamHiStop), 0.2);
            break;
        case CMBJointType::PRJOINT:
            ExpectNear(Get(dJointGetPRAxis1, j), c.axis1);
            ExpectNear(Get(dJointGetPRAxis2, j), secondZ);
            for (int p : {dParamLoStop, dParamLoStop2}) EXPECT_EQ(dJointGetPRParam(j, p), -0.1);
            for (int p : {dParamHiStop, dParamHiStop2}) EXPECT_EQ(dJointGetPRParam(j, p), 0.2);
            break;
        case CMBJointType::BALL_SOCKET: ExpectNear(Get(dJointGetBallAnchor, j), anchor, 1e-9); break;
        case CMBJointType::FIXED: break;
        }
    }
}

TEST_F(MBEngineTest, JointFrictionBecomesAMotorThatHoldsTheRelativeTurnAtRest)
{
    const struct {
        CMBJointType type;
        double friction;
        bool hingeMotor;
        bool angularMotor;
    } cases[] = {
        {CMBJointType::HINGE_X, 0.001, false, false},     {CMBJointType::HINGE_X, 0.5, true, false},
        {CMBJointType::HINGE_Z, 0.5, true, false},        {CMBJointType::BALL_SOCKET, 5, false, true},
        {CMBJointType::BALL_SOCKET, 0.001, false, false}, {CMBJointType::FIXED, 5, false, false},
        {CMBJointType::TRANS_X, 5, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " " << c.friction);
        system.Clear();
        AddTurned({0, 0, 3}, kPi / 2);
        Add({0, 0, 1});
        Join(0, 1, {}, {}, c.type).m_dFriction = c.friction;
        system.InitSimulation(0);
        ASSERT_EQ(g_ODEJoints.size(), c.angularMotor ? 2u : 1u);
        const dJointID j = g_ODEJoints[0];
        if (dJointGetType(j) == dJointTypeHinge) {
            EXPECT_EQ(dJointGetHingeParam(j, dParamFMax), c.hingeMotor ? c.friction : 0.0);
            EXPECT_EQ(dJointGetHingeParam(j, dParamBounce), 0.0);
            EXPECT_EQ(dJointGetHingeParam(j, dParamVel), 0.0);
        }
        if (!c.angularMotor) continue;
        const dJointID m = g_ODEJoints[1];
        ASSERT_EQ(dJointGetType(m), dJointTypeAMotor);
        EXPECT_EQ(dJointGetBody(m, 0), g_ODEBodies[0]);
        EXPECT_EQ(dJointGetBody(m, 1), g_ODEBodies[1]);
        EXPECT_EQ(dJointGetFeedback(m), nullptr);
        ASSERT_EQ(dJointGetAMotorNumAxes(m), 3);
        // Given along the world axes at the build and carried by the first body from then on.
        const Tensa::Vector3d axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(dJointGetAMotorAxisRel(m, k), 1);
            dVector3 a;
            dJointGetAMotorAxis(m, k, a);
            ExpectNear(ToVector(a), axes[k]);
        }
        for (int p : {dParamFMax, dParamFMax2, dParamFMax3}) EXPECT_EQ(dJointGetAMotorParam(m, p), c.friction);
        for (int p : {dParamBounce, dParamBounce2, dParamBounce3, dParamVel, dParamVel2, dParamVel3})
            EXPECT_EQ(dJointGetAMotorParam(m, p), 0.0);
    }
}

TEST_F(MBEngineTest, SkippedJointsLeaveEmptySlotsAtTheEndAndTheReactionsReachTheirOwnJoints)
{
    // Three bodies in a column, pushed up by exactly their weight: the
    // joints carry nothing. Body 0 alone is pushed up by the weight of all
    // three; the joints then hold bodies 1 and 2 up.
    for (int k = 0; k < 3; ++k) AddTurned({0, 0, 10.0 - k}, 0);
    Join(0, 1, {0, 0, -0.5}, {0, 0, 0.5}).m_dFriction = 2;
    Join(0, 2, {}, {}).m_nType = static_cast<CMBJointType>(0);
    Join(1, 2, {0, 0, -0.5}, {0, 0, 0.5}).m_dFriction = 3;
    system.InitSimulation(0);
    ASSERT_EQ(g_ODEJoints.size(), 5u);
    EXPECT_EQ(dJointGetType(g_ODEJoints[0]), dJointTypeBall);
    EXPECT_EQ(dJointGetType(g_ODEJoints[1]), dJointTypeBall);
    EXPECT_EQ(dJointGetBody(g_ODEJoints[1], 0), g_ODEBodies[1]) << "the third joint moved up to slot 1";
    EXPECT_EQ(g_ODEJoints[2], nullptr);
    EXPECT_EQ(dJointGetAMotorParam(g_ODEJoints[3], dParamFMax), 2.0);
    EXPECT_EQ(dJointGetAMotorParam(g_ODEJoints[4], dParamFMax), 3.0);

    CODEEngine& engine = TheODEEngine();
    for (auto& b : system.m_Bodies) b->m_Acc = Tensa::Vector3d(0, 0, -9.81);
    system.Body(0).m_ForceAcc = {0, 0, 3 * 9.81};
    engine.ApplyForcesToODE(system);
    ExpectNear(ToVector(dBodyGetForce(g_ODEBodies[0])), {0, 0, 3 * 9.81});
    engine.StepWorld(system, 0.001);
    engine.ReadBackODEStates(system);
    // Joint 0 holds up bodies 1 and 2, joint 2 body 2; the force on the
    // first body points down. The world's constraint softness (CFM 1e-6)
    // gives a little: 0.1 % of the load.
    ExpectNear(system.m_Joints[0]->m_ReactionForce, {0, 0, -2 * 9.81}, 0.03);
    ExpectNear(system.m_Joints[1]->m_ReactionForce, {}, 0);
    ExpectNear(system.m_Joints[2]->m_ReactionForce, {0, 0, -9.81}, 0.015);
    // The accelerations grow by the reactions over the masses.
    EXPECT_NEAR(system.Body(0).m_Acc.z, -9.81 - 2 * 9.81, 0.03);
    EXPECT_NEAR(system.Body(1).m_Acc.z, -9.81 + 2 * 9.81 - 9.81, 0.03);
    EXPECT_NEAR(system.Body(2).m_Acc.z, -9.81 + 9.81, 0.015);
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(system.Body(k).m_Vel.z, 0, 3e-5) << k;
}

TEST_F(MBEngineTest, InitialTurnAndAngularVelocityReachTheWorldAndComeBackInBodyAxes)
{
    const struct {
        Tensa::Vector3d bodyOmega, worldOmega;
    } cases[] = {{{0, 0, 1}, {0, 0, 1}}, {{1, 0, 0}, {0, 1, 0}}};
    for (const auto& c : cases) {
        system.Clear();
        CMultiBodyElement& b = AddTurned({0, 0, 5}, kPi / 2);
        b.m_InitOmega = c.bodyOmega;
        system.InitSimulation(0);
        ExpectNear(ToVector(dBodyGetAngularVel(g_ODEBodies[0])), c.worldOmega, 1e-15);
        const dReal* q = dBodyGetQuaternion(g_ODEBodies[0]);
        EXPECT_NEAR(q[0], std::cos(kPi / 4), 1e-15);
        EXPECT_NEAR(q[3], std::sin(kPi / 4), 1e-15);
        ExpectNear(ToVector(dBodyGetPosition(g_ODEBodies[0])), {0, 0, 5}, 0);
        // A sphere turns on at its own rate: the read-back gives the same
        // body-axis rate after a step.
        ASSERT_TRUE(system.Step(0.001, false));
        ExpectNear(b.m_Omega, c.bodyOmega, 1e-9);
    }
}

TEST_F(MBEngineTest, AFreeBodyFallsByGravityInOneStep)
{
    CMultiBodyElement& b = AddTurned({1, 2, 5}, kPi / 2);
    b.SetInitVelocity({3, 0, 1});
    system.m_dTimeStep = 0.001;
    system.InitSimulation(0);
    ASSERT_TRUE(system.Step(0.001, false));
    ExpectNear(b.m_Vel, {3, 0, 1 - 9.81 * 0.001}, 1e-12);
    ExpectNear(b.m_Pos, {1.003, 2, 5 + 0.001 * (1 - 9.81 * 0.001)}, 1e-12);
    EXPECT_NEAR(b.m_Phi.z, kPi / 2, 1e-12);
    EXPECT_NEAR(b.m_Quat.z, std::sin(kPi / 4), 1e-12) << "the library's w, x, y, z stored as x, y, z, w";
    EXPECT_NEAR(b.m_Quat.w, std::cos(kPi / 4), 1e-12);
    EXPECT_DOUBLE_EQ(b.m_dTime, 0.001);
    EXPECT_TRUE(notes.status.empty());
}

TEST_F(MBEngineTest, ABodyTheLibraryWouldRefuseBuildsNothingAndHoldsTheSystemStill)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Tensa::Vector3d none;
    const struct {
        const char* name;
        double mass;
        Tensa::Matrix3d inertia;
        Tensa::Vector3d position, velocity, omega;
        Tensa::Quat4d turn;
    } cases[] = {
        {"mass 0", 0, Tensa::Matrix3d(), none, none, none, {}},
        {"negative mass", -1, Tensa::Matrix3d(), none, none, none, {}},
        {"indefinite inertia", 1, Tensa::Matrix3d(1, 2, 0, 2, 1, 0, 0, 0, 1), none, none, none, {}},
        {"zero inertia", 1, Tensa::Matrix3d(0, 0, 0, 0, 0, 0, 0, 0, 0), none, none, none, {}},
        {"negative moment", 1, Tensa::Matrix3d(1, 0, 0, 0, -1, 0, 0, 0, 1), none, none, none, {}},
        {"mass not a number", nan, Tensa::Matrix3d(), none, none, none, {}},
        {"inertia not a number", 1, Tensa::Matrix3d(nan, 0, 0, 0, 1, 0, 0, 0, 1), none, none, none, {}},
        {"position not a number", 1, Tensa::Matrix3d(), {0, nan, 0}, none, none, {}},
        {"infinite velocity", 1, Tensa::Matrix3d(), none, {inf, 0, 0}, none, {}},
        {"angular velocity not a number", 1, Tensa::Matrix3d(), none, none, {0, 0, nan}, {}},
        {"turn of length 0", 1, Tensa::Matrix3d(), none, none, none, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CloseLibrary();
        StartLibrary();
        notes.status.clear();
        system.Clear();
        Add({0, 0, 5}).m_strName = L"Head";
        CMultiBodyElement& bad = Add({0, 0, 3});
        bad.m_strName = L"Torso";
        Join(0, 1, {}, {});
        system.InitSimulation(0);
        // As a file or the automation leaves them, after the last edit.
        bad.m_dMass = c.mass;
        bad.m_Inertia = c.inertia;
        bad.m_InitPos += c.position;
        bad.m_InitVel = c.velocity;
        bad.m_InitOmega = c.omega;
        if (c.turn.w == 0) bad.m_InitQuat = c.turn;
        CloseLibrary();
        StartLibrary();
        system.BuildODEWorld();
        EXPECT_EQ(g_ODEWorld, nullptr) << "no library call before the check";
        EXPECT_TRUE(g_ODEBodies.empty());
        EXPECT_TRUE(g_ODEJoints.empty());
        ASSERT_EQ(notes.status.size(), 1u);
        EXPECT_NE(notes.status[0].find(L"Torso"), std::wstring::npos);
        EXPECT_TRUE(notes.popups.empty());

        EXPECT_FALSE(system.Step(0.005, false));
        EXPECT_FALSE(system.Step(0.005, false));
        EXPECT_EQ(notes.status.size(), 1u) << "one note per build";
        EXPECT_EQ(system.Body(0).m_Pos, system.Body(0).m_InitPos);
        EXPECT_EQ(system.Body(1).m_Pos, Tensa::Vector3d(0, 0, 3));
        for (size_t k = 0; k < 2; ++k) EXPECT_EQ(system.Body(k).m_dTime, 0.0);
    }

    // The next build after the body is mended runs.
    CMultiBodyElement& mended = system.Body(1);
    mended.m_dMass = 2;
    mended.CalcInertia();
    mended.m_InitOmega = {};
    mended.SetInitPhi({0, 0, 0.1});
    system.m_bReinit = true;
    ASSERT_TRUE(system.Step(0.001, false));
    EXPECT_EQ(g_ODEBodies.size(), 2u);
    EXPECT_EQ(notes.status.size(), 1u);
    EXPECT_NEAR(system.Body(1).m_Vel.z, -9.81 * 0.001, 1e-9);
    EXPECT_DOUBLE_EQ(system.Body(1).m_dTime, 0.001);
}

TEST_F(MBEngineTest, ALoadThatIsNoNumberStopsTheRunBeforeTheWorldStep)
{
    CMultiBodyElement& b = Add({0, 0, 0.8});
    b.m_strName = L"Pelvis";
    b.m_dStiffness = std::numeric_limits<double>::quiet_NaN();
    system.InitSimulation(0);
    ASSERT_EQ(g_ODEBodies.size(), 1u);
    EXPECT_FALSE(system.Step(0.005, false));
    EXPECT_FALSE(system.Step(0.005, false));
    ASSERT_EQ(notes.status.size(), 1u);
    EXPECT_NE(notes.status[0].find(L"Pelvis"), std::wstring::npos);
    EXPECT_EQ(b.m_Pos, Tensa::Vector3d(0, 0, 0.8));
    EXPECT_EQ(b.m_Vel, Tensa::Vector3d());
    EXPECT_EQ(b.m_dTime, 0.0);
}

TEST_F(MBEngineTest, TheMassCheckFollowsTheLibrarysRule)
{
    const double cases[][7] = {
        // mass, I11, I22, I33, I12, I13, I23
        {1, 1, 1, 1, 0, 0, 0},         {1e-9, 1e-9, 1e-9, 1e-9, 0, 0, 0},
        {1, 1, 1, 1, 0.99, 0, 0},      {1, 1, 1, 1, 1, 0, 0},
        {1, 1, 1, 1, 2, 0, 0},         {1, 2, 3, 4, 0.5, -0.7, 1.1},
        {1, 1, 1, 1, 0.6, 0.6, 0.6},   {1, 1, 1, 1, 0.6, 0.6, -0.6},
        {1, 1e6, 1e6, 1e6, 1e6, 0, 0}, {0, 1, 1, 1, 0, 0, 0},
        {1, 1, 1, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c[0] << " " << c[1] << " " << c[2] << " " << c[3] << " " << c[4] << " "
                                        << c[5] << " " << c[6]);
        dMass m;
        dMassSetZero(&m);
        dMassSetParameters(&m, c[0], 0, 0, 0, c[1], c[2], c[3], c[4], c[5], c[6]);
        // The lower triangle is never read: the record takes the upper one.
        const Tensa::Matrix3d inertia(c[1], c[4], c[5], 99, c[2], c[6], -99, 99, c[3]);
        EXPECT_EQ(MBMassUsable(c[0], inertia), dMassCheck(&m) != 0);
    }
}

TEST_F(MBEngineTest, JointsTheLibraryCannotTakeGetNoJointAndNoMotor)
{
    const struct {
        const char* name;
        CMBJointType type;
        double secondRoll; // [rad] about x
        bool sameBody;
        double anchorX;
        bool keepsMotor; // parallel axes leave the joint its motor, as an unknown type has one
    } cases[] = {
        {"ball from a body to itself", CMBJointType::BALL_SOCKET, 0, true, 0, false},
        {"hinge from a body to itself", CMBJointType::HINGE_X, 0, true, 0, false},
        {"ball anchored nowhere", CMBJointType::BALL_SOCKET, 0, false, std::nan(""), false},
        {"hinge-2 with parallel axes", CMBJointType::HINGE_2, kPi / 2, false, 0, true},
        {"universal with parallel axes", CMBJointType::UNIVERSAL, kPi / 2, false, 0, true},
        {"prismatic-universal with parallel axes", CMBJointType::PUJOINT, kPi / 2, false, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        system.Clear();
        AddTurned({0, 0, 5}, 0);
        // Turned by 90° about x, the second body's y axis lies along the
        // first body's z, its z axis along the first body's −y.
        Add({0, 0, 4}).SetInitPhi({c.secondRoll, 0, 0});
        CMBJoint& bad = Join(0, c.sameBody ? 0 : 1, {c.anchorX, 0, 0}, {}, c.type);
        bad.m_dFriction = 5;
        Join(0, 1, {}, {}).m_dFriction = 1;
        system.InitSimulation(0);
        ASSERT_EQ(g_ODEJoints.size(), c.keepsMotor ? 4u : 3u);
        EXPECT_EQ(dJointGetType(g_ODEJoints[0]), dJointTypeBall) << "the good joint takes slot 0";
        EXPECT_EQ(g_ODEJoints[1], nullptr);
        EXPECT_EQ(dJointGetAMotorParam(g_ODEJoints.back(), dParamFMax), 1.0);
        if (c.keepsMotor) {
            EXPECT_EQ(dJointGetAMotorParam(g_ODEJoints[2], dParamFMax), 5.0);
        }
        ASSERT_TRUE(system.Step(0.002, false));
        EXPECT_EQ(system.m_Joints[0]->m_ReactionForce, Tensa::Vector3d());
    }
}

TEST_F(MBEngineTest, OnlyTheProgramsSystemBuildsTheWorldAndSteps)
{
    AddTurned({0, 0, 5}, 0);
    AddTurned({0, 0, 4}, 0);
    Join(0, 1, {0, 0, -0.5}, {0, 0, 0.5}).m_dFriction = 1;
    system.InitSimulation(0);
    const std::vector<dBodyID> bodies = g_ODEBodies;
    const std::vector<dJointID> joints = g_ODEJoints;
    ASSERT_EQ(bodies.size(), 2u);
    ASSERT_EQ(joints.size(), 2u);

    // A working copy and a system of its own, initialised and stepped.
    CMBSystem copy(system);
    copy.InitSimulation(0);
    CMBSystem other;
    other.AddBody()->SetInitPos({7, 7, 7});
    other.InitSimulation(0);
    // A definition read into a temporary system, as the rollover loader does.
    const test_support::TempFolder folder;
    const std::wstring path = fw::FromUtf8((folder.Path() / "model.mbdef").string());
    ASSERT_EQ(other.WriteDefinitionFile(path), 1);
    CMBSystem temporary;
    ASSERT_EQ(temporary.ReadDefinitionFile(path, 0, nullptr), 1);
    ASSERT_EQ(temporary.BodyCount(), 1u);
    EXPECT_EQ(g_ODEBodies, bodies);
    EXPECT_EQ(g_ODEJoints, joints);
    EXPECT_FALSE(other.Step(0.005, false));
    EXPECT_EQ(other.Body(0).m_Pos, Tensa::Vector3d(7, 7, 7)) << "no foreign handles stepped";
    EXPECT_EQ(other.Body(0).m_dTime, 0.0);
    ExpectNear(ToVector(dBodyGetPosition(bodies[0])), {0, 0, 5}, 0);

    // The program's system goes on against its own model.
    ASSERT_TRUE(system.Step(0.005, false));
    EXPECT_LT(system.Body(0).m_Pos.z, 5);
    EXPECT_EQ(g_ODEBodies, bodies);

    // A committed copy rebuilds at its next step.
    system = copy;
    system.m_bReinit = true;
    ASSERT_TRUE(system.Step(0.001, false));
    EXPECT_EQ(g_ODEBodies.size(), 2u);
    EXPECT_NEAR(system.Body(0).m_Vel.z, -9.81 * 0.001, 1e-9) << "the rebuild starts from the initial state";
}

TEST_F(MBEngineTest, TheLibraryStartsAndEndsTwiceInOneProcess)
{
    AddTurned({0, 0, 5}, 0);
    system.InitSimulation(0);
    ASSERT_TRUE(system.Step(0.001, false));
    CloseLibrary();
    EXPECT_EQ(g_ODEWorld, nullptr);
    EXPECT_TRUE(g_ODEBodies.empty());
    EXPECT_FALSE(system.Step(0.001, false)) << "no model after the library closed";

    StartLibrary();
    system.InitSimulation(0);
    ASSERT_NE(g_ODEWorld, nullptr);
    ASSERT_TRUE(system.Step(0.002, false));
    EXPECT_NEAR(system.Body(0).m_Vel.z, -9.81 * 0.002, 1e-12);
    dVector3 g;
    dWorldGetGravity(g_ODEWorld, g);
    ExpectNear(ToVector(g), {0, 0, -9.81}, 0);
    EXPECT_EQ(dWorldGetCFM(g_ODEWorld), 1e-6);
    EXPECT_EQ(dWorldGetERP(g_ODEWorld), 0.1);
    EXPECT_EQ(dWorldGetAutoDisableFlag(g_ODEWorld), 0);
}
