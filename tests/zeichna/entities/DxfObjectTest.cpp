/*
 * Checks the part of a drawing object that its concrete kinds share: fill and line-end settings,
 * packed colour words, the choice of pen and brush, the stored forms and the closest-object
 * search. Points, and once a circle, serve as the concrete objects, and calls qualified with
 * CDxfObject:: reach the base method instead of the point's own. Each test sets the style word
 * first, because a new point does not start from 0. Results are then read back from recorded
 * drawing calls, from stored bytes or from the property numbers a listener heard.
 */
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/KZVChunk.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/entities/DxfPoint.h"
#include "zeichna/entities/PropertyItem.h"
#include "zeichna/render/RecordingDrawContext.h"

#include "platform/fw/DeviceMetrics.h"
#include "tests/support/Bytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/zeichna/document/SymbolTestSupport.h"

#include <gtest/gtest.h>

using namespace Zeichna;
using symbol_test::Load;
using symbol_test::RecordingListener;
using symbol_test::Store;
using test_support::Bytes;
using test_support::Le32;

namespace {

// Exposes the protected conversions of older records.
class OldRecords : public CDxfPoint {
public:
    using CDxfObject::GetCmFill1;
    using CDxfObject::SetCmFill;
    using CDxfObject::SetColormod;
};

// Gives the latest recorded call with that name, or null if there is none, so a test can look at
// the newest pen or brush without clearing what earlier PreDraw calls recorded.
const RecordingDrawContext::Call* Last(const RecordingDrawContext& dc, const std::string& op)
{
    auto found = dc.Find(op);
    return found.empty() ? nullptr : found.back();
}

// Maps 100 world units onto 1000 pixels, 10 pixels per unit. It also takes the context out of the
// perspective state it starts in, on which the fill decision in PreDraw depends.
void Ortho(RecordingDrawContext& dc)
{
    RECT window{0, 0, 1000, 1000};
    dc.SetMapping(fRect(0, 100, 100, 0), window, 0);
}

} // namespace

TEST(DxfObject, OldFillStyleBits)
{
    // Style n from 0 to 6 becomes the single bit 1 << (n + 1), so 3 gives 0x10; larger numbers
    // fall back to the bit of style 0. On the way back the lowest known bit wins: 0x0C holds the
    // bits of styles 1 and 2 and gives 1.
    EXPECT_EQ(CDxfObject::ToOldFillStyle(0), 0x02);
    EXPECT_EQ(CDxfObject::ToOldFillStyle(3), 0x10);
    EXPECT_EQ(CDxfObject::ToOldFillStyle(6), 0x80);
    EXPECT_EQ(CDxfObject::ToOldFillStyle(7), 0x02);
    EXPECT_EQ(CDxfObject::ToOldFillStyle(65535), 0x02);
    EXPECT_EQ(CDxfObject::FromOldFillStyle(0x06), 0);
    EXPECT_EQ(CDxfObject::FromOldFillStyle(0x0C), 1);
    EXPECT_EQ(CDxfObject::FromOldFillStyle(0x80), 6);
    EXPECT_EQ(CDxfObject::FromOldFillStyle(0x100), 0);
}

TEST(DxfObject, FillAndLineEndSetters)
{
    util::ref_ptr<CDxfPoint> p(new CDxfPoint);
    p->SetStyle(0);
    RecordingListener l;
    for (int id = 2000; id <= 2007; ++id) p->Connect(id, &l, 0);
    p->SetFillStyleEx(3);
    EXPECT_EQ(p->GetFillStyle(), 2);
    EXPECT_EQ(p->GetFillStyleEx(), 3);
    // The plain fill style is already 2 and stays so, which is why this call is heard once, as
    // 2000, while the first was heard as 2000 and 2001.
    p->SetFillStyleEx(0);
    EXPECT_EQ(p->GetFillStyle(), 2);
    EXPECT_EQ(l.Ids(), (std::vector<int>{2000, 2001, 2000}));

    l.heard.clear();
    p->SetLineStartStyle(3);
    EXPECT_EQ(p->GetStyle(), 0x28);
    // 4 is past the last start style and clears the start bits, where 3 had set 0x28. That still
    // counts as a change, so 2005 is heard twice.
    p->SetLineStartStyle(4);
    EXPECT_EQ(p->GetStyle(), 0);
    p->SetStyle(0x20);
    EXPECT_EQ(p->GetLineStartStyle(), 1);
    p->SetLineEndStyle(2);
    EXPECT_EQ(p->GetStyle(), 0x30);
    p->SetDimArrowLengthMode(1);
    // Repeating the same value is not announced: 2007 appears once for two calls.
    p->SetDimArrowLengthMode(1);
    EXPECT_EQ(l.Ids(), (std::vector<int>{2005, 2005, 2006, 2007}));
}

