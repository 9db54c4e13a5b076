/*
 * Checks how vehicle histories are written to and read from binary project sections across several
 * format versions. Most tests fill g_Cars with records or assemble a section byte by byte, put it
 * into a temporary folder and read it back through ReadDataSets or ReadAllDataSets. The number of
 * vehicles handled by the calls for all cars comes from g_nCars, so it has to be set before
 * writing or reading. Stored indices link the records to the vehicle until MapDataSetPositons
 * turns them into pointers. The last test covers the older layout, which is converted from a
 * stored file position.
 */
#include "tests/program/model/vehicle/HistoryTestSupport.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "tests/support/Bytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace {

// A section built field by field.
struct Bytes {
    // The methods append little-endian values and return the object, so the order of the chained
    // calls is the byte order of the section.
    std::string data;
    Bytes& Byte(uint8_t v)
    {
        data.push_back(static_cast<char>(v));
        return *this;
    }
    Bytes& Int(int32_t v)
    {
        data += test_support::Le32(static_cast<uint32_t>(v));
        return *this;
    }
    Bytes& Double(double v)
    {
        data += test_support::LeDouble(v);
        return *this;
    }
    // Writes first, first + step and so on: Doubles(3, 10.0) gives 10, 11, 12. A step of 0 repeats
    // one value.
    Bytes& Doubles(int n, double first, double step = 1.0)
    {
        for (int k = 0; k < n; ++k) Double(first + k * step);
        return *this;
    }
};

class HistoryFile : public HistoryTest {
protected:
    std::wstring Path(const char* name) const { return (dir / name).wstring(); }

    uint64_t WriteCars(const char* name, int32_t version)
    {
        Zeichna::CBinOutputFile out;
        EXPECT_TRUE(out.Open(Path(name)));
        EXPECT_EQ(WriteAllDataSets(&out, version), 1);
        // The file is closed before its size is taken, so that the size covers everything written.
        out.Close();
        return std::filesystem::file_size(dir / name);
    }

    void WriteRaw(const char* name, const std::string& bytes) const { test_support::WriteFile(dir / name, bytes); }

    // A vehicle of the given wheel count whose records carry distinct values in every field.
    static void FillHistory(CCar& car, int wheels, int records)
    {
        car.m_nWheels = static_cast<uint8_t>(wheels);
        for (int r = 0; r < records; ++r) {
            CDataSet* s = car.CreateDataSet();
            // The ranges do not overlap: wheel 39 of the first record starts at 1000 + 100 + 780 =
            // 1880 and ends at 1894, below the 2000 on which the second record is based. A value
            // read into the wrong field, wheel or record therefore shows up.
            const double b = 1000.0 * (r + 1);
            s->phaseBoundary = r % 2;
            s->carFlag = 7;
            s->wheels = wheels;
            s->forceMode = 1024;
            s->stateValue = -3;
            s->phi = {b + 1, b + 2, b + 3};
            s->pos = {b + 4, b + 5, b + 6};
            s->vel = {b + 7, b + 8, b + 9};
            s->avel = {b + 10, b + 11, b + 12};
            s->acc = {b + 13, b + 14, b + 15};
            s->aacc = {b + 16, b + 17, b + 18};
            s->time = r < 2 ? 0.5 : 0.5 * r; // the first two share their time
            s->way = b + 19;
            s->dissEnergy = b + 20;
            s->hitchForceTrailer = {b + 21, b + 22, b + 23};
            s->hitchForceTowing = {b + 24, b + 25, b + 26};
            s->hitchMomentTrailer = {b + 27, b + 28, b + 29};
            s->hitchMomentTowing = {b + 30, b + 31, b + 32};
            s->ees = b + 33;
            for (int i = 0; i < wheels; ++i) {
                const double w = b + 100 + 20 * i;
                s->level[i] = w;
                s->steer[i] = w + 1;
                s->mu[i] = w + 2;
                s->wheelState[i] = {w + 3, w + 4, w + 5, w + 6, w + 7, w + 8, w + 9, w + 10, w + 11};
                s->wheelOffset[i] = {w + 12, w + 13, w + 14};
            }
            // A deliberately wrong number: writing has to renumber the records from 1, whatever
            // they held before.
            s->storedIndex = 99;
            car.AddDataSetAtEnd(s);
        }
    }

