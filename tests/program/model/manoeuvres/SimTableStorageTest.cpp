/*
 * Checks how the vehicles' steering and braking tables are stored, refused when damaged, looked up
 * by time and turned into wheel values. The small byte builders spell out a chunk by hand, so the
 * expected layout does not depend on the writer under test. Read() passes such bytes through a
 * real file to ReadSimTables, which fills the tables of the global vehicles and returns 1 or 0.
 * The last two tests need no file: they hand a record of time, driving value and wheel items to
 * the update functions and check the items in place.
 */
#include "tests/program/model/manoeuvres/ManoeuvreTestSupport.h"
#include "tests/support/Bytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include "program/model/manoeuvres/SimTableStorage.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"

#include <bit>
#include <cmath>
#include <numbers>

namespace {

using test_support::Le32;

// Low byte first. A negative count keeps its two's complement bits: -1 becomes FF FF.
std::string Le16(int v)
{
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

// Shifting the bit pattern gives the low byte first whatever the byte order of the machine.
std::string LeDouble(double v)
{
    std::string s(8, '\0');
    const uint64_t u = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) s[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    return s;
}

// One stored row: the driving value stands before the time, then a 32-bit count and the values.
// The count is taken from the vector, so rows with a false count have to be put together by hand.
std::string Row(double drivingValue, double time, std::vector<double> values)
{
    std::string s = LeDouble(drivingValue) + LeDouble(time) + Le32(static_cast<int32_t>(values.size()));
    for (const double v : values) s += LeDouble(v);
    return s;
}

class SimTables : public ManoeuvreTest {
protected:
    int Read(const std::string& bytes)
    {
        test_support::WriteFile(dir.Path("in.bin"), bytes);
        Zeichna::CBinInputFile in;
        EXPECT_TRUE(in.Open(dir.Wide("in.bin")));
        return ReadSimTables(in);
    }
    test_support::TempFolder dir;
};

TEST_F(SimTables, ChunkRoundTripsInStoredOrder)
{
    g_nCars = 2;
    CSimSteeringData s;
    s.m_dTime = 0.5;
    s.m_Values = {0.1, 0.2};
    s.m_dSteeringWheelAngle = 2.0;
    g_Cars[1].GetSimTable().m_Steering.push_back(s);
    CSimBrakingData b;
    b.m_dTime = 1.0;
    b.m_Values = {-0.5, -0.5, -0.3, -0.3};
    b.m_dAcceleration = -0.06;
    g_Cars[1].GetSimTable().m_Braking.push_back(b);
    b.m_dTime = 0.0; // rows read keep their stored order
    g_Cars[1].GetSimTable().m_Braking.push_back(b);
    {
        Zeichna::CBinOutputFile out;
        ASSERT_TRUE(out.Open(dir.Wide("out.bin")));
        WriteSimTables(out);
        out.Close();
    }
    const std::string bytes = test_support::ReadFile(dir.Path("out.bin"));
    // Vehicle count, then for each vehicle its steering rows and its braking rows, each list
    // behind its own count. Vehicle 0 has only two zero counts. In bytes: 2 + 8 + (4 + 36) + (4 +
    // 2 * 52) = 158.
    const std::string expected = Le16(2) + Le32(0) + Le32(0) + Le32(1) + Row(2.0, 0.5, {0.1, 0.2}) + Le32(2) +
                                 Row(-0.06, 1.0, {-0.5, -0.5, -0.3, -0.3}) + Row(-0.06, 0.0, {-0.5, -0.5, -0.3, -0.3});
    EXPECT_EQ(bytes, expected);

    // Clears the tables that were written, so that what is found after the read can only come from
    // the file.
    for (CCar& car : g_Cars) car.GetSimTable() = CSimTableData();
    g_Cars[0].GetSimTable().m_Steering.push_back(s); // emptied by the read
    ASSERT_EQ(Read(bytes), 1);
    EXPECT_TRUE(g_Cars[0].GetSimTable().m_Steering.empty());
    const CSimTableData& t = g_Cars[1].GetSimTable();
    ASSERT_EQ(t.m_Steering.size(), 1u);
    EXPECT_EQ(t.m_Steering[0].m_dSteeringWheelAngle, 2.0);
    EXPECT_EQ(t.m_Steering[0].m_Values, (std::vector<double>{0.1, 0.2}));
    ASSERT_EQ(t.m_Braking.size(), 2u);
    EXPECT_EQ(t.m_Braking[0].m_dTime, 1.0);
    EXPECT_EQ(t.m_Braking[1].m_dTime, 0.0);
    EXPECT_EQ(t.m_Braking[1].m_dAcceleration, -0.06);
}

TEST_F(SimTables, RefusesDamagedChunks)
{
    g_nCars = 1;
    struct Case {
        const char* name;
        std::string bytes;
    };
    // With one vehicle in use each case breaks one rule. "values beyond the file" announces 100
    // values, 800 bytes, where 12 bytes follow. In "braking rows missing" the steering row is
    // complete and the file ends where the braking count is due.
    const Case cases[] = {
        {"empty", ""},
        {"more vehicles than in use", Le16(2) + Le32(0) + Le32(0) + Le32(0) + Le32(0)},
        {"negative vehicle count", Le16(-1)},
        {"negative row count", Le16(1) + Le32(-1) + Le32(0)},
        {"rows beyond the file", Le16(1) + Le32(5) + Row(0, 0, {}) + Le32(0)},
        {"values beyond the file", Le16(1) + Le32(1) + LeDouble(0) + LeDouble(0) + Le32(100) + LeDouble(1) + Le32(0)},
        {"negative value count", Le16(1) + Le32(1) + LeDouble(0) + LeDouble(0) + Le32(-3) + Le32(0)},
        {"braking rows missing", Le16(1) + Le32(1) + Row(0, 0, {1.0})},
    };
    // A marker row: it must still be there after a refused read.
    CSimBrakingData kept;
    kept.m_dTime = 7.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_Cars[0].GetSimTable() = CSimTableData();
        g_Cars[0].GetSimTable().m_Braking.push_back(kept);
        EXPECT_EQ(Read(c.bytes), 0);
        ASSERT_EQ(g_Cars[0].GetSimTable().m_Braking.size(), 1u);
        EXPECT_EQ(g_Cars[0].GetSimTable().m_Braking[0].m_dTime, 7.0);
        // Matters most for the last case, where a good steering row was read before the fault:
        // nothing may be stored until the whole chunk has proved readable.
        EXPECT_TRUE(g_Cars[0].GetSimTable().m_Steering.empty());
    }
}

// A single row covers its own time only, yet a lookup elsewhere still returns its value. With rows
// (0 s, 0) and (1 s, 1) the line through them is continued on both sides: 2 at 2 s and -1 at -1 s.
TEST_F(SimTables, LookupExtrapolatesAndOneRowCoversItsTime)
{
    CSimTableData table;
    CSimSteeringData row;
    row.m_Values = {0.0};
    table.InsertSteeringRow(row);
    EXPECT_TRUE(CSimTableData::RowsCover(table.m_Steering, 0.0));
    EXPECT_FALSE(CSimTableData::RowsCover(table.m_Steering, 1e-9));
    EXPECT_EQ(table.GetSteeringAt(5.0).m_Values[0], 0.0);
    row.m_dTime = 1.0;
    row.m_Values = {1.0};
    table.InsertSteeringRow(row);
    const CSimSteeringData beyond = table.GetSteeringAt(2.0);
    EXPECT_DOUBLE_EQ(beyond.m_dTime, 2.0);
    EXPECT_DOUBLE_EQ(beyond.m_Values[0], 2.0);
    EXPECT_DOUBLE_EQ(table.GetSteeringAt(-1.0).m_Values[0], -1.0);
}

TEST_F(SimTables, SteeringAnglesFromTheSteeringWheel)
{
    CCar& car = LoadedCar();
    car.m_dSteeringRatio = 16.0;
    // Item 0 is the time, item 1 the steering wheel angle in degrees, and the wheels start at item
    // 2. The nines show which items are overwritten. 160 / 16 gives 10° for item 3, and the
    // formula gives about 11.06° for item 2.
    SimTableRecordItems record{4, {0.5, 160.0, 9, 9, 9, 9}};
    CSimSteeringData::UpdateRecordAngles(record, 0);
    // 10° at the road wheels, the inner (left) one steered more by the geometry.
    const double a = 10.0 * std::numbers::pi / 180;
    EXPECT_NEAR(record.items[3], 10.0, 1e-9);
    EXPECT_NEAR(record.items[2], std::atan(2.7 / (2.7 / std::tan(a) - 1.5)) * 180 / std::numbers::pi, 1e-9);
    EXPECT_EQ(record.items[4], 0.0);
    EXPECT_EQ(record.items[5], 0.0);
    EXPECT_EQ(record.items[0], 0.5);

    // A trailer is not corrected; a ratio of 0.1 or less counts as 0.1.
    car.m_nType = 5;
    car.m_dSteeringRatio = 0.0;
    record = {2, {0.0, 1.0, 0, 0}};
    CSimSteeringData::UpdateRecordAngles(record, 0);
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
    // Without a load shift each wheel gets the same share of g in percent: 2 / 9.81 * 100 is about
    // 20.4.
    for (int i = 2; i < 6; ++i) EXPECT_DOUBLE_EQ(record.items[i], 2.0 / 9.81 * 100);
    // Without a centre-of-gravity height braking is even too.
    record.items[1] = -4.0;
    CSimBrakingData::UpdateRecordLevels(record, 0);
    EXPECT_DOUBLE_EQ(record.items[4], -4.0 / 9.81 * 100);

    car.m_dCogHeight = 0.55;
    car.m_AxleData.cogHeight = 0.55;
    // Runs after both heights are set and before the levels are asked for.
    car.InitBrakeForceDist();
    record.items[1] = -5.0;
    CSimBrakingData::UpdateRecordLevels(record, 0);
    // Levels carry the sign of the acceleration, so the smaller number is the stronger braking.
    EXPECT_LT(record.items[2], record.items[4]); // the front wheels brake harder
    EXPECT_EQ(record.items[2], record.items[3]);
    // The way back: the levels, made positive, must give the -5 m/s² they came from.
    CNewSeq50 check;
    check.type = SeqType::Braking;
    for (int i = 0; i < 4; ++i) check.values[i] = -record.items[2 + i];
    EXPECT_NEAR(car.GetSeqBrakingAccIntensity(check), -5.0, 0.001);

    // Wheels beyond the tenth get no level from the iteration.
    SimTableRecordItems wide{12, std::vector<double>(14, 9.0)};
    // Wheel n is item n + 1, so items 12 and 13 are wheels 11 and 12. They change from 9 to 0,
    // which shows that they are written and not skipped.
    wide.items[1] = -5.0;
    car.m_nWheels = 12;
    CSimBrakingData::UpdateRecordLevels(wide, 0);
    EXPECT_EQ(wide.items[12], 0.0);
    EXPECT_EQ(wide.items[13], 0.0);
    EXPECT_LT(wide.items[11], 0.0);
}

} // namespace
