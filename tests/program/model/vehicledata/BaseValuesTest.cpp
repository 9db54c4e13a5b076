/*
 * Checks how start values travel between a vehicle's stored state and the figures shown for it.
 * ShowBaseValues turns the stored radians and velocity vector into degrees, a speed and a
 * direction. A test edits that copy and hands one group of it back through a commit function,
 * together with a state mask that decides which couplings apply. The fixture works on the global
 * cars, so its constructor sets them up again before a test body runs.
 */
#include "program/model/vehicledata/BaseValues.h"

#include "program/model/vehicle/Car.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "platform/tensa/Units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using Tensa::kDegToRad;

class BaseValuesTest : public CarTest {
protected:
    BaseValuesTest()
    {
        // The cars are globals and outlive a test. The copy flag is cleared so that heading and
        // direction stay independent until a test couples them itself.
        g_nCars = 2;
        for (int c = 0; c < 2; ++c) {
            MakeCar(g_Cars[c]);
            g_Cars[c].m_bCopyBaseValues = 0;
        }
    }
};

// The range is [-180, 180): the upper end belongs to the next turn, so 180 and 540 both give -180.
// Several turns are taken off at once: -725 + 720 = -5.
TEST(BaseValuesAngles, WrapIntoHalfOpenCircle)
{
    const struct {
        double in, out;
    } cases[] = {{190, -170}, {-180, -180}, {180, -180}, {-190, 170}, {540, -180}, {10, 10}, {-725, -5}};
    for (const auto& c : cases) EXPECT_NEAR(WrapDegrees(c.in), c.out, 1e-12) << c.in;
}

TEST_F(BaseValuesTest, YawIsStoredWrapped)
{
    CCar& car = g_Cars[0];
    BaseValues values = ShowBaseValues(car);
    values.yaw = WrapDegrees(190.0);
    CommitBaseValue(car, 0, BaseValuesGroup::Angles, values, VehicleBaseState(car));
    // Degrees go in and radians are stored: 190 wraps to -170, and -170 * pi / 180 = -2.967.
    EXPECT_NEAR(car.m_AxleData.startPhi.z, -170 * kDegToRad, 1e-12);
    EXPECT_NEAR(car.m_AxleData.startPhi.z, -2.967, 5e-4);
    EXPECT_NEAR(ShowBaseValues(car).yaw, -170.0, 1e-9);
}

TEST_F(BaseValuesTest, SpeedAndDirectionGiveTheStartVelocity)
{
    CCar& car = g_Cars[0];
    BaseValues values = ShowBaseValues(car);
    // The speed is held in m/s, so 36 km/h is entered as 10. At 90 degrees all of it lies along y:
    // (10 cos 90, 10 sin 90) = (0, 10).
    values.v = 36.0 / 3.6;
    values.nu = 90.0;
    CommitBaseValue(car, 0, BaseValuesGroup::Velocity, values, VehicleBaseState(car));
    EXPECT_NEAR(car.m_AxleData.startVel.x, 0.0, 1e-12);
    EXPECT_NEAR(car.m_AxleData.startVel.y, 10.0, 1e-12);
    const BaseValues shown = ShowBaseValues(car);
    EXPECT_NEAR(shown.v, 10.0, 1e-12);
    EXPECT_NEAR(shown.nu, 90.0, 1e-12);
}

