/*
 * Checks how steering input is turned into wheel angles. A turning circle, a scroll bar step or a
 * steering wheel angle sets the outer wheel, and the inner wheel follows by Ackermann's condition.
 * Angles live in radians in the vehicle's m_Sim.steer, in degrees in the phase values, and in
 * tenths of a degree in the view's scroll positions. LoadSteering carries them from the phase to
 * vehicle and view, StoreSteeringAngles from the vehicle back to the phase. Positive angles steer
 * left.
 */
#include "program/model/vehicledata/SteeringGeometry.h"

#include "program/model/manoeuvres/NewSeq50.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "platform/tensa/Units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace {

using Tensa::kDegToRad;

// Wheels at x = 1.25 and -1.25 m per axle pair unless given, track 1.5 m, ratio 16.
std::unique_ptr<CCar> MakeCar(std::initializer_list<double> axleX = {1.25, -1.25})
{
    auto car = std::make_unique<CCar>();
    int a = 0;
    for (double x : axleX) {
        // Wheels are stored in pairs per axle, the left one at the even index with positive y, the
        // right one after it. The tests below index m_Sim.steer the same way.
        car->m_dWheelX[2 * a] = car->m_dWheelX[2 * a + 1] = x;
        car->m_dWheelY[2 * a] = 0.75;
        car->m_dWheelY[2 * a + 1] = -0.75;
        ++a;
    }
    car->m_AxleData.axles = a;
    car->m_nWheels = static_cast<uint8_t>(2 * a);
    car->m_dSteeringRatio = 16.0;
    return car;
}

// The inner wheel's Ackermann angle when the outer one steers by a [rad], wheelbase b, track c.
double AckermannInner(double a, double b, double c)
{
    // The result carries no sign, so callers negate it for a right turn. For 30° with wheelbase
    // 2.5 and track 1.5 the outer radius is 4.33, the inner one 2.83, and the angle about 41.5°.
    return std::atan(b / (std::fabs(b / std::tan(a)) - c));
}

TEST(SteeringGeometry, SteeringLockForTurningCircle)
{
    const struct {
        const char* name;
        std::initializer_list<double> axles;
        double diameter, lockDeg;
    } cases[] = {
        {"wheelbase 2.5, circle 10", {1.25, -1.25}, 10.0, 30.0},
        {"circle below twice the wheelbase", {1.25, -1.25}, 4.0, 0.0},
        {"negative circle turns right", {1.25, -1.25}, -10.0, -30.0},
        {"three axles: to the middle of axles 2 and 3", {1.5, -2.0, -3.4}, 16.8, 30.0},
        {"no circle", {1.25, -1.25}, 0.0, 0.0},
        {"damaged circle", {1.25, -1.25}, std::numeric_limits<double>::quiet_NaN(), 0.0},
        {"one axle", {1.25}, 10.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto car = MakeCar(c.axles);
        EXPECT_NEAR(car->CalcEinschlag(c.diameter), c.lockDeg * kDegToRad, 1e-12);
    }
}

TEST(SteeringGeometry, TurningCircleSteersTheFrontAxle)
{
    auto car = MakeCar();
    CNewSeq50 phase;
    SteeringView view;
    car->m_Sim.steer[8] = 0.1; // axle 5 is cleared by a circle
    ASSERT_TRUE(EnterTurningCircle(*car, phase, view, 10.0));
    // The circle only changes vehicle and view; this call is what brings the angles into the
    // phase, in degrees.
    StoreSteeringAngles(*car, phase);
    // 30° in tenths of a degree; the steering wheel turns by the ratio of 16, hence 480°.
    EXPECT_EQ(view.scroll[0], 300);
    EXPECT_NEAR(view.wheelAngle, 480.0, 1e-9);
    // The right wheel is the outer one in a left turn and keeps the lock.
    EXPECT_NEAR(phase.values[34], 30.0, 1e-9);
    EXPECT_NEAR(phase.values[30], AckermannInner(30 * kDegToRad, 2.5, 1.5) / kDegToRad, 1e-9);
    EXPECT_EQ(car->m_Sim.steer[8], 0.0);
    EXPECT_EQ(car->m_dTurningCircle, 10.0);
}

TEST(SteeringGeometry, TurningCircleIgnoredWhileRearAxleSteers)
{
    auto car = MakeCar();
    CNewSeq50 phase;
    phase.values[30] = 7.0;
    SteeringView view;
    view.scroll[0] = 70;
    car->m_Sim.steer[0] = car->m_Sim.steer[1] = 7 * kDegToRad;
    // One steered rear wheel is enough to refuse the circle, and the refusal must leave vehicle,
    // phase and view untouched.
    car->m_Sim.steer[2] = 2 * kDegToRad;
    EXPECT_FALSE(EnterTurningCircle(*car, phase, view, 10.0));
    EXPECT_EQ(phase.values[30], 7.0);
    EXPECT_EQ(view.scroll[0], 70);
    EXPECT_EQ(car->m_Sim.steer[0], 7 * kDegToRad);
    EXPECT_EQ(car->m_Sim.steer[2], 2 * kDegToRad);
}

TEST(SteeringGeometry, ScrollOneLineRightSteersRight)
{
    auto car = MakeCar();
    SteeringView view;
    // The scroll bar runs against the steering angle: moving right raises its position but steers
    // negative, so the stored value is negated on the way in and position 1 ends up as scroll -1.
    const int p = NewScrollPosition(ScrollRequest::LineRight, -view.scroll[0], 0);
    ScrollSteeringAxle(*car, view, 0, p);
    EXPECT_EQ(view.scroll[0], -1);
    EXPECT_NEAR(car->m_Sim.steer[0], -0.1 * kDegToRad, 1e-15);
    // In a right turn the left wheel is the outer one and keeps the 0.1°; the right wheel gets the
    // steeper inner angle.
    EXPECT_NEAR(car->m_Sim.steer[1], -AckermannInner(0.1 * kDegToRad, 2.5, 1.5), 1e-12);
    EXPECT_NEAR(view.wheelAngle, -1.6, 1e-12);
    EXPECT_LT(car->m_dTurningCircle, 0.0);
}

TEST(SteeringGeometry, ScrollRequestsKeepToTheRange)
{
    const struct {
        ScrollRequest request;
        int position, reported, expected;
    } cases[] = {
        {ScrollRequest::LineLeft, 0, 0, -1},      {ScrollRequest::LineLeft, -900, 0, -900},
        {ScrollRequest::LineRight, 0, 0, 1},      {ScrollRequest::LineRight, 891, 0, 891},
        {ScrollRequest::PageLeft, -895, 0, -900}, {ScrollRequest::PageRight, 895, 0, 900},
        {ScrollRequest::PageRight, 10, 0, 20},    {ScrollRequest::Thumb, 5, -250, -250},
        {ScrollRequest::Left, 5, 0, -900},        {ScrollRequest::Right, 5, 0, 900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.request));
        EXPECT_EQ(NewScrollPosition(c.request, c.position, c.reported), c.expected);
    }
}

