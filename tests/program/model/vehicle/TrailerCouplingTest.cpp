/*
 * Couples a truck in g_Cars[0] to a trailer in g_Cars[1] and checks the start state, the hitch
 * forces and moments, and the breaking of the coupling. CoupledTrailer builds the pair; World and
 * PointVelocity turn points fixed in a vehicle into world positions and velocities, so that hitch
 * and drawbar eye can be compared. Tests that move the train call ResetSimParams on both vehicles
 * and then model on the truck alone, which carries the trailer along. The vehicles, their count
 * and the modified flag are globals, so the test that builds one train after another calls Reset
 * in between.
 */
#include "program/core/AppHelpers.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/core/ProgramState.h"
#include "tests/program/model/vehicle/ModelTestSupport.h"

#include <cmath>

namespace {

using namespace model_test;
using Tensa::Vector3d;

using TrailerCoupling = CarTest;

// A truck in slot 0 (the run car) and a one-axle type-5 trailer in slot 1:
// axle under its centre of gravity, drawbar eye 3 m ahead of it, the hitch
// 0.5 m behind the truck's rear end.
CCar& CoupledTrailer(double v0, std::initializer_list<CNewSeq50> truckPhases, double yawRate = 0.0, uint16_t type = 5,
                     int axles = 1)
{
    // The yaw rate goes in before RunCar, so that it is already among the truck's start values
    // when the truck is set up. The trailer's start motion is later worked out from the truck's.
    g_Cars[0].m_AxleData.startAVel = {0, 0, yawRate};
    RunCar(0, v0, truckPhases);
    g_nCars = 2;
    CCar& trailer = g_Cars[1];
    trailer.m_nType = type;
    trailer.m_AxleData.axles = axles;
    trailer.m_AxleData.axleDist[0] = axles > 1 ? 4.0 : 0.0;
    trailer.m_AxleData.cogPos = 50.0;
    trailer.m_AxleData.track[0] = trailer.m_AxleData.track[1] = 1.8;
    trailer.m_AxleData.emptyMass = 600.0;
    trailer.m_dLength = 3.0;
    trailer.m_dWidth = 2.0;
    trailer.m_dHeight = 2.0;
    trailer.m_dFrontOverhang = 1.5;
    trailer.m_dDrawbarLength = 3.0;
    trailer.m_dHitchOverhang = 0.5;
    trailer.m_AxleData.startVel = {v0, 0, 0};
    trailer.AddSequence(0, StartPhase());
    trailer.AddSequence(1, LevelPhase(0.0, 1000.0));
    trailer.SetSeqDuration(0);
    // The link is kept on both sides: the truck holds the trailer's slot and the trailer holds the
    // truck's. Both must be set before the start pose is worked out, since it depends on the
    // towing vehicle.
    g_Cars[0].m_nTowedTrailer = 1;
    trailer.m_nTowingVehicle = 0;
    // Its own model values first: the truck's start state takes its support force.
    trailer.UserToModel();
    // These two calls replace the plain start values set above: the trailer is put on the hitch
    // and takes over its velocity, so a yawing truck gives it more than the straight v0.
    UpdateCoupledTrain(1);
    trailer.InitStartPosNewSim();
    return trailer;
}

Vector3d World(const CCar& car, const Vector3d& local)
{
    // Local points are measured from the centre of gravity, so they are turned first and the
    // position is added afterwards.
    return car.GetDynParams().GetLocalToWorldTransform().matrix * local + car.GetCOGPos();
}

Vector3d PointVelocity(const CCar& car, const Vector3d& local)
{
    // The angular velocity is kept in the vehicle's frame and has to be turned into the world
    // frame before the cross product with the turned lever arm. At a yaw rate of 0.4 rad/s a point
    // 2.5 m behind the centre of gravity gets 0.4 x 2.5 = 1 m/s sideways on top of the vehicle's
    // own velocity.
    const Tensa::Matrix3d& r = car.GetDynParams().GetLocalToWorldTransform().matrix;
    return car.GetDynParams().GetVel() + (r * car.GetDynParams().GetAVel()).Cross(r * local);
}

TEST_F(TrailerCoupling, TrainFindsItsLeadVehicle)
{
    // The links run from 2 to 1 to 0. GetTowCar follows them to the vehicle that nothing tows, and
    // a vehicle at the head counts as its own lead.
    g_nCars = 3;
    g_Cars[1].m_nTowingVehicle = 0;
    g_Cars[2].m_nTowingVehicle = 1;
    EXPECT_EQ(g_Cars[0].GetTowCar(), 0);
    EXPECT_EQ(g_Cars[2].GetTowCar(), 0);
    // A cycle ends the walk.
    g_Cars[0].m_nTowingVehicle = 2;
    // The links now go round 2, 1, 0, 2 with no head to find. Which slot comes back is left open;
    // the call only has to return, with a valid index.
    const int lead = g_Cars[2].GetTowCar();
    EXPECT_TRUE(lead >= 0 && lead < 3);
}

TEST_F(TrailerCoupling, CoupledTrailerStartsOnTheHitchWithTheHitchVelocity)
{
    for (const double yawRate : {0.0, 0.4}) {
        SCOPED_TRACE(yawRate);
        Reset();
        const CCar& trailer = CoupledTrailer(10.0, {StartPhase()}, yawRate);
        const CCar& truck = g_Cars[0];
        EXPECT_EQ(g_bModified, 1);

        const Vector3d hitch = truck.HitchPoint(trailer), eye = trailer.EyePoint(false);
        EXPECT_NEAR((World(truck, hitch) - World(trailer, eye)).Length(), 0.0, 1e-12);
        // The hitch lies 2.5 m behind the truck's centre of gravity and the eye 3 m ahead of the
        // trailer's, which puts the two centres 5.5 m apart.
        EXPECT_NEAR(truck.GetCOGPos().x - trailer.GetCOGPos().x, 2.5 + 3.0, 1e-12);
        // The eye moves with the hitch and the axle has no lateral velocity.
        EXPECT_NEAR((PointVelocity(truck, hitch) - PointVelocity(trailer, eye)).Length(), 0.0, 1e-12);
        Vector3d axle;
        trailer.GetDynParams().GetLocVel(axle);
        // Lateral velocity at the axle is the local vy plus yaw rate times the axle's x. It has to
        // vanish because a rolling axle cannot start out sliding sideways.
        EXPECT_NEAR(axle.y + trailer.GetDynParams().GetAVel().z * trailer.m_dWheelX[0], 0.0, 1e-12);
        if (yawRate == 0.0) {
            EXPECT_NEAR(trailer.GetDynParams().GetVel().x, 10.0, 1e-12);
            EXPECT_EQ(trailer.GetDynParams().GetAVel().z, 0.0);
        }
        // The start values hold the coupled state.
        EXPECT_EQ(trailer.m_AxleData.startPos, trailer.GetCOGPos());
    }
}

TEST_F(TrailerCoupling, HitchForceBreaksTheCouplingOnlyAfterTheFirstFiftyMilliseconds)
{
    CCar& trailer = CoupledTrailer(10.0, {StartPhase(), LevelPhase(100.0, 1000.0)});
    CCar& truck = g_Cars[0];
    truck.InitStartPosNewSim();
    trailer.m_dCouplingStrength = 100.0;
    // Steps at trailer times 0 to 0.05 s: braking pulls at the hitch with far
    // more than 100 N, but the coupling holds.
    double largest = 0.0;
    // Eleven steps of 0.005 s start at 0, 0.005 and so on up to 0.05 s, which is the last start
    // time at which the coupling must still hold.
    for (int k = 0; k <= 10; ++k) {
        truck.ResetSimParams();
        trailer.ResetSimParams();
        ASSERT_EQ(truck.model(kDt, 1), 0);
        // The hitch force is stored divided by a scale, so only the product with hitchScaleTrailer
        // is in newtons and can be set against the strength of 100 N.
        largest = std::max(largest, trailer.m_Sim.hitchForceTrailer.Length() * trailer.m_Sim.hitchScaleTrailer);
    }
    EXPECT_GT(largest, 1000.0);
    EXPECT_EQ(trailer.m_bDecoupled, 0);
    // The eye stayed on the hitch.
    EXPECT_LT((World(truck, truck.HitchPoint(trailer)) - World(trailer, trailer.EyePoint(true))).Length(), 1e-3);
    truck.ResetSimParams();
    trailer.ResetSimParams();
    // The twelfth step starts at 0.055 s, past the limit, and breaks the coupling. The trailer's
    // clock then reads 12 x 0.005 = 0.06 s although only the truck's model was called.
    truck.model(kDt, 1);
    EXPECT_EQ(trailer.m_bDecoupled, 1);
    EXPECT_NEAR(trailer.GetLocalTime(), 12 * kDt, 1e-12);
}

TEST_F(TrailerCoupling, TurntableTrailerKeepsItsDrawbarLength)
{
    // Two axles 4 m apart; the 3 m drawbar runs from the front axle to the hitch.
    CCar& trailer = CoupledTrailer(10.0, {StartPhase(), LevelPhase(100.0, 1000.0)}, 0.0, 6, 2);
    CCar& truck = g_Cars[0];
    truck.InitStartPosNewSim();
    auto rodLength = [&] {
        Vector3d rod = World(truck, truck.HitchPoint(trailer)) - World(trailer, trailer.TurntablePoint());
        // Only the horizontal length counts, as the turntable and the hitch may lie at different
        // heights.
        rod.z = 0.0;
        return rod.Length();
    };
    EXPECT_NEAR(rodLength(), 3.0, 1e-12);
    EXPECT_NEAR(trailer.GetDynParams().GetVel().x, 10.0, 1e-12);
    for (int k = 0; k < 100; ++k) {
        truck.ResetSimParams();
        trailer.ResetSimParams();
        ASSERT_EQ(truck.model(kDt, 1), 0);
    }
    // The start places the drawbar exactly, hence 1e-12 above. After 100 steps the coupling is
    // held by forces, and a millimetre of drift is allowed.
    EXPECT_NEAR(rodLength(), 3.0, 1e-3);
    // Both slowed down together.
    EXPECT_LT(truck.GetDynParams().GetVel().x, 9.0);
    EXPECT_NEAR(trailer.GetDynParams().GetVel().x, truck.GetDynParams().GetVel().x, 0.05);
}

TEST_F(TrailerCoupling, EachStepTurnsTheTurntableDrawbarTowardsTheHitchFirst)
{
    CCar& trailer = CoupledTrailer(10.0, {StartPhase(), LevelPhase(0.0, 1000.0)}, 0.0, 6, 2);
    CCar& truck = g_Cars[0];
    truck.InitStartPosNewSim();
    // Pushed 0.4 m to the side: the drawbar points back to the hitch.
    const Vector3d pos = trailer.GetCOGPos();
    // The shift comes after the start values are worked out, which would otherwise put the trailer
    // back on the hitch. The rod becomes (3, -0.4), an angle of about -0.13 rad, clearly past the
    // -0.05 asserted below.
    trailer.GetDynParams().SetPosXY(pos.x, pos.y + 0.4);
    const Vector3d rod = World(truck, truck.HitchPoint(trailer)) - World(trailer, trailer.TurntablePoint());
    const double expected = std::atan2(rod.y, rod.x) - trailer.GetOrient().z;
    ASSERT_LT(expected, -0.05);
    truck.ResetSimParams();
    trailer.ResetSimParams();
    ASSERT_EQ(truck.model(kDt, 1), 0);
    // The expected angle was taken before the step. Agreement to 1e-9 therefore means the drawbar
    // was turned from the old positions, before the vehicles moved on.
    EXPECT_NEAR(trailer.m_dInitSteer, expected, 1e-9);
}

TEST_F(TrailerCoupling, OneAxleTurntableTrailerTakesTheHitchVelocity)
{
    // No rear axle to turn about: the hitch velocity, no rotation.
    const CCar& trailer = CoupledTrailer(10.0, {StartPhase()}, 0.3, 6, 1);
    const CCar& truck = g_Cars[0];
    const Vector3d hitch = truck.HitchPoint(trailer);
    EXPECT_NEAR((trailer.GetDynParams().GetVel() - PointVelocity(truck, hitch)).Length(), 0.0, 1e-12);
    EXPECT_EQ(trailer.GetDynParams().GetAVel(), Vector3d());
}

TEST_F(TrailerCoupling, DegenerateTrailerGetsNoCouplingForceAndOneNote)
{
    struct Messages : AppMessageOutput {
        // Counts the status lines and fails the test on a popup, which would hold up a running
        // simulation.
        int count = 0;
        bool SetStatusText(const std::wstring&) override { return ++count, true; }
        void ShowPopup(const std::wstring&) override { ADD_FAILURE() << "no box inside a step"; }
    } messages;
    SetAppMessageOutput(&messages);
    CCar& trailer = CoupledTrailer(10.0, {StartPhase(), LevelPhase(100.0, 1000.0)});
    CCar& truck = g_Cars[0];
    // No mass and no inertia: the trailer does not respond to a coupling force.
    trailer.m_dMass = 0.0;
    trailer.m_dInertia[0] = trailer.m_dInertia[1] = trailer.m_dInertia[2] = 0.0;
    truck.m_dMass = 0.0;
    truck.m_dInertia[0] = truck.m_dInertia[1] = truck.m_dInertia[2] = 0.0;
    for (int k = 0; k < 5; ++k) {
        truck.ResetSimParams();
        trailer.ResetSimParams();
        truck.model(kDt, 1);
    }
    for (const CCar* c : {&truck, &trailer}) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_TRUE(std::isfinite(c->GetCOGPos()[j]));
            EXPECT_TRUE(std::isfinite(c->GetDynParams().GetVel()[j]));
        }
    }
    EXPECT_EQ(trailer.m_Sim.hitchForceTrailer, Vector3d());
    // The output object is a local, so the global pointer to it is cleared before it goes out of
    // scope. Five steps must have left one note, not five.
    SetAppMessageOutput(nullptr);
    EXPECT_EQ(messages.count, 1);
}

