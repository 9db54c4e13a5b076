#include "platform/fw/DeviceMetrics.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/RasterDevice.h"
#include "platform/gdi/RecordingDevice.h"
#include "platform/gdi/TextLayout.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/KZVChunk.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/render/DrawContextGDI.h"
#include "zeichna/render/RecordingDrawContext.h"

#include "tests/support/Bytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/zeichna/document/SymbolTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace Zeichna;
using symbol_test::Bytes;
using symbol_test::Le32;
using symbol_test::LeFloat;
using symbol_test::Load;
using symbol_test::Store;
using V2f = Tensa::Vector2f;
using V3f = Tensa::Vector3f;

namespace {

// Every text is ten font units wide per character, 14 high with a line gap
// of 2: with the default font (12 units) a character is 10/12 of the height,
// and the width estimate is that times 1.2.
gdi::TextMetrics StubMetrics(const gdi::LOGFONTW&, std::wstring_view text)
{
    gdi::TextMetrics m;
    m.width = static_cast<int32_t>(10 * text.size());
    m.height = 14;
    m.ascent = 11;
    m.externalLeading = 2;
    return m;
}

std::string Vec(float x, float y, float z)
{
    return LeFloat(x) + LeFloat(y) + LeFloat(z);
}

std::string SaveChunk(const CDxfText& text)
{
    test_support::TempFolder dir;
    {
        CBinOutputFile out;
        out.Open(dir.Wide("c.bin"));
        text.SaveChunk(out, nullptr);
        out.Close();
    }
    return test_support::ReadFile(dir.Path("c.bin"));
}

// The device's pixels, row after row.
std::vector<uint32_t> Pixels(CDC& cdc)
{
    const gdi::Bitmap& b = *cdc.m_hDC->GetPixels();
    b.Flush();
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < b.Height(); ++y) pixels.insert(pixels.end(), b.Row(y), b.Row(y) + b.Width());
    return pixels;
}

int ReadChunk(const std::string& bytes, CDxfText& text)
{
    test_support::TempFolder dir;
    test_support::WriteFile(dir.Path("c.bin"), bytes);
    CBinInputFile in;
    in.Open(dir.Wide("c.bin"));
    CKZVChunk chunk;
    if (!chunk.ReadChunkHeader(&in)) return -1;
    return text.ReadChunk(in, chunk);
}

} // namespace

TEST(DxfText, OrientedRectangleByAlignment)
{
    gdi::ScopedMeasureText stub(&StubMetrics);
    // "ABCD": 40 units over a 12-unit font, times 1.2: width 4 at height 1.
    util::ref_ptr<CDxfText> text(new CDxfText(V3f(10, 5, 2), L"ABCD", 1.0f, 0.0f, 0x21));
    EXPECT_FLOAT_EQ(text->GetWidth(), 4.0f);
    V2f c[4];
    text->GetOrientedRect(c);
    const V2f expected[4] = {{8, 4.5f}, {12, 4.5f}, {12, 5.5f}, {8, 5.5f}};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(c[k], expected[k]) << k;
    EXPECT_EQ(text->GetBounds().minimum, V3f(8, 4.5f, 2));

    struct Case {
        int alignment;
        V2f first;
        V2f third;
    };
    for (const Case& k :
         {Case{0x00, {10, 4.75f}, {14, 5.75f}}, Case{0x12, {6, 5}, {10, 6}}, Case{0x33, {8, 4}, {12, 5}}}) {
        text->SetAlignment(k.alignment);
        text->GetOrientedRect(c);
        EXPECT_EQ(c[0], k.first) << k.alignment;
        EXPECT_EQ(c[2], k.third) << k.alignment;
    }
    // Turned a quarter: the box stands upright at the position.
    text->SetAlignment(0x10);
    text->SetAngle(static_cast<float>(M_PI / 2));
    text->GetOrientedRect(c);
    EXPECT_NEAR(c[1].x, 10.0f, 1e-5f);
    EXPECT_NEAR(c[1].y, 9.0f, 1e-5f);

    util::ref_ptr<CDxfText> empty(new CDxfText(V3f(0, 0, 0), L"", 1.0f, 0.0f, 0));
    EXPECT_EQ(empty->GetWidth(), 0.0f);
}

