/*
 * Checks COptTireMarkInfo from several sides: defaults and setters, change notices, bounds, the
 * versioned data record, the archive, the chunk form and the lookup through a drawing. The storage
 * tests build the expected bytes by hand from little-endian pieces, compare them with what was
 * saved, and then give the same or altered bytes to the reader. The fixture OptTireMarkRecord
 * passes the data record through files in a temporary folder, while the archive and chunk tests
 * share one sample mark and one member-by-member comparison.
 */
#include "zeichna/entities/OptTireMarkInfo.h"

#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/KZVChunk.h"
#include "zeichna/entities/DxfPoint.h"

#include "platform/fw/Archive.h"
#include "tests/support/Bytes.h"
#include "tests/support/TempFolder.h"
#include "tests/zeichna/document/SymbolTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Zeichna;
using symbol_test::Load;
using symbol_test::RecordingListener;
using symbol_test::Store;
using test_support::Bytes;
using test_support::Le16;
using test_support::Le32;
using test_support::LeDouble;
using test_support::LeFloat;
using V3f = Tensa::Vector3f;

namespace {

// At this version ReadData reports success without taking a byte.
constexpr int32_t kBeforeRecord = 0x131313E7;
// The record has 34 bytes here: two doubles, a 16-bit word and two more doubles.
constexpr int32_t kFirstRecord = 0x131313E8;
// Threshold and penalty follow at this version, which makes 34 + 16 = 50 bytes.
constexpr int32_t kWithThreshold = 0x131313E9;

util::ref_ptr<COptTireMarkInfo> Mark(int vehicle, float x)
{
    util::ref_ptr<COptTireMarkInfo> m(new COptTireMarkInfo(V3f(x, 0, 0)));
    m->SetVehicleIndex(vehicle);
    return m;
}

TEST(OptTireMarkInfo, DefaultsAndCommonInitKeepThePosition)
{
    COptTireMarkInfo m(V3f(1, 2, 3));
    EXPECT_EQ(m.GetWheelIndex(), 0);
    EXPECT_EQ(m.GetVehicleIndex(), 0);
    EXPECT_EQ(m.GetDirection(), 0.0);
    EXPECT_EQ(m.GetWeighting(), 1.0);
    EXPECT_EQ(m.GetThreshold(), 0.95);
    EXPECT_EQ(m.GetPenalty(), 1.0);

    m.SetWheelIndex(3);
    m.SetVehicleIndex(2);
    m.SetDirection(1.0);
    m.SetWeighting(2.0);
    m.SetThreshold(0.5);
    m.SetPenalty(4.0);
    // The copy is taken between the changes and the reset, so it must show the changed values
    // while m returns to its defaults.
    COptTireMarkInfo copy(m);
    EXPECT_EQ(copy.GetWheelIndex(), 3);
    EXPECT_EQ(copy.GetPenalty(), 4.0);
    m.CommonInit();
    EXPECT_EQ(m.GetWheelIndex(), 0);
    EXPECT_EQ(m.GetVehicleIndex(), 0);
    EXPECT_EQ(m.GetDirection(), 0.0);
    EXPECT_EQ(m.GetWeighting(), 1.0);
    EXPECT_EQ(m.GetThreshold(), 0.95);
    EXPECT_EQ(m.GetPenalty(), 1.0);
    EXPECT_EQ(m.GetPosition(), V3f(1, 2, 3));
}

TEST(OptTireMarkInfo, SettersNotifyOnlyAChange)
{
    util::ref_ptr<COptTireMarkInfo> m(new COptTireMarkInfo);
    RecordingListener l;
    // The seven ids are consecutive, one for each setter called below.
    for (int id = 2900; id <= 2906; ++id) m->Connect(id, &l, 0);
    // Setting a member to the value it already has must stay silent, so these arguments repeat the
    // defaults.
    m->SetPosition(V3f(0, 0, 0));
    m->SetDirection(0.0);
    m->SetWeighting(1.0);
    m->SetThreshold(0.95);
    m->SetPenalty(1.0);
    m->SetVehicleIndex(0);
    m->SetWheelIndex(0);
    EXPECT_TRUE(l.heard.empty());

    // The calls follow the order of the ids, so the list heard shows both which id belongs to
    // which setter and that one call gives one notice.
    m->SetPosition(V3f(0, 0, 1));
    m->SetDirection(0.5);
    m->SetWeighting(2.0);
    m->SetThreshold(0.5);
    m->SetPenalty(3.0);
    m->SetVehicleIndex(1);
    m->SetWheelIndex(2);
    EXPECT_EQ(l.Ids(), (std::vector<int>{2900, 2901, 2902, 2903, 2904, 2905, 2906}));

    // A NaN never equals the stored value.
    l.heard.clear();
    m->SetWeighting(std::numeric_limits<double>::quiet_NaN());
    m->SetWeighting(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(l.Ids(), (std::vector<int>{2902, 2902}));
    // The listener is declared after the mark and so is destroyed first; it is taken off while
    // both still exist.
    m->Disconnect(&l);
}

TEST(OptTireMarkInfo, BoundsFollowPositionAndDirection)
{
    util::ref_ptr<COptTireMarkInfo> m(new COptTireMarkInfo(V3f(0, 0, 0)));
    // Direction 0 points along +x, so the stroke from the origin ends at x = 0.5.
    EXPECT_FLOAT_EQ(m->GetBounds().maximum.x, 0.5f);
    // The box spans the position and the tip of the half-metre direction stroke.
    m->SetPosition(V3f(2, 3, 0));
    EXPECT_FLOAT_EQ(m->GetBounds().minimum.x, 2.0f);
    EXPECT_FLOAT_EQ(m->GetBounds().maximum.x, 2.5f);
    EXPECT_FLOAT_EQ(m->GetBounds().minimum.y, 3.0f);
    // A quarter turn clockwise moves the tip to (2, 2.5), so y now spans 2.5 to 3. The cosine of
    // the rounded angle is not exactly zero, hence the tolerance on x.
    m->SetDirection(-std::acos(-1.0) / 2);
    EXPECT_FLOAT_EQ(m->GetBounds().minimum.y, 2.5f);
    EXPECT_FLOAT_EQ(m->GetBounds().maximum.y, 3.0f);
    EXPECT_NEAR(m->GetBounds().maximum.x, 2.0f, 1e-6);
}

class OptTireMarkRecord : public ::testing::Test {
protected:
    // Saves through a real file and returns its bytes. The writer is closed and destroyed before
    // the file is read back, so nothing can still be waiting in it. The checks are EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    std::string Save(const COptTireMarkInfo& m, int32_t version)
    {
        {
            CBinOutputFile out;
            EXPECT_TRUE(out.Open(folder.Wide("mark.pro")));
            EXPECT_EQ(m.SaveData(out, version), 1);
            out.Close();
        }
        return folder.Read("mark.pro");
    }
    // The result of ReadData and the bytes it left.
    std::pair<int, uint64_t> Load(const std::string& bytes, COptTireMarkInfo& m, int32_t version)
    {
        // Within the fixture this Load hides the archive helper of the same name brought in at the
        // top.
        folder.Write("in.pro", bytes);
        CBinInputFile in;
        EXPECT_TRUE(in.Open(folder.Wide("in.pro")));
        const int result = m.ReadData(in, version);
        return {result, in.GetRemaining()};
    }
    test_support::TempFolder folder;
};

TEST_F(OptTireMarkRecord, StoredFieldsFollowTheVersion)
{
    COptTireMarkInfo m(V3f(1.5f, -2.25f, 7.0f));
    m.SetWheelIndex(3);
    m.SetVehicleIndex(4);
    m.SetDirection(0.75);
    m.SetWeighting(2.5);
    m.SetThreshold(0.6);
    m.SetPenalty(1.5);
    // The float coordinates are stored widened to doubles, and the wheel index takes two bytes.
    const std::string five = LeDouble(1.5) + LeDouble(-2.25) + Le16(3) + LeDouble(0.75) + LeDouble(2.5);
    const std::string seven = five + LeDouble(0.6) + LeDouble(1.5);
    EXPECT_EQ(Save(m, kFirstRecord), five);
    EXPECT_EQ(Save(m, kWithThreshold), seven);

    // Neither z nor the vehicle is stored; the older record keeps the
    // defaults of threshold and penalty.
    COptTireMarkInfo r;
    EXPECT_EQ(Load(seven, r, kWithThreshold), std::make_pair(1, uint64_t{0}));
    EXPECT_EQ(r.GetPosition(), V3f(1.5f, -2.25f, 0.0f));
    EXPECT_EQ(r.GetWheelIndex(), 3);
    EXPECT_EQ(r.GetVehicleIndex(), 0);
    EXPECT_EQ(r.GetDirection(), 0.75);
    EXPECT_EQ(r.GetWeighting(), 2.5);
    EXPECT_EQ(r.GetThreshold(), 0.6);
    EXPECT_EQ(r.GetPenalty(), 1.5);

    COptTireMarkInfo older;
    // The 50 bytes are read as the 34-byte form, so the 16 bytes of threshold and penalty stay
    // unread.
    EXPECT_EQ(Load(seven, older, kFirstRecord), std::make_pair(1, uint64_t{16}));
    EXPECT_EQ(older.GetWeighting(), 2.5);
    EXPECT_EQ(older.GetThreshold(), 0.95);
    EXPECT_EQ(older.GetPenalty(), 1.0);

    COptTireMarkInfo none;
    EXPECT_EQ(Load(seven, none, kBeforeRecord), std::make_pair(1, uint64_t{seven.size()}));
    EXPECT_EQ(none.GetPosition(), V3f(0, 0, 0));

    // The wheel word is signed.
    COptTireMarkInfo negative;
    // 0xFFFF must be sign-extended to -1, not read as 65535.
    Load(LeDouble(0) + LeDouble(0) + Le16(0xFFFF) + LeDouble(0) + LeDouble(1), negative, kFirstRecord);
    EXPECT_EQ(negative.GetWheelIndex(), -1);
}

TEST_F(OptTireMarkRecord, ShortRecordChangesNothing)
{
    const std::string seven =
        LeDouble(1) + LeDouble(2) + Le16(1) + LeDouble(3) + LeDouble(4) + LeDouble(5) + LeDouble(6);
    // The cuts leave nothing, end in the middle of the wheel word (8 + 8 + 1 = 17), and miss the
    // last byte of the penalty. At 17 both coordinates are complete, so a reader that stored
    // fields as it went would already have moved the mark.
    for (const size_t cut : {size_t{0}, size_t{17}, seven.size() - 1}) {
        SCOPED_TRACE(cut);
        COptTireMarkInfo m(V3f(9, 9, 9));
        EXPECT_EQ(Load(seven.substr(0, cut), m, kWithThreshold).first, 0);
        EXPECT_EQ(m.GetPosition(), V3f(9, 9, 9));
        EXPECT_EQ(m.GetWheelIndex(), 0);
        EXPECT_EQ(m.GetWeighting(), 1.0);
    }
}

TEST(OptTireMarkInfo, DrawingHandsEachVehicleItsTargetsInOrder)
{
    CDxfDraw draw;
    const auto a = Mark(1, 1);
    const auto b = Mark(0, 2);
    const auto c = Mark(1, 3);
    draw.AddEntityImpl(a.get(), false);
    draw.AddEntityImpl(new CDxfPoint(V3f(9, 9, 0), 0.1f, CDxfPoint::StyleCross), false);
    draw.AddEntityImpl(b.get(), false);
    draw.AddEntityImpl(c.get(), false);

    util::RefVector<COptTireMarkInfo> list;
    // A leftover entry shows that the call replaces the list's contents and does not append: the
    // size below is 2, not 3.
    list.PushBack(Mark(1, 7));
    draw.GetOptTiremarkInfo(1, list);
    ASSERT_EQ(list.Size(), 2u);
    EXPECT_EQ(list[0].get(), a.get());
    EXPECT_EQ(list[1].get(), c.get());
    // No mark has vehicle 2, so the two marks of the previous call must be gone.
    draw.GetOptTiremarkInfo(2, list);
    EXPECT_TRUE(list.Empty());
}

TEST(OptTireMarkInfo, DrawingReadersFindTheClassByName)
{
    const fw::CRuntimeClass* cls = fw::CRuntimeClass::FromName("COptTireMarkInfo");
    ASSERT_NE(cls, nullptr);
    fw::CObject* made = cls->CreateObject();
    auto* mark = dynamic_cast<COptTireMarkInfo*>(made);
    // ASSERT_NE leaves the test at once, so an object of the wrong class is deleted before it.
    if (!mark) delete made;
    ASSERT_NE(mark, nullptr);
    const util::ref_ptr<COptTireMarkInfo> held(mark);
    EXPECT_EQ(held->GetThreshold(), 0.95);
}

// No member has its default, so one that storage loses cannot pass unnoticed. 0.8 has no exact
// float, so a double narrowed on the way would show too.
util::ref_ptr<COptTireMarkInfo> Sample()
{
    util::ref_ptr<COptTireMarkInfo> m(new COptTireMarkInfo(V3f(1.5f, -2, 0.25f)));
    m->SetVehicleIndex(2);
    m->SetWheelIndex(3);
    m->SetDirection(0.5);
    m->SetWeighting(2);
    m->SetThreshold(0.8);
    m->SetPenalty(3);
    return m;
}

// Compares exactly, without tolerance, since storage must return the same bits.
void ExpectSameMembers(const COptTireMarkInfo& a, const COptTireMarkInfo& b)
{
    EXPECT_EQ(a.GetPosition(), b.GetPosition());
    EXPECT_EQ(a.GetVehicleIndex(), b.GetVehicleIndex());
    EXPECT_EQ(a.GetWheelIndex(), b.GetWheelIndex());
    EXPECT_EQ(a.GetDirection(), b.GetDirection());
    EXPECT_EQ(a.GetWeighting(), b.GetWeighting());
    EXPECT_EQ(a.GetThreshold(), b.GetThreshold());
    EXPECT_EQ(a.GetPenalty(), b.GetPenalty());
}

TEST(OptTireMarkStorage, ArchiveKeepsEveryMember)
{
    const auto m = Sample();
    const std::string bytes = Store([&](fw::CArchive& ar) { m->Serialize(ar); });
    // One tag byte stands before each member and a zero tag ends the list. Vehicle and wheel are
    // 32-bit here, the position is three floats and the rest are doubles.
    const std::string tagged = Bytes({1}) + Le32(2) + Bytes({2}) + Le32(3) + Bytes({3}) + LeFloat(1.5f) + LeFloat(-2) +
                               LeFloat(0.25f) + Bytes({4}) + LeDouble(0.5) + Bytes({5}) + LeDouble(2) + Bytes({6}) +
                               LeDouble(0.8) + Bytes({7}) + LeDouble(3) + Bytes({0});
    ASSERT_GE(bytes.size(), tagged.size());
    // The tagged part is compared from the end, because Serialize may write other bytes in front
    // of it.
    EXPECT_EQ(bytes.substr(bytes.size() - tagged.size()), tagged);

    util::ref_ptr<COptTireMarkInfo> back(new COptTireMarkInfo);
    Load(bytes, [&](fw::CArchive& ar) { back->Serialize(ar); });
    ExpectSameMembers(*back, *m);

    // Tags in any order; an unknown tag fails the archive.
    const std::string common = bytes.substr(0, bytes.size() - tagged.size());
    util::ref_ptr<COptTireMarkInfo> some(new COptTireMarkInfo);
    // 70000 does not fit in 16 bits, so it shows that the archive keeps the full wheel index,
    // unlike the data record. The weighting has no tag here and keeps its default.
    Load(common + Bytes({7}) + LeDouble(4) + Bytes({2}) + Le32(70000) + Bytes({0}),
         [&](fw::CArchive& ar) { some->Serialize(ar); });
    EXPECT_EQ(some->GetPenalty(), 4.0);
    EXPECT_EQ(some->GetWheelIndex(), 70000);
    EXPECT_EQ(some->GetWeighting(), 1.0);
    EXPECT_THROW(Load(common + Bytes({8, 0}), [&](fw::CArchive& ar) { some->Serialize(ar); }), fw::ArchiveException);
}

TEST(OptTireMarkStorage, ChunkTwentyAndItsOlderVersions)
{
    test_support::TempFolder dir;
    CDxfDraw draw;
    const auto m = Sample();
    {
        CBinOutputFile out;
        ASSERT_TRUE(out.Open(dir.Wide("m.bin")));
        m->SaveChunk(out, &draw);
        out.Close();
    }
    const std::string bytes = dir.Read("m.bin");
    const std::string fields = LeFloat(1.5f) + LeFloat(-2) + LeFloat(0.25f) + Le16(3) + LeDouble(0.5) + LeDouble(2) +
                               LeDouble(0.8) + LeDouble(3);
    // Header 12, common part 32, fields 46 and the vehicle word 2 make 92 bytes.
    ASSERT_EQ(bytes.size(), 12u + 32u + fields.size() + 2u);
    // The header holds the chunk number, the version and a size that counts the header itself.
    EXPECT_EQ(bytes.substr(0, 12), Le32(20) + Le32(2) + Le32(static_cast<uint32_t>(bytes.size())));
    EXPECT_EQ(bytes.substr(44), fields + Le16(2));

    // The header must be read first, since ReadChunk is given the chunk it fills and continues
    // behind it.
    auto read = [&](const std::string& chunkBytes) {
        dir.Write("in.bin", chunkBytes);
        CBinInputFile in;
        EXPECT_TRUE(in.Open(dir.Wide("in.bin")));
        CKZVChunk chunk;
        EXPECT_TRUE(chunk.ReadChunkHeader(&in));
        util::ref_ptr<COptTireMarkInfo> r(new COptTireMarkInfo);
        // The preset 9 shows that version 0, which stores no vehicle, sets the index to 0 and does
        // not leave it alone.
        r->SetVehicleIndex(9);
        EXPECT_EQ(r->ReadChunk(in, chunk), 1);
        EXPECT_EQ(in.GetRemaining(), 0u);
        return r;
    };
    ExpectSameMembers(*read(bytes), *m);

    // Versions 0 and 1 carry two colour words; version 0 has no vehicle.
    const std::string common = bytes.substr(12, 32);
    // The upper halves, 1 and 2, must not appear in the values read: 0x10005 gives 5 and 0x20006
    // gives 6.
    const std::string colours = Le32(0x10005) + Le32(0x20006);
    for (const int version : {0, 1}) {
        SCOPED_TRACE(version);
        const std::string body = common + colours + fields + (version == 1 ? Le16(2) : "");
        // The size is worked out anew for each version: 12 + 32 + 8 + 46 = 98 bytes for version 0,
        // and 100 with the vehicle word of version 1.
        const auto r = read(Le32(20) + Le32(version) + Le32(static_cast<uint32_t>(12 + body.size())) + body);
        EXPECT_EQ(r->GetVehicleIndex(), version == 1 ? 2 : 0);
        EXPECT_EQ(r->GetPenalty(), 3.0);
        EXPECT_EQ(r->GetColormod1(), 5);
        EXPECT_EQ(r->GetColormod2(), 6);
    }
}

} // namespace