TEST_F(TrailerCoupling, HitchMomentOnlyBeyondTheFreePlay)
{
    g_nCars = 2;
    CCar& truck = g_Cars[0];
    CCar& trailer = g_Cars[1];
    truck.m_nTowedTrailer = 1;
    trailer.m_nTowingVehicle = 0;
    // The joint's angular rate is the change of angle since the last call over this step: (0.3 -
    // 0.29) / 0.01 = 1 rad/s in the second case below.
    g_dCurTimeStep = 0.01;
    for (CCar* c : {&truck, &trailer}) {
        c->m_dInertia[0] = c->m_dInertia[1] = c->m_dInertia[2] = 100.0;
        c->m_AxleData.cogHeight = 0.5;
    }
    trailer.m_HitchLimits[2] = {0.0, 0.1, 1000.0, 50.0};
    // Articulated by 0.08 rad, within the free play, and not moving.
    trailer.GetDynParams().SetPhi(0, 0, 0.08);
    // This is the angle remembered from the previous step. Setting it equal to the present one
    // makes the rate zero, so that neither damper nor friction can add to the moment.
    truck.m_dHitchAngles[2] = 0.08;
    truck.CalcHitchMoment();
    EXPECT_EQ(truck.m_Sim.hitchMomentTowing.z, 0.0);
    EXPECT_EQ(truck.GetAAcc().z, 0.0);

    // 0.3 rad, moved from 0.29: spring (0.3 - 0.1) 1000, damper 0.01 x 1000 / 0.01 x 0.1,
    // friction 50 x min(0.01 / 0.01 x 100, 1).
    trailer.GetDynParams().SetPhi(0, 0, 0.3);
    truck.m_dHitchAngles[2] = 0.29;
    truck.CalcHitchMoment();
    // The parts add up to 200 + 100 + 50 = 350 Nm, which gives 3.5 rad/s² with the inertia of 100.
    // The call also stores the new angle for the next step.
    const double m = 200.0 + 0.01 * 1000.0 / 0.01 * 0.1 + 50.0;
    EXPECT_NEAR(truck.m_Sim.hitchMomentTowing.z, m, 1e-9);
    EXPECT_NEAR(truck.GetAAcc().z, m / 100.0, 1e-9);
    EXPECT_NEAR(truck.m_dHitchAngles[2], 0.3, 1e-12);

    // A broken coupling has no hitch moment.
    trailer.m_bDecoupled = 1;
    // Clears the 350 Nm of the case before, so that the zero checked below says something about
    // this call.
    truck.m_Sim.hitchMomentTowing = Vector3d();
    truck.CalcHitchMoment();
    EXPECT_EQ(truck.m_Sim.hitchMomentTowing.z, 0.0);
}

