/*
 * Drives CMBSystem through its simulation cycle: InitSimulation sets the start state and clock,
 * Step splits a time step into internal steps, and StoreTimeStep adds to the histories. Most tests
 * use the system's own solver, whose results are compared with closed formulas; one puts a
 * recording MBEngine in its place and checks the order of the calls. Others cover the work around
 * the cycle: closing joint gaps, placing models, passing loads to a vehicle, stopping and
 * restoring. Globals such as g_Cars and the stop settings are shared with the system under test.
 */
#include "program/model/multibody/MBSystem.h"
#include "tests/program/model/multibody/MBTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using MBStep = MBTest;

TEST_F(MBStep, InternalStepCountAndLength)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The internal length is kept even if it does not divide dt: 0.0025 s at 0.001 s becomes three
    // steps, so the body advances 0.003 s. A length above dt is cut to dt, and a zero, negative or
    // NaN length gives a single step of dt. With dt = 0 nothing moves, yet Step still succeeds.
    const struct {
        double mbStep, dt;
        double advance;
        size_t steps; // one free fall step per internal step
    } cases[] = {
        {0.001, 0.005, 0.005, 5},   {0.001, 0.0025, 0.003, 3}, {0.01, 0.005, 0.005, 1},
        {0.0002, 0.005, 0.005, 25}, {0.0001, 0.01, 0.01, 100}, {0.0, 0.005, 0.005, 1},
        {nan, 0.005, 0.005, 1},     {-1.0, 0.005, 0.005, 1},   {0.001, 0.0, 0.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mbStep << " " << c.dt);
        CMBSystem s;
        s.m_bUseODE = false;
        s.AddBody();
        s.m_dTimeStep = c.mbStep;
        s.InitSimulation(0);
        // Free fall from rest: after k steps of h the speed is k h g.
        ASSERT_TRUE(s.Step(c.dt, false));
        EXPECT_NEAR(s.Body(0).m_dTime, c.advance, 1e-12);
        EXPECT_NEAR(s.Body(0).m_Vel.z, -9.81 * c.advance, 1e-12);
        // NaN compares unequal even to itself, so EXPECT_EQ could not confirm that the setting is
        // unchanged.
        if (std::isnan(c.mbStep))
            EXPECT_TRUE(std::isnan(s.m_dTimeStep));
        else
            EXPECT_EQ(s.m_dTimeStep, c.mbStep) << "the MB time step reads as before";
        // The requested dt is kept here, not the time covered: 0.0025 in the case that advances by
        // 0.003.
        EXPECT_EQ(s.m_dLastStep, c.dt);
    }
}

TEST_F(MBStep, BackwardStepMovesAlongTheVelocityOnly)
{
    // Going back by 0.005 s subtracts velocity times time: x loses 2 * 0.005 = 0.01 and z gains
    // 0.005. Gravity adds nothing, and the initial spin of 3 rad/s neither turns the body nor
    // survives the step.
    CMultiBodyElement& b = Add({1, 1, 1});
    b.SetInitVelocity({2, 0, -1});
    b.m_InitOmega = {0, 0, 3};
    system.InitSimulation(1.0);
    ASSERT_TRUE(system.Step(0.005, true));
    EXPECT_NEAR(b.m_Pos.x, 1 - 0.01, 1e-15);
    EXPECT_NEAR(b.m_Pos.z, 1 + 0.005, 1e-15);
    EXPECT_EQ(b.m_Omega, Tensa::Vector3d());
    EXPECT_TRUE(b.m_Quat.Equals(Tensa::Quat4d()));
    EXPECT_NEAR(b.m_dTime, 0.995, 1e-15);
}