TEST(DxfText, AlignmentCodesAndJustify)
{
    EXPECT_EQ(CDxfText::FromAlignment(3), CDxfText::JustifyLeft);
    EXPECT_EQ(CDxfText::FromAlignment(0x42), CDxfText::JustifyLeft);
    EXPECT_EQ(CDxfText::FromAlignment(0x21), CDxfText::JustifyMiddleCenter);
    EXPECT_EQ(CDxfText::ToAlignment(CDxfText::JustifyBottomRight), 0x12);
    EXPECT_EQ(CDxfText::ToAlignment(static_cast<CDxfText::Justify>(12)), 0);
    util::ref_ptr<CDxfText> text(new CDxfText);
    text->SetAlignment(0x21);
    text->SetVerticalAlignment(CDxfText::AlignTop);
    text->SetHorizontalAlignment(CDxfText::AlignRight);
    EXPECT_EQ(text->GetAlignment(), 0x32);
}

TEST(DxfText, TransformsMoveThePositionScaleTheHeightTurnTheAngle)
{
    util::ref_ptr<CDxfText> text(new CDxfText(V3f(1, 1, 0), L"T", 1.0f, 0.5f, 0));
    text->Scale3D_(2, 3, 1, V3f(0, 0, 0));
    EXPECT_EQ(text->GetHeight(), 2.0f);
    EXPECT_EQ(text->GetPosition(), V3f(2, 3, 0));
    text->Mirror_(Tensa::Line3d(Tensa::Vector3d(0, 0, 0), Tensa::Vector3d(0, 1, 0)));
    EXPECT_EQ(text->GetAngle(), 0.5f);
    EXPECT_NEAR(text->GetPosition().x, -2.0f, 1e-6f);
    text->Rotate3D_(0, 0, 1.0, V3f(0, 0, 0));
    EXPECT_NEAR(text->GetAngle(), 1.5f, 1e-6f);
}

TEST(DxfText, DrawingMeasuresOnPlanViewsAndOutlinesInFeedback)
{
    fw::ScopedDeviceMetrics metrics(fw::DeviceCaps{1280, 1024, 338, 270, 96, 96});
    util::ref_ptr<CDxfText> text(new CDxfText(V3f(0, 0, 0), L"ABC", 1.0f, 0.0f, 0));
    RecordingDrawContext rec;
    rec.SetMapping(fRect(0, 100, 100, 0), RECT{0, 0, 1000, 1000}, 0); // 10 pixels a unit
    TravContext ctx(nullptr, 0, nullptr, nullptr);
    text->Draw2D(rec, ctx, TravState());
    // The context reports 8 pixels a character: 24 pixels are 2.4 units.
    EXPECT_NEAR(text->GetWidth(), 2.4f, 1e-5f);
    ASSERT_EQ(rec.Find("DrawTextW").size(), 1u);
    EXPECT_NEAR(rec.Find("DrawTextW")[0]->model[0].y, -0.25, 1e-6); // baseline box corner

    TravContext no3D(nullptr, TravContext::FlagTextsNo3D, nullptr, nullptr);
    rec.Clear();
    text->Draw3D(rec, no3D, TravState());
    EXPECT_TRUE(rec.Find("DrawTextW").empty());

    CDC cdc(std::make_unique<gdi::RecordingDevice>());
    auto* device = static_cast<gdi::RecordingDevice*>(cdc.m_hDC);
    DrawContextGDI gdi;
    gdi.SetMapping(fRect(0, 100, 100, 0), RECT{0, 0, 1000, 1000}, 0);
    gdi.BeginDraw(&cdc);
    cdc.SetROP2(gdi::R2_XORPEN);
    device->Clear();
    text->Draw2D(gdi, ctx, TravState());
    gdi.Flush();
    std::vector<std::string> ops;
    for (const auto& c : device->Calls())
        if (c.op == "BeginPath" || c.op == "PathTextOut" || c.op == "EndPath" || c.op == "StrokeAndFillPath" ||
            c.op == "TextOut")
            ops.push_back(c.op);
    EXPECT_EQ(ops, (std::vector<std::string>{"BeginPath", "PathTextOut", "EndPath", "StrokeAndFillPath"}));
    EXPECT_EQ(device->Calls("StrokeAndFillPath")[0].text, L"ABC");
    gdi.EndDraw();
}