TEST(SteeringGeometry, SteeringWheelTakesATinyRatioAsOneHundredth)
{
    // NaN is included because a plain comparison such as ratio < 0.01 is false for it and would
    // let it through.
    for (double ratio : {0.0, std::numeric_limits<double>::quiet_NaN(), -3.0}) {
        SCOPED_TRACE(ratio);
        auto car = MakeCar();
        car->m_dSteeringRatio = ratio;
        SteeringView view;
        EnterSteeringWheel(*car, view, 0.5);
        // Left turn: the outer right wheel keeps 0.5 / 0.01 = 50 degrees.
        EXPECT_NEAR(car->m_Sim.steer[1], 50 * kDegToRad, 1e-12);
        EXPECT_NEAR(car->m_Sim.steer[0], AckermannInner(50 * kDegToRad, 2.5, 1.5), 1e-12);
        EXPECT_TRUE(std::isfinite(car->m_dTurningCircle));
    }
}

TEST(SteeringGeometry, LoadingTakesThePhaseAngles)
{
    auto car = MakeCar({1.5, -2.0, -3.4, -4.8});
    CNewSeq50 phase;
    phase.values[30] = -5.0; // axle 1 left steers right
    phase.values[34] = -4.0;
    phase.values[35] = 2.55; // axle 2 right
    phase.values[39] = 1.0;  // axle 4 right
    phase.values[40] = 9.0;  // axle 5 is not there
    SteeringView view;
    LoadSteering(*car, &phase, view);
    EXPECT_NEAR(car->m_Sim.steer[7], 1.0 * kDegToRad, 1e-15);
    // Here each axle shows its larger wheel angle: -5° over -4° on axle 1, and the right wheel's
    // 2.55° on axle 2, whose 25.5 tenths appear as 25.
    EXPECT_EQ(view.scroll[0], -50);
    EXPECT_EQ(view.scroll[1], 25);
    EXPECT_EQ(view.scroll[3], 10);
    EXPECT_EQ(view.scroll[4], 0);
    EXPECT_NEAR(view.wheelAngle, -80.0, 1e-9);
    EXPECT_EQ(SteeringAxleRows(*car), 4);

    // Writing back touches only the value of the wheel that changed.
    car->m_Sim.steer[7] = 3.0 * kDegToRad;
    CNewSeq50 before = phase;
    StoreSteeringAngles(*car, phase);
    // The untouched values include axle 5's 9.0, which the four-axle vehicle neither loads nor
    // clears.
    for (int i = 0; i < kSeqValues; ++i) {
        if (i != 39) {
            EXPECT_NEAR(phase.values[i], before.values[i], 1e-12) << i;
        }
    }
    EXPECT_NEAR(phase.values[39], 3.0, 1e-12);
}

TEST(SteeringGeometry, DamagedPhaseValuesLoadWithoutHarm)
{
    auto car = MakeCar();
    car->m_dSteeringRatio = std::numeric_limits<double>::quiet_NaN();
    CNewSeq50 phase;
    for (int i = 30; i <= 40; ++i) phase.values[i] = std::numeric_limits<double>::quiet_NaN();
    // Times ten this exceeds the range of a double. Converting infinity or NaN to int is undefined
    // in C++, so the positions must be bounded before the conversion.
    phase.values[34] = 1e308;
    SteeringView view;
    LoadSteering(*car, &phase, view);
    for (int s : view.scroll) EXPECT_TRUE(s >= -1000000 && s <= 1000000);
}

} // namespace