    test_support::TempFolder folder;
    // Must stay declared after folder, because members are initialised in the order of declaration
    // and this one calls folder.Path().
    std::filesystem::path dir = folder.Path();
};

// Fields 5 to 28 of a record, compared as the version stores them.
void ExpectSameRecord(const CDataSet& a, const CDataSet& b, bool towing, bool moments, bool blockD, bool offsets,
                      bool ees)
{
    // Here a is the record that was written and b the one read back. The flags tell which parts
    // the version stores; for a part it lacks, b must hold the default instead of the value in a.
    EXPECT_EQ(a.phaseBoundary, b.phaseBoundary);
    EXPECT_EQ(a.carFlag, b.carFlag);
    EXPECT_EQ(a.wheels, b.wheels);
    EXPECT_EQ(a.forceMode, b.forceMode);
    EXPECT_EQ(a.stateValue, b.stateValue);
    EXPECT_EQ(a.phi, b.phi);
    EXPECT_EQ(a.pos, b.pos);
    EXPECT_EQ(a.vel, b.vel);
    EXPECT_EQ(a.avel, b.avel);
    EXPECT_EQ(a.acc, b.acc);
    EXPECT_EQ(a.aacc, b.aacc);
    EXPECT_EQ(a.time, b.time);
    EXPECT_EQ(a.way, b.way);
    EXPECT_EQ(a.dissEnergy, b.dissEnergy);
    EXPECT_EQ(a.hitchForceTrailer, b.hitchForceTrailer);
    // A version with a single coupling force stores the one on the trailer, and reading copies it
    // to the towing side as well.
    EXPECT_EQ(b.hitchForceTowing, towing ? a.hitchForceTowing : a.hitchForceTrailer);
    EXPECT_EQ(b.hitchMomentTrailer, moments ? a.hitchMomentTrailer : Tensa::Vector3d());
    EXPECT_EQ(b.hitchMomentTowing, moments ? a.hitchMomentTowing : Tensa::Vector3d());
    EXPECT_EQ(b.ees, ees ? a.ees : 0.0);
    // Only the wheels in use are compared; slots beyond a.wheels are left to the tests that look
    // at them directly.
    for (int i = 0; i < a.wheels; ++i) {
        EXPECT_EQ(a.level[i], b.level[i]);
        EXPECT_EQ(a.steer[i], b.steer[i]);
        EXPECT_EQ(a.mu[i], b.mu[i]);
        const CarWheelState& wa = a.wheelState[i];
        const CarWheelState& wb = b.wheelState[i];
        EXPECT_EQ(wa.travel, wb.travel);
        EXPECT_EQ(wa.fy, wb.fy);
        EXPECT_EQ(wa.fx, wb.fx);
        EXPECT_EQ(wa.fz, wb.fz);
        EXPECT_EQ(wb.slipVelX, blockD ? wa.slipVelX : 0.0);
        EXPECT_EQ(wb.slipVelY, blockD ? wa.slipVelY : 0.0);
        EXPECT_EQ(wb.slip, blockD ? wa.slip : 0.0);
        EXPECT_EQ(wb.spin, blockD ? wa.spin : 0.0);
        EXPECT_EQ(wb.phi, blockD ? wa.phi : 0.0);
        EXPECT_EQ(b.wheelOffset[i], offsets ? a.wheelOffset[i] : Tensa::Vector3d());
    }
}