TEST(DxfObject, ColourModeWords)
{
    util::ref_ptr<OldRecords> p(new OldRecords);
    p->SetStyle(0x1234);
    // The first word holds the style in its high byte and red in its low byte; the second holds
    // green, then blue. So 0x04FF and 0x1020 give red 0xFF, green 0x10 and blue 0x20, and the old
    // style 0x1234 is replaced completely by 0x04.
    p->SetColormod(0x04FF, 0x1020);
    EXPECT_EQ(p->GetColor(), 0x002010FFu);
    EXPECT_EQ(p->GetStyle(), 0x0004);
    EXPECT_EQ(p->GetColormod1(), 0x04FF);
    EXPECT_EQ(p->GetColormod2(), 0x1020);

    p->SetStyle(0x0200);
    p->SetCmFill(0x0310, 0x0000);
    EXPECT_EQ(p->GetFillStyle(), 0);
    EXPECT_EQ(p->GetFillColor(), 0x10u);
    // The high byte 0x08 is the old bit of fill style 2, since 1 << 3 is 8, and the low byte is
    // red again.
    p->SetCmFill(0x0810, 0);
    EXPECT_EQ(p->GetFillStyle(), 2);
    EXPECT_EQ(p->GetCmFill1(), 0x0810);
}

TEST(DxfObject, PreDrawPenAndBrush)
{
    // 1920 pixels on 508 mm.
    fw::DeviceCaps screen{1920, 1080, 508, 286, 96, 96};
    fw::ScopedDeviceMetrics metrics(screen);
    RecordingDrawContext dc;
    util::ref_ptr<CDxfPoint> p(new CDxfPoint);
    p->SetStyle(CDxfObject::StyleFilled);
    p->SetFillStyle(3);

    EXPECT_FALSE(p->PreDraw(dc, 0x10, 0x20, 0)); // perspective: hatches 2 to 6 are not filled
    Ortho(dc);
    // The last argument lands in the top byte of the brush colour, above the fill colour 0x20.
    // Fill style 3 becomes hatch 2, one less.
    EXPECT_TRUE(p->PreDraw(dc, 0x10, 0x20, 0x80));
    const auto* brush = Last(dc, "SetBrush");
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->brush.style, 2u);
    EXPECT_EQ(brush->brush.hatch, 2);
    EXPECT_EQ(brush->brush.color, 0x80000020u);

    p->SetFillStyle(1);
    RecordingDrawContext perspective;
    EXPECT_TRUE(p->PreDraw(perspective, 0, 0, 0));

    // Bold: 3.78 pixels per mm times 0.25 mm rounds to 1, raised to 2.
    SetBoldWidth(0.25f);
    p->SetStyle(CDxfObject::StyleBold | CDxfObject::StyleTransparent);
    // False is the answer for an object that is not filled, yet the pen has still been set.
    EXPECT_FALSE(p->PreDraw(dc, Entity::ColorByBlock, 0, 0));
    const auto* pen = Last(dc, "SetPen");
    EXPECT_EQ(pen->pen.width, 2);
    EXPECT_EQ(pen->pen.color, 0x66000000u);

    // By layer without a layer stays as it is.
    p->SetStyle(0);
    p->PreDraw(dc, Entity::ColorByLayer, 0, 0);
    EXPECT_EQ(Last(dc, "SetPen")->pen.color, 0xFFFFFFFEu);
}

