/*
 * Checks the vertex marker that a properties dialog model shows on the current corner of the
 * selected solids. Solids go into a drawing, a PropertiesDlgModel is built over its handler, and
 * CountSelection runs before the marker is examined. The tests then either call DrawFeedback
 * themselves, on a recording context or a raster device, or read the pixels of a tool scene's
 * window. Corner changes go through a grid item followed by OnGridNotify, and the marker must
 * disappear along with the model.
 */
#include "zeichna/propui/VertexMarker.h"

#include "platform/fw/DeviceMetrics.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/RasterDevice.h"
#include "tests/zeichna/propui/PropUiTestSupport.h"
#include "tests/zeichna/tools/DrawShapeScene.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/entities/DxfTrace.h"
#include "zeichna/render/DrawContextGDI.h"
#include "zeichna/render/RecordingDrawContext.h"
#include "zeichna/tools/DrawHandler.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Zeichna;
using Tensa::Vector3f;

namespace {

struct Scene {
    Scene() { handler.SetDxfPointer(&draw); }
    // Clears the handler's pointer while both members still exist; after this body the handler is
    // destroyed first, then the drawing.
    ~Scene() { handler.SetDxfPointer(nullptr); }
    // Adds a solid 2 wide and 1 high with its first corner at (dx, 0). The local reference ends on
    // return, so the caller relies on the drawing to keep the solid alive.
    CDxfSolid* Solid(float dx)
    {
        const Vector3f corners[4] = {{dx, 0, 0}, {dx + 2, 0, 0}, {dx + 2, 1, 0}, {dx, 1, 0}};
        const util::ref_ptr<CDxfSolid> held(new CDxfSolid(corners, nullptr, false));
        draw.AddEntityImpl(held.get(), true);
        return held.get();
    }
    CDxfDraw draw;
    DrawHandler handler;
};

} // namespace

TEST(VertexMarker, OneRedMarkPerPixelOfTheCurrentCorners)
{
    propui_test::EnglishStrings language;
    // The mapping below gives 10 pixels per unit. A start of 0.001 is 0.01 pixel away and shares
    // one mark; 5 is 50 pixels away and gets its own; 500 lands at pixel 5000, outside the 200
    // pixel window.
    struct Case {
        float second; // where the second solid starts
        size_t marks;
    } cases[] = {{0.001f, 1}, {5.0f, 2}, {500.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        Scene s;
        s.Solid(0.0f);
        s.Solid(c.second);
        PropertiesDlgModel m(s.handler);
        m.CountSelection();
        ASSERT_EQ(m.Proxies().size(), 2u);
        ASSERT_EQ(s.handler.GetAction(), m.GetVertexMarker()) << "the active tool";
        EXPECT_TRUE(m.GetVertexMarker()->IsReadOnly());
        RecordingDrawContext dc;
        dc.SetMapping(fRect(0, 20, 20, 0), RECT{0, 0, 200, 200}, 0);
        m.GetVertexMarker()->DrawFeedback(dc);
        const auto drawn = dc.Find("DrawMarkersT");
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0]->count, c.marks);
        EXPECT_EQ(drawn[0]->size, 10);
        const auto pens = dc.Find("SetPen");
        ASSERT_EQ(pens.size(), 1u);
        // GDI colours keep red in the low byte, so this is pure red.
        EXPECT_EQ(pens[0]->pen.color, 0x0000FFu);
    }
}

TEST(VertexMarker, GoesWithTheDialogAndFollowsTheCorner)
{
    propui_test::EnglishStrings language;
    Scene s;
    s.Solid(0.0f);
    {
        PropertiesDlgModel m(s.handler);
        m.CountSelection();
        PropGridItem* index = m.Grid().Find(kVertexIndexItem);
        index->SetIndex(2);
        m.OnGridNotify(3, *index);
        EXPECT_TRUE(m.GetVertexMarker()->IsVisible());
        RecordingDrawContext dc;
        dc.SetMapping(fRect(0, 20, 20, 0), RECT{0, 0, 200, 200}, 0);
        m.GetVertexMarker()->DrawFeedback(dc);
        const auto drawn = dc.Find("DrawMarkersT");
        ASSERT_EQ(drawn.size(), 1u);
        ASSERT_EQ(drawn[0]->window.size(), 1u);
        // Corner 2 is (2, 1): x is 2 * 10 = 20 and, as window y runs down, y is (20 - 1) * 10 =
        // 190.
        EXPECT_NEAR(drawn[0]->window[0].x, 20.0f, 1.0f);
        EXPECT_NEAR(drawn[0]->window[0].y, 190.0f, 1.0f);
    }
    // The model's block has ended but the handler lives on, so its active tool must have been
    // reset.
    EXPECT_EQ(s.handler.GetAction(), nullptr);
}