TEST_F(HistoryFile, RoundTripInEveryVersion)
{
    struct Case {
        int32_t version;
        int wheels;      // of the vehicle
        int slots;       // W of the version
        // Version 0x13131442 leads with a byte for the wheel slots and a 4-byte count. The older
        // ones have the count alone, so the caller has to supply the slots.
        uint64_t lead;   // bytes before the records
        uint64_t record; // 32-byte head, block A 96, B 56 W, C 96 (+24 towing, +48 moments), D 40 W (+24 W), EES 8
        bool towing, moments, blockD, offsets, ees;
    };
    const Case cases[] = {
        {0x13131442, 4, 4, 5, 32 + 96 + 224 + 96 + 24 + 48 + 160 + 96 + 8, true, true, true, true, true},
        {0x13131442, 40, 40, 5, 5104, true, true, true, true, true},
        {0x13131400, 4, 40, 4, 5104, true, true, true, true, true},
        {0x131313B0, 10, 10, 4, 32 + 96 + 560 + 96 + 24 + 48 + 400 + 240 + 8, true, true, true, true, true},
        {0x13131390, 6, 6, 4, 32 + 96 + 336 + 96 + 24 + 48 + 240 + 144, true, true, true, true, false},
        {0x13131370, 6, 6, 4, 32 + 96 + 336 + 96 + 24 + 48 + 240, true, true, true, false, false},
        {0x13131350, 6, 6, 4, 32 + 96 + 336 + 96 + 24 + 240, true, false, true, false, false},
        {0x13131345, 6, 6, 4, 32 + 96 + 336 + 96 + 240, false, false, true, false, false},
        {0x13131339, 6, 6, 4, 32 + 96 + 336 + 96, false, false, false, false, false},
    };
    // Checks the table's arithmetic for W = 4: 32 + 96 + 224 + 96 + 24 + 48 + 160 + 96 + 8 = 784.
    // With W = 40 the same blocks come to 5104, which version 0x13131400 uses even for a vehicle
    // of four wheels.
    EXPECT_EQ(cases[0].record, 784u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        HistoryTest::Reset();
        g_nCars = 1;
        CCar& car = g_Cars[0];
        FillHistory(car, c.wheels, 3);
        EXPECT_EQ(WriteCars("round.bin", c.version), c.lead + 3 * c.record);
        // Writing has numbered the records, so the index of a record can be asked for from here
        // on.
        EXPECT_EQ(car.GetIndexFromDataSet(car.GetFirstPos()), 1);
        EXPECT_EQ(car.GetIndexFromDataSet(car.GetLastPos()), 3);
        EXPECT_EQ(car.GetIndexFromDataSet(nullptr), -1);

        // The section is read into a second vehicle, which leaves the written history in place for
        // the comparison.
        CCar& back = g_Cars[1];
        Zeichna::CBinInputFile in;
        ASSERT_TRUE(in.Open(Path("round.bin")));
        ASSERT_EQ(back.ReadDataSets(&in, c.version, c.slots), 1);
        EXPECT_EQ(in.GetRemaining(), 0u);
        ASSERT_EQ(back.GetDataSetCount(), 3u);
        int index = 1;
        const CDataSet* b = back.GetFirstPos();
        for (const CDataSet* a = car.GetFirstPos(); a; a = a->next, b = b->next, ++index) {
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->storedIndex, index);
            // The quaternion is a cache that the file does not hold, so a record just read must be
            // marked as having none.
            EXPECT_EQ(b->quatValid, 0);
            ExpectSameRecord(*a, *b, c.towing, c.moments, c.blockD, c.offsets, c.ees);
        }
    }
}