TEST_F(TrailerCoupling, SmallCouplingForcesAreIgnored)
{
    g_nCars = 2;
    CCar& truck = g_Cars[0];
    truck.m_nTowedTrailer = 1;
    g_Cars[1].m_nTowingVehicle = 0;
    truck.m_dMass = 1000.0;
    truck.m_dInertia[1] = truck.m_dInertia[2] = 1000.0;
    truck.m_Sim.hitchScaleTowing = 1000.0;
    // Left without values on purpose of the check: the function has to write all six results even
    // when it ignores the force.
    double a[6];
    // Stored force times scale is 1e-5 x 1000 = 0.01 N on a 1000 kg truck and is dropped. The
    // second case gives 2 x 1000 = 2000 N, which is 2 m/s² along x.
    truck.m_Sim.hitchForceTowing = {1e-5, 0, 0};
    truck.Anhaengerkraft(&a[0], &a[1], &a[2], &a[3], &a[4], &a[5]);
    for (const double v : a) EXPECT_EQ(v, 0.0);
    truck.m_Sim.hitchForceTowing = {2, 0, 0};
    truck.Anhaengerkraft(&a[0], &a[1], &a[2], &a[3], &a[4], &a[5]);
    EXPECT_DOUBLE_EQ(a[0], 2.0);
    EXPECT_EQ(a[3], 0.0);
}

} // namespace