TEST_F(BaseValuesTest, CopyCouplesHeadingAndDirectionUnlessTowed)
{
    CCar& car = g_Cars[0];
    BaseValues values = ShowBaseValues(car);
    values.copy = 1;
    values.v = 10.0; // a direction needs a speed to show
    // The flag has to be committed first, because the two commits after it rely on the coupling.
    // From then on a new direction turns the heading (30), and a new heading turns the direction
    // (10).
    CommitBaseValue(car, 0, BaseValuesGroup::Copy, values, VehicleBaseState(car));
    EXPECT_EQ(car.m_bCopyBaseValues, 1);
    values.nu = 30.0;
    CommitBaseValue(car, 0, BaseValuesGroup::Velocity, values, VehicleBaseState(car));
    EXPECT_NEAR(car.m_AxleData.startPhi.z, 30 * kDegToRad, 1e-12);
    values.yaw = 10.0;
    CommitBaseValue(car, 0, BaseValuesGroup::Angles, values, VehicleBaseState(car));
    EXPECT_NEAR(ShowBaseValues(car).nu, 10.0, 1e-9);

    // Towed: the mask lacks the bit, the two stay apart.
    car.m_nTowingVehicle = 1;
    const int mask = VehicleBaseState(car);
    EXPECT_FALSE(mask & kBaseNotTowed);
    values.nu = 45.0;
    // The commit works on a copy of the values, and that copy shows whether the heading was pulled
    // along. It must keep exactly 10 although the direction is now 45.
    BaseValues copy = values;
    CommitMultibodyValue(BaseValuesGroup::Velocity, copy, mask);
    EXPECT_EQ(copy.yaw, 10.0);
}

TEST_F(BaseValuesTest, StateMaskFollowsTheVehicle)
{
    CCar& car = g_Cars[0];
    EXPECT_EQ(VehicleBaseState(car) & (kBaseHas3D | kBaseVehicle | kBaseNotTowed),
              kBaseHas3D | kBaseVehicle | kBaseNotTowed);
    car.m_AxleData.cogHeight = 0;
    EXPECT_FALSE(VehicleBaseState(car) & kBaseHas3D);
    // NaN has to be tested apart from 0, because a check such as "height equals 0" would let it
    // pass as a height.
    car.m_AxleData.cogHeight = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(VehicleBaseState(car) & kBaseHas3D);

    // The start bit needs both a time of 0 and a vehicle: time 0.5 clears it, and so does a
    // missing vehicle at time 0.
    EXPECT_EQ(MultibodyBaseState(0.0, true) & kBaseAtStart, kBaseAtStart);
    EXPECT_EQ(MultibodyBaseState(0.5, true) & kBaseAtStart, 0);
    EXPECT_EQ(MultibodyBaseState(0.0, false) & (kBaseAtStart | kBaseVehicle), 0);
}

// Roll and pitch show as 0 although phi holds 0.2 and 0.3, and yaw wraps from 200 to -160. The
// speed is the horizontal part alone, sqrt(3² + 4²) = 5; with z it would be 5.099. As copy is 0, a
// new yaw reports a changed orientation and leaves the velocity alone.
TEST(BaseValuesMultibody, ShowsYawAloneAndTurnsOnlyTheOrientation)
{
    MultibodyStart mbs;
    mbs.position = Tensa::Vector3d(1, 2, 3);
    mbs.velocity = Tensa::Vector3d(3, 4, 1);
    mbs.phi = Tensa::Vector3d(0.2, 0.3, 200 * kDegToRad);
    BaseValues values = ShowBaseValues(mbs);
    EXPECT_EQ(values.roll, 0.0);
    EXPECT_EQ(values.pitch, 0.0);
    EXPECT_NEAR(values.yaw, -160.0, 1e-9);
    EXPECT_NEAR(values.v, 5.0, 1e-12);
    EXPECT_EQ(values.copy, 0);
    values.yaw = 20.0;
    const MultibodyCommit c = CommitMultibodyValue(BaseValuesGroup::Angles, values, MultibodyBaseState(0, true));
    EXPECT_TRUE(c.orientation);
    EXPECT_FALSE(c.velocity);
    EXPECT_FALSE(c.position);
}

TEST_F(BaseValuesTest, DamagedStartValuesShowWithoutHarm)
{
    CCar& car = g_Cars[0];
    // 1e308 is finite, but its square and its conversion to degrees exceed the largest double, so
    // it reaches overflow that the other two values skip. The yaw shown may be NaN, but a number
    // must lie in the half-open range.
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e308};
    for (double b : bad) {
        car.m_AxleData.startVel = Tensa::Vector3d(b, b, b);
        car.m_AxleData.startPhi = Tensa::Vector3d(b, b, b);
        const BaseValues values = ShowBaseValues(car);
        EXPECT_TRUE(std::isnan(values.yaw) || (values.yaw >= -180 && values.yaw < 180)) << b;
    }
}

} // namespace
