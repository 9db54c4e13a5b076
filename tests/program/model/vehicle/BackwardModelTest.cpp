/*
 * Checks the simulation running backwards in time, from the helpers that invert or copy a motion
 * state up to whole calls of GoBackModel. A backward step inverts the velocities, moves the car,
 * turns them forward again and stores a data set, while local time counts down below zero. The car
 * table, flags, time step and stop criterion are globals, so each test sets those it depends on
 * before it steps. Other tests cover the ways a car stops and the return of occupants to the
 * ground.
 */
#include "program/model/vehicle/DataSet.h"
#include "program/model/vehicle/CarDynamics.h"
#include "tests/program/model/vehicle/ModelTestSupport.h"

#include <cmath>

namespace {

using V3 = Tensa::Vector3d;

class BackwardModel : public CarTest {
protected:
    // The flags are global, and both a test and GoBackModel itself can set them, so they are
    // cleared before and after each test.
    BackwardModel() { g_nWheelForceFlags = 0; }
    ~BackwardModel() override { g_nWheelForceFlags = 0; }

    // A car in its start position rolling forward at 10 m/s on the flat ground.
    static CCar& MovingCar()
    {
        g_nCars = 1;
        CCar& car = g_Cars[0];
        MakeCar(car);
        car.m_AxleData.startVel = V3(10, 0, 0);
        car.UserToModel();
        // The start height is read from m_dCogHeight after the first UserToModel; the second call
        // carries it into the model.
        car.m_AxleData.startPos.z = car.m_dCogHeight;
        car.UserToModel();
        car.InitStartPosNewSim();
        car.WriteDataSet(0, true);
        return car;
    }
};

TEST_F(BackwardModel, InvertingTwiceRestoresTheStateExactly)
{
    DynParams dp;
    dp.SetVel(1.5, -2.25, 0.1);
    dp.SetAVel(V3(0.3, -0.7, 1e-9));
    dp.SetPhi(0.1, 0.2, 0.3);
    const DynParams before = dp;
    dp.InvertBoundaryConditions();
    EXPECT_EQ(dp.GetVel(), V3(-1.5, 2.25, -0.1));
    dp.InvertBoundaryConditions();
    // Changing a sign is exact in floating point, so two inversions must give back the same bits,
    // even for the tiny 1e-9.
    EXPECT_EQ(dp.GetVel(), before.GetVel());
    EXPECT_EQ(dp.GetAVel(), before.GetAVel());
    EXPECT_EQ(dp.GetPhi(), before.GetPhi());
}

TEST_F(BackwardModel, CopyAndCorrectTheAngularState)
{
    DynParams src, dst;
    src.SetPos(1, 2, 3);
    src.SetPhi(0.01, 0, -0.02);
    src.SetVel(9, 9, 9);
    src.SetAVel(V3(0.5, 0.6, 0.7));
    // Mode 0 copies the angular velocity and leaves the position. Mode 1 copies position and
    // angles but not the velocity, so the 9s do not arrive.
    CopyDynState(dst, src, 0);
    EXPECT_EQ(dst.GetAVel(), src.GetAVel());
    EXPECT_EQ(dst.GetPos(), V3());
    CopyDynState(dst, src, 1);
    EXPECT_EQ(dst.GetPos(), V3(1, 2, 3));
    EXPECT_NEAR(dst.GetPhi().z, -0.02, 1e-15);
    EXPECT_EQ(dst.GetVel(), V3());

    g_dCurTimeStep = 0.005;
    DynParams ref, target;
    CorrectAngularVelocity(ref, src, target, 3);
    // Three steps of 0.005 s make the 0.015 s in the divisor. With ref at angle 0, x comes to 0.01
    // · 3.5 / 0.015, about 2.333, and z to about -4.667.
    EXPECT_NEAR(target.GetAVel().x, 0.01 * 3.5 / 0.015, 1e-12);
    EXPECT_NEAR(target.GetAVel().z, -0.02 * 3.5 / 0.015, 1e-12);
    // A time step of 0 would make that divisor zero; the target must still read 2.333 afterwards.
    g_dCurTimeStep = 0.0;
    CorrectAngularVelocity(ref, src, target, 3);
    EXPECT_NEAR(target.GetAVel().x, 0.01 * 3.5 / 0.015, 1e-12);
}

TEST_F(BackwardModel, AtRestNothingIsStoredAndAllStop)
{
    CCar& car = MovingCar();
    car.GetDynParams().SetVel(0, 0, 0);
    g_bSimStopCriterion = 1;
    g_dMaxSimTime = -1.0; // at rest at once
    // MovingCar has already stored a data set, so the count is compared with this value and not
    // with zero.
    const uint32_t sets = car.GetDataSetCount();
    const V3 pos = car.GetDynParams().GetPos();
    EXPECT_EQ(car.GoBackModel(0.005, 1), 0);
    EXPECT_EQ(car.GetDataSetCount(), sets);
    EXPECT_EQ(car.GetDynParams().GetPos(), pos);
    EXPECT_EQ(car.m_dLocalTime, 0.0);
    EXPECT_FALSE(car.IsActive());
}

TEST_F(BackwardModel, DynamicStepRunsBackAndStoresTheState)
{
    CCar& car = model_test::RunCar(0, 10.0, {model_test::StartPhase(), model_test::LevelPhase(0, 100)});
    g_bSimStopCriterion = 2;
    const uint32_t sets = car.GetDataSetCount();
    car.GoBackModel(0.005, 1);
    EXPECT_EQ(g_dSimDirection, -1.0);
    // Local time starts at 0 and falls by one step. At 10 m/s the car moves back about 0.05 m from
    // x = 0.
    EXPECT_NEAR(car.m_dLocalTime, -0.005, 1e-15);
    EXPECT_LT(car.GetDynParams().GetPos().x, 0.0);
    EXPECT_GT(car.GetDynParams().GetVel().x, 9.0); // reversed back after the step
    EXPECT_EQ(car.GetDataSetCount(), sets + 1);
    EXPECT_EQ(g_bPhaseBoundary, 1);
    EXPECT_TRUE(car.IsActive());

    // The assignment replaces whatever flags the first step left. The second step then continues
    // from -0.005 s and stores one more set.
    g_nWheelForceFlags = kCorrectedBackwardStep;
    car.GoBackModel(0.005, 1);
    EXPECT_LT(car.m_dLocalTime, -0.005);
    EXPECT_GT(car.GetDynParams().GetVel().x, 9.0);
    EXPECT_EQ(car.GetDataSetCount(), sets + 2);
}

TEST_F(BackwardModel, KinematicStepAndItsEnd)
{
    using namespace model_test;
    CCar& car = RunCar(0, 10.0, {StartPhase(), LevelPhase(0.0, 1000.0)});
    car.WriteDataSet(0, true);
    g_nSimModel = 1;
    g_bSimStopCriterion = 0;
    const double x0 = car.GetDynParams().GetPos().x;
    car.GoBackModel(0.005, 1);
    EXPECT_NEAR(car.GetDynParams().GetPos().x, x0 - 0.05, 1e-3) << "one step of 5 ms back at 10 m/s";
    EXPECT_TRUE(car.IsActive());
    car.GetDynParams().SetVel(0.0, 0.0, 0.0);
    // Backward time is negative, so this stands for one second into the run, past the half second,
    // without making 200 steps.
    car.m_dLocalTime = -1.0;
    car.GoBackModel(0.005, 1);
    EXPECT_FALSE(car.IsActive()) << "at rest after half a second the kinematic model stops";
}

TEST_F(BackwardModel, ReplayWithoutEarlierResultsStops)
{
    CCar& car = MovingCar();
    // With this set, GoBackModel raises the replay flag itself. No earlier results exist, so the
    // car stops where it stands.
    g_bKeepBackwardResults = 1;
    const V3 pos = car.GetDynParams().GetPos();
    car.GoBackModel(0.005, 1);
    EXPECT_TRUE(g_nWheelForceFlags & kReplayBackwardResults);
    EXPECT_FALSE(car.IsActive());
    EXPECT_EQ(car.GetDynParams().GetPos(), pos);
}

TEST_F(BackwardModel, OccupantsReturnToTheGround)
{
    g_nCars = 2;
    for (int i = 0; i < 2; ++i) {
        CCar& car = g_Cars[i];
        MakeCar(car);
        // Type 8 marks the occupant, and the type 0 car beside it shows that others keep their
        // heights.
        car.m_nType = i == 0 ? 8 : 0;
        car.m_AxleData.startPos = V3(1, 2, 0.9);
        car.UserToModel();
        car.WriteDataSet(0, true);
    }
    ResetOccupantCars();
    // The height has to go to zero in the user data, the current state and the stored initial
    // position alike.
    EXPECT_EQ(g_Cars[0].m_AxleData.cogHeight, 0.0);
    EXPECT_EQ(g_Cars[0].GetDynParams().GetPos().z, 0.0);
    ASSERT_NE(g_Cars[0].GetInitialPos(), nullptr);
    EXPECT_EQ(g_Cars[0].GetInitialPos()->pos.z, 0.0);
    EXPECT_EQ(g_Cars[1].m_AxleData.cogHeight, 0.55);
    EXPECT_EQ(g_Cars[1].m_AxleData.startPos.z, 0.9);
}

} // namespace