// A history read over one of forty wheels: its records, given back, are
// taken first and the rest come in one block of the missing size; in both,
// the wheel slots the file does not fill read as zero.
TEST_F(HistoryFile, ReadingOverAHistoryTakesItsRecordsAndOneBlock)
{
    constexpr int32_t kVersion = 0x13131442;
    g_nCars = 1;
    CCar& car = g_Cars[0];
    FillHistory(car, 4, 400);
    ASSERT_GT(WriteCars("over.bin", kVersion), 0u);
    CCar& back = g_Cars[1];
    // These records fill all 40 wheel slots with non-zero values. When they are reused below,
    // anything not cleared would show in slots 4 to 39.
    FillHistory(back, 40, 100);
    // The pool grows by 20 records a block, so 100 records take 5 blocks.
    ASSERT_EQ(back.m_DataSetPool.BlockCount(), 5);

    Zeichna::CBinInputFile in;
    ASSERT_TRUE(in.Open(Path("over.bin")));
    // The slot argument can be 0 because this version takes the number from the section itself.
    ASSERT_EQ(back.ReadDataSets(&in, kVersion, 0), 1);
    ASSERT_EQ(back.GetDataSetCount(), 400u);
    // The 100 records given back cover part of the 400, and the other 300 arrive as a single block
    // rather than as 15 blocks of 20.
    EXPECT_EQ(back.m_DataSetPool.BlockCount(), 6);
    const CDataSet* b = back.GetFirstPos();
    for (const CDataSet* a = car.GetFirstPos(); a; a = a->next, b = b->next) {
        ASSERT_NE(b, nullptr);
        SCOPED_TRACE(a->storedIndex);
        ExpectSameRecord(*a, *b, true, true, true, true, true);
        EXPECT_EQ(b->level[4], 0.0);
        EXPECT_EQ(b->mu[39], 0.0);
        EXPECT_EQ(b->wheelState[4].fz, 0.0);
        EXPECT_EQ(b->wheelState[39].phi, 0.0);
        EXPECT_EQ(b->wheelOffset[39], Tensa::Vector3d());
    }
}

TEST_F(HistoryFile, HandBuiltOlderSectionReadsWithItsDefaults)
{
    // Version 0x13131345, W = 6 from the caller: block D without offsets, no EES.
    const auto record = [](int32_t index, int32_t insertBefore, double time) {
        Bytes b;
        // The eight head values: the first is the record's own index, the third the index of the
        // record to insert before, the sixth the wheel count. The last two are wider than what is
        // kept of them, see the checks on forceMode and stateValue.
        b.Int(index).Int(index - 1).Int(insertBefore).Int(5).Int(2).Int(4).Int(0x10002).Int(0xffff);
        b.Doubles(12, 1.0);      // pos, vel, angles, angular velocity
        // Seven values for each of six wheels, wheel after wheel: 100 to 141. Wheel 1 starts at
        // 107 and the fz of wheel 5 is the last value, 141.
        b.Doubles(6 * 7, 100.0); // block B
        b.Double(time).Double(2.5).Double(300.0);
        b.Doubles(3, 10.0).Doubles(3, 20.0);   // accelerations
        b.Double(7.0).Double(8.0).Double(9.0); // coupling force as trailer
        // Five values for each wheel, 500 to 529, so wheel 1 starts at 505 and wheel 5 ends with
        // phi at 529.
        b.Doubles(6 * 5, 500.0);               // block D
        return b.data;
    };
    Bytes section;
    section.Int(4);
    section.data += record(1, -1, 1.0) + record(2, 1, 0.5) + record(3, 99, 2.0) + record(4, 4, 3.0);
    // The four extra bytes must still be unread afterwards, which shows that the reader takes
    // exactly the length of the section.
    WriteRaw("old.bin", section.data + "tail");

    CCar& car = g_Cars[0];
    Zeichna::CBinInputFile in;
    ASSERT_TRUE(in.Open(Path("old.bin")));
    ASSERT_EQ(car.ReadDataSets(&in, 0x13131345, 6), 1);
    EXPECT_EQ(in.GetRemaining(), 4u);
    ASSERT_EQ(car.GetDataSetCount(), 4u);
    // Record 2 goes in before record 1; record 3 names no record and record 4
    // itself: both are appended.
    const CDataSet* first = car.GetFirstPos();
    EXPECT_EQ(first->storedIndex, 2);
    EXPECT_EQ(first->next->storedIndex, 1);
    EXPECT_EQ(first->next->next->storedIndex, 3);
    EXPECT_EQ(car.GetLastPos()->storedIndex, 4);
    EXPECT_EQ(car.GetLastPos()->prev->storedIndex, 3);
    const CDataSet& s = *first->next;
    EXPECT_EQ(s.phaseBoundary, 1);
    // Only the low 16 bits count: 0x10002 becomes 2, and 0xffff becomes -1 because the state value
    // is signed.
    EXPECT_EQ(s.forceMode, 2);
    EXPECT_EQ(s.stateValue, -1);
    EXPECT_EQ(s.phi, Tensa::Vector3d(7, 8, 9));
    EXPECT_EQ(s.avel, Tensa::Vector3d(10, 11, 12));
    EXPECT_EQ(s.level[1], 107.0);
    EXPECT_EQ(s.wheelState[5].fz, 141.0);
    EXPECT_EQ(s.aacc, Tensa::Vector3d(20, 21, 22));
    EXPECT_EQ(s.hitchForceTowing, Tensa::Vector3d(7, 8, 9));
    EXPECT_EQ(s.hitchMomentTrailer, Tensa::Vector3d());
    EXPECT_EQ(s.hitchMomentTowing, Tensa::Vector3d());
    EXPECT_EQ(s.wheelState[1].slipVelX, 505.0);
    EXPECT_EQ(s.wheelState[5].phi, 529.0);
    EXPECT_EQ(s.wheelOffset[1], Tensa::Vector3d());
    EXPECT_EQ(s.ees, 0.0);
    EXPECT_EQ(car.GetDataSetFromIndex(4), car.GetLastPos());

    // From 0x13131410 on records are always appended, whatever the third head value says.
    Bytes appendOnly;
    appendOnly.Byte(0).Int(2);
    for (const int32_t index : {1, 2}) {
        // The third value asks for record 2 to go in front of record 1. The older rule would give
        // the order 2, 1; here it has to stay 1, 2.
        appendOnly.Int(index).Int(-1).Int(1).Int(0).Int(0).Int(0).Int(0).Int(0);
        // With 0 wheel slots only the fixed parts remain: 12 doubles in block A, 21 for block C
        // with the towing force and the moments, and 1 for the EES.
        appendOnly.Doubles(12 + 21 + 1, 0.0, 0.0);
    }
    WriteRaw("append.bin", appendOnly.data);
    CCar& later = g_Cars[1];
    Zeichna::CBinInputFile again;
    ASSERT_TRUE(again.Open(Path("append.bin")));
    ASSERT_EQ(later.ReadDataSets(&again, 0x13131442, 40), 1);
    EXPECT_EQ(later.GetFirstPos()->storedIndex, 1);
    EXPECT_EQ(later.GetLastPos()->storedIndex, 2);
}