namespace {

class ScopedTextCaching {
public:
    explicit ScopedTextCaching(bool on) : m_previous(gdi::SetTextCaching(on)) {}
    ~ScopedTextCaching() { gdi::SetTextCaching(m_previous); }

private:
    bool m_previous;
};

// The pixels of a 240 x 120 window, one pixel a unit, clipped to
// (20, 15)-(220, 105), after drawing each text.
std::vector<uint32_t> DrawTexts(const std::vector<util::ref_ptr<CDxfText>>& texts, int rop)
{
    CDC cdc(std::make_unique<gdi::RasterDevice>(240, 120));
    cdc.FillSolidRect({0, 0, 240, 120}, gdi::RGB(250, 240, 200));
    cdc.IntersectClipRect({20, 15, 220, 105});
    DrawContextGDI dc;
    dc.SetMapping(fRect(0, 120, 240, 0), RECT{0, 0, 240, 120}, 0);
    dc.BeginDraw(&cdc);
    TravContext ctx(nullptr, 0, nullptr, nullptr);
    ctx.m_crColor = gdi::RGB(20, 60, 160);
    for (const auto& text : texts) {
        if (rop == gdi::R2_COPYPEN) {
            text->Draw2D(dc, ctx, TravState());
        } else {
            // Raster operations other than copying reach the device from
            // other callers: the text unsmoothed.
            cdc.SetROP2(rop);
            cdc.SetTextAlign(8);
            cdc.SetTextColor(ctx.m_crColor);
            cdc.SetBkMode(gdi::TRANSPARENT);
            const V2f c = V2f(text->GetPosition().x, 120 - text->GetPosition().y);
            cdc.TextOutW(static_cast<int32_t>(c.x), static_cast<int32_t>(c.y), text->GetContents());
        }
    }
    dc.EndDraw();
    return Pixels(cdc);
}

} // namespace

TEST(DxfText, KeptLayoutsDrawTheSamePixelsAsLayingOut)
{
    // Sizes from below one pixel (still drawn a pixel high) up, turned,
    // every alignment, across each edge of the clip and of the window.
    const V3f at[] = {{120, 60, 0}, {17, 60, 0},   {215, 60, 0}, {120, 107, 0}, {120, 13, 0},
                      {-4, 2, 0},   {236, 118, 0}, {60, 100, 0}, {180, 20, 0}};
    const int alignments[] = {0x00, 0x11, 0x21, 0x32, 0x12, 0x30};
    size_t inked = 0;
    for (float height : {0.3f, 1.0f, 3.0f, 9.0f, 22.0f})
        for (float angle : {0.0f, 0.5f, 1.5707964f, 3.6f}) {
            std::vector<util::ref_ptr<CDxfText>> texts;
            for (const V3f& p : at)
                for (int a : alignments)
                    texts.emplace_back(new CDxfText(p, L"Wg " + std::to_wstring(a), height, angle, a));
            for (int rop : {gdi::R2_COPYPEN, gdi::R2_XORPEN}) {
                if (rop != gdi::R2_COPYPEN && angle != 0.0f) continue;
                std::vector<uint32_t> laidOut;
                {
                    ScopedTextCaching off(false);
                    laidOut = DrawTexts(texts, rop);
                }
                const std::vector<uint32_t> first = DrawTexts(texts, rop);
                const std::vector<uint32_t> again = DrawTexts(texts, rop);
                EXPECT_TRUE(first == laidOut) << "height " << height << " angle " << angle << " rop " << rop;
                EXPECT_TRUE(again == laidOut) << "height " << height << " angle " << angle << " rop " << rop;
                for (uint32_t p : laidOut) inked += (p & 0xFFFFFF) != 0xFAF0C8;
            }
        }
    EXPECT_GT(inked, 1000u);
}