TEST(DxfObject, CommonChunkBytesAndReading)
{
    test_support::TempFolder dir;
    CDxfDraw draw;
    util::ref_ptr<CDxfPoint> p(new CDxfPoint);
    p->SetStyle(0);
    p->SetLayer(draw.GetDefaultLayer());
    {
        CBinOutputFile out;
        out.Open(dir.Wide("c17.bin"));
        p->CDxfObject::SaveChunk(out, &draw);
        out.Close();
    }
    const std::string bytes = test_support::ReadFile(dir.Path("c17.bin"));
    // The length 32 counts the 12 header bytes and the 20 bytes that follow them.
    EXPECT_EQ(bytes,
              Le32(17) + Le32(1) + Le32(32) + Le32(0) + Le32(0) + Le32(0xFFFFFFFE) + Le32(0) + Bytes({0, 0, 2, 0}));

    // Version 0 carries the group and layer numbers only; the rest is skipped.
    test_support::WriteFile(dir.Path("v0.bin"), Le32(17) + Le32(0) + Le32(40) + Le32(7) + Le32(0xFFFFFFFF) +
                                                    std::string(20, 'x') + Le32(99));
    CBinInputFile in;
    ASSERT_TRUE(in.Open(dir.Wide("v0.bin")));
    util::ref_ptr<CDxfPoint> q(new CDxfPoint);
    CKZVChunk outer;
    // Of the 40 bytes, 12 are header, 8 are the two numbers and 20 are skipped. Reading 99
    // afterwards proves that the reader moved exactly to the chunk's end.
    EXPECT_EQ(q->CDxfObject::ReadChunk(in, outer), 1);
    EXPECT_EQ(q->GetGroupNr(), 7);
    EXPECT_EQ(q->GetLayerNr(), 65535);
    EXPECT_EQ(q->GetStyle(), 0x2000);
    EXPECT_EQ(in.lRead(), 99);
    EXPECT_EQ(q->CDxfObject::ReadChunk(in, outer), 0); // nothing left
}

TEST(DxfObjectStorage, ArchivePart)
{
    util::ref_ptr<CDxfPoint> p(new CDxfPoint);
    p->SetStyle(0);
    // A point starts from 0x2000: the word 0 must be stored to come back.
    EXPECT_EQ(Store([&](fw::CArchive& ar) { p->CDxfObject::Serialize(ar); }), Bytes({0, 4, 0, 0, 0}));
    util::ref_ptr<CDxfCircle> c(new CDxfCircle);
    EXPECT_EQ(Store([&](fw::CArchive& ar) { c->CDxfObject::Serialize(ar); }), Bytes({0, 0}));
    util::ref_ptr<CDxfPoint> q(new CDxfPoint);
    q->SetStyle(0);
    // After the leading 0, tags 7 and 8 carry no data and together set 0x6000, tag 2 carries the
    // layer number 9, and tag 5 an old fill bit, 0x10 for style 3. The last 0 ends the list.
    Load(Bytes({0, 7, 8, 2, 9, 0, 5, 0x10, 0, 0}), [&](fw::CArchive& ar) { q->CDxfObject::Serialize(ar); });
    EXPECT_EQ(q->GetStyle(), 0x6000);
    EXPECT_EQ(q->GetLayerNr(), 9);
    EXPECT_EQ(q->GetFillStyle(), 3);
    EXPECT_THROW(Load(Bytes({0, 9, 0}), [&](fw::CArchive& ar) { q->CDxfObject::Serialize(ar); }), fw::ArchiveException);
}

TEST(DxfObject, ClosestOfSeveralPicks)
{
    // Two markers, picked at a point 1 from the second's cross and 3 from the first's.
    RecordingDrawContext dc;
    Ortho(dc);
    RECT pick{0, 0, 1000, 1000};
    dc.BeginSelect(pick);
    util::ref_ptr<CDxfPoint> far(new CDxfPoint(Tensa::Vector3f(10, 13, 0), 0.0f, CDxfPoint::StyleCross));
    util::ref_ptr<CDxfPoint> near(new CDxfPoint(Tensa::Vector3f(10, 11, 0), 0.0f, CDxfPoint::StyleCross));
    const Tensa::Vector2f at(10, 10);
    util::PodVector<char> picks;
    TravState state;
    {
        // The context keeps the best distance between calls, and an object is returned only if it
        // beats it. Far first: 3 is accepted, then 1 replaces it. Near first: 3 loses to 1 and the
        // answer is null. Each order therefore needs a fresh context.
        TravContext ctx(nullptr, &picks, &at, 0);
        EXPECT_EQ(far->GetClosestObj(dc, ctx, state), far.get());
        EXPECT_EQ(near->GetClosestObj(dc, ctx, state), near.get());
        EXPECT_FLOAT_EQ(ctx.m_fBestDist, 1.0f);
    }
    {
        TravContext ctx(nullptr, &picks, &at, 0);
        EXPECT_EQ(near->GetClosestObj(dc, ctx, state), near.get());
        EXPECT_EQ(far->GetClosestObj(dc, ctx, state), nullptr);
    }
    dc.EndSelect();
}