namespace {

using TrailerCouplingStart = CarTest;

// SetNewStart takes one of two ways. With m_bUdsCar set it hands the shift and turn to the model
// services and leaves the data sets and the modified flag alone; without it, the current pose
// becomes the start.
TEST_F(TrailerCouplingStart, NewStartOfARecorderVehicleMovesItsRecordedData)
{
    struct Recorder : ModelServices {
        Vector3d shift;
        double turn = 0.0;
        int calls = 0;
        void TransformRecorderData(CCar&, const Vector3d& s, double t) override
        {
            shift = s;
            turn = t;
            ++calls;
        }
    } recorder;
    SetModelServices(&recorder);
    g_nCars = 1;
    CCar& car = g_Cars[0];
    car.ReplaceDataSets();
    const uint32_t sets = car.GetDataSetCount();
    car.m_bUdsCar = 1;
    car.GetDynParams().SetPos(3, 4, 0);
    car.GetDynParams().SetPhi(0, 0, 0.25);
    car.SetNewStart();
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_EQ(recorder.shift, Vector3d(3, 4, 0));
    EXPECT_DOUBLE_EQ(recorder.turn, 0.25);
    EXPECT_EQ(g_bModified, 0);
    EXPECT_EQ(car.GetDataSetCount(), sets);

    // Any other vehicle writes its state as the start and marks the project changed.
    car.m_bUdsCar = 0;
    car.SetNewStart();
    EXPECT_EQ(g_bModified, 1);
    EXPECT_EQ(car.GetCurrentPos()->pos, Vector3d(3, 4, 0));
    // The recorder is a local object, so the global pointer must not outlive it.
    SetModelServices(nullptr);
}

} // namespace
