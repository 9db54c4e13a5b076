/*
 * Checks how a vehicle's phases, run results and marks go to a binary file and come back, and how
 * data in older layouts is brought into the present one. The write tests compose the expected
 * bytes by hand from little-endian helpers, so the layout is pinned down independently of the
 * reader. The read tests put bytes into a temporary file that the fixture opens. The version
 * number handed to the phase and mark readers decides which layout they expect, and a refused file
 * must leave the vehicle's list as it was.
 */
#include "tests/program/model/manoeuvres/ManoeuvreTestSupport.h"
#include "tests/support/Bytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include "program/model/manoeuvres/PhaseConversion.h"
#include "program/model/manoeuvres/LegacyPhaseTable.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"

#include <bit>
#include <cstring>

namespace {

using test_support::Le32;

// Low byte first. A pattern such as 0xFFFF gives two FF bytes, which a signed 16-bit field reads
// back as -1.
std::string Le16(int v)
{
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

// Takes the bit pattern apart by shifting, so the result does not depend on the byte order of the
// host and comparisons are exact to the last bit.
std::string LeDouble(double v)
{
    std::string s(8, '\0');
    const uint64_t u = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) s[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    return s;
}

// One stored phase: type, the value count when given (-1: none), then values 0, 1, 2, ...
std::string StoredPhase(int type, int count, int values)
{
    // A count of 0 is still written; leaving the field out takes a negative number. Count and
    // values are separate so that a test can make them disagree, such as 50 announced and 49
    // stored.
    std::string s = Le32(type);
    if (count >= 0) s += Le16(count);
    for (int i = 0; i < values; ++i) s += LeDouble(i);
    return s;
}

// Holds one reader at a time: Open replaces the previous one, so a reference from an earlier Open
// must not be used after the next call.
class PhaseStorage : public ManoeuvreTest {
protected:
    // The bytes as a file opened for reading.
    Zeichna::CBinInputFile& Open(const std::string& bytes)
    {
        test_support::WriteFile(dir.Path("in.bin"), bytes);
        in = std::make_unique<Zeichna::CBinInputFile>();
        EXPECT_TRUE(in->Open(dir.Wide("in.bin")));
        return *in;
    }

    // Hands an open output file to the given writer and returns the bytes on disk. The inner block
    // ends the life of the file object before the file is read, so no data can still be waiting in
    // a buffer.
    template <class Write>
    std::string Written(Write write)
    {
        {
            Zeichna::CBinOutputFile out;
            EXPECT_TRUE(out.Open(dir.Wide("out.bin")));
            write(out);
            out.Close();
        }
        return test_support::ReadFile(dir.Path("out.bin"));
    }

    // Declared before the reader, because members are destroyed in reverse order: the reader goes
    // first, then the folder its file lies in.
    test_support::TempFolder dir;
    std::unique_ptr<Zeichna::CBinInputFile> in;
};

TEST_F(PhaseStorage, PhasesAreWrittenWithTheirValueCount)
{
    CCar& car = g_Cars[0];
    CNewSeq50 braking = Phase(SeqType::Braking, 40.0, 12.0);
    braking.values[49] = -3.5;
    Build(car, {Phase(SeqType::Reaction), braking});
    const std::string bytes = Written([&](Zeichna::CBinOutputFile& f) { car.WriteSequences(f); });
    // A 32-bit number of phases, then per phase a 32-bit type, a 16-bit value count and 50
    // doubles: 4 + 2 * (4 + 2 + 400) = 816 bytes here.
    std::string expected = Le32(2) + Le32(24) + Le16(50);
    for (int i = 0; i < 50; ++i) expected += LeDouble(0.0);
    expected += Le32(10) + Le16(50);
    for (int i = 0; i < 50; ++i) expected += LeDouble(braking.values[i]);
    EXPECT_EQ(bytes, expected);

    CCar& other = g_Cars[1];
    ASSERT_EQ(other.ReadSequences(Open(bytes), 0x13131442), 1);
    ASSERT_EQ(Types(other), (std::vector<int>{24, 10}));
    EXPECT_EQ(other.GetSeqPointer(1)->values[49], -3.5);
    // Neither limitWay nor isPreStart is among the bytes compared above, so the reader has to
    // derive them from the list it has read.
    EXPECT_EQ(other.GetSeqPointer(1)->limitWay, 12.0); // prepared after reading
    EXPECT_EQ(other.GetSeqPointer(1)->isPreStart, 1);
}

TEST_F(PhaseStorage, EveryVersionReadsItsValueCount)
{
    struct Case {
        const char* name;
        uint32_t version;
        int storedCount; // -1: none in the file
        int values;
    };
    // The versions sit directly at the switches: 0x13131399 still has 18 values and 0x1313139A has
    // 40, while 0x131313F7 stores no count and 0x131313F8 does.
    const Case cases[] = {
        {"before forty", 0x13131399, -1, 18}, {"forty", 0x1313139A, -1, 40},
        {"fifty", 0x1313139B, -1, 50},        {"last without a count", 0x131313F7, -1, 50},
        {"stored count", 0x131313F8, 30, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCar& car = g_Cars[0];
        // The 77 behind the phase is a sentinel: reading one value too few or too many would make
        // the next lRead return something else.
        const std::string bytes = Le32(1) + StoredPhase(12, c.storedCount, c.values) + Le32(77);
        Zeichna::CBinInputFile& file = Open(bytes);
        ASSERT_EQ(car.ReadSequences(file, c.version), 1);
        EXPECT_EQ(file.lRead(), 77); // the file position after the phases
        const CNewSeq50& p = *car.GetSeqPointer(0);
        EXPECT_EQ(p.values[c.values - 1], c.values - 1.0);
        // Slots beyond the stored ones must be zero. With 50 values stored there is no such slot,
        // and the index would run past the array.
        if (c.values < 50) {
            EXPECT_EQ(p.values[c.values], 0.0);
        }
    }
}

TEST_F(PhaseStorage, OlderPhasesAreBroughtUpToDate)
{
    CCar& car = LoadedCar();
    // 18 values a phase before 0x1313139A.
    std::string bytes = Le32(2) + Le32(10);
    // Values 1 to 18 rather than 0 to 17, so no stored slot is zero and a zero found later means
    // that the conversion cleared it.
    for (int i = 0; i < 18; ++i) bytes += LeDouble(i + 1.0);
    bytes += StoredPhase(30, -1, 18);
    ASSERT_EQ(car.ReadSequences(Open(bytes), 0x13131360), 1);
    car.ConvertReadSequences(0x13131360);
    const CNewSeq50& p = *car.GetSeqPointer(0);
    // Slots 6 to 17 move up by 20: slot 6 held 7.0, so slot 26 now has 7.0 and slot 6 is zero.
    for (int m = 6; m <= 17; ++m) {
        EXPECT_EQ(p.values[m], 0.0) << m;
        EXPECT_EQ(p.values[m + 20], m + 1.0) << m;
    }
    // Slot 38 takes over slot 18, which a phase of 18 values does not have, so it stays zero.
    // Slots below 6 are not moved.
    EXPECT_EQ(p.values[38], 0.0);
    EXPECT_EQ(p.values[5], 6.0);
    // Below 0x1313136A drive-train phases get the shift-down speed.
    EXPECT_EQ(car.GetSeqPointer(1)->values[3], 1500.0);

    // Up-to-date phases stay as stored.
    CCar& other = g_Cars[1];
    Build(other, {Phase(SeqType::Acceleration, 1.0), Phase(SeqType::Braking, 1.0)});
    other.ConvertReadSequences(0x131313F8);
    // A shift would have carried the 1.0 of slot 9 to slot 29.
    EXPECT_EQ(other.GetSeqPointer(0)->values[9], 1.0);
    EXPECT_EQ(other.GetSeqPointer(0)->values[29], 0.0);
    // Before 0x13131352 acceleration phases had no direction of travel: it arrives as forward.
    other.ConvertReadSequences(0x13131351);
    // This time the shift does run, as the 1.0 in slot 29 of the braking phase shows. The
    // acceleration phase has that slot set to 0 for forward instead.
    EXPECT_EQ(other.GetSeqPointer(0)->values[29], 0.0);
    EXPECT_EQ(other.GetSeqPointer(1)->values[29], 1.0);
}

// The phase belongs to the second vehicle, so the shift has to go beyond the first. Slot 45 is no
// target of a moved value here and must end up cleared.
TEST_F(PhaseStorage, ShiftOfEveryVehicle)
{
    g_nCars = 2;
    CNewSeq50 p = Phase(SeqType::Braking);
    p.values[6] = 0.4;  // old ramp time
    p.values[8] = 25.0; // old length
    p.values[18] = 2.0;
    p.values[45] = 9.0;
    Build(g_Cars[1], {p});
    ShiftOldSeqValues();
    const CNewSeq50& q = *g_Cars[1].GetSeqPointer(0);
    EXPECT_EQ(q.values[26], 0.4);
    EXPECT_EQ(q.values[28], 25.0);
    EXPECT_EQ(q.values[38], 2.0);
    EXPECT_EQ(q.values[6], 0.0);
    EXPECT_EQ(q.values[45], 0.0);
}

TEST_F(PhaseStorage, RefusesDamagedPhases)
{
    const uint32_t counted = 0x131313F8;
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t version;
    };
    // Each entry fails for one reason. The count of 51 comes with 51 real values, so the limit is
    // tested and not the end of the file. 0xFFFF is used for the negative count because passing -1
    // to StoredPhase would omit the field. In the last entry the first phase is complete, which
    // shows that a partly read list is not taken over.
    const Case cases[] = {
        {"empty", "", counted},
        {"negative count", Le32(-1), counted},
        {"count beyond the file", Le32(1000) + StoredPhase(10, 0, 0), counted},
        {"value count above fifty", Le32(1) + StoredPhase(10, 51, 51), counted},
        {"negative value count", Le32(1) + StoredPhase(10, 0xFFFF, 0), counted},
        {"values cut short", Le32(1) + StoredPhase(10, 50, 49), counted},
        {"second phase cut short", Le32(2) + StoredPhase(10, -1, 18) + StoredPhase(10, -1, 17), 0x13131300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCar& car = g_Cars[0];
        car.FreeAllSeqs();
        Build(car, {Phase(SeqType::StartPoint)});
        EXPECT_EQ(car.ReadSequences(Open(c.bytes), c.version), 0);
        // The start phase (19) from before the failed read is still the whole list.
        EXPECT_EQ(Types(car), (std::vector<int>{19}));
    }
}

TEST_F(PhaseStorage, RunResultsRoundTrip)
{
    CCar& car = g_Cars[0];
    Build(car, {Phase(SeqType::Reaction), Phase(SeqType::StartPoint)});
    CNewSeq50& r = *car.GetSeqPointer(0);
    r.tBegin = -2.0;
    r.tLast = -1.0;
    r.wayBegin = -30.0;
    r.wayLast = -15.0;
    r.rampEndWay = 1.5;
    r.rampEndTime = 2.5;
    r.velBegin = {1, 2, 3};
    r.velLast = {4, 5, 6};
    const std::string bytes = Written([&](Zeichna::CBinOutputFile& f) { car.WriteSeqResults(f); });
    // Twelve doubles per phase: begin and end time, begin and end way, the ramp's end way before
    // its end time, then the two velocities. The second phase has no results yet and is written as
    // twelve zeros.
    std::string expected = Le32(2);
    for (double v : {-2.0, -1.0, -30.0, -15.0, 1.5, 2.5, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0}) expected += LeDouble(v);
    for (int i = 0; i < 12; ++i) expected += LeDouble(0.0);
    EXPECT_EQ(bytes, expected);

    CCar& other = g_Cars[1];
    // This list is shorter than the stored one, and reading still succeeds. The results carry no
    // phase type, so the phase keeps its own.
    Build(other, {Phase(SeqType::Reaction)});
    ASSERT_EQ(other.ReadSeqResults(Open(bytes)), 1);
    EXPECT_EQ(other.GetSeqPointer(0)->wayLast, -15.0);
    EXPECT_EQ(other.GetSeqPointer(0)->velLast.z, 6.0);
    EXPECT_EQ(other.GetSeqPointer(0)->type, SeqType::Reaction);

    // Twelve doubles a phase or nothing.
    EXPECT_EQ(other.ReadSeqResults(Open(Le32(1) + LeDouble(9.0))), 0);
    // The 9.0 was there to be read as tBegin, but the record is incomplete, so the earlier -2.0
    // stays.
    EXPECT_EQ(other.GetSeqPointer(0)->tBegin, -2.0);
    EXPECT_EQ(other.ReadSeqResults(Open(Le32(-4))), 0);
}

TEST_F(PhaseStorage, MarksNameTheirDataSets)
{
    CCar& car = g_Cars[0];
    CDataSet* a = car.CreateDataSet();
    CDataSet* b = car.CreateDataSet();
    car.AddDataSetAtEnd(a);
    car.AddDataSetAtEnd(b);
    car.StoreSeqLine(24, b);
    car.StoreSeqLine(10, a);
    car.StoreSeqLine(0, nullptr);
    const std::string bytes = Written([&](Zeichna::CBinOutputFile& f) { car.SaveSeqLines(f); });
    const int32_t ib = car.GetIndexFromDataSet(b), ia = car.GetIndexFromDataSet(a);
    // Marks keep the order in which they were stored. Each is a type and a data set index, with -1
    // for no data set.
    EXPECT_EQ(bytes, Le32(3) + Le32(24) + Le32(ib) + Le32(10) + Le32(ia) + Le32(0) + Le32(-1));

    // Read back onto data sets known by those indices.
    CCar& other = g_Cars[1];
    // The data sets must exist under the stored indices before the marks are read, since the
    // reader looks them up in the vehicle.
    CDataSet* sa = other.CreateDataSet(ia);
    CDataSet* sb = other.CreateDataSet(ib);
    other.AddDataSetAtEnd(sa);
    other.AddDataSetAtEnd(sb);
    ASSERT_EQ(other.ReadSeqLines(Open(bytes), 0x13131360), 1);
    ASSERT_EQ(other.GetNrOfSeqLines(), 3);
    EXPECT_EQ(other.GetSeqLine(0)->set, sb);
    EXPECT_EQ(other.GetSeqLine(1)->type, 10);
    EXPECT_EQ(other.GetSeqLine(2)->set, nullptr);

    // Before 0x13131360 a mark is its index alone and has type 0.
    ASSERT_EQ(other.ReadSeqLines(Open(Le32(1) + Le32(ia)), 0x1313135F), 1);
    ASSERT_EQ(other.GetNrOfSeqLines(), 1);
    EXPECT_EQ(other.GetSeqLine(0)->type, 0);
    EXPECT_EQ(other.GetSeqLine(0)->set, sa);

    struct Case {
        const char* name;
        std::string bytes;
    };
    // In the last entry the first mark is valid and the second names index 999, so the whole list
    // is refused, not just that mark.
    const Case damaged[] = {
        {"empty", ""},
        {"negative count", Le32(-2)},
        {"count beyond the file", Le32(3) + Le32(1) + Le32(ia)},
        {"unknown data set", Le32(2) + Le32(1) + Le32(ia) + Le32(1) + Le32(999)},
    };
    for (const Case& c : damaged) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(other.ReadSeqLines(Open(c.bytes), 0x13131360), 0);
        ASSERT_EQ(other.GetNrOfSeqLines(), 1);
        EXPECT_EQ(other.GetSeqLine(0)->set, sa);
    }

    // A file without the data sets (an undo snapshot saved without them)
    // cannot name them: those marks go, a mark without a data set stays.
    CCar& bare = g_Cars[2];
    // With false as the last argument an index that cannot be found drops its mark instead of
    // failing the read: of the three marks, the two with a data set go.
    ASSERT_EQ(bare.ReadSeqLines(Open(bytes), 0x13131360, false), 1);
    ASSERT_EQ(bare.GetNrOfSeqLines(), 1);
    EXPECT_EQ(bare.GetSeqLine(0)->type, 0);
    EXPECT_EQ(bare.GetSeqLine(0)->set, nullptr);
}

// An old table record: row, type, width and values.
void SetOldRecord(OldPhaseRecord& r, int row, int type, int width, std::initializer_list<double> values)
{
    r.e = row;
    r.type = type;
    r.g = width;
    // Slots after the listed values are left as they are, so the record has to be cleared
    // beforehand.
    int k = 0;
    for (const double v : values) r.values[k++] = v;
}

// The row number gives the vehicle: row / 1000, so rows 1000 and 1001 belong to vehicle 1. Records
// of unused vehicles or without width are skipped, and phases the vehicle had before, such as the
// event, are replaced.
TEST_F(PhaseStorage, OldPhaseTableBecomesTheVehiclesLists)
{
    g_nCars = 2;
    for (auto& r : g_OldPhaseTable) r = OldPhaseRecord();
    Build(g_Cars[0], {Phase(SeqType::Event)});
    SetOldRecord(g_OldPhaseTable[0], 0, 24, 1, {-1.0});
    // Slot 7 holds 320, the table index of the steering record linked to this phase.
    SetOldRecord(g_OldPhaseTable[1], 5, 10, 1, {50, 50, 50, 50, 50, 50, 0.3, 320.0, 20.0});
    SetOldRecord(g_OldPhaseTable[2], 1000, 19, 1, {});
    SetOldRecord(g_OldPhaseTable[3], 1001, 12, 1, {10, 10, 10, 10, 10, 10, 0.0, 2.5, 30.0}); // link not whole
    SetOldRecord(g_OldPhaseTable[4], 7, 19, 1, {});
    SetOldRecord(g_OldPhaseTable[5], 2000, 19, 1, {});                                   // vehicle 2 is not in use
    SetOldRecord(g_OldPhaseTable[6], 8, 20, 0, {});                                      // no width
    SetOldRecord(g_OldPhaseTable[320], 99, 11, 1, {4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0}); // steering, linked
    g_Cars[0].m_nOldSeqLines = 1;
    CDataSet* set = g_Cars[0].CreateDataSet();
    g_Cars[0].AddDataSetAtEnd(set);

    ConvertOldSeqTable();
    EXPECT_EQ(Types(g_Cars[0]), (std::vector<int>{24, 10, 19}));
    EXPECT_EQ(Types(g_Cars[1]), (std::vector<int>{19, 12}));
    const CNewSeq50& braking = *g_Cars[0].GetSeqPointer(1);
    // The link is resolved: slot 7 now has the type of the linked record (11) and slots 10 to 15
    // its first six values. Its seventh value, 10.0, is not copied, and the record does not become
    // a phase of its own.
    EXPECT_EQ(braking.values[7], 11.0);
    EXPECT_EQ(braking.values[10], 4.0);
    EXPECT_EQ(braking.values[15], 9.0);
    EXPECT_EQ(braking.values[16], 0.0);
    // Still in slot 8, so the move up by 20 slots is not part of this conversion.
    EXPECT_EQ(braking.values[8], 20.0);
    // 2.5 is no table index, so it stays as it is and no steering values are copied.
    EXPECT_EQ(g_Cars[1].GetSeqPointer(1)->values[7], 2.5);
    EXPECT_EQ(g_Cars[1].GetSeqPointer(1)->values[10], 0.0);
    // Older marks are converted and the table is emptied.
    ASSERT_EQ(g_Cars[0].GetNrOfSeqLines(), 1);
    EXPECT_EQ(g_Cars[0].GetSeqLine(0)->set, set);
    EXPECT_EQ(g_OldPhaseTable[1].type, 0);
}

} // namespace