TEST_F(MBStep, EngineModeRunsTheEngineHalfInOrder)
{
    // Logs each engine call in one string, so a single comparison checks both the order and the
    // number of calls. It moves no body itself.
    struct Recorder : MBEngine {
        void BuildODEWorld(CMBSystem&) override { calls += "build "; }
        void ApplyForcesToODE(CMBSystem& s) override
        {
            calls += "forces ";
            // The loads of the internal step reach the engine: gravity alone here.
            accZ = s.Body(0).m_Acc.z;
        }
        void StepWorld(CMBSystem&, double h) override { calls += "step " + std::to_string(h) + " "; }
        void ReadBackODEStates(CMBSystem&) override { calls += "read "; }
        std::string calls;
        double accZ = 0;
    } engine;
    // The engine is a local object that the system reaches through this global setting, so it has
    // to be taken out again before the test returns.
    SetMBEngine(&engine);
    system.m_bUseODE = true;
    Add({});
    system.InitSimulation(0);
    EXPECT_EQ(engine.calls, "build ");
    engine.calls.clear();
    system.Step(0.002, false);
    // 0.002 s is two internal steps of the default 0.001 s, each running the full sequence;
    // std::to_string prints six decimals.
    EXPECT_EQ(engine.calls, "forces step 0.001000 read forces step 0.001000 read ");
    EXPECT_DOUBLE_EQ(engine.accZ, -9.81);
    EXPECT_DOUBLE_EQ(system.Body(0).m_dTime, 0.002) << "the engine half leaves the clock to the system";
    EXPECT_EQ(system.Body(0).m_Pos, Tensa::Vector3d()) << "the bodies move only through the engine";

    engine.calls.clear();
    // The flag makes the next step rebuild the engine world before any forces are passed, and that
    // step resets it. The log shows two builds for it.
    system.m_bReinit = true;
    system.Step(0.001, false);
    EXPECT_EQ(engine.calls, "build build forces step 0.001000 read ");
    EXPECT_FALSE(system.m_bReinit);
    SetMBEngine(nullptr);
}

TEST_F(MBStep, EngineSwitchWithoutAnEngineUsesTheOwnSolver)
{
    // Relies on no engine being set. A fresh system is used because the fixture has switched its
    // own to the internal solver.
    CMBSystem s;
    ASSERT_TRUE(s.m_bUseODE) << "a new system asks for the engine";
    s.AddBody();
    s.InitSimulation(0);
    s.Step(0.005, false);
    EXPECT_NEAR(s.Body(0).m_Vel.z, -9.81 * 0.005, 1e-12);
}

TEST_F(MBStep, InactiveOrEmptySystemDoesNothing)
{
    EXPECT_FALSE(system.Step(0.005, false));
    EXPECT_EQ(system.SimStopCriterion(), 1);
    CMultiBodyElement& b = Add({});
    system.InitSimulation(0);
    system.SetActive(false);
    // Moves the clock away from the stored time. Otherwise the history would stay at one entry
    // merely because that time is already stored, and the test would not show that the inactive
    // system skips storing.
    b.m_dTime = 1;
    EXPECT_FALSE(system.Step(0.005, false));
    EXPECT_EQ(system.SimStopCriterion(), 1);
    system.StoreTimeStep();
    EXPECT_EQ(b.m_History.size(), 1u);
    EXPECT_EQ(b.m_dTime, 1.0);
}

TEST_F(MBStep, StoreTimeStepStoresOnceATime)
{
    Add({});
    Add({1, 0, 0});
    Join(0, 1, {0.5, 0, 0}, {-0.5, 0, 0});
    Spring(0, 1);
    system.InitSimulation(0);
    system.Step(0.005, false);
    system.StoreTimeStep();
    system.StoreTimeStep();
    // Two entries are the initial state and the one step; the second call at the same time adds
    // none.
    for (size_t k = 0; k < 2; ++k) EXPECT_EQ(system.Body(k).m_History.size(), 2u);
    EXPECT_EQ(system.m_Joints[0]->GetHistorySize(), 2u);
    EXPECT_EQ(system.m_SpringDampers[0]->GetHistorySize(), 2u);
    EXPECT_NEAR(system.m_dLatestTime, 0.005, 1e-12);
}