TEST_F(HistoryFile, DamagedSectionsAreDroppedWholeAndTheStreamReadsOn)
{
    // Builds a section that is consistent in length whatever the other arguments say. Only the
    // second record gets the given wheel count and index; the others have 0 wheels and count up
    // from 1.
    const auto section = [](uint8_t slots, int32_t count, int32_t wheels, int32_t secondIndex) {
        Bytes b;
        b.Byte(slots).Int(count);
        for (int32_t k = 0; k < count; ++k) {
            b.Int(k == 1 ? secondIndex : k + 1).Int(-1).Int(0).Int(0).Int(0).Int(k == 1 ? wheels : 0).Int(0).Int(0);
            // Fifteen doubles for each wheel slot, 7 before block C and 8 after it, plus 34 fixed
            // ones. Two slots give 64 doubles, or 544 bytes with the head.
            b.Doubles(12 + 7 * slots + 21 + 8 * slots + 1, 0.25, 0.0);
        }
        return b.data;
    };
    const std::string good = section(2, 2, 2, 2);
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"more than 40 wheel slots", section(41, 2, 2, 2)},       {"a record of 41 wheels", section(2, 2, 41, 2)},
        {"a negative wheel count", section(2, 2, -1, 2)},         {"two records of index 1", section(2, 2, 2, 1)},
        {"index 3 twice after a lower one", section(2, 3, 2, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HistoryTest::Reset();
        g_nCars = 2;
        g_Cars[0].GetDynParams().SetPos(5, 6, 0);
        g_Cars[0].m_dLocalTime = 3.0;
        // A good section follows the damaged one, so the second vehicle reads properly only if the
        // damaged one is passed over in its full length, even with 41 slots.
        WriteRaw("bad.bin", c.bytes + good);
        Zeichna::CBinInputFile in;
        ASSERT_TRUE(in.Open(Path("bad.bin")));
        // The result is 0 as soon as one section was damaged, although the reading goes on to the
        // next vehicle.
        EXPECT_EQ(ReadAllDataSets(&in, 0x13131442, 0), 0);
        // The vehicle keeps its present state as its one record ...
        const CCar& car = g_Cars[0];
        ASSERT_EQ(car.GetDataSetCount(), 1u);
        EXPECT_EQ(car.GetFirstPos()->pos, Tensa::Vector3d(5, 6, 0));
        EXPECT_EQ(car.GetFirstPos()->time, 3.0);
        EXPECT_EQ(car.GetInitialPos(), car.GetFirstPos());
        // ... and the next vehicle's section is read from the right place.
        EXPECT_EQ(g_Cars[1].GetDataSetCount(), 2u);
        EXPECT_EQ(g_Cars[1].GetFirstPos()->time, 0.25);
        EXPECT_EQ(in.GetRemaining(), 0u);
    }
    // Indices that do not rise but differ are no damage: the records come in file order.
    HistoryTest::Reset();
    g_nCars = 1;
    // The indices run 1, 0, 3: a falling index is accepted as long as none occurs twice.
    WriteRaw("unordered.bin", section(2, 3, 2, 0));
    Zeichna::CBinInputFile in;
    ASSERT_TRUE(in.Open(Path("unordered.bin")));
    EXPECT_EQ(ReadAllDataSets(&in, 0x13131442, 0), 1);
    ASSERT_EQ(g_Cars[0].GetDataSetCount(), 3u);
    EXPECT_EQ(g_Cars[0].GetFirstPos()->next->storedIndex, 0);
    EXPECT_EQ(g_Cars[0].GetDataSetFromIndex(3), g_Cars[0].GetLastPos());
}

