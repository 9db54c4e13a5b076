/*
 * Checks how a CCar turns user values into a model and how that model then moves. The first tests
 * write m_AxleData, run UserToModel or ApplyUserValues and compare wheel positions, mass, centre
 * of gravity, inertia and start pose with values worked out by hand. The later ones set model
 * values directly and look at one integration step, the rest criterion, the forces turned into
 * accelerations, and GoForwModel for single vehicles and trains. The vehicles live in the global
 * array g_Cars and the run settings are globals too, so a test sets those it depends on before the
 * call.
 */
#include "program/model/vehicle/SimHelpers.h"
#include "tests/program/model/vehicle/CarTestSupport.h"

#include <cmath>

namespace {

using Dynamics = CarTest;

TEST_F(Dynamics, UserToModelPlacesAxles)
{
    // cogPos is a percentage of the first axle distance, measured back from the front axle: 40 %
    // of 2.0 m puts axle 0 at x = 0.8, even when it is the only axle.
    CCar& car = g_Cars[0];
    car.m_AxleData.axles = 1;
    car.m_AxleData.axleDist[0] = 2.0;
    car.m_AxleData.emptyMass = 100.0;
    car.m_AxleData.cogPos = 40.0;
    car.UserToModel();
    EXPECT_DOUBLE_EQ(car.m_dWheelX[0], 0.8);
    EXPECT_DOUBLE_EQ(car.m_dWheelX[1], 0.8);

    // Each further axle lies one distance behind the one before: 0.8 − 2.0 = −1.2, then −1.2 − 1.3
    // = −2.5, then −2.5 − 1.4 = −3.9. Axle a owns wheels 2a and 2a + 1; the even one sits at plus
    // half the track, the odd one at minus half.
    car.m_AxleData.axles = 4;
    car.m_AxleData.axleDist[1] = 1.3;
    car.m_AxleData.axleDist[2] = 1.4;
    car.m_AxleData.track[3] = 2.0;
    car.UserToModel();
    EXPECT_EQ(car.WheelCount(), 8);
    EXPECT_DOUBLE_EQ(car.m_dWheelX[2], -1.2);
    EXPECT_DOUBLE_EQ(car.m_dWheelX[4], -2.5);
    EXPECT_DOUBLE_EQ(car.m_dWheelX[7], -3.9);
    EXPECT_DOUBLE_EQ(car.m_dWheelY[6], 1.0);
    EXPECT_DOUBLE_EQ(car.m_dWheelY[7], -1.0);
}

// After a batch of changes the model starts where the user values say, and
// reading them back changes none of them.
TEST_F(Dynamics, ApplyUserValuesLeavesModelAndStartValuesAlike)
{
    CCar& car = g_Cars[0];
    car.m_AxleData.axles = 2;
    car.m_AxleData.axleDist[0] = 2.5;
    car.m_AxleData.emptyMass = 1200.0;
    CarAxleData& ax = car.m_AxleData;
    ax.startPos = Tensa::Vector3d(12.5, -3.25, 0.4);
    ax.startVel = Tensa::Vector3d(0.1, 13.7, -0.01);
    ax.startPhi = Tensa::Vector3d(0.01, -0.02, 2.9);
    ax.startAVel = Tensa::Vector3d(0.0, 0.0, 0.3);
    // A copy, since ax refers to the live data and a write-back by ApplyUserValues would otherwise
    // be compared with itself. The comparisons below are exact, so angles rebuilt through a matrix
    // or quaternion with rounding errors would fail.
    const CarAxleData before = ax;
    car.ApplyUserValues();
    const DynParams& dyn = car.GetDynParams();
    EXPECT_EQ(dyn.GetPos(), before.startPos);
    EXPECT_EQ(dyn.GetVel(), before.startVel);
    EXPECT_EQ(dyn.GetPhi(), before.startPhi);
    EXPECT_EQ(dyn.GetAVel(), before.startAVel);
    EXPECT_EQ(ax.startPos, before.startPos);
    EXPECT_EQ(ax.startVel, before.startVel);
    EXPECT_EQ(ax.startPhi, before.startPhi);
    EXPECT_EQ(ax.startAVel, before.startAVel);
}

// The limits are 0 and 20 axles. The clamped count is also written back to m_AxleData, so the user
// values and the two wheels per axle keep agreeing.
TEST_F(Dynamics, AxleCountIsClampedWhereTheModelIsBuilt)
{
    CCar& car = g_Cars[0];
    car.m_AxleData.axles = 200;
    car.m_AxleData.emptyMass = 100.0;
    car.UserToModel();
    EXPECT_EQ(car.m_AxleData.axles, 20);
    EXPECT_EQ(car.WheelCount(), 40);
    car.m_AxleData.axles = -3;
    car.UserToModel();
    EXPECT_EQ(car.m_AxleData.axles, 0);
    EXPECT_EQ(car.WheelCount(), 0);
}

TEST_F(Dynamics, LoadsMoveTheCentreOfGravityAndInertia)
{
    CCar& car = g_Cars[0];
    MakeCar(car);
    car.m_AxleData.roofCargo = 100.0;
    // The load sits 2.7 m behind the front axle, which is the whole wheelbase and so counts as 100
    // %, while roof cargo counts as 50 %. The loaded centre of gravity moves from 45 % to 69000 /
    // 1400 = 49.3 %. In the height sum the rear load stays at the car's own 0.55 m; just the roof
    // cargo raises it.
    car.m_AxleData.loads.push_back({2.7, 0, 0, 100.0, L"rear"});
    car.UserToModel();
    EXPECT_DOUBLE_EQ(car.m_dMass, 1400.0);
    // Roof cargo 0.3 m above the 1.4 m body.
    EXPECT_NEAR(car.m_dCogHeight, ((1400 - 100) * 0.55 + 1.7 * 100) / 1400, 1e-12);
    EXPECT_NEAR(car.m_AxleData.loadedCogPos, (1200 * 45 + 100 * 50 + 100 * 100) / 1400.0, 1e-12);
    // Estimated for the empty car, then scaled by 1 + 200 / 1400.
    EXPECT_NEAR(car.m_AxleData.inertia[2], 0.1269 * 1200 * 2.7 * 4.5, 1e-9);
    EXPECT_NEAR(car.m_dInertia[2], car.m_AxleData.inertia[2] * (1 + 200.0 / 1400), 1e-9);

    // A centre of gravity at height 0 stays there although the roof cargo is still on board; the
    // weighted mean would give 170 / 1400 = 0.12 m.
    car.m_AxleData.cogHeight = 0.0;
    car.UserToModel();
    EXPECT_EQ(car.m_dCogHeight, 0.0);
}

TEST_F(Dynamics, StartValuesRoundTrip)
{
    CCar& car = g_Cars[0];
    MakeCar(car);
    car.m_AxleData.startPos = {10, 20, 0.55};
    car.m_AxleData.startVel = {5, 1, 0};
    car.m_AxleData.startPhi = {0, 0, 0.3};
    car.m_AxleData.startAVel = {0, 0, 0.1};
    car.UserToModel();
    EXPECT_EQ(car.GetCOGPos(), Tensa::Vector3d(10, 20, 0.55));
    // Wiping the user values makes sure that what is read back comes from the model and is not
    // left over from the input.
    car.m_AxleData = CarAxleData();
    car.ModelToUser();
    EXPECT_EQ(car.m_AxleData.startVel, Tensa::Vector3d(5, 1, 0));
    EXPECT_DOUBLE_EQ(car.m_AxleData.startPhi.z, 0.3);
    EXPECT_DOUBLE_EQ(car.m_AxleData.startAVel.z, 0.1);
}

TEST_F(Dynamics, IntegrateBackwardsLowersWayAndTime)
{
    // The speed is √(3² + 4²) = 5 m/s, so a step of 0.01 s covers 0.05 m. The second argument
    // gives the direction: with −1 the same step takes way and time back to 0.
    CCar& car = g_Cars[0];
    car.GetDynParams().SetVel(3, 4, 0);
    car.Integrate(0.01, 1.0);
    EXPECT_NEAR(car.m_dLocalWay, 0.05, 1e-15);
    EXPECT_NEAR(car.m_dLocalTime, 0.01, 1e-15);
    car.Integrate(0.01, -1.0);
    EXPECT_NEAR(car.m_dLocalWay, 0.0, 1e-15);
    EXPECT_NEAR(car.m_dLocalTime, 0.0, 1e-15);
}

TEST_F(Dynamics, EnergyOfMotionAndHeight)
{
    // Translation, yaw and height add up: 0.5 · (1000 · 10² + 2000 · 1²) = 51000 J, and 1000 ·
    // 9.81 · 0.5 = 4905 J, the height being the z of the position.
    CCar& car = g_Cars[0];
    car.m_dMass = 1000.0;
    car.m_dInertia[2] = 2000.0;
    car.GetDynParams().SetVel(10, 0, 0);
    car.GetDynParams().SetAVel({0, 0, 1});
    car.GetDynParams().SetPos(0, 0, 0.5);
    EXPECT_DOUBLE_EQ(car.GetCurrentEnergy(), 0.5 * (1000 * 100 + 2000) + 1000 * 9.81 * 0.5);
}

TEST_F(Dynamics, RestAfterHalfASecondInModeZero)
{
    // Rest needs both a low speed and more than half a second on the vehicle's own clock, so that
    // standing still at the very start does not end a run. A deactivated vehicle counts as at rest
    // whatever its speed, here 50 m/s.
    CCar& car = g_Cars[0];
    car.m_dMass = 1000.0;
    car.m_dLocalTime = 0.4;
    EXPECT_EQ(car.SimStopCriterion(0), 0);
    car.m_dLocalTime = 0.6;
    EXPECT_EQ(car.SimStopCriterion(0), 1);
    car.GetDynParams().SetVel(0.5, 0, 0);
    EXPECT_EQ(car.SimStopCriterion(0), 0);
    g_nSimModel = 1;
    car.GetDynParams().SetVel(0.02, 0, 0);
    EXPECT_EQ(car.SimStopCriterion(0), 1);
    car.Deactivate();
    car.GetDynParams().SetVel(50, 0, 0);
    EXPECT_EQ(car.SimStopCriterion(0), 1);
}

TEST_F(Dynamics, RestModesOneToThree)
{
    // The vehicle keeps 10 m/s throughout, so a result of 1 here comes from the clock or the
    // tables, not from the speed. Mode 1 stops after g_dMaxSimTime; mode 2 ignores that limit at
    // the same 3.5 s.
    CCar& car = g_Cars[0];
    car.GetDynParams().SetVel(10, 0, 0);
    car.m_dMass = 1000;
    car.m_dLocalTime = 2.0;
    g_bSimStopCriterion = 1;
    g_dMaxSimTime = 3.0;
    EXPECT_EQ(car.SimStopCriterion(0), 0);
    car.m_dLocalTime = 3.5;
    EXPECT_EQ(car.SimStopCriterion(0), 1);
    g_bSimStopCriterion = 2;
    EXPECT_EQ(car.SimStopCriterion(0), 0);

    // Mode 3 runs as long as the clock lies within the times of the braking table, both ends
    // included: 1.0 and 4.0 go on, 0.5 and 4.01 stop.
    g_bSimStopCriterion = 3;
    for (const double t : {1.0, 2.0, 4.0}) {
        CSimBrakingData row;
        row.m_dTime = t;
        car.m_SimTables.InsertBrakingRow(row);
    }
    car.m_dLocalTime = 0.5;
    EXPECT_EQ(car.SimStopCriterion(0), 1);
    car.m_dLocalTime = 1.0;
    EXPECT_EQ(car.SimStopCriterion(0), 0);
    car.m_dLocalTime = 4.0;
    EXPECT_EQ(car.SimStopCriterion(0), 0);
    car.m_dLocalTime = 4.01;
    EXPECT_EQ(car.SimStopCriterion(0), 1);
    // Fewer than two rows in both tables: mode 0, and the car still moves.
    car.m_SimTables.m_Braking.resize(1);
    EXPECT_EQ(car.SimStopCriterion(0), 0);
}

TEST_F(Dynamics, TrainIsAtRestOnlyWhenEveryMemberIs)
{
    // With argument 1 the criterion follows m_nTowedTrailer from vehicle 0 over 1 to 2, so the
    // moving last trailer keeps the train running. With 0 it looks at vehicle 0 alone, which
    // stands.
    g_nCars = 3;
    for (int i = 0; i < 3; ++i) {
        g_Cars[i].m_dMass = 1000;
        g_Cars[i].m_dLocalTime = 1.0;
    }
    g_Cars[0].m_nTowedTrailer = 1;
    g_Cars[1].m_nTowedTrailer = 2;
    g_Cars[2].GetDynParams().SetVel(5, 0, 0);
    EXPECT_EQ(g_Cars[0].SimStopCriterion(1), 0);
    EXPECT_EQ(g_Cars[0].SimStopCriterion(0), 1);
    g_Cars[2].GetDynParams().SetVel(0, 0, 0);
    EXPECT_EQ(g_Cars[0].SimStopCriterion(1), 1);
    // A cycle in the chain ends the walk.
    g_Cars[2].m_nTowedTrailer = 0;
    EXPECT_EQ(g_Cars[0].SimStopCriterion(1), 1);
}

// The dynamic model stores the direction it ran in at its first step.
bool ModelRan(const CCar& car)
{
    return car.m_dRunValues[1] == 1.0;
}

TEST_F(Dynamics, GoForwModelReplaysBeforeTheStartAndDeactivatesTheTrain)
{
    // Covers three paths of GoForwModel: replay before the first record, a model step that ends
    // the vehicle's run, and a vehicle whose forward results are kept. ModelRan tells whether the
    // dynamic model was entered.
    g_nCars = 2;
    CCar& car = g_Cars[0];
    CDataSet* start = car.CreateDataSet();
    start->time = 1.0;
    start->pos = {3, 4, 0};
    car.AddDataSetAtEnd(start);
    car.m_dTimeOffset = 10.0;
    car.m_dLocalTime = 0.5;
    // Before its start the vehicle takes its stored state: here the first record.
    car.GoForwModel(0.01, 1);
    EXPECT_DOUBLE_EQ(car.m_dLocalTime, 1.0);
    EXPECT_DOUBLE_EQ(car.GetCOGPos().x, 3.0);
    EXPECT_FALSE(ModelRan(car));

    // Without phases the phase search stops the vehicle: the model gives 4,
    // the clock jumps over the step and the whole train leaves the run.
    car.m_dLocalTime = 1.0;
    car.m_dMass = 1000;
    car.GetDynParams().SetVel(10, 0, 0);
    car.m_nTowedTrailer = 1;
    g_Cars[1].m_nTowingVehicle = 0;
    car.GoForwModel(0.01, 1);
    EXPECT_TRUE(ModelRan(car));
    EXPECT_DOUBLE_EQ(car.m_dLocalTime, 1.01);
    EXPECT_FALSE(car.IsActive());
    EXPECT_FALSE(g_Cars[1].IsActive());

    // With forward results kept, the reactivated vehicle takes no step: its clock stays at 1.01,
    // and it remains active instead of being stopped by the missing phases as before.
    g_bKeepForwardResults = 1;
    car.Activate();
    car.GoForwModel(0.01, 1);
    EXPECT_DOUBLE_EQ(car.m_dLocalTime, 1.01);
    EXPECT_TRUE(car.IsActive());
}

TEST_F(Dynamics, VehicleAtRestOnlyAdvancesItsClockAndItsTrailers)
{
    // Zero speed at 1.0 s on the clock meets the rest criterion, so the two steps of 0.01 s just
    // move the clock to 1.02. Trailer 1 is carried along through the towing chain.
    g_nCars = 3;
    CCar& car = g_Cars[0];
    car.AddDataSetAtEnd(car.CreateDataSet());
    car.m_dMass = 1000;
    car.m_dLocalTime = 1.0;
    car.m_nTowedTrailer = 1;
    g_Cars[1].m_nTowedTrailer = 2;
    g_Cars[2].m_nTowingVehicle = 1;
    for (CCar* c : {&g_Cars[1], &g_Cars[2]}) {
        c->m_dMass = 1000;
        c->m_dLocalTime = 1.0;
    }
    // The last trailer has broken away: it keeps its own clock.
    g_Cars[2].m_bDecoupled = 1;
    car.GoForwModel(0.01, 2);
    EXPECT_DOUBLE_EQ(car.m_dLocalTime, 1.02);
    EXPECT_DOUBLE_EQ(g_Cars[1].m_dLocalTime, 1.02);
    EXPECT_DOUBLE_EQ(g_Cars[2].m_dLocalTime, 1.0);
    EXPECT_FALSE(ModelRan(car));

    // A coupled trailer waits for its towing vehicle in the dynamic model.
    g_Cars[1].m_nTowingVehicle = 0;
    g_Cars[1].AddDataSetAtEnd(g_Cars[1].CreateDataSet());
    g_Cars[1].GoForwModel(0.01, 1);
    EXPECT_DOUBLE_EQ(g_Cars[1].m_dLocalTime, 1.02);
}

TEST_F(Dynamics, WheelForcesTurnIntoAccelerations)
{
    // Two wheels of 490.5 N on 100 kg give 9.81 m/s² upwards; the acceleration here holds the
    // wheel forces without gravity taken off. Lengthways 2 · 50 N give 1 m/s². The contact points
    // are mirrored in y, which is why roll and yaw cancel.
    CCar& car = g_Cars[0];
    car.m_nWheels = 2;
    car.m_dMass = 100.0;
    car.m_dInertia[0] = car.m_dInertia[1] = car.m_dInertia[2] = 10.0;
    for (int i = 0; i < 2; ++i) {
        car.m_GroundNormal[i] = {0, 0, 1};
        car.m_WheelState[i].fx = 50.0;
        car.m_WheelState[i].fz = 490.5;
    }
    car.m_GroundPoint[0] = {1, 1, -0.5};
    car.m_GroundPoint[1] = {1, -1, -0.5};
    car.DiffParams();
    const Tensa::Vector3d& acc = car.GetDynParams().GetAcc();
    EXPECT_NEAR(acc.x, 1.0, 1e-12);
    EXPECT_NEAR(acc.z, 9.81, 1e-12);
    // About y each wheel adds z·Fx − x·Fz = −0.5·50 − 1·490.5; roll and yaw cancel.
    const Tensa::Vector3d& aacc = car.GetDynParams().GetAAcc();
    EXPECT_NEAR(aacc.x, 0.0, 1e-9);
    EXPECT_NEAR(aacc.y, (-50.0 - 2 * 490.5) / 10.0, 1e-9);
    EXPECT_NEAR(aacc.z, 0.0, 1e-9);
}

TEST_F(Dynamics, StructHasChangedAgainstTheCurrentDataSet)
{
    // Without a data set there is nothing to compare with, and that counts as changed. Afterwards
    // a speed difference of 0.1 is tolerated and 0.2 is not, and a yaw difference of 0.01 rad is
    // already a change.
    CCar& car = g_Cars[0];
    EXPECT_EQ(car.StructHasChanged(), 1);
    CDataSet* set = car.CreateDataSet();
    car.AddDataSetAtEnd(set);
    set->phi = {0, 0, 0.2};
    car.GetDynParams().SetPhi(0, 0, 0.2);
    EXPECT_EQ(car.StructHasChanged(), 0);
    car.GetDynParams().SetVel(0.1, 0, 0);
    EXPECT_EQ(car.StructHasChanged(), 0);
    car.GetDynParams().SetVel(0.2, 0, 0);
    EXPECT_EQ(car.StructHasChanged(), 1);
    car.GetDynParams().SetVel(0, 0, 0);
    car.GetDynParams().SetPhi(0, 0, 0.21);
    EXPECT_EQ(car.StructHasChanged(), 1);
}

} // namespace