TEST(DxfText, RepaintsAfterAChangeDrawTheChangedText)
{
    // Each text is drawn once so that it keeps what it measured and drew,
    // then changed; the repaint must equal a text made as the changed one.
    gdi::LOGFONTW serif{};
    serif.lfHeight = -12;
    serif.lfWeight = 700;
    const wchar_t face[] = L"Times New Roman";
    std::copy(std::begin(face), std::end(face), serif.lfFaceName);
    const util::ref_ptr<CDxfText> loaded(new CDxfText(V3f(30, 40, 0), L"Loaded from a chunk", 9.0f, 0.0f, 0));
    const std::string chunk = SaveChunk(*loaded);
    struct Case {
        const char* name;
        void (*change)(CDxfText&, const gdi::LOGFONTW&, const std::string&);
    };
    const Case cases[] = {
        {"contents", [](CDxfText& t, const gdi::LOGFONTW&, const std::string&) { t.SetContents(L"Wider text"); }},
        {"font", [](CDxfText& t, const gdi::LOGFONTW& f, const std::string&) { t.SetFont(f); }},
        {"height", [](CDxfText& t, const gdi::LOGFONTW&, const std::string&) { t.SetHeight(14.0f); }},
        {"read over", [](CDxfText& t, const gdi::LOGFONTW&, const std::string& c) { ASSERT_EQ(ReadChunk(c, t), 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const util::ref_ptr<CDxfText> text(new CDxfText(V3f(30, 40, 0), L"Wg", 9.0f, 0.0f, 0));
        const std::vector<uint32_t> before = DrawTexts({text}, gdi::R2_COPYPEN);
        DrawTexts({text}, gdi::R2_COPYPEN);
        c.change(*text, serif, chunk);
        const std::vector<uint32_t> repainted = DrawTexts({text}, gdi::R2_COPYPEN);
        const std::vector<uint32_t> again = DrawTexts({text}, gdi::R2_COPYPEN);
        // Turning the keeping off makes every text measure afresh: last.
        const util::ref_ptr<CDxfText> fresh(new CDxfText(*text));
        const std::vector<uint32_t> expected = [&] {
            ScopedTextCaching off(false);
            return DrawTexts({fresh}, gdi::R2_COPYPEN);
        }();
        EXPECT_TRUE(expected != before);
        EXPECT_TRUE(repainted == expected);
        EXPECT_TRUE(again == expected);
    }
}

namespace {

// Lines over (-50, -40)-(50, 40) and texts inside, across each side and
// beyond, turned, in several alignments; two texts are of kinds no reach is
// given for.
std::vector<CDxfText*> BuildSite(CDxfDraw& draw)
{
    for (int i = 0; i < 8; ++i) {
        const float x = -50.0f + 100.0f * static_cast<float>(i) / 7.0f;
        const V3f pts[2] = {V3f(x, -40, 0), V3f(x, 40, 0)};
        draw.AddEntityImpl(new CDxfLine(pts, 2, false), false);
    }
    const wchar_t* const contents[] = {L"Mark 12", L"Wg 7", L"", L"a\tb"};
    const int alignments[] = {0x00, 0x11, 0x21, 0x32, 0x12, 0x30};
    std::vector<CDxfText*> texts;
    int k = 0;
    for (float x : {-60.0f, -49.0f, 0.0f, 45.0f, 58.0f})
        for (float y : {-45.0f, -39.0f, 0.0f, 38.0f, 47.0f}) {
            auto* text = new CDxfText(V3f(x, y, 0), contents[k % 4], 1.5f + static_cast<float>(k % 3),
                                      0.3f * static_cast<float>(k % 5), alignments[k % 6]);
            draw.AddEntityImpl(text, false);
            texts.push_back(text);
            ++k;
        }
    return texts;
}

// The drawing painted through a window of (-55, -45)-(55, 45) that cuts
// through texts at every side.
std::vector<uint32_t> PaintSite(CDxfDraw& draw)
{
    CDC cdc(std::make_unique<gdi::RasterDevice>(220, 180));
    cdc.FillSolidRect({0, 0, 220, 180}, gdi::RGB(250, 240, 200));
    DrawContextGDI dc;
    dc.SetMapping(fRect(-55, 45, 55, -45), RECT{0, 0, 220, 180}, 0);
    dc.BeginDraw(&cdc);
    draw.Draw2D(dc, 0);
    dc.EndDraw();
    return Pixels(cdc);
}

} // namespace

// A plan's texts are measured where their box matters: the extents, the
// paint and the changes after come out as with every text measured first.
TEST(DxfText, TextsNotYetMeasuredAnswerAsMeasuredOnes)
{
    CDxfDraw lazy, measured;
    const std::vector<CDxfText*> texts = BuildSite(lazy);
    for (CDxfText* text : BuildSite(measured)) text->GetBounds();
    const Tensa::AxisAlignedBox3f& a = lazy.GetBounds();
    const Tensa::AxisAlignedBox3f& b = measured.GetBounds();
    EXPECT_EQ(a.minimum, b.minimum);
    EXPECT_EQ(a.maximum, b.maximum);
    // The texts beyond the lines widen the extents; the one in the middle
    // was not measured for them.
    EXPECT_LT(a.minimum.x, -60.0f);
    EXPECT_GT(a.maximum.y, 47.0f);
    CDxfText* middle = texts[12];
    ASSERT_EQ(middle->GetPosition(), V3f(0, 0, 0));
    EXPECT_FALSE(middle->AreBoundsValid());

    const std::vector<uint32_t> pixels = PaintSite(measured);
    EXPECT_TRUE(PaintSite(lazy) == pixels);
    EXPECT_GT(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0xFAF0C8; }), 500);

    // A text not measured yet that moves far out still moves the extents.
    CDxfDraw fresh;
    CDxfText* moved = BuildSite(fresh)[12];
    fresh.GetBounds();
    ASSERT_FALSE(moved->AreBoundsValid());
    moved->SetPosition(V3f(500, 0, 0));
    EXPECT_GT(fresh.GetBounds().maximum.x, 500.0f);
    moved->SetContents(L"A longer mark than before");
    EXPECT_EQ(fresh.GetBounds().maximum.x, moved->GetBounds().maximum.x);
}

// A plan's paint makes its texts' measures and images ahead, all at once and
// on several threads: the pixels, and the extents picks go by, come out as
// with each text laid out whole as it is drawn.
TEST(DxfText, TextsMadeAheadOfThePaintDrawAsLaidOutOneByOne)
{
    // Enough texts that several threads take them, in turns and sizes that
    // make each kind of image; some twice, and empty ones. Each run has texts
    // of its own, none of them kept before.
    const auto build = [](CDxfDraw& draw, const std::wstring& mark) {
        BuildSite(draw);
        for (int k = 0; k < 600; ++k) {
            const float x = -54.0f + static_cast<float>((k * 37) % 108), y = -44.0f + static_cast<float>((k * 53) % 88);
            const std::wstring contents = k % 50 == 7 ? L"" : mark + std::to_wstring(k % 450);
            const float height = 0.8f + 0.4f * static_cast<float>(k % 4);
            const float angle = k % 3 == 0 ? 0.0f : 0.25f * static_cast<float>(k % 7);
            draw.AddEntityImpl(new CDxfText(V3f(x, y, 0), contents, height, angle, k % 6 == 1 ? 0x11 : 0), false);
        }
    };
    const auto extents = [](const CDxfDraw& draw) {
        std::vector<float> out;
        for (const auto& e : draw.GetEntities()) {
            PickExtent extent;
            if (!e->GetPickExtent(extent)) continue;
            out.insert(out.end(), {extent.box.minimum.x, extent.box.minimum.y, extent.box.maximum.x,
                                   extent.box.maximum.y, extent.screenSize});
        }
        return out;
    };
    for (const auto& [threads, mark] : {std::pair{8, L"P"}, std::pair{1, L"Q"}}) {
        SCOPED_TRACE(threads);
        CDxfDraw whole;
        build(whole, mark);
        std::vector<uint32_t> laidOut;
        {
            ScopedTextCaching off(false);
            laidOut = PaintSite(whole);
        }
        EXPECT_GT(std::count_if(laidOut.begin(), laidOut.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0xFAF0C8; }),
                  5000);
        const int before = gdi::SetTextThreads(threads);
        CDxfDraw ahead;
        build(ahead, mark);
        EXPECT_TRUE(PaintSite(ahead) == laidOut);
        EXPECT_TRUE(extents(ahead) == extents(whole));
        // The repaint finds what the first paint made.
        EXPECT_TRUE(PaintSite(ahead) == laidOut);
        gdi::SetTextThreads(before);
    }
}

