/*
 * Checks how a vehicle works through its phase list, without solving the equations of motion.
 * PhaseCar sets up the vehicle in slot 0, Step calls Delay and then moves the clock, and the tests
 * read the active phase, levels, friction and steering back. Other tests call CalcBF, EndPhase,
 * CalcCrashvel, IsCarInPolygon or LaneChangeSteering directly on a state set by hand. Vehicles and
 * several settings are globals, so a check can depend on what the lines before it left behind.
 */
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "program/model/vehicle/CarDynamics.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

namespace {

constexpr double kDt = 0.01;

using PhaseProcessing = CarTest;

CNewSeq50 Phase(int16_t type)
{
    CNewSeq50 p;
    p.type = type;
    return p;
}

// End actions take the phase they end by reference.
void End(CCar& car, CNewSeq50 p)
{
    car.EndPhase(p, 1);
}

// A braking or driving phase with the same level in % on all four wheels and a duration.
CNewSeq50 LevelPhase(int16_t type, double percent, double duration)
{
    CNewSeq50 p = Phase(type);
    for (int i = 0; i < 4; ++i) p.values[i] = percent;
    // The durations passed in here are negative and mean seconds; a positive number in this slot
    // is a way in metres, as in the LevelPhase of ModelTestSupport.h.
    p.values[28] = duration;
    return p;
}

// Returns a reference to g_Cars[0] itself, so a second call within a test works on the same
// vehicle. Phases are appended in the order given, and SetSeqDuration runs once the list is
// complete.
CCar& PhaseCar(std::initializer_list<CNewSeq50> phases)
{
    g_nCars = 1;
    g_dCurTimeStep = kDt;
    CCar& car = g_Cars[0];
    CarTest::MakeCar(car);
    car.UserToModel();
    for (const CNewSeq50& p : phases) car.AddSequence(car.GetNrOfSequences(), p);
    car.SetSeqDuration(0);
    // A run starts its history with the start state.
    car.ReplaceDataSets();
    return car;
}

// One step of the model as far as the phases are concerned: Delay, then the clock.
void Step(CCar& car, int steps = 1)
{
    // Delay sees the time at the start of the step: the first call runs at 0, the second at 0.01.
    // The clock has to be moved here because Delay does not advance it by a step.
    for (int k = 0; k < steps; ++k) {
        car.Delay();
        car.m_dLocalTime += kDt;
    }
}

// Levels are signed fractions, braking negative, so 50 % becomes -0.5. The first Delay handles the
// start point, the second enters the braking phase and gives half the change from 0, which is
// -0.25, and the third gives the full level.
TEST_F(PhaseProcessing, BrakingPhaseBlendsOneStepThenHoldsItsLevels)
{
    CNewSeq50 braking = LevelPhase(SeqType::Braking, 0.0, -1.0);
    braking.values[0] = braking.values[1] = 50.0;
    CCar& car = PhaseCar({Phase(SeqType::StartPoint), braking});
    // A leftover level on a wheel that no phase here sets; it must be gone after the first Delay.
    car.m_Sim.level[5] = 0.7;
    Step(car);
    EXPECT_EQ(car.GetActSeq()->seq.type, SeqType::StartPoint);
    EXPECT_EQ(car.m_Sim.level[5], 0.0);
    for (int i = 0; i < kMaxWheels; ++i) EXPECT_EQ(car.m_Sim.mu[i], 0.8);
    EXPECT_EQ(car.m_nEndValues[0], 1);
    // The switch marks the new phase as in transition: the first step blends.
    Step(car);
    EXPECT_EQ(car.GetActSeq()->seq.type, SeqType::Braking);
    EXPECT_DOUBLE_EQ(car.m_Sim.level[0], -0.25);
    Step(car);
    const double expected[4] = {-0.5, -0.5, 0.0, 0.0};
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(car.m_Sim.level[i], expected[i]) << i;
    EXPECT_EQ(car.m_bDriveForwards, 1);
    EXPECT_EQ(car.GetSimStatus(), CCar::Active);
}

// The transition lasts 1 s and leads from -0.2 to -0.6, so 0.25 s after its start a quarter of it
// has passed. Setting 0 already gives half the change there, -0.4, while setting 1 is linear and
// gives -0.3.
TEST_F(PhaseProcessing, TransitionBlendsByTheBrakeLagSetting)
{
    CNewSeq50 soft = LevelPhase(SeqType::Braking, 60.0, -5.0);
    soft.values[26] = 1.0;
    CCar& car = PhaseCar({Phase(SeqType::StartPoint), LevelPhase(SeqType::Braking, 20.0, -2.0), soft});
    SeqList* node = car.GetSeqs()->next->next;
    ASSERT_EQ(node->seq.levelsAtBegin[0], -0.2);
    ASSERT_EQ(node->seq.hasRamp, 1);
    // A quarter of the way into the transition.
    const struct {
        int lag;
        double level;
    } cases[] = {{0, (-0.2 - 0.6) / 2}, {1, 0.75 * -0.2 + 0.25 * -0.6}};
    for (const auto& c : cases) {
        g_LinBrakeLag = c.lag;
        car.SetActSeq(node);
        // Start time and transition state are set anew in each round, so the second setting starts
        // from the same point as the first.
        node->seq.tBegin = node->seq.rampEndTime = 5.0;
        node->seq.rampState = 1;
        car.m_dLocalTime = 5.25;
        car.Delay();
        EXPECT_EQ(node->seq.rampState, 1);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(car.m_Sim.level[i], c.level, 1e-12);
    }
}

// The phase starts at 0.5 s and 2 m, so it ends at 1.5 s or 12 m; run in reverse it reaches back
// to -0.5 s or -8 m. Codes 1 and 3 stand for time and way going forwards, 2 and 4 for reverse, and
// a negative sign means the lower bound was passed. The time limit itself still counts as within
// the phase (1.5 gives 0), but the way limit counts as reached (12 gives 3).
TEST_F(PhaseProcessing, PhaseEndsByTimeOrWay)
{
    CCar& car = PhaseCar({Phase(SeqType::StartPoint), Phase(SeqType::Braking)});
    CNewSeq50& p = car.GetSeqs()->next->seq;
    car.SetActSeq(car.GetSeqs()->next);
    const struct {
        const char* name;
        int reverse;
        double T, S, t, s, result, timeOver, wayOver;
    } cases[] = {
        {"within time", 0, 1.0, 0.0, 1.5, 0.0, 0, 0.0, 0.0},
        {"time passed", 0, 1.0, 0.0, 1.75, 0.0, 1, 0.25, 0.0},
        {"before start", 0, 1.0, 0.0, 0.25, 0.0, -1, -0.25, 0.0},
        {"way reached", 0, 0.0, 10.0, 0.0, 12.0, 3, 0.0, 0.0},
        {"way short", 0, 0.0, 10.0, 0.0, 11.5, 0, 0.0, 0.0},
        {"before start way", 0, 0.0, 10.0, 0.0, 1.0, -3, 0.0, -1.0},
        {"reverse time passed", 1, 1.0, 0.0, -0.75, 0.0, -2, -0.25, 0.0},
        {"reverse after start", 1, 1.0, 0.0, 0.75, 0.0, 2, 0.25, 0.0},
        {"reverse way passed", 1, 0.0, 10.0, 0.0, -9.0, -4, 0.0, -1.0},
        {"no duration", 0, 0.0, 0.0, 0.5, 0.0, 0, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        p.isPreStart = c.reverse;
        p.limitTime = c.T;
        p.limitWay = c.S;
        p.tBegin = p.rampEndTime = 0.5;
        p.wayBegin = p.rampEndWay = 2.0;
        p.hasRamp = 0;
        car.m_dLocalTime = c.t;
        car.m_dLocalWay = c.s;
        // Neither 99 is an expected result, so an output that CalcBF leaves unwritten fails the
        // check. The way comes first in the argument list.
        double way = 99, time = 99;
        EXPECT_EQ(car.CalcBF(way, time), c.result);
        EXPECT_NEAR(time, c.timeOver, 1e-12);
        EXPECT_NEAR(way, c.wayOver, 1e-12);
    }
}

// At 0.9 s the limit of 0.5 s has passed, but the transition of 1 s is still running and holds the
// phase open. CalcBF also updates rampState and rampEndTime in the phase, so the two queries have
// to come in order of time.
TEST_F(PhaseProcessing, PhaseShorterThanItsTransitionEndsWhenTheTransitionDoes)
{
    CCar& car = PhaseCar({Phase(SeqType::StartPoint), Phase(SeqType::Braking)});
    CNewSeq50& p = car.GetSeqs()->next->seq;
    car.SetActSeq(car.GetSeqs()->next);
    p.limitTime = 0.5;
    p.rampTime = 1.0;
    p.hasRamp = 1;
    p.tBegin = p.rampEndTime = 0.0;
    double way, time;
    car.m_dLocalTime = 0.9;
    EXPECT_EQ(car.CalcBF(way, time), 0);
    EXPECT_EQ(p.rampState, 1);
    car.m_dLocalTime = 1.0;
    EXPECT_EQ(car.CalcBF(way, time), 1);
    EXPECT_EQ(p.rampEndTime, 1.0);
    EXPECT_EQ(p.rampState, 0);
}

TEST_F(PhaseProcessing, VelocityChangeSlowsTheCarAndNudgesItsClock)
{
    CCar& car = PhaseCar({Phase(SeqType::StartPoint), Phase(SeqType::DeltaV), LevelPhase(SeqType::Braking, 0, -5)});
    // The change is given in km/h: 36 / 3.6 = 10 m/s, which takes the speed from 20 to 10 m/s.
    car.GetSeqs()->next->seq.values[0] = 36.0;
    car.GetDynParams().SetVel(20.0, 0.0, 0.0);
    Step(car, 2);
    // The velocity change is active for exactly one step; it acts as it ends.
    EXPECT_EQ(car.GetActSeq()->seq.type, SeqType::DeltaV);
    // Delay is called without Step from here, so the only change to the clock is the nudge of 1e-6
    // s.
    const double t = car.m_dLocalTime;
    car.Delay();
    EXPECT_EQ(car.GetActSeq()->seq.type, SeqType::Braking);
    EXPECT_NEAR(car.GetDynParams().GetVel().x, 10.0, 1e-12);
    EXPECT_EQ(car.m_dLocalTime, t + 1e-6);
}

// At rest there is no direction of travel, so the heading of 90° supplies it and the speed appears
// along y. A negative change speeds the vehicle up, here to 2.001 rather than 2.
TEST_F(PhaseProcessing, CrashVelocityOfACarAtRestFollowsItsHeading)
{
    g_nCars = 1;
    CCar& car = g_Cars[0];
    car.GetDynParams().SetPhi(0.0, 0.0, std::numbers::pi / 2);
    car.CalcCrashvel(-2.0);
    EXPECT_NEAR(car.GetDynParams().GetVel().x, 0.0, 1e-12);
    EXPECT_NEAR(car.GetDynParams().GetVel().y, 2.001, 1e-12);
}

TEST_F(PhaseProcessing, CarBelowItsMinimumSpeedDoesNotBrake)
{
    CNewSeq50 limits = Phase(SeqType::SpeedLimits);
    limits.SetVMin(5.0);
    // Far above the speed driven, so that only the minimum takes effect at first.
    limits.SetVMax(500.0);
    CCar& car = PhaseCar({Phase(SeqType::StartPoint), limits, LevelPhase(SeqType::Braking, 50.0, -5.0)});
    car.GetDynParams().SetVel(3.0, 0.0, 0.0);
    // The third Delay enters the braking phase and the fourth is past its one-step blend. The
    // level would be -0.5 by then, but 3.0 lies below the minimum of 5.0 and keeps it at 0.
    Step(car, 4);
    EXPECT_EQ(car.GetActSeq()->seq.type, SeqType::Braking);
    EXPECT_EQ(car.m_dMinSpeed, 5.0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(car.m_Sim.level[i], 0.0);
    // Above the maximum a driving level is cut to 0.
    car.m_dMinSpeed = 0.0;
    // The speed of 3.0 is now above the maximum, yet the levels are braking ones and stay at -0.5.
    car.m_dMaxSpeed = 2.0;
    car.Delay();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(car.m_Sim.level[i], -0.5);
}

TEST_F(PhaseProcessing, CarWithoutStartPhaseLeavesTheRun)
{
    CCar& none = PhaseCar({});
    none.Delay();
    EXPECT_EQ(none.GetSimStatus(), CCar::Deactivated);
    CCar& noStart = PhaseCar({LevelPhase(SeqType::Braking, 50.0, -1.0)});
    // This is the same vehicle that the first half left deactivated, so it must be switched on
    // again before Delay can show that a list beginning with braking is refused.
    noStart.Activate();
    noStart.Delay();
    EXPECT_EQ(noStart.GetSimStatus(), CCar::Deactivated);
}

TEST_F(PhaseProcessing, LastPhaseEndingTakesTheCarOutOfTheRun)
{
    CCar& car = PhaseCar({Phase(SeqType::StartPoint), Phase(SeqType::SpeedLimits)});
    // The second Delay enters the speed limits, which last a single step. The next one ends them
    // and finds no phase to follow.
    Step(car, 2);
    EXPECT_EQ(car.GetSimStatus(), CCar::Active);
    car.Delay();
    EXPECT_EQ(car.GetSimStatus(), CCar::Deactivated);
}

TEST_F(PhaseProcessing, DriveTrainPhaseTakesItsShiftUpSpeed)
{
    // LevelPhase only supplies the duration here: in a drive train phase the first four values are
    // not wheel levels and are all replaced below.
    CNewSeq50 drive = LevelPhase(SeqType::DriveTrain, 0.0, -5.0);
    drive.values[0] = 100.0;
    drive.values[1] = 0.5;
    drive.values[2] = 4000.0;
    drive.values[3] = 1500.0;
    CCar& car = PhaseCar({Phase(SeqType::StartPoint), drive});
    car.GetDynParams().SetVel(10.0, 0.0, 0.0);
    Step(car, 2);
    EXPECT_EQ(car.GetActSeq()->seq.type, SeqType::DriveTrain);
    EXPECT_EQ(car.m_Engine.shiftUpRpm, 4000);
    EXPECT_GE(car.m_Engine.gear, 1);
    EXPECT_LT(car.m_Engine.gear, kEngineRatios);
}

// EndPhase acts on the phase passed in, so the vehicle needs no phase list. The blocks run in
// order on the same vehicle, and several of them check that values left by an earlier block are
// replaced.
TEST_F(PhaseProcessing, EndActionsOfInstantPhases)
{
    CCar& car = PhaseCar({});
    g_nCars = 2;
    CCar& other = g_Cars[1];
    car.m_dLocalTime = other.m_dLocalTime = 2.0;
    car.m_dLocalWay = other.m_dLocalWay = 30.0;

    CNewSeq50 p = Phase(SeqType::Synchronisation);
    p.values[0] = 50.0;
    car.EndPhase(p, 1);
    // The shift is minus the vehicle's time, and the offset is the wanted way less the way
    // covered: 50 - 30 = 20. The second vehicle has the same time and way and ends up with the
    // same numbers.
    EXPECT_EQ(g_dSyncTimeShift, -2.0);
    EXPECT_EQ(g_dSyncOffset, 20.0);
    other.EndPhase(p, 1);
    EXPECT_EQ(other.m_dTimeOffset, -2.0);
    EXPECT_EQ(other.m_dWayOffset, 20.0);

    End(car, Phase(SeqType::DiagramZero));
    EXPECT_EQ(car.m_dTimeOffset, -2.0);
    EXPECT_EQ(car.m_dWayOffset, -30.0);

    p = Phase(SeqType::WheelGeometry);
    // Each value is its index plus one, so a result shows where it was read. Wheel 1 takes x and y
    // from indices 2 and 3 and its third component from index 25.
    for (int k = 0; k < 30; ++k) p.values[k] = k + 1;
    car.EndPhase(p, 1);
    EXPECT_EQ(car.m_Sim.wheelOffset[0], Tensa::Vector3d(1, 2, 21));
    EXPECT_EQ(car.m_Sim.wheelOffset[1], Tensa::Vector3d(3, 4, 26));
    EXPECT_EQ(car.m_Sim.wheelOffset[9], Tensa::Vector3d(19, 20, 30));

    p = Phase(SeqType::WheelFriction);
    p.values[1] = 0.4;
    // Set beforehand to show that a dry friction phase clears the wet coefficient.
    car.m_Sim.wetK = 3.0;
    car.EndPhase(p, 1);
    EXPECT_EQ(car.m_Sim.mu[1], 0.4);
    EXPECT_EQ(car.m_Sim.mu[12], 0.0);
    EXPECT_EQ(car.m_Sim.wetK, 0.0);
    EXPECT_EQ(car.m_nFrictionMode, 0);

    p = Phase(SeqType::WetFriction);
    p.values[1] = 1.5;
    p.values[2] = 2.0;
    car.EndPhase(p, 1);
    // The block before left 0.4 here, so 0.8 shows that the wet phase puts the default back
    // instead of reading values[1] as friction.
    EXPECT_EQ(car.m_Sim.mu[1], 0.8);
    EXPECT_EQ(car.m_Sim.wetK, 1.5);
    EXPECT_EQ(car.m_Sim.wetN, 2.0);
    EXPECT_EQ(car.m_nFrictionMode, 1);

    End(car, Phase(SeqType::Uncouple));
    EXPECT_EQ(car.m_bDecoupled, 0);
    // The towing vehicle is given by its slot, and 0 is a valid one. The first vehicle is not
    // towed, so uncoupling left its flag at 0.
    other.m_nTowingVehicle = 0;
    End(other, Phase(SeqType::Uncouple));
    EXPECT_EQ(other.m_bDecoupled, 1);
}

TEST_F(PhaseProcessing, EndOfMotionStopsTheCarAndItsTrailer)
{
    CCar& car = PhaseCar({});
    g_nCars = 2;
    CCar& trailer = g_Cars[1];
    // The coupling is entered on both sides. PhaseCar only prepares slot 0, so the trailer's
    // history is started separately below.
    car.m_nTowedTrailer = 1;
    trailer.m_nTowingVehicle = 0;
    trailer.ReplaceDataSets();
    car.m_dLocalTime = trailer.m_dLocalTime = 3.0;
    End(car, Phase(SeqType::EndOfMotion));
    EXPECT_EQ(car.GetSimStatus(), CCar::Deactivated);
    EXPECT_EQ(trailer.GetSimStatus(), CCar::Deactivated);
    EXPECT_EQ(car.m_dLocalTime, 3.0 + 1e-6);
    EXPECT_EQ(trailer.m_dLocalTime, 3.0 + 1e-6);
}

TEST_F(PhaseProcessing, FrictionPolygonsSetTheWheelsOnThem)
{
    CCar& car = PhaseCar({});
    double mu[kMaxWheels];
    car.IsCarInPolygon(mu);
    for (double m : mu) EXPECT_EQ(m, 0.8);
    SlopePolygon* ice = g_FrictionPolygons.AddFlatPolygon(0.1);
    for (const auto& [x, y] : {std::pair{0.0, -5.0}, {5.0, -5.0}, {5.0, 5.0}, {0.0, 5.0}}) ice->AddPoint(x, y);
    car.IsCarInPolygon(mu);
    // The polygon covers x from 0 to 5, so it only tells the axles apart if the front wheels lie
    // ahead of the centre and the rear wheels behind it.
    ASSERT_GT(car.m_dWheelX[0], 0.0);
    ASSERT_LT(car.m_dWheelX[2], 0.0);
    EXPECT_EQ(mu[0], 0.1);
    EXPECT_EQ(mu[1], 0.1);
    EXPECT_EQ(mu[2], 0.8);
    // Turned half round, the rear wheels stand on it.
    car.GetDynParams().SetPhi(0.0, 0.0, std::numbers::pi);
    car.IsCarInPolygon(mu);
    EXPECT_EQ(mu[0], 0.8);
    EXPECT_EQ(mu[3], 0.1);
}

TEST_F(PhaseProcessing, LaneChangeOnTheLineWithoutRadiusSteersStraight)
{
    CCar& car = PhaseCar({});
    CNewSeq50 p = Phase(SeqType::Braking);
    p.values[30] = 1.0;
    p.values[31] = 3.5;
    p.values[33] = 10.0;
    for (const double steer : {0.0, 0.1}) {
        SCOPED_TRACE(steer);
        // Each call ends in state 10, the finished state, so state and steering are set again for
        // every starting angle.
        car.m_nLaneChangeState = 3;
        car.m_dLaneChangeRadius = 0.0;
        car.m_LaneChangeRef = Tensa::Vector2d(-10.0, 0.0);
        car.m_dLaneChangeHeading = 0.0;
        car.m_Sim.steer[0] = car.m_Sim.steer[1] = steer;
        car.LaneChangeSteering(p, kDt);
        EXPECT_EQ(car.m_Sim.steer[0], 0.0);
        EXPECT_EQ(car.m_Sim.steer[1], 0.0);
        EXPECT_EQ(car.m_nLaneChangeState, 10);
    }
}

// values[31] is the offset in metres and values[33] the steering rate in degrees/s. One step of
// 0.01 s at 10 degrees/s turns the wheel by 0.1°, or about 0.00175 rad, negative to the right.
TEST_F(PhaseProcessing, LaneChangeSteersOutThenBack)
{
    CNewSeq50 change = LevelPhase(SeqType::Acceleration, 0.0, -10.0);
    change.SetSterringLaneChange(SteerMode::LaneChange);
    change.values[30] = 1.0;
    change.values[31] = 3.5;
    change.values[32] = 5.0;
    change.values[33] = 10.0;
    change.values[35] = 50.0;
    CCar& car = PhaseCar({Phase(SeqType::StartPoint), change});
    car.GetDynParams().SetVel(20.0, 0.0, 0.0);
    Step(car, 2);
    // A positive direction changes to the right: the line lies 3.5 m to the
    // right and both front wheels turn right at 10 degrees/s, the inner one more.
    EXPECT_NEAR(car.m_LaneChangeRef.y, car.GetCOGPos().y - 3.5, 1e-12);
    EXPECT_EQ(car.m_nLaneChangeState, 0);
    EXPECT_NEAR(car.m_Sim.steer[0], -10.0 * std::numbers::pi / 180.0 * kDt, 1e-12);
    EXPECT_LT(car.m_Sim.steer[1], car.m_Sim.steer[0]);
    EXPECT_EQ(car.GetSeqs()->next->seq.steerAtBegin[1], car.m_Sim.steer[1]);
    // Past half the offset the controller steers back.
    car.GetDynParams().SetPosXY(car.GetCOGPos().x, car.m_LaneChangeRef.y + 1.0);
    car.Delay();
    EXPECT_EQ(car.m_nLaneChangeState, 1);
}

TEST_F(PhaseProcessing, KinematicLaneChangeEndsOnTheStartHeading)
{
    g_nSimModel = 1;
    CNewSeq50 change = LevelPhase(SeqType::Acceleration, 0.0, -30.0);
    change.SetSterringLaneChange(SteerMode::LaneChange);
    change.values[30] = -1.0;
    change.values[31] = 3.5;
    change.values[33] = 10.0;
    change.values[35] = 50.0;
    CCar& car = PhaseCar({Phase(SeqType::StartPoint), change});
    const double v = 10.0, heading = 0.3;
    car.GetDynParams().SetPhi(0.0, 0.0, heading);
    // A single-track model moves the car between the phase steps.
    const double wheelbase = car.m_dWheelX[0] - car.m_dWheelX[2];
    // The 3000 steps of 0.01 s match the phase's 30 s, so the loop ends even if the lane change
    // never finishes; the assertion after it tells the two cases apart.
    for (int step = 0; step < 3000 && car.m_nLaneChangeState != 10; ++step) {
        car.Delay();
        const double psi = car.GetOrient().z;
        const double delta = (car.m_Sim.steer[0] + car.m_Sim.steer[1]) / 2;
        const Tensa::Vector3d& pos = car.GetCOGPos();
        car.GetDynParams().SetPosXY(pos.x + v * std::cos(psi) * kDt, pos.y + v * std::sin(psi) * kDt);
        // Yaw rate is v / wheelbase x tan(delta), with delta the mean of both front wheels. After
        // the Delay that reaches state 10 one more move follows, but zero steering then leaves the
        // heading as it is.
        car.GetDynParams().SetPhiZ(psi + v / wheelbase * std::tan(delta) * kDt);
        car.GetDynParams().SetVel(v * std::cos(psi), v * std::sin(psi), 0.0);
        car.m_dLocalTime += kDt;
    }
    ASSERT_EQ(car.m_nLaneChangeState, 10);
    // Compared exactly: the start heading itself must be restored, as summing up small steps would
    // hardly land on it.
    EXPECT_EQ(car.GetOrient().z, heading);
    EXPECT_EQ(car.m_Sim.steer[0], 0.0);
    // The car now runs 3.5 m to the left of where it started.
    const Tensa::Vector3d& pos = car.GetCOGPos();
    // Projects the position on the left-hand normal of the heading, which cancels the way driven
    // forwards. No start point is subtracted, so this relies on the vehicle starting at the
    // origin.
    EXPECT_NEAR(-std::sin(heading) * pos.x + std::cos(heading) * pos.y, 3.5, 0.05);
}

} // namespace