TEST_F(MBStep, StopCriterion)
{
    CMultiBodyElement& b = Add({}, 80);
    // Mode 0 stops on slow motion, with the limit between 0.27 and 0.28 m/s for this 80 kg body.
    // Mode 1 stops once the time exceeds the maximum, so exactly 5 s still runs. Mode 2 runs on
    // even past the maximum, and the unlisted mode 7 stops. A result of 1 means stop.
    const struct {
        int mode;
        double speed, time, maxTime;
        int result;
    } cases[] = {
        {0, 0.27, 0, 0, 1},  {0, 0.28, 0, 0, 0}, {1, 0, 5.0, 5, 0},
        {1, 0, 5.001, 5, 1}, {2, 0, 100, 0, 0},  {7, 5, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        g_bSimStopCriterion = c.mode;
        g_dMaxSimTime = c.maxTime;
        b.m_Vel = {0, c.speed, 0};
        b.m_dTime = c.time;
        EXPECT_EQ(system.SimStopCriterion(), c.result);
    }
}

TEST_F(MBStep, AssembleInitialMovesTheSecondBodyByTheGap)
{
    // The joint points lie at x = 0.5 and 1.1 - 0.5 = 0.6. Body 0 stays and body 1 goes back by
    // the 0.1 m between them.
    Add({});
    Add({1.1, 0, 0});
    Join(0, 1, {0.5, 0, 0}, {-0.5, 0, 0});
    system.AssembleJoints(true);
    EXPECT_EQ(system.Body(0).m_InitPos, Tensa::Vector3d());
    EXPECT_NEAR(system.Body(1).m_InitPos.x, 1.0, 1e-15);
    EXPECT_NEAR(system.Body(1).m_Pos.x, 1.0, 1e-15) << "the current state follows";

    CMBJoint& loose = *system.AddJoint(); // bodies still to be filled in
    // The joint has an index but no body pointers. Both assembling and stepping have to pass over
    // it, which leaves its reaction force at zero.
    loose.m_nBody2 = 1;
    system.AssembleJoints(false);
    system.InitSimulation(0);
    system.Step(0.001, false);
    EXPECT_NEAR(system.Body(1).m_Pos.x - system.Body(0).m_Pos.x, 1.0, 1e-12);
    EXPECT_EQ(loose.m_ReactionForce, Tensa::Vector3d());
}

TEST_F(MBStep, VehicleLoadsAreAveragedOverTheInternalSteps)
{
    CCar& car = g_Cars[0];
    car.m_dMass = 1000;
    car.m_dInertia[2] = 2000;
    Add({});
    system.InitSimulation(0);
    system.Step(0.005, false); // five internal steps
    // One record for each internal step. Added up they would be 500 N; weighted by 1/5 they give
    // the 100 N that acts on average, hence 0.1 m/s² at 1000 kg.
    for (int k = 0; k < 5; ++k) ContactList::Add(car.m_MBContactForces, {0, 1, 0}, {100, 0, 0});
    // The loads are added to what is already there, so both accelerations start from zero.
    car.m_DynParams.GetAcc() = {};
    car.m_DynParams.GetAAcc() = {};
    system.ApplyContactForcesToCar(car);
    EXPECT_NEAR(car.m_DynParams.GetAcc().x, 100.0 / 1000, 1e-12);
    // Each record weighs 1/5: 20 N per record, lever (0, 1, 0): -20 N m about z each.
    EXPECT_NEAR(car.m_DynParams.GetAAcc().z, 5 * -20.0 / 2000, 1e-12);
}

TEST_F(MBStep, PlacementMovesAndTurnsWholeModels)
{
    Add({1, 0, 0}).System = 1;
    Add({2, 0, 0}).System = 1;
    Add({5, 5, 0}).System = 2;
    Join(0, 1, {0.5, 0, 0}, {-0.5, 0, 0});
    system.SelectSubsystem(1, true);
    // The first selected body goes to the point and the others keep their offset from it: the
    // shift is (-1, 3, 0), which takes body 1 from (2, 0, 0) to (1, 3, 0). Body 2 is not selected
    // and stays.
    system.SetInitPosition({0, 3, 0}, true);
    EXPECT_EQ(system.Body(0).m_InitPos, Tensa::Vector3d(0, 3, 0));
    EXPECT_EQ(system.Body(1).m_InitPos, Tensa::Vector3d(1, 3, 0));
    EXPECT_EQ(system.Body(2).m_InitPos, Tensa::Vector3d(5, 5, 0));

    system.SetInitVelocity({1, 0, 0}, 1);
    // Turns the group about its first body at (0, 3, 0): the offset (1, 0) of body 1 becomes (0,
    // 1). The initial velocity turns along, from x to y.
    system.SetInitOrientation({0, 0, M_PI / 2}, true, true);
    const CMultiBodyElement& b1 = system.Body(1);
    EXPECT_NEAR(b1.m_InitPos.x, 0, 1e-12);
    EXPECT_NEAR(b1.m_InitPos.y, 4, 1e-12);
    EXPECT_NEAR(b1.m_InitPhi.z, M_PI / 2, 1e-12);
    EXPECT_NEAR(b1.m_InitVel.y, 1, 1e-12);
    EXPECT_NEAR(system.Body(2).m_InitPhi.z, 0, 1e-15);
    EXPECT_EQ(system.Body(2).m_InitVel, Tensa::Vector3d());

    system.Step(0.01, false);
    const double z = system.Body(2).m_Pos.z;
    // Makes the simulated state the new initial state, with the clock at zero and the history cut
    // back to a single entry.
    system.ModelToUser();
    EXPECT_EQ(system.Body(2).m_InitPos.z, z);
    EXPECT_EQ(system.Body(2).m_dTime, 0.0);
    EXPECT_EQ(system.Body(2).m_History.size(), 1u);

    system.SetActive(false);
    system.SetInitPosition({9, 9, 9}, false);
    EXPECT_EQ(system.Body(2).m_InitPos.x, 5);
}

TEST_F(MBStep, RestoreStoredStateTakesTheFirstOrLast)
{
    Add({});
    system.InitSimulation(0);
    system.Step(0.01, false);
    system.StoreTimeStep();
    const double end = system.Body(0).m_Pos.z;
    // Going back to the first state keeps the later ones, as the next restore still finds the
    // last.
    system.RestoreStoredState(false);
    EXPECT_EQ(system.Body(0).m_Pos.z, 0.0);
    EXPECT_EQ(system.Body(0).m_dTime, 0.0);
    system.RestoreStoredState(true);
    EXPECT_EQ(system.Body(0).m_Pos.z, end);
}

// A 1 kg body hangs from a standing vehicle on a spring c = 1000 N/m,
// unstressed at the start: it swings about the point mg/c lower, so its
// lowest point is 2mg/c = 0.01962 m down and it is back at the top after
// one period 2 pi sqrt(m/c) = 0.19869 s.
TEST_F(MBStep, BodyOnAVehicleSpringSwingsWithTheClosedFormPeriod)
{
    CCar& car = g_Cars[0];
    car.m_DynParams.SetPos(0, 0, 2);
    CMultiBodyElement& b = Add({0, 0, 1});
    // At z = 1 the default shape already reaches down to the ground, and contact would disturb the
    // swing.
    b.m_nContactEnabled = 0;
    CMBSpringDamper& s = Spring(0, -1); // at the vehicle's centre of gravity
    // Equal stiffnesses and no damping keep the spring linear, which the closed formula needs.
    s.m_dC1 = s.m_dC2 = 1000;
    s.m_dD1 = s.m_dD2 = 0;
    system.InitSimulation(0);
    double lowest = 0, lowestAt = 0, topAt = 0;
    for (int k = 1; k <= 300; ++k) {
        system.Step(0.001, false);
        const double z = b.m_Pos.z - 1;
        if (z < lowest) {
            lowest = z;
            lowestAt = b.m_dTime;
        }
        // Step 150 is well past the lowest point near 0.099 s, so the start cannot be taken for
        // the return. The top is the first step close to the start height without upward speed.
        if (k > 150 && topAt == 0 && z > -1e-4 && b.m_Vel.z <= 0) topAt = b.m_dTime;
    }
    EXPECT_NEAR(lowest, -2 * 9.81 / 1000, 1e-4);
    // The tolerance is just over one 0.001 s step, as the extremes are read at step ends.
    EXPECT_NEAR(lowestAt, M_PI * std::sqrt(1.0 / 1000), 0.0011);
    EXPECT_NEAR(topAt, 2 * M_PI * std::sqrt(1.0 / 1000), 0.0011);
    // After 300 calls there is still one record, so each Step replaces the loads of the one
    // before. The vehicle receives the spring force reversed.
    EXPECT_EQ(car.m_MBContactForces.Size(), 1u) << "one record per internal step";
    EXPECT_NEAR(car.m_MBContactForces[0].force.z, -s.m_Force.z, 1e-12);
}