TEST(DxfText, ChunkGenerations)
{
    util::ref_ptr<CDxfText> text(new CDxfText(V3f(1, 2, 3), L"Hi", 0.75f, 0.25f, 0x22));
    text->SetColor(0x00445566);
    const std::string bytes = SaveChunk(*text);
    const std::string body = Vec(1, 2, 3) + LeFloat(0.75f) + LeFloat(0.25f) + Le32(2) + "Hi";
    ASSERT_EQ(bytes.size(), 12u + 32 + body.size() + 92 + 4);
    EXPECT_EQ(bytes.substr(0, 8), Le32(14) + Le32(3));
    EXPECT_EQ(bytes.substr(44, body.size()), body);
    EXPECT_EQ(bytes.substr(bytes.size() - 4), Le32(0x22));

    util::ref_ptr<CDxfText> back(new CDxfText);
    ASSERT_EQ(ReadChunk(bytes, *back), 1);
    EXPECT_EQ(back->GetContents(), L"Hi");
    EXPECT_EQ(back->GetAlignment(), 0x22);
    EXPECT_EQ(back->GetFont().lfHeight, -12);
    EXPECT_EQ(std::wstring(back->GetFont().lfFaceName), L"Arial");

    // Version 2: no alignment. Version 1: the colour words after the common chunk.
    std::string v2 = bytes.substr(0, bytes.size() - 4);
    v2.replace(4, 8, Le32(2) + Le32(static_cast<int32_t>(v2.size())));
    util::ref_ptr<CDxfText> second(new CDxfText);
    ASSERT_EQ(ReadChunk(v2, *second), 1);
    EXPECT_EQ(second->GetAlignment(), 0);
    std::string v1 = bytes.substr(0, 44) + Le32(0x0411) + Le32(0x2233) + bytes.substr(44, bytes.size() - 48);
    v1.replace(4, 8, Le32(1) + Le32(static_cast<int32_t>(v1.size())));
    util::ref_ptr<CDxfText> first(new CDxfText);
    ASSERT_EQ(ReadChunk(v1, *first), 1);
    EXPECT_EQ(first->GetColor(), 0x00332211u);
    EXPECT_EQ(first->GetStyle(), 4);

    // A string count past the chunk loads nothing.
    std::string bad = bytes;
    bad.replace(44 + 20, 4, Le32(5000));
    util::ref_ptr<CDxfText> refused(new CDxfText);
    EXPECT_EQ(ReadChunk(bad, *refused), 0);
    EXPECT_TRUE(refused->GetContents().empty());
}

