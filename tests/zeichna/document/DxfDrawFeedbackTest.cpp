/*
 * Draws a drawing twice in a raster operation that is its own inverse and compares the pixels with
 * those from before. Fill supplies the entities, Pixels copies the bitmap, and a DrawContextGDI
 * maps the world onto a 200 x 200 raster device. Both passes run between one BeginDraw and
 * EndDraw. Snapshots are taken before, between and after the passes, and the middle one proves
 * that something was drawn.
 */
#include "zeichna/document/DxfDraw.h"

#include "platform/fw/DeviceMetrics.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/RasterDevice.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfPoint.h"
#include "zeichna/entities/DxfPolyline.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/entities/DxfSpline.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/entities/DxfTrace.h"
#include "zeichna/render/DrawContextGDI.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Zeichna;
using Tensa::Vector3f;

namespace {

std::vector<uint32_t> Pixels(const CDC& cdc)
{
    const gdi::Bitmap* b = cdc.m_hDC->GetPixels();
    b->Flush();
    std::vector<uint32_t> out;
    // Rows are appended from 0 downwards, so in a bitmap 200 wide pixel (x, y) lands at index y *
    // 200 + x.
    for (int32_t y = 0; y < b->Height(); ++y) out.insert(out.end(), b->Row(y), b->Row(y) + b->Width());
    return out;
}

// Every entity kind in every linetype, and points of every style and size
// mode, laid out on a 20 x 20 world.
void Fill(CDxfDraw& draw)
{
    // The null entry gives one round of entities without a linetype of their own, next to the
    // three patterns.
    std::vector<Linetype*> linetypes{nullptr};
    const std::vector<std::vector<double>> patterns = {
        {0.5, -0.25},
        {0.5, -0.25, 0.0, -0.25},
        {0.0, -0.2},
    };
    for (size_t i = 0; i < patterns.size(); ++i) {
        util::ref_ptr<Linetype> lt(new Linetype(L"T" + std::to_wstring(i)));
        lt->SetPattern(patterns[i].data(), patterns[i].size());
        draw.AddLinetype(lt.get());
        // The local reference ends with each round, so these plain pointers rely on the drawing
        // keeping the linetype.
        linetypes.push_back(lt.get());
    }
    const Vector3f n(0, 0, 1);
    float y = 1;
    // Rows start at y 1, 4, 7 and 10. The circles reach highest, to y + 2, so the last row ends at
    // 12, below the points at 15.
    for (Linetype* lt : linetypes) {
        const Vector3f path[3] = {{1, y, 0}, {4, y + 1.5f, 0}, {6, y, 0}};
        // The corners run in a zigzag: two along the bottom, then two along the top, again from
        // the left. Walking round the outline instead would cross the shape over.
        const Vector3f quad[4] = {{7, y, 0}, {9, y, 0}, {7, y + 1.5f, 0}, {9, y + 1.5f, 0}};
        std::vector<Entity*> entities = {
            new CDxfLine(path, 3, false),
            new DxfPolyline(path, 3, true),
            new CDxfCircle(Vector3f(11, y + 1, 0), 1, n, 0),
            new CDxfArc(Vector3f(14, y + 1, 0), 1, 0.3, 2.8, n, 0),
            new CDxfSolid(quad, nullptr, false),
            new CDxfTrace(quad, n, 0),
            new CDxfText(Vector3f(16, y, 0), L"Ab", 1, 0, 0),
            new DxfSpline(path, 3, Tensa::Vector3d(), Tensa::Vector3d(), false),
        };
        // Index 4 must stay the solid: the cast is unchecked, so a change to the list above must
        // change this index too.
        static_cast<CDxfSolid*>(entities[4])->SetFilled(1);
        for (Entity* e : entities) {
            e->SetColor(0x3080C0);
            e->SetLinetype(lt);
            draw.AddEntityImpl(e, false);
        }
        y += 3;
    }
    float x = 1;
    for (int style = CDxfPoint::StyleCross; style <= CDxfPoint::StyleDot; ++style) {
        for (int mode : {0, 1}) {
            // Size 0 is a case of its own beside 0.6. With two modes this makes four points a
            // style, each 0.8 further right.
            for (float size : {0.0f, 0.6f}) {
                auto* p = new CDxfPoint(Vector3f(x, 15, 0), size, static_cast<CDxfPoint::PointStyle>(style));
                p->SetPointSizeMode(mode);
                p->SetColor(0xC03010);
                draw.AddEntityImpl(p, false);
                x += 0.8f;
            }
        }
    }
}

} // namespace

// Feedback (dragging, rubber bands) is drawn twice in a raster operation that
// undoes itself; anything that ignores the operation leaves marks behind.
TEST(DxfDrawFeedback, DrawingTwiceLeavesTheBufferAsItWas)
{
    // Fixed metrics keep the result independent of the screen of the machine that runs the test.
    fw::ScopedDeviceMetrics metrics(fw::DeviceCaps{1280, 1024, 338, 270, 96, 96});
    CDxfDraw draw;
    Fill(draw);
    // XOR with the same pen cancels itself: 0x0F with 0x35 gives 0x3A, and 0x3A with 0x35 gives
    // 0x0F again. The negated XOR cancels likewise, and NOT inverts twice.
    for (int32_t rop : {gdi::R2_XORPEN, gdi::R2_NOTXORPEN, gdi::R2_NOT}) {
        SCOPED_TRACE(rop);
        CDC cdc(std::make_unique<gdi::RasterDevice>(200, 200));
        // A background that is not one colour, so that every operation shows.
        for (int32_t py = 0; py < 200; ++py)
            for (int32_t px = 0; px < 200; ++px) cdc.SetPixelV(px, py, gdi::RGB(px, py, (px * py) & 0xFF));
        const std::vector<uint32_t> before = Pixels(cdc);
        cdc.SetROP2(rop);
        DrawContextGDI dc;
        // 20 world units across 200 pixels make 10 pixels to a unit.
        dc.SetMapping(fRect(0, 20, 20, 0), RECT{0, 0, 200, 200}, 0);
        dc.BeginDraw(&cdc);
        draw.Draw2D(dc, 0);
        // Flushed so that the first pass is in the bitmap before it is copied; the context stays
        // open for the second pass.
        dc.Flush();
        const std::vector<uint32_t> once = Pixels(cdc);
        // Without this check a Draw2D that draws nothing would pass the comparison below.
        EXPECT_NE(once, before);
        draw.Draw2D(dc, 0);
        dc.EndDraw();
        const std::vector<uint32_t> twice = Pixels(cdc);
        // Counting keeps a failure to one number instead of a printout of 40000 pixels.
        size_t differing = 0;
        for (size_t i = 0; i < before.size(); ++i)
            if (twice[i] != before[i]) ++differing;
        EXPECT_EQ(differing, 0u);
    }
}
