/*
 * Exercises a four-cornered entity through its stored forms, its cached bounds, its snaps and its
 * picking. Expected bytes are put together by hand from field codes and little-endian floats, so a
 * changed layout fails even where writer and reader still agree with each other. The entities come
 * from one shared rectangle or from the default constructor and are made inside each test, so no
 * test sees another's changes.
 */
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/KZVChunk.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/entities/DxfTrace.h"
#include "zeichna/render/RecordingDrawContext.h"

#include "tests/support/Bytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/zeichna/document/SymbolTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Zeichna;
using symbol_test::Bytes;
using symbol_test::Le32;
using symbol_test::LeFloat;
using symbol_test::Load;
using symbol_test::RecordingListener;
using symbol_test::Store;
using V2f = Tensa::Vector2f;
using V3f = Tensa::Vector3f;

namespace {

// The corners run round a 10 by 4 rectangle at z 0. Checks below go by index, with 1 at (10, 0, 0)
// and 2 at (10, 4, 0), so another order here changes what they expect.
const V3f kBand[4] = {{0, 0, 0}, {10, 0, 0}, {10, 4, 0}, {0, 4, 0}};

util::ref_ptr<CDxfTrace> Trace(const V3f& direction = V3f(0, 0, 1), float thickness = 0)
{
    return util::ref_ptr<CDxfTrace>(new CDxfTrace(kBand, direction, thickness));
}

std::string Vec(float x, float y, float z)
{
    return LeFloat(x) + LeFloat(y) + LeFloat(z);
}

} // namespace

TEST(DxfTrace, ArchiveWritesOnlyWhatDiffers)
{
    util::ref_ptr<CDxfTrace> plain(new CDxfTrace);
    const std::string zero = Vec(0, 0, 0);
    // Corners are written under codes 10 to 13 even when they are zero. Normal and thickness are
    // left out while they have their defaults, and a zero byte closes the record.
    const std::string corners = Bytes({10}) + zero + Bytes({11}) + zero + Bytes({12}) + zero + Bytes({13}) + zero;
    EXPECT_EQ(Store([&](fw::CArchive& ar) { plain->Serialize(ar); }), Bytes({0, 0}) + corners + Bytes({0}));
    plain->SetThickness(0.5f);
    EXPECT_EQ(Store([&](fw::CArchive& ar) { plain->Serialize(ar); }),
              Bytes({0, 0}) + corners + Bytes({2}) + LeFloat(0.5f) + Bytes({0}));

    auto turned = Trace(V3f(0, 0, -1), 2);
    util::ref_ptr<CDxfTrace> back(new CDxfTrace);
    Load(Store([&](fw::CArchive& ar) { turned->Serialize(ar); }), [&](fw::CArchive& ar) { back->Serialize(ar); });
    EXPECT_EQ(back->GetNormal(), V3f(0, 0, -1));
    EXPECT_EQ(back->GetThickness(), 2.0f);
    EXPECT_EQ(back->GetPoint(2), V3f(10, 4, 0));

    // Code 3 is refused with an exception, and the corner loaded before it stays in place.
    EXPECT_THROW(Load(Bytes({0, 0, 3, 0}), [&](fw::CArchive& ar) { back->Serialize(ar); }), fw::ArchiveException);
    EXPECT_EQ(back->GetPoint(2), V3f(10, 4, 0));
}

TEST(DxfTrace, CornerChangesDropBoundsWithoutReports)
{
    auto trace = Trace();
    RecordingListener heard;
    trace->Connect(CDxfTrace::PropThickness, &heard, 0);
    trace->Connect(Entity::PropColor, &heard, 0);
    trace->GetBounds();
    // Writing the value a corner already has must keep the bounds just computed. Moving the corner
    // to x 20 drops them, and the next GetBounds gives 20 as the new maximum.
    trace->SetPoint(1, kBand[1]);
    EXPECT_TRUE(trace->AreBoundsValid());
    trace->SetPoint(1, 20, 0, 0);
    EXPECT_FALSE(trace->AreBoundsValid());
    EXPECT_EQ(trace->GetBounds().maximum.x, 20.0f);
    trace->MoveGrip(3, kBand[3], V3f(-1, 5, 2), fRect(), 0);
    EXPECT_EQ(trace->GetPoint(3), V3f(-1, 5, 2));
    // The listener is connected for thickness and colour only, so the silence speaks for these
    // two. The thickness change below shows that the connection does deliver.
    EXPECT_TRUE(heard.heard.empty());
    trace->SetThickness(0.5f);
    EXPECT_EQ(heard.Ids(), std::vector<int>{CDxfTrace::PropThickness});
}

TEST(DxfTrace, SnapsOfATurnedTraceComeInWorldCoordinates)
{
    // The normal is compared with a tolerance: a z about a millionth too long still counts as
    // unturned, while a y of 0.0001 counts as turned.
    EXPECT_FALSE(Trace(V3f(0, 0, 1 + 1e-6f))->HasNormal());
    auto trace = Trace(V3f(0, 0.0001f, 1));
    EXPECT_TRUE(trace->HasNormal());
    util::PodVector<V3f> points;
    trace->GetSnaps(Entity::SnapEndPoint, points);
    ASSERT_EQ(points.Size(), 4u);
    Tensa::Matrix3f a;
    a.ArbAxis(V3f(0, 0.0001f, 1));
    // The expected corner goes through the same axis matrix, which lets the floats be compared
    // exactly.
    EXPECT_EQ(points[1], a * kBand[1]);
    // Emptied first, so that the check below speaks for the mid-point request alone.
    points.Clear();
    trace->GetSnaps(Entity::SnapMidPoint, points);
    EXPECT_TRUE(points.Empty());
}