// The marks are drawn in a raster operation that undoes itself.
TEST(VertexMarker, DrawingTwiceLeavesTheBufferAsItWas)
{
    fw::ScopedDeviceMetrics metrics(fw::DeviceCaps{1280, 1024, 338, 270, 96, 96});
    Scene s;
    s.Solid(0.0f);
    // Falls on the first solid's pixel, where two marks would cancel each other out under the
    // raster operation set below.
    s.Solid(0.001f);
    s.Solid(4.0f);
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    CDC cdc(std::make_unique<gdi::RasterDevice>(200, 200));
    // A varied background checks the restoring on many colours, not just on white.
    for (int32_t py = 0; py < 200; ++py)
        for (int32_t px = 0; px < 200; ++px) cdc.SetPixelV(px, py, gdi::RGB(px, py, (px * py) & 0xFF));
    auto pixels = [&] {
        const gdi::Bitmap* b = cdc.m_hDC->GetPixels();
        b->Flush();
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < b->Height(); ++y) out.insert(out.end(), b->Row(y), b->Row(y) + b->Width());
        return out;
    };
    const std::vector<uint32_t> before = pixels();
    // Not-xor turns d into ~(d ^ p); the same pen again gives ~(~(d ^ p) ^ p) = d.
    cdc.SetROP2(gdi::R2_NOTXORPEN);
    DrawContextGDI dc;
    dc.SetMapping(fRect(0, 20, 20, 0), RECT{0, 0, 200, 200}, 0);
    dc.BeginDraw(&cdc);
    m.GetVertexMarker()->DrawFeedback(dc);
    dc.Flush();
    EXPECT_NE(pixels(), before);
    m.GetVertexMarker()->DrawFeedback(dc);
    dc.EndDraw();
    EXPECT_EQ(pixels(), before);
}

// In a view: the mark moves with the chosen corner and goes with the dialog.
TEST(VertexMarker, MarkFollowsTheChosenCornerInTheView)
{
    propui_test::EnglishStrings language;
    tool_test::DrawToolScene s;
    const Vector3f corners[4] = {{-20, -10, 0}, {20, -10, 0}, {20, 10, 0}, {-20, 10, 0}};
    s.Add(new CDxfSolid(corners, nullptr, false), true);
    // Rows are 200 pixels long, so a point must lie at least ten pixels inside the left and right
    // borders, or the index slips into a neighbouring row.
    auto marked = [&](float x, float y) {
        // The square's left and right edges, ten pixels from the point.
        const POINT c = tool_test::DrawToolScene::Px(x, y);
        const auto pixels = s.window.Pixels();
        return pixels[size_t(c.y * 200 + c.x - 10)] != 0xFFFFFF || pixels[size_t(c.y * 200 + c.x + 10)] != 0xFFFFFF;
    };
    {
        PropertiesDlgModel m(s.handler);
        m.CountSelection();
        ASSERT_EQ(s.handler.GetAction(), m.GetVertexMarker());
        EXPECT_TRUE(marked(-20, -10));
        EXPECT_FALSE(marked(20, 10));
        PropGridItem* index = m.Grid().Find(kVertexIndexItem);
        index->SetIndex(2);
        m.OnGridNotify(3, *index);
        EXPECT_FALSE(marked(-20, -10));
        EXPECT_TRUE(marked(20, 10));
        PropGridItem* x = m.Grid().Find(CDxfSolid::PropPoints, 0);
        x->SetDouble(0.0);
        // Corner 2 is still the chosen one, so the new x moves it from (20, 10) to (0, 10).
        m.OnGridNotify(3, *x);
        EXPECT_FALSE(marked(20, 10));
        EXPECT_TRUE(marked(0, 10));
    }
    EXPECT_FALSE(marked(0, 10)) << "wiped when the dialog goes";
}
