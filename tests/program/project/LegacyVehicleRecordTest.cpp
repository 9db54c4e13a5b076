/*
 * Writes and reads the binary vehicle record of older project files and checks its length for
 * several versions, a full round trip, a hand-built old record and damaged input. The length
 * depends on the version through the number of wheel slots and other array sizes, and RecordBytes
 * works it out independently of the code under test. Byte positions used for patching and for the
 * hand-built record are derived from that same layout. Return value 0 stands for success and 2 for
 * a refused record, which has to leave the vehicle untouched.
 */
#include "program/project/LegacyVehicleRecord.h"
#include "program/model/vehicle/CarDynamics.h"

#include "tests/program/app/AppTestSupport.h"
#include "tests/support/Bytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"

#include <cmath>
#include <limits>
#include <string>

namespace {

using test_support::LeDouble;

constexpr int32_t kCurrent = 0x13131442;

// The record's length from the field table: n wheel slots, s reordered
// stiffness and damping entries, m slip angles, t track widths, d distances.
uint64_t RecordBytes(int n, int s, int m, int t, int d)
{
    // The fixed head has 66 bytes. With 40 wheel slots, 40 reordered entries, 10 slip angles, 20
    // widths and 20 distances the parts add up to 66 + 25261 + 2137 + 1353 + 393 = 29210 bytes.
    // For 6, 6, 6, 3 and 2 they give 6050.
    const uint64_t head = 2 + 1 + 4 + 30 + 13 + 2 + 4 + 10;
    const uint64_t tag2 = 1 + 1 + 1 + 2 + 4 + 2 + 4 + 4 + 4 + 8 * (114 + 76 * n) + 2 + 2 + 2;
    const uint64_t tag3 = 1 + 8 * (27 + 6 * n);
    const uint64_t tag4 = 1 + 8 * (2 * s + m + t + d + 39);
    const uint64_t tag5 = 1 + 2 + 8 * 22 * 2 + 22 + 8 * 2;
    return head + tag2 + tag3 + tag4 + tag5;
}

class LegacyVehicleRecord : public AppTest {
protected:
    // Writes one vehicle to a file and returns its bytes. The inner block closes and destroys the
    // output file before the content is read back.
    std::string Write(CCar& car, int32_t version)
    {
        {
            Zeichna::CBinOutputFile out;
            EXPECT_TRUE(out.Open(folder.Wide("car.pro")));
            EXPECT_EQ(WriteLegacyVehicleRecord(out, car, 0, version), 0);
            out.Close();
        }
        return folder.Read("car.pro");
    }
    // The slot count is passed separately from the version so that a pair that does not belong
    // together can be tried. left, if given, receives the number of unread bytes.
    int Read(const std::string& bytes, CCar& car, int32_t version, int n, uint64_t* left = nullptr)
    {
        folder.Write("in.pro", bytes);
        Zeichna::CBinInputFile in;
        EXPECT_TRUE(in.Open(folder.Wide("in.pro")));
        const int result = ReadLegacyVehicleRecord(in, car, 0, version, n);
        if (left) *left = in.GetRemaining();
        return result;
    }
    test_support::TempFolder folder;
};

TEST_F(LegacyVehicleRecord, LengthFollowsTheVersion)
{
    struct Case {
        int32_t version;
        uint64_t bytes;
    };
    // The second version already has 40 wheel slots but still only 10 reordered stiffness and
    // damping entries, so the two counts cannot be derived from each other.
    const Case cases[] = {
        {kCurrent, RecordBytes(40, 40, 10, 20, 20)},
        {0x131313f7, RecordBytes(40, 10, 10, 20, 20)},
        {0x131313a7, RecordBytes(10, 10, 10, 5, 4)},
        {0x13131390, RecordBytes(6, 6, 6, 3, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // The written file, the table formula and the library's own length function must all
        // agree.
        EXPECT_EQ(Write(g_Cars[0], c.version).size(), c.bytes);
        EXPECT_EQ(LegacyVehicleRecordBytes(c.version, LegacyWheelSlots(c.version)), c.bytes);
    }
    // Without a file both functions return 0, the same value as for success.
    EXPECT_EQ(WriteLegacyVehicleRecord(nullptr, 0, kCurrent), 0);
    EXPECT_EQ(ReadLegacyVehicleRecord(nullptr, 0, kCurrent, 40), 0);
    // These four versions sit on both sides of the two steps, from 6 to 10 slots and from 10 to
    // 40.
    EXPECT_EQ(LegacyWheelSlots(0x13131395), 6);
    EXPECT_EQ(LegacyWheelSlots(0x13131396), 10);
    EXPECT_EQ(LegacyWheelSlots(0x131313f5), 10);
    EXPECT_EQ(LegacyWheelSlots(0x131313f6), 40);
}

TEST_F(LegacyVehicleRecord, RoundTripsAtTheCurrentVersion)
{
    CCar& a = g_Cars[0];
    // Forty characters go into a 30-byte field, so 29 survive and the last byte stays zero.
    a.m_strText[2] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
    a.m_strBoxName = L"1  Kombi-Lang-Version";
    a.m_nSuspState = 2;
    a.m_Colors[0] = 0x123456;
    a.m_nWheels = 6;
    a.m_nType = 3;
    a.m_dMass = 1480;
    a.m_dLength = 4.5;
    // Values are placed in the last slot of several arrays so that a loop ending too early, or an
    // array stored in the wrong order, shows up.
    a.m_dWheelX[39] = -2.5;
    a.m_WheelData[3].stiffness = 31000;
    a.m_WheelData[39].stiffness = 39000;
    a.m_WheelData[1].damping = 2100;
    a.m_WheelData[39].damping = 3900;
    a.m_WheelData[9].maxSlipAngle = 0.2;
    a.m_Sim.wheelTables[2][39][21] = 0.8;
    a.m_Sim.tyreTables[2][5] = -3;
    a.m_nTyreValue = -17;
    a.m_bABS = 1;
    a.m_DynParams.SetPos(10, 20, 0.5);
    a.m_DynParams.SetPhi(0.01, -0.02, 1.2);
    a.m_DynParams.SetVel(3, 4, 0);
    a.m_AxleData.axles = 7;
    a.m_AxleData.track[19] = 2.1;
    a.m_AxleData.axleDist[19] = 1.3;
    a.m_AxleData.emptyMass = 1400;
    a.m_AxleData.inertia[2] = 2500;
    // The record holds speed and direction, so (-3, 4) travels as 5 at about 126.9 degrees. The
    // negative x part checks that the quadrant is kept.
    a.m_AxleData.startVel = Tensa::Vector3d(-3, 4, 0);
    a.m_AxleData.startPhi = Tensa::Vector3d(0.1, 0.0, -2.0);
    a.m_AxleData.absCycleTime = 0.07;

    const std::string bytes = Write(a, kCurrent);
    // Type designation and box name as zero-filled 8-bit texts.
    EXPECT_EQ(bytes.substr(7, 30), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012" + std::string(1, '\0'));
    // The head places the first text at 2 + 1 + 4 = 7, the box name at 7 + 30 = 37 and its closing
    // zero at 49.
    EXPECT_EQ(bytes.substr(37, 12), "1  Kombi-Lan");
    EXPECT_EQ(bytes[49], '\0');

    // Through the vehicle table's slot 1.
    folder.Write("in.pro", bytes);
    Zeichna::CBinInputFile in;
    ASSERT_TRUE(in.Open(folder.Wide("in.pro")));
    // Reading into slot 1 while the source stays in slot 0 makes sure that the values compared
    // below came from the file.
    ASSERT_EQ(ReadLegacyVehicleRecord(&in, 1, kCurrent, 40), 0);
    EXPECT_EQ(in.GetRemaining(), 0u);
    const CCar& b = g_Cars[1];
    EXPECT_EQ(b.m_strText[2], L"ABCDEFGHIJKLMNOPQRSTUVWXYZ012");
    EXPECT_EQ(b.m_strBoxName, L"1  Kombi-Lan");
    EXPECT_EQ(b.m_nSuspState, 2);
    EXPECT_EQ(b.m_Colors[0], 0x123456u);
    EXPECT_EQ(b.m_nWheels, 6);
    EXPECT_EQ(b.m_nType, 3);
    EXPECT_EQ(b.m_dMass, 1480);
    EXPECT_EQ(b.m_dLength, 4.5);
    EXPECT_EQ(b.m_dWheelX[39], -2.5);
    EXPECT_EQ(b.m_WheelData[3].stiffness, 31000);
    EXPECT_EQ(b.m_WheelData[39].stiffness, 39000);
    EXPECT_EQ(b.m_WheelData[1].damping, 2100);
    EXPECT_EQ(b.m_WheelData[39].damping, 3900);
    EXPECT_EQ(b.m_WheelData[9].maxSlipAngle, 0.2);
    EXPECT_EQ(b.m_Sim.wheelTables[2][39][21], 0.8);
    EXPECT_EQ(b.m_Sim.tyreTables[2][5], -3);
    EXPECT_EQ(b.m_nTyreValue, -17);
    EXPECT_EQ(b.m_bABS, 1);
    EXPECT_EQ(b.m_DynParams.GetPos(), Tensa::Vector3d(10, 20, 0.5));
    EXPECT_NEAR(b.m_DynParams.GetPhi().z, 1.2, 1e-12);
    EXPECT_NEAR(b.m_DynParams.GetPhi().y, -0.02, 1e-12);
    EXPECT_EQ(b.m_DynParams.GetVel(), Tensa::Vector3d(3, 4, 0));
    EXPECT_EQ(b.m_AxleData.axles, 7);
    EXPECT_EQ(b.m_AxleData.track[19], 2.1);
    EXPECT_EQ(b.m_AxleData.axleDist[19], 1.3);
    EXPECT_EQ(b.m_AxleData.emptyMass, 1400);
    EXPECT_EQ(b.m_AxleData.inertia[2], 2500);
    // Through magnitude and direction in degrees.
    EXPECT_NEAR(b.m_AxleData.startVel.x, -3, 1e-12);
    EXPECT_NEAR(b.m_AxleData.startVel.y, 4, 1e-12);
    EXPECT_NEAR(b.m_AxleData.startPhi.x, 0.1, 1e-15);
    EXPECT_NEAR(b.m_AxleData.startPhi.z, -2.0, 1e-15);
    EXPECT_EQ(b.m_AxleData.absCycleTime, 0.07);
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(LegacyVehicleRecord, OldRecordWithSixSlotsFillsTheMissingAxles)
{
    // Everything up to tag 4 of a six-slot record is zero, then tag 4 by hand.
    const size_t beforeTag4 =
        RecordBytes(6, 6, 6, 3, 2) - (1 + 8 * (2 * 6 + 6 + 3 + 2 + 39)) - (1 + 2 + 8 * 22 * 2 + 22 + 8 * 2);
    // This zero part is 6050 - 497 - 393 = 5160 bytes long.
    std::string bytes(beforeTag4, '\0');
    bytes += '\x04';
    // Stiffness is stored in one wheel order, damping and slip angle in another. The fourth
    // stiffness value, for example, belongs to wheel 4 and the second damping value to wheel 2.
    // Each number carries its wheel index, so a mix-up is visible.
    const int order1[6] = {0, 1, 2, 4, 3, 5};
    const int order2[6] = {0, 2, 4, 1, 3, 5};
    for (int w : order1) bytes += LeDouble(100 + w);
    for (int w : order2) bytes += LeDouble(200 + w);
    for (int w : order2) bytes += LeDouble(300 + w);
    for (int k = 0; k < 4; ++k) bytes += LeDouble(0);
    bytes += LeDouble(3);                                   // axles
    bytes += LeDouble(1.5) + LeDouble(1.6) + LeDouble(1.7); // track widths 1 to 3
    bytes += LeDouble(2.5) + LeDouble(3.25);                // distances 1 and 2
    for (int k = 0; k < 11; ++k) bytes += LeDouble(0);
    bytes += LeDouble(10) + LeDouble(90); // 10 m/s at 90 degrees
    for (int k = 0; k < 8 + 5; ++k) bytes += LeDouble(0);
    bytes += LeDouble(0.05); // ABS cycle time
    for (int k = 0; k < 7; ++k) bytes += LeDouble(0);
    bytes += '\x05' + test_support::Le16(2) + std::string(8 * 22 * 2 + 22 + 8 * 2, '\0');
    ASSERT_EQ(bytes.size(), RecordBytes(6, 6, 6, 3, 2));

    CCar& car = g_Cars[0];
    // Sevens mark the slots beforehand, which shows later that slot 6, beyond the record's six,
    // was not written.
    for (CarWheelData& w : car.m_WheelData) w.stiffness = w.damping = w.maxSlipAngle = 7;
    car.m_AxleData.track[5] = 9;
    uint64_t left = 1;
    ASSERT_EQ(Read(bytes, car, 0x13131390, 6, &left), 0);
    EXPECT_EQ(left, 0u);
    for (int w = 0; w < 6; ++w) {
        SCOPED_TRACE(w);
        EXPECT_EQ(car.m_WheelData[w].stiffness, 100 + w);
        EXPECT_EQ(car.m_WheelData[w].damping, 200 + w);
        EXPECT_EQ(car.m_WheelData[w].maxSlipAngle, 300 + w);
    }
    EXPECT_EQ(car.m_WheelData[6].stiffness, 7);
    EXPECT_EQ(car.m_WheelData[6].damping, 7);
    EXPECT_EQ(car.m_AxleData.axles, 3);
    // The record has three widths and two distances. The last of each is repeated up to the fifth
    // width and the fourth distance, while the sixth width keeps its 9.
    const double expectedTrack[6] = {1.5, 1.6, 1.7, 1.7, 1.7, 9};
    const double expectedDist[4] = {2.5, 3.25, 3.25, 3.25};
    for (int a = 0; a < 6; ++a) EXPECT_EQ(car.m_AxleData.track[a], expectedTrack[a]) << a;
    for (int a = 0; a < 4; ++a) EXPECT_EQ(car.m_AxleData.axleDist[a], expectedDist[a]) << a;
    EXPECT_NEAR(car.m_AxleData.startVel.x, 0, 1e-12);
    // A speed of 10 at 90 degrees lies entirely along y.
    EXPECT_NEAR(car.m_AxleData.startVel.y, 10, 1e-12);
    EXPECT_EQ(car.m_AxleData.absCycleTime, 0.05);
}

TEST_F(LegacyVehicleRecord, DamagedRecordsChangeNothing)
{
    CCar& a = g_Cars[0];
    a.m_dMass = 1234;
    a.m_AxleData.axles = 2;
    const std::string good = Write(a, kCurrent);
    // Offsets from the field table at n = 40.
    const size_t wheelCount = 66 + 2;
    // At 40 slots this is 66 + 23 + 8 * 2208 + 2 = 17755.
    const size_t valueP = 66 + 23 + 8 * (88 + 53 * 40) + 2;
    // Counted back from the end of the record to the start of tag 4, then forward past its tag
    // byte and 94 numbers: 28217.
    const size_t axleCount = RecordBytes(40, 40, 10, 20, 20) - (1 + 2 + 8 * 22 * 2 + 22 + 8 * 2) -
                             (1 + 8 * (2 * 40 + 10 + 20 + 20 + 39)) + 1 + 8 * (2 * 40 + 10 + 4);
    // Overwrites bytes in a copy of the good record without changing its length, so each damaged
    // case differs in one value only.
    const auto with = [&](size_t at, const std::string& bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    // Checks both computed offsets against the good record first; a wrong one would patch some
    // other value and test nothing useful.
    ASSERT_EQ(good.substr(valueP, 8), LeDouble(a.m_nTyreValue));
    ASSERT_EQ(good.substr(axleCount, 8), LeDouble(2));

    struct Case {
        const char* what;
        std::string bytes;
        int n;
    };
    // The limits are 40 wheels (0x29 is 41), 20 axles and the signed 32-bit range, which 3e9
    // exceeds. The record that lacks only its final byte is the hardest case, since everything
    // before it reads well and still must not reach the vehicle.
    const Case cases[] = {
        {"cut short by one byte", good.substr(0, good.size() - 1), 40},
        {"cut inside tag 2", good.substr(0, 500), 40},
        {"41 wheels", with(wheelCount, std::string(1, '\x29')), 40},
        {"21 axles", with(axleCount, LeDouble(21)), 40},
        {"negative axles", with(axleCount, LeDouble(-1)), 40},
        {"axles not a number", with(axleCount, LeDouble(std::nan(""))), 40},
        {"value P beyond 32 bits", with(valueP, LeDouble(3e9)), 40},
        {"slot count the versions never have", good, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.service.shown.clear();
        CCar& b = g_Cars[1];
        // These two values differ from the 1234 and 2 in the record, so even a partly applied read
        // would be noticed.
        b.m_dMass = 99;
        b.m_AxleData.axles = 4;
        EXPECT_EQ(Read(c.bytes, b, kCurrent, c.n), 2);
        EXPECT_EQ(b.m_dMass, 99);
        EXPECT_EQ(b.m_AxleData.axles, 4);
        ASSERT_EQ(messages.service.shown.size(), 1u);
        EXPECT_EQ(messages.service.shown[0].text, Str(1117));
    }
}

} // namespace