TEST(DxfTrace, PickHitsTheWholeArea)
{
    auto trace = Trace();
    RecordingDrawContext dc;
    dc.SetMapping(fRect(0, 100, 100, 0), RECT{0, 0, 1000, 1000}, 0);
    util::PodVector<char> picks;
    // At 10 pixels a unit this point lies 10 pixels from the nearest edge, and the select box
    // reaches one pixel each way. Only a filled area can give the hit; an outline would miss.
    const V2f p(5, 1);
    TravContext ctx(nullptr, &picks, &p, 0);
    POINT w{};
    dc.MapPoint(p, w);
    dc.BeginSelect(RECT{w.x - 1, w.y - 1, w.x + 1, w.y + 1});
    EXPECT_TRUE(trace->Pick(dc, ctx, TravState()));
    dc.EndSelect();
    EXPECT_FALSE(picks.Empty());
}

TEST(DxfTrace, ChunkAndProjectRecords)
{
    auto trace = Trace(V3f(0, 0, -1), 3);
    trace->SetColor(0x00030201);
    test_support::TempFolder dir;
    {
        CBinOutputFile out;
        out.Open(dir.Wide("c.bin"));
        trace->SaveChunk(out, nullptr);
        out.Close();
    }
    const std::string chunk = test_support::ReadFile(dir.Path("c.bin"));
    // 12 bytes of header, 32 of common entity data and four corners of 12 bytes each, which leaves
    // no room for normal or thickness.
    ASSERT_EQ(chunk.size(), 12u + 32 + 48);
    EXPECT_EQ(chunk.substr(44, 12), Vec(0, 0, 0));
    CBinInputFile in;
    ASSERT_TRUE(in.Open(dir.Wide("c.bin")));
    CKZVChunk header;
    ASSERT_TRUE(header.ReadChunkHeader(&in));
    util::ref_ptr<CDxfTrace> back(new CDxfTrace);
    ASSERT_EQ(back->ReadChunk(in, header), 1);
    EXPECT_EQ(back->GetPoint(2), V3f(10, 4, 0));
    EXPECT_EQ(back->GetNormal(), V3f(0, 0, 1)); // not part of the chunk
    EXPECT_EQ(back->GetThickness(), 0.0f);
    EXPECT_EQ(back->GetColor(), 0x00030201u);

    // Project record of an old version: no z, the z of the trace stays.
    const std::string old = LeFloat(0x0101) + LeFloat(0x0203) + LeFloat(4) + LeFloat(100) + LeFloat(200) +
                            LeFloat(300) + LeFloat(400) + LeFloat(500) + LeFloat(600) + LeFloat(700) + LeFloat(800);
    test_support::WriteFile(dir.Path("p.bin"), old);
    CBinInputFile pin;
    ASSERT_TRUE(pin.Open(dir.Wide("p.bin")));
    auto high = Trace();
    // A z of 9 tells a kept value from one reset to zero.
    high->SetPoint(0, 0, 0, 9);
    ASSERT_EQ(high->ReadFromProFile(pin, 0x13131320u), 0); // expects z values: cut short
    EXPECT_EQ(high->GetPoint(0), V3f(0, 0, 9));

    // One leading word, then x and y for each corner in hundredths: 100 and 200 become 1 and 2.
    // Corner 0 keeps its z of 9 and corner 3 its z of 0.
    const std::string oldest = LeFloat(3) + LeFloat(100) + LeFloat(200) + LeFloat(300) + LeFloat(400) + LeFloat(500) +
                               LeFloat(600) + LeFloat(700) + LeFloat(800);
    test_support::WriteFile(dir.Path("q.bin"), oldest);
    CBinInputFile qin;
    ASSERT_TRUE(qin.Open(dir.Wide("q.bin")));
    ASSERT_EQ(high->ReadFromProFile(qin, 0x13131316u), 1);
    EXPECT_EQ(high->GetPoint(0), V3f(1, 2, 9));
    EXPECT_EQ(high->GetPoint(3), V3f(7, 8, 0));

    // Newest: words, z and the layer number round-trip.
    {
        CBinOutputFile out;
        out.Open(dir.Wide("n.bin"));
        trace->SetGroupNr(12);
        trace->WriteToProFile(out, 0x13131442u, nullptr);
        out.Close();
    }
    CBinInputFile nin;
    ASSERT_TRUE(nin.Open(dir.Wide("n.bin")));
    util::ref_ptr<CDxfTrace> newest(new CDxfTrace);
    ASSERT_EQ(newest->ReadFromProFile(nin, 0x13131442u), 1);
    EXPECT_EQ(newest->GetGroupNr(), 12);
    EXPECT_EQ(newest->GetPoint(2), V3f(10, 4, 0));
    EXPECT_EQ(newest->GetColor(), 0x00030201u);
}