TEST(DxfText, ArchiveRecord)
{
    util::ref_ptr<CDxfText> text(new CDxfText);
    const std::string bytes = Store([&](fw::CArchive& ar) { text->Serialize(ar); });
    std::string font;
    WriteLogFontW(font, text->GetFont());
    EXPECT_EQ(bytes, Bytes({0, 0, 1, 0xFF, 0xFE, 0xFF, 0, 2}) + Vec(0, 0, 0) + Bytes({6}) + font + Bytes({0}));
    EXPECT_EQ(font.size(), 92u);

    util::ref_ptr<CDxfText> full(new CDxfText(V3f(1, 2, 3), L"Zürich", 2, 1, 0x31));
    util::ref_ptr<CDxfText> back(new CDxfText);
    Load(Store([&](fw::CArchive& ar) { full->Serialize(ar); }), [&](fw::CArchive& ar) { back->Serialize(ar); });
    EXPECT_EQ(back->GetContents(), L"Zürich");
    EXPECT_EQ(back->GetAlignment(), 0x31);
    EXPECT_EQ(back->GetHeight(), 2.0f);

    for (const std::string& bad : {Bytes({0, 0, 7, 0}), Bytes({0, 0, 1, 9, 'a', 0}), Bytes({0, 0, 6, 1, 2, 3})}) {
        util::ref_ptr<CDxfText> target(new CDxfText(V3f(), L"keep", 1, 0, 0));
        EXPECT_THROW(Load(bad, [&](fw::CArchive& ar) { target->Serialize(ar); }), fw::ArchiveException);
        EXPECT_EQ(target->GetContents(), L"keep");
    }
}