TEST_F(HistoryFile, ShortSectionsStopTheReading)
{
    CCar& car = g_Cars[0];
    car.GetDynParams().SetPos(1, 1, 0);
    FillHistory(car, 2, 2);
    g_nCars = 2;
    const uint64_t size = WriteCars("full.bin", 0x13131442);
    const std::string bytes = folder.Read("full.bin");
    ASSERT_EQ(bytes.size(), size);

    // Cut inside the second record, inside the count, and before the wheel byte.
    for (const size_t keep : {size_t(5 + 2 * 544 - 1), size_t(3), size_t(0)}) {
        SCOPED_TRACE(keep);
        HistoryTest::Reset();
        g_nCars = 2;
        g_Cars[0].GetDynParams().SetPos(5, 6, 0);
        WriteRaw("short.bin", bytes.substr(0, keep));
        Zeichna::CBinInputFile in;
        ASSERT_TRUE(in.Open(Path("short.bin")));
        EXPECT_EQ(ReadAllDataSets(&in, 0x13131442, 0), 0);
        // Unlike a damaged section, a short one leaves no known place to go on from, so the second
        // vehicle is not read.
        EXPECT_EQ(g_Cars[1].GetDataSetCount(), 0u);
        const CCar& c = g_Cars[0];
        // Once the count has been read, the vehicle falls back to its present state as one record.
        // If the count itself is cut off, it is left without records.
        if (keep > 5) {
            ASSERT_EQ(c.GetDataSetCount(), 1u);
            EXPECT_EQ(c.GetFirstPos()->pos, Tensa::Vector3d(5, 6, 0));
        } else {
            EXPECT_EQ(c.GetDataSetCount(), 0u);
        }
    }
    EXPECT_EQ(ReadAllDataSets(nullptr, 0x13131442, 0), 0);
    EXPECT_EQ(WriteAllDataSets(nullptr, 0x13131442), 0);
}

