/*
 * Tests editing of the steering kinematics, first the rule for which axle rows are shown and
 * enabled, then the session that edits vehicles through a copy. Start takes up a vehicle, changes
 * go into Copy, and Ok or SwitchTo writes them to the car; dropping the session discards what is
 * still in the copy.
 */
#include "program/model/kinematics/SteerKinEdit.h"

#include "tests/program/model/vehicle/CarTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A row is shown once the vehicle has both wheels of that axle: 6 wheels show three rows, 1 wheel
// none. Enabling ignores the wheel count; it follows the switch, with row 0 enabled only for a
// trailer.
TEST(SteerKinRows, ShownByWheelsEnabledBySwitch)
{
    struct Case {
        const char* name;
        int wheels;
        bool trailer, on;
        bool shown[5], enabled[5];
    } cases[] = {
        {"two-axle car, switch on", 4, false, true, {1, 1, 0, 0, 0}, {0, 1, 1, 1, 1}},
        {"two-axle car, switch off", 4, false, false, {1, 1, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {"trailer, switch on", 4, true, true, {1, 1, 0, 0, 0}, {1, 1, 1, 1, 1}},
        {"trailer, switch off", 4, true, false, {1, 1, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {"five axles", 10, false, true, {1, 1, 1, 1, 1}, {0, 1, 1, 1, 1}},
        {"three axles", 6, false, true, {1, 1, 1, 0, 0}, {0, 1, 1, 1, 1}},
        {"single wheel", 1, false, true, {0, 0, 0, 0, 0}, {0, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = SteerKinRows(c.wheels, c.trailer, c.on);
        for (int r = 0; r < 5; ++r) {
            EXPECT_EQ(rows[r].shown, c.shown[r]) << r;
            EXPECT_EQ(rows[r].enabled, c.enabled[r]) << r;
        }
    }
}

class SteerKinSessionTest : public CarTest {};

TEST_F(SteerKinSessionTest, KneeInDegreesAndFurtherAxlesKept)
{
    g_nCars = 1;
    // Knee 7 and curve entry 14 belong to an axle beyond the five editable rows. They are set
    // first so that Ok can be seen to leave them alone.
    g_Cars[0].m_dSteerKnee[7] = 0.3;
    g_Cars[0].m_dSteerCurveA[14] = 0.5;
    SteerKinSession s;
    ASSERT_TRUE(s.Start());
    // Row 1 fills curve entries 2 and 3, two per axle. The knee is entered as 10 degrees and kept
    // in radians, about 0.1745.
    PutRow(s.Copy(), 1, {10, 0.5, 0.4, 0.6, 0.3});
    s.Copy().on = 1;
    s.Ok();
    const CCar& car = g_Cars[0];
    EXPECT_EQ(car.m_dSteerKnee[1], 10 / 57.29577951308232);
    EXPECT_EQ(car.m_dSteerCurveA[2], 0.5);
    EXPECT_EQ(car.m_dSteerCurveA[3], 0.4);
    EXPECT_EQ(car.m_dSteerCurveB[2], 0.6);
    EXPECT_EQ(car.m_dSteerCurveB[3], 0.3);
    EXPECT_EQ(car.m_bSteeredAxles, 1);
    EXPECT_EQ(car.m_dSteerKnee[7], 0.3);
    EXPECT_EQ(car.m_dSteerCurveA[14], 0.5);
    EXPECT_NEAR(RowOf(SteerKinCopy::Of(car), 1).kneeDeg, 10, 1e-12);
    // a value that is no number changes nothing
    PutRow(s.Copy(), 1, {NAN, 0.5, 0.4, 0.6, 0.3});
    EXPECT_EQ(s.Copy().knee[1], 10 / 57.29577951308232);
}

TEST_F(SteerKinSessionTest, CancelKeepsTheVehiclesLeft)
{
    g_nCars = 2;
    SteerKinSession s;
    ASSERT_TRUE(s.Start());
    // Leaving a vehicle through SwitchTo writes its copy back, so 0.7 is in car 0 for good. The
    // 0.9 for car 1 exists only in the copy, as no switch or Ok follows it.
    s.Copy().inner[0] = 0.7;
    s.SwitchTo(1);
    EXPECT_EQ(s.Vehicle(), 1);
    s.Copy().inner[0] = 0.9;
    // Cancel: the session is dropped
    EXPECT_EQ(g_Cars[0].m_dSteerCurveA[0], 0.7);
    EXPECT_EQ(g_Cars[1].m_dSteerCurveA[0], 0);
    // a vehicle that is not there is never written
    s.SwitchTo(5);
    // Index 5 is outside the two vehicles of g_nCars, so the switch is refused and the session
    // stays on car 1.
    EXPECT_EQ(s.Vehicle(), 1);
    EXPECT_EQ(g_Cars[5].m_dSteerCurveA[0], 0);
}

TEST_F(SteerKinSessionTest, NoVehicleNoSession)
{
    g_nCars = 0;
    SteerKinSession s;
    EXPECT_FALSE(s.Start());
}

} // namespace
