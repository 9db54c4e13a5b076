/*
 * Follows simulation tables from single rows to their use by a vehicle. Rows are combined value by
 * value, inserted in order of time and interpolated between neighbours. UseSimTableSettings then
 * looks up the rows for the vehicle's m_dLocalTime and writes them to m_Sim.steer and m_Sim.level.
 * Steering and braking have separate time ranges, and outside its range a table leaves the current
 * settings alone.
 */
#include "tests/program/model/vehicle/HistoryTestSupport.h"
#include "program/model/vehicle/CarDynamics.h"

#include <vector>

namespace {

// The angle of 9.0 is a marker: the tests use it to see whether an operation on the rows touches
// or carries over this extra field.
CSimSteeringData Steering(double t, std::vector<double> values)
{
    CSimSteeringData row;
    row.m_dTime = t;
    row.m_Values = std::move(values);
    row.m_dSteeringWheelAngle = 9.0;
    return row;
}

CSimBrakingData Braking(double t, std::vector<double> values)
{
    CSimBrakingData row;
    row.m_dTime = t;
    row.m_Values = std::move(values);
    return row;
}

TEST(SimBaseData, ArithmeticRunsOverTheShorterRow)
{
    const CSimBaseData a(2.0, {1, 2, 3, 4});
    const CSimBaseData b(0.5, {1, 1, 1, 1, 1, 1});
    // The time is subtracted like the values, 2.0 - 0.5 = 1.5, and the two surplus values of b are
    // dropped.
    const CSimBaseData d = a.Difference(b);
    EXPECT_EQ(d.m_dTime, 1.5);
    EXPECT_EQ(d.m_Values, (std::vector<double>{0, 1, 2, 3}));
    // Called on the longer row this time: the result still has four values.
    const CSimBaseData s = b.Sum(a);
    EXPECT_EQ(s.m_dTime, 2.5);
    EXPECT_EQ(s.m_Values, (std::vector<double>{2, 3, 4, 5}));
    const CSimBaseData z = b.Scale(0.0);
    EXPECT_EQ(z.m_dTime, 0.0);
    EXPECT_EQ(z.m_Values, std::vector<double>(6, 0.0));
    CSimSteeringData row = Steering(1.0, {0, 0, 0, 0, 0, 0});
    // Assign replaces time and values, shrinking the row from six to four, but leaves the
    // steering-wheel angle.
    row.Assign(a);
    EXPECT_EQ(row.m_Values.size(), 4u);
    EXPECT_EQ(row.m_dTime, 2.0);
    EXPECT_EQ(row.m_dSteeringWheelAngle, 9.0);
}

TEST(SimTableData, RowsGoInByTimeAndInterpolate)
{
    CSimTableData table;
    EXPECT_FALSE(CSimTableData::RowsCover(table.m_Steering, 0.0));
    // An empty table returns a default row, whose time is 0 and not the 1.0 asked for.
    const CSimSteeringData none = table.GetSteeringAt(1.0);
    EXPECT_EQ(none.m_dTime, 0.0);
    EXPECT_TRUE(none.m_Values.empty());

    // Inserted out of order on purpose; the third row shares its time with the first.
    table.InsertSteeringRow(Steering(1.0, {0.4, -0.8}));
    table.InsertSteeringRow(Steering(0.0, {0.0, 0.0}));
    table.InsertSteeringRow(Steering(1.0, {0.5, 0.5}));
    ASSERT_EQ(table.m_Steering.size(), 3u);
    EXPECT_EQ(table.m_Steering[0].m_dTime, 0.0);
    EXPECT_EQ(table.m_Steering[2].m_Values[0], 0.5); // after the row of the same time

    // A quarter of the way from the first row to the second; the steering-wheel angle is no part of it.
    const CSimSteeringData q = table.GetSteeringAt(0.25);
    EXPECT_DOUBLE_EQ(q.m_dTime, 0.25);
    EXPECT_DOUBLE_EQ(q.m_Values[0], 0.1);
    EXPECT_DOUBLE_EQ(q.m_Values[1], -0.2);
    EXPECT_EQ(q.m_dSteeringWheelAngle, 0.0);

    // Two rows of one time: the span is 1e-4 s, so 0.5e-4 s later is halfway.
    const CSimSteeringData h = table.GetSteeringAt(1.00005);
    // Halfway between the two rows of time 1.0: 0.4 + 0.5 x 0.1 = 0.45 and -0.8 + 0.5 x 1.3 =
    // -0.15. Dividing by so short a span magnifies rounding in the time, hence the tolerance.
    EXPECT_NEAR(h.m_Values[0], 0.45, 1e-9);
    EXPECT_NEAR(h.m_Values[1], -0.15, 1e-9);

    // The time of the last row still counts as covered.
    EXPECT_TRUE(CSimTableData::RowsCover(table.m_Steering, 1.0));
    EXPECT_FALSE(CSimTableData::RowsCover(table.m_Steering, 1.01));
    EXPECT_FALSE(CSimTableData::RowsCover(table.m_Steering, -0.01));
}

using SimTablePlayback = HistoryTest;

TEST_F(SimTablePlayback, AppliesTablesOnlyInsideTheirRange)
{
    CCar& car = g_Cars[0];
    car.m_nWheels = 4;
    for (int i = 0; i < 4; ++i) {
        // Preset values that the tables do not produce at the times used, so an untouched wheel
        // can be told from a written one.
        car.m_Sim.steer[i] = 0.3;
        car.m_Sim.level[i] = -0.2;
    }
    CSimTableData& table = car.GetSimTable();
    // Steering covers 0 to 1 s and braking 2 to 3 s, so at no time do both apply.
    table.InsertSteeringRow(Steering(0.0, {0.0, 0.0}));
    table.InsertSteeringRow(Steering(1.0, {0.2, 0.4}));
    table.InsertBrakingRow(Braking(2.0, {-1, -1, -1, -1, -1, -1}));
    table.InsertBrakingRow(Braking(3.0, {0, 0, 0, 0, 0, 0}));

    car.m_dLocalTime = 0.25;
    car.UseSimTableSettings();
    // A quarter of the way: 0.25 x 0.2 = 0.05 and 0.25 x 0.4 = 0.1.
    EXPECT_DOUBLE_EQ(car.m_Sim.steer[0], 0.05);
    EXPECT_DOUBLE_EQ(car.m_Sim.steer[1], 0.1);
    // Rows of two values change only the first two wheels.
    EXPECT_EQ(car.m_Sim.steer[2], 0.3);
    EXPECT_EQ(car.m_Sim.level[0], -0.2);

    car.m_dLocalTime = 2.5;
    car.UseSimTableSettings();
    // Past the steering range the wheel keeps the last angle applied; it does not go on to the
    // final row's 0.4.
    EXPECT_EQ(car.m_Sim.steer[1], 0.1);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(car.m_Sim.level[i], -0.5);
    // Only the vehicle's wheels take values.
    EXPECT_EQ(car.m_Sim.level[4], 0.0);

    car.m_dLocalTime = 3.5;
    // Differs from the -0.5 of the step before and from the last row's 0, so either one being
    // written would show.
    car.m_Sim.level[0] = -0.9;
    car.UseSimTableSettings();
    EXPECT_EQ(car.m_Sim.level[0], -0.9);
}

} // namespace
