/*
 * Exercises the free helper functions around the vehicle simulation: inertia estimate, body
 * corners, nearest vehicle, outline area, user abort and friction in the old phase table. Several
 * of them work on globals such as g_Cars, g_nCars, g_bUserAbort and g_dDefMue, so a test sets
 * these up before the call. The event pump, the main window flag and the default friction are put
 * back by the tests that change them, since later tests share them.
 */
#include "program/model/vehicle/SimHelpers.h"
#include "program/model/manoeuvres/LegacyPhaseTable.h"
#include "program/core/ProgramState.h"
#include "tests/program/model/vehicle/CarTestSupport.h"

#include <cmath>
#include <cstring>

namespace {

using SimHelpers = CarTest;

TEST(EstimateInertia, CarAndTruck)
{
    double roll, pitch, yaw;
    EstimateInertia(0, 1200, 2.6, 4.5, 1.8, &roll, &pitch, &yaw);
    EXPECT_NEAR(yaw, 1781.7, 0.05);
    EXPECT_DOUBLE_EQ(pitch, yaw);
    // For the car, roll is 0.3 of the yaw value: 0.3 x 1781.7 = 534.5.
    EXPECT_NEAR(roll, 534.5, 0.05);
    // The truck values are those of a solid box: roll 10000 x (2.5² + 2.5²) / 12 = 10416.7, pitch
    // 10000 x (10² + 2.5²) / 12 = 88541.7. The 6.0 does not enter into them.
    EstimateInertia(1, 10000, 6.0, 10.0, 2.5, &roll, &pitch, &yaw);
    EXPECT_NEAR(roll, 10416.7, 0.05);
    EXPECT_NEAR(pitch, 88541.7, 0.05);
    EXPECT_DOUBLE_EQ(yaw, pitch);
}

TEST_F(SimHelpers, BodyCornersOfAVehicleInUse)
{
    g_nCars = 1;
    CCar& car = g_Cars[0];
    // The front lies at wheel 1.0 + overhang 1.0 = 2, the rear at 2 - 4 = -2, and the sides at ±1.
    car.m_dWheelX[0] = 1.0;
    car.m_dFrontOverhang = 1.0;
    car.m_dLength = 4.0;
    car.m_dWidth = 2.0;
    const double pos[2] = {10, 20};
    float out[10];
    ASSERT_TRUE(CalcCarBodyCorners(0, pos, 3.14159265358979323846 / 2, out));
    // Rear right (-2, -1) turned by 90 degrees is (1, -2).
    EXPECT_NEAR(out[0], 11.0f, 1e-5);
    EXPECT_NEAR(out[1], 18.0f, 1e-5);
    // Front left (2, 1) is (-1, 2).
    EXPECT_NEAR(out[4], 9.0f, 1e-5);
    EXPECT_NEAR(out[5], 22.0f, 1e-5);
    EXPECT_EQ(out[8], 10.0f);

    float untouched[10] = {7};
    // Index 1 is the first slot not in use when g_nCars is 1. 40000 would turn negative in a
    // signed 16-bit integer. Both must be refused without writing to the output.
    EXPECT_FALSE(CalcCarBodyCorners(1, pos, 0, untouched));
    EXPECT_FALSE(CalcCarBodyCorners(40000, pos, 0, untouched));
    EXPECT_EQ(untouched[0], 7.0f);
}

TEST_F(SimHelpers, NearestCar)
{
    // Starts at 5 so that the -1 for "no vehicle" has to come from the call.
    int index = 5;
    float distance = 0;
    FindNearestCar({0, 0}, &index, &distance);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(distance, 1e30f);

    // The distances are 10, 5 and 5; on the tie the lower index wins.
    g_nCars = 3;
    g_Cars[0].GetDynParams().SetPos(10, 0, 0);
    g_Cars[1].GetDynParams().SetPos(3, 4, 0);
    g_Cars[2].GetDynParams().SetPos(-3, -4, 0);
    FindNearestCar({0, 0}, &index, &distance);
    EXPECT_EQ(index, 1);
    EXPECT_FLOAT_EQ(distance, 5.0f);
}

TEST(OutlineArea, EmptyAndSquare)
{
    util::PodVector<Tensa::Vector2f> points;
    EXPECT_EQ(OutlineArea(points), 0.0f);
    // These corners run clockwise and the first is not repeated at the end, yet the area is a
    // positive 3 x 2 = 6.
    for (Tensa::Vector2f p :
         {Tensa::Vector2f(0, 0), Tensa::Vector2f(0, 2), Tensa::Vector2f(3, 2), Tensa::Vector2f(3, 0)})
        points.PushBack(p);
    EXPECT_FLOAT_EQ(OutlineArea(points), 6.0f);
}

// aborts is the expected return value, userAbort the expected g_bUserAbort. They differ for a
// mouse button, which aborts without setting the flag; Escape does both.
struct AbortCase {
    fw::PendingEvent::Kind kind;
    int32_t key;
    bool aborts;
    int32_t userAbort;
};

TEST(CheckUserAbort, MouseButtonsAndEscape)
{
    const AbortCase cases[] = {
        {fw::PendingEvent::MouseDown, 0x01, true, 0}, {fw::PendingEvent::MouseDown, 0x02, true, 0},
        {fw::PendingEvent::KeyDown, 27, true, 1},     {fw::PendingEvent::KeyDown, 'A', false, 0},
        {fw::PendingEvent::Other, 0, false, 0},
    };
    for (const AbortCase& c : cases) {
        fw::ScriptedEventPump pump;
        fw::SetEventPump(&pump);
        g_bUserAbort = 0;
        pump.queue.push_back({c.kind, c.key});
        EXPECT_EQ(CheckUserAbort(), c.aborts) << c.key;
        EXPECT_EQ(g_bUserAbort, c.userAbort);
        // The event is dispatched even when it causes the abort.
        EXPECT_EQ(pump.dispatched, 1);
        // The pump is a local of this pass, so its pointer must be withdrawn before it goes out of
        // scope.
        fw::SetEventPump(nullptr);
    }
    EXPECT_FALSE(CheckUserAbort());

    fw::ScriptedEventPump pump;
    fw::SetEventPump(&pump);
    pump.queue.push_back({fw::PendingEvent::Other, 0});
    // Without a main window even an event that is otherwise ignored ends in an abort.
    SetHasMainWindow(false);
    EXPECT_TRUE(CheckUserAbort());
    SetHasMainWindow(true);
    fw::SetEventPump(nullptr);
}

void SetRecord(OldPhaseRecord& r, int16_t type, double value)
{
    r = OldPhaseRecord();
    r.type = type;
    for (double& v : r.values) v = value;
}

TEST(ApplyOldPhaseFriction, ScalesBrakingByFrictionWithinEachRecord)
{
    const double savedMue = g_dDefMue;
    g_dDefMue = 0.8;
    ClearOldPhaseTable();
    SetRecord(g_OldPhaseTable[0], 10, 50.0); // before any friction phase: default friction
    // Type 20 sets the friction for the records after it: record 0 still gets 50 x 0.8 = 40,
    // record 2 gets 40 x 0.5 = 20.
    SetRecord(g_OldPhaseTable[1], 20, 0.5);
    SetRecord(g_OldPhaseTable[2], 12, 40.0);
    // Must follow SetRecord, which resets the whole record.
    g_OldPhaseTable[2].i = 1234;
    ApplyOldPhaseFriction();
    EXPECT_DOUBLE_EQ(g_OldPhaseTable[0].values[0], 40.0);
    EXPECT_DOUBLE_EQ(g_OldPhaseTable[2].values[kOldPhaseValues - 1], 20.0);
    // The ints after the values and the next record stay as they were.
    EXPECT_EQ(g_OldPhaseTable[2].i, 1234);
    EXPECT_EQ(g_OldPhaseTable[3].values[0], 0.0);
    g_dDefMue = savedMue;
}

} // namespace