TEST(DxfText, ProjectRecords)
{
    constexpr uint32_t kNewest = 0x131313A6u;
    util::ref_ptr<CDxfText> text(new CDxfText(V3f(1, 2, 3), std::wstring(250, L'x'), 0.5f, 0.0f, 0));
    text->SetColor(0x00030201);
    test_support::TempFolder dir;
    {
        CBinOutputFile out;
        out.Open(dir.Wide("p.bin"));
        text->WriteToProFile(out, kNewest, nullptr);
        out.Close();
    }
    const std::string bytes = test_support::ReadFile(dir.Path("p.bin"));
    ASSERT_EQ(bytes.size(), 516u);
    EXPECT_EQ(bytes.substr(0, 8), LeFloat(0x01) + LeFloat(0x0203));
    EXPECT_EQ(bytes.substr(272, 199), std::string(199, 'x'));
    EXPECT_EQ(bytes[471], '\0'); // cut to 199 bytes, so the field ends in a zero

    const auto read = [&](const std::string& record, uint32_t version, CDxfText& target, bool tail = true) {
        test_support::WriteFile(dir.Path("r.bin"), record + (tail ? "tail" : ""));
        CBinInputFile in;
        in.Open(dir.Wide("r.bin"));
        const int ok = target.ReadFromProFile(in, version);
        char rest[4] = {};
        in.Read(rest, 4);
        return std::make_pair(ok, std::string(rest, 4));
    };
    util::ref_ptr<CDxfText> back(new CDxfText);
    const auto [ok, rest] = read(bytes, kNewest, *back);
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(rest, "tail"); // the stream stands behind the record
    EXPECT_EQ(back->GetContents(), std::wstring(199, L'x'));
    EXPECT_EQ(back->GetColor(), 0x00030201u);
    EXPECT_NEAR(back->GetPosition().z, 3.0f, 1e-5f);

    // East European text: byte 0xB9 is a-ogonek in code page 1250.
    std::string czech = bytes;
    czech[32 + 23] = static_cast<char>(238); // lfCharSet of the 8-bit font
    czech.replace(272, 3, std::string("\xB9\0\0", 3));
    util::ref_ptr<CDxfText> cz(new CDxfText);
    ASSERT_EQ(read(czech, kNewest, *cz).first, 1);
    EXPECT_EQ(cz->GetContents(), L"\u0105");

    // The oldest layout: 72 bytes, a 40-byte field without a zero is read
    // up to its end.
    const std::string oldest = LeFloat(1) + LeFloat(1) + LeFloat(2) + LeFloat(100) + LeFloat(200) + LeFloat(300) +
                               LeFloat(50) + LeFloat(0) + std::string(40, 'y');
    ASSERT_EQ(oldest.size(), 72u);
    util::ref_ptr<CDxfText> old(new CDxfText);
    const auto [oldOk, oldRest] = read(oldest, 0x13131320u, *old);
    ASSERT_EQ(oldOk, 1);
    EXPECT_EQ(oldRest, "tail");
    EXPECT_EQ(old->GetContents(), std::wstring(40, L'y'));
    EXPECT_FLOAT_EQ(old->GetHeight(), 0.5f);

    // Cut short or with a colour word that is no number: nothing changes.
    for (const std::string& bad : {bytes.substr(0, 515), LeFloat(NAN) + bytes.substr(4)}) {
        util::ref_ptr<CDxfText> target(new CDxfText(V3f(), L"keep", 1, 0, 0));
        EXPECT_EQ(read(bad, kNewest, *target, false).first, 0);
        EXPECT_EQ(target->GetContents(), L"keep");
    }
}
