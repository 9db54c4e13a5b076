/*
 * Checks the rules for rows of the simulation tables: looking up a value between or beyond rows,
 * and filling in the wheel columns of a record from one input figure. A record lists the time,
 * then the input, then one item per wheel, so wheel i is item 2 + i. The update functions find the
 * vehicle by index and overwrite the wheel items in place.
 */
#include "tests/program/model/manoeuvres/ManoeuvreTestSupport.h"

#include <cmath>
#include <numbers>

namespace {

using SimTables = ManoeuvreTest;

TEST_F(SimTables, LookupExtrapolatesAndOneRowCoversItsTime)
{
    CSimTableData table;
    CSimSteeringData row;
    row.m_Values = {0.0};
    table.InsertSteeringRow(row);
    // The rows cover times up to that of the last row, without tolerance. A lookup beyond a single
    // row still returns its values unchanged.
    EXPECT_TRUE(CSimTableData::RowsCover(table.m_Steering, 0.0));
    EXPECT_FALSE(CSimTableData::RowsCover(table.m_Steering, 1e-9));
    EXPECT_EQ(table.GetSteeringAt(5.0).m_Values[0], 0.0);
    row.m_dTime = 1.0;
    row.m_Values = {1.0};
    table.InsertSteeringRow(row);
    const CSimSteeringData beyond = table.GetSteeringAt(2.0);
    EXPECT_DOUBLE_EQ(beyond.m_dTime, 2.0);
    // Two rows, 0 at time 0 and 1 at time 1, define a line that is continued on both sides: 2.0 at
    // time 2 and -1.0 at time -1.
    EXPECT_DOUBLE_EQ(beyond.m_Values[0], 2.0);
    EXPECT_DOUBLE_EQ(table.GetSteeringAt(-1.0).m_Values[0], -1.0);
}

TEST_F(SimTables, SteeringAnglesFromTheSteeringWheel)
{
    CCar& car = LoadedCar();
    car.m_dSteeringRatio = 16.0;
    // 160° at the steering wheel and a ratio of 16 give 10° at the road wheels. The nines are
    // there to be overwritten.
    SimTableRecordItems record{4, {0.5, 160.0, 9, 9, 9, 9}};
    CSimSteeringData::UpdateRecordAngles(record, 0);
    // 10° at the road wheels, the inner (left) one steered more by the geometry.
    const double a = 10.0 * std::numbers::pi / 180;
    EXPECT_NEAR(record.items[3], 10.0, 1e-9);
    // About 11.06°.
    EXPECT_NEAR(record.items[2], std::atan(2.7 / (2.7 / std::tan(a) - 1.5)) * 180 / std::numbers::pi, 1e-9);
    EXPECT_EQ(record.items[4], 0.0);
    EXPECT_EQ(record.items[5], 0.0);
    EXPECT_EQ(record.items[0], 0.5);

    // A trailer is not corrected; a ratio of 0.1 or less counts as 0.1.
    car.m_nType = 5;
    car.m_dSteeringRatio = 0.0;
    record = {2, {0.0, 1.0, 0, 0}};
    CSimSteeringData::UpdateRecordAngles(record, 0);
    // 1° divided by the smallest ratio, 0.1, is 10°, and both wheels get it.
    EXPECT_NEAR(record.items[2], 10.0, 1e-9);
    EXPECT_NEAR(record.items[3], 10.0, 1e-9);

    // No item 1, or an unknown vehicle: nothing changes.
    record = {2, {3.0}};
    CSimSteeringData::UpdateRecordAngles(record, 0);
    EXPECT_EQ(record.items, std::vector<double>{3.0});
    record = {2, {0.0, 1.0, 4, 4}};
    CSimSteeringData::UpdateRecordAngles(record, 5);
    EXPECT_EQ(record.items[2], 4.0);
}

TEST_F(SimTables, BrakingLevelsFromTheAcceleration)
{
    CCar& car = LoadedCar();
    SimTableRecordItems record{4, {0.0, 2.0, 9, 9, 9, 9}};
    CSimBrakingData::UpdateRecordLevels(record, 0);
    for (int i = 2; i < 6; ++i) EXPECT_DOUBLE_EQ(record.items[i], 2.0 / 9.81 * 100);
    // Without a centre-of-gravity height braking is even too.
    record.items[1] = -4.0;
    // Levels keep the sign of the acceleration, so braking levels are negative here.
    CSimBrakingData::UpdateRecordLevels(record, 0);
    EXPECT_DOUBLE_EQ(record.items[4], -4.0 / 9.81 * 100);

    car.m_dCogHeight = 0.55;
    car.m_AxleData.cogHeight = 0.55;
    car.InitBrakeForceDist();
    record.items[1] = -5.0;
    CSimBrakingData::UpdateRecordLevels(record, 0);
    EXPECT_LT(record.items[2], record.items[4]); // the front wheels brake harder
    EXPECT_EQ(record.items[2], record.items[3]);
    CNewSeq50 check;
    check.type = SeqType::Braking;
    // Phases hold braking levels as positive numbers, hence the change of sign.
    for (int i = 0; i < 4; ++i) check.values[i] = -record.items[2 + i];
    EXPECT_NEAR(car.GetSeqBrakingAccIntensity(check), -5.0, 0.001);

    // Wheels beyond the tenth get no level from the iteration.
    SimTableRecordItems wide{12, std::vector<double>(14, 9.0)};
    wide.items[1] = -5.0;
    car.m_nWheels = 12;
    CSimBrakingData::UpdateRecordLevels(wide, 0);
    // Items 12 and 13 are the eleventh and twelfth wheel; item 11, the tenth, still gets a level.
    EXPECT_EQ(wide.items[12], 0.0);
    EXPECT_EQ(wide.items[13], 0.0);
    EXPECT_LT(wide.items[11], 0.0);
}

} // namespace