TEST_F(HistoryFile, StoredIndicesBecomePointersAfterReading)
{
    g_nCars = 3;
    FillHistory(g_Cars[0], 2, 4);
    FillHistory(g_Cars[1], 2, 2);
    g_Cars[2].GetDynParams().SetPos(8, 9, 0);
    WriteCars("map.bin", 0x13131442);
    // A record of equal time stays in its place through the file.
    EXPECT_EQ(g_Cars[0].GetFirstPos()->time, g_Cars[0].GetFirstPos()->next->time);

    HistoryTest::Reset();
    g_nCars = 3;
    g_Cars[2].GetDynParams().SetPos(8, 9, 0);
    Zeichna::CBinInputFile in;
    ASSERT_TRUE(in.Open(Path("map.bin")));
    ASSERT_EQ(ReadAllDataSets(&in, 0x13131442, 0), 1);
    // A vehicle without records is no error in the file; its history just stays empty until the
    // mapping below.
    EXPECT_EQ(g_Cars[2].GetDataSetCount(), 0u);

    CCar& a = g_Cars[0];
    // Stand for the positions stored with the vehicle; the mapping looks up the records carrying
    // these numbers.
    a.m_nStoredInitialIndex = 2;
    a.m_nStoredCurrentIndex = 4;
    CCar& b = g_Cars[1];
    b.m_nStoredInitialIndex = -1;
    b.m_nStoredCurrentIndex = 7; // no record carries it
    for (int i = 0; i < 3; ++i) g_Cars[i].MapDataSetPositons();

    EXPECT_EQ(a.GetInitialPos(), a.GetFirstPos()->next);
    EXPECT_EQ(a.GetAnimCursor(), a.GetInitialPos());
    EXPECT_EQ(a.GetCurrentPos(), a.GetLastPos());
    // The lookup by index works only between reading and mapping. The records keep their numbers,
    // yet the search no longer finds them, so whatever needs an index has to be resolved before.
    EXPECT_EQ(a.GetDataSetFromIndex(2), nullptr);
    EXPECT_EQ(a.GetFirstPos()->time, a.GetFirstPos()->next->time);
    EXPECT_EQ(a.GetFirstPos()->storedIndex, 1);
    // An initial index of -1 selects the first record, and a current index that no record carries
    // falls back to the initial one.
    EXPECT_EQ(b.GetInitialPos(), b.GetFirstPos());
    EXPECT_EQ(b.GetCurrentPos(), b.GetInitialPos());
    // Without records the present state becomes the one initial record.
    const CCar& c = g_Cars[2];
    ASSERT_EQ(c.GetDataSetCount(), 1u);
    EXPECT_EQ(c.GetInitialPos()->pos, Tensa::Vector3d(8, 9, 0));
    EXPECT_EQ(c.GetCurrentPos(), c.GetInitialPos());
}

TEST_F(HistoryFile, OlderLayoutConvertsTheRecordAtTheStoredStart)
{
    // 100 bytes of something else, then one record: the 12-byte head with its
    // length in bytes 8 and 9, and item 6 with time 1.5 s and 20 m.
    std::string file(100, '\x55');
    // The length 25 covers the whole record: 12 bytes of head, 1 for the item number and 12 for
    // its three floats.
    file += std::string(8, '\0') + test_support::Le16(25) + std::string(2, '\0');
    file += test_support::Bytes({6}) + test_support::LeFloat(1.5f) + test_support::LeFloat(20.0f) +
            test_support::LeFloat(0.0f);
    test_support::WriteFile(dir / "old.pro", file);

    struct Case {
        const char* what;
        // Byte position of the record in the file. The value 0 means that there is no history, and
        // 4000 lies beyond the 125 bytes written; both must leave the vehicle without records.
        int32_t start;
        uint32_t records;
    };
    const Case cases[] = {
        {"the record", 100, 1},
        {"no history", 0, 0},
        {"a start behind the end", 4000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HistoryTest::Reset();
        Zeichna::CBinInputFile in;
        ASSERT_TRUE(in.Open(Path("old.pro")));
        CCar& car = g_Cars[0];
        car.m_nStoredOldStart = c.start;
        car.ConvertOld2New(&in);
        ASSERT_EQ(car.GetDataSetCount(), c.records);
        if (c.records) {
            // Both values are exact as floats, so they can be compared for equality after widening
            // to double.
            EXPECT_EQ(car.GetFirstPos()->time, 1.5);
            EXPECT_EQ(car.GetFirstPos()->way, 20.0);
        }
    }
    // g_Cars outlives the test, so the start goes back to the value for no history.
    g_Cars[0].m_nStoredOldStart = 0;
}

} // namespace
