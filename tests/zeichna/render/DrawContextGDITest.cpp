/*
 * Runs the GDI drawing context against a device that records its calls, so that batching, order,
 * colours and coordinates can be compared number by number; two tests draw into a raster device
 * instead and read pixels back. The fixture opens a pass with BeginDraw before a test body runs.
 * Lines and polygons may stay pending in the context until a flush, so Output flushes before it
 * reads the record. The recorder is read directly where calls go out at once, or to show that
 * something has or has not gone out yet. The fixture's mapping makes world and window units equal
 * in size.
 */
#include "zeichna/render/DrawContextGDI.h"

#include "platform/gdi/RasterDevice.h"
#include "platform/gdi/RecordingDevice.h"
#include "platform/gdi/TextTestSupport.h"
#include "zeichna/document/TextureEntry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <map>
#include <memory>

using namespace Zeichna;
using gdi::DeviceCall;
using gdi::RGB;

namespace {

// With red in the low byte, kRed is 0x0000FF and kBlue is 0xFF0000, so red comes before blue
// wherever colours are sorted in ascending order.
constexpr uint32_t kRed = RGB(255, 0, 0);
constexpr uint32_t kBlue = RGB(0, 0, 255);

// A 1000 x 1000 window showing world (0, 0) to (1000, 1000): window x is
// world x, window y is 1000 - world y. The screen is 1280 x 1024.
class DrawContextGDITest : public ::testing::Test {
protected:
    // The member order matters here: metrics replaces the screen size before the context is made,
    // and the recording device exists before rec is taken from cdc. The mapping is set before
    // BeginDraw, so the pass starts with it in place.
    DrawContextGDITest()
        : metrics(fw::DeviceCaps{1280, 1024, 338, 270, 96, 96}), cdc(std::make_unique<gdi::RecordingDevice>())
    {
        rec = static_cast<gdi::RecordingDevice*>(cdc.m_hDC);
        dc = std::make_unique<DrawContextGDI>();
        dc->SetMapping(fRect(0, 1000, 1000, 0), RECT{0, 0, 1000, 1000}, 0);
        dc->BeginDraw(&cdc);
        // Whatever was recorded while the pass was being opened is dropped, so the indices and
        // counts in a test refer to its own calls.
        rec->Clear();
    }
    // The context is still inside a pass on cdc at this point unless the test ended it, so it has
    // to go while cdc and its device exist.
    ~DrawContextGDITest() override { dc.reset(); }

    // Sends out what is pending and returns the calls of one kind as a copy, which stays valid
    // when the test clears the recorder afterwards. The flush also means that a later look at
    // rec->Calls sees the complete output.
    std::vector<DeviceCall> Output(const std::string& op)
    {
        dc->Flush();
        return rec->Calls(op);
    }
    // Position of the first call of this kind in the whole record. A kind that was not recorded
    // gives the number of calls, which is larger than any real index, so a less-than check also
    // passes when the second kind is missing; tests pair it with a count.
    size_t IndexOf(const std::string& op) const
    {
        const auto& calls = rec->Calls();
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].op == op) return i;
        return calls.size();
    }

    fw::ScopedDeviceMetrics metrics;
    CDC cdc;
    // Does not own the device: cdc does, and this is the same object seen through its recording
    // type.
    gdi::RecordingDevice* rec;
    std::unique_ptr<DrawContextGDI> dc;
};

// Undoes the vertical flip of the mapping so that tests can be written in window pixels: W(0, 5)
// is world (0, 995), which maps to window y 1000 - 995 = 5.
Tensa::Vector2f W(float x, float y)
{
    return {x, 1000 - y};
} // world point of a window point

} // namespace

TEST_F(DrawContextGDITest, LinesBatchedByColourInAscendingOrder)
{
    dc->SetPen(PenStyle{0, 1, kRed});
    dc->DrawLine(W(0, 0), W(10, 0), 0.0f);
    dc->SetPen(PenStyle{0, 1, kBlue});
    dc->DrawLine(W(0, 5), W(10, 5), 0.0f);
    dc->SetPen(PenStyle{0, 1, kRed});
    dc->DrawLine(W(0, 9), W(10, 9), 0.0f);
    EXPECT_TRUE(rec->Calls("PolyPolyline").empty()); // a colour change of the stock pen does not flush
    const auto lines = Output("PolyPolyline");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].penColor, kRed);
    EXPECT_EQ(lines[0].counts, (std::vector<int32_t>{2, 2}));
    // The points of a call lie in one flat list, divided up by counts. With two points per line,
    // index 2 is the start of the second red line, which was drawn after the blue one but shares
    // the first red one's batch.
    EXPECT_EQ(lines[0].points[2], (POINT{0, 9}));
    EXPECT_EQ(lines[1].penColor, kBlue);
    EXPECT_EQ(lines[1].counts, (std::vector<int32_t>{2}));
}

TEST_F(DrawContextGDITest, WidePenFlushesAndIsMadeOncePerPass)
{
    // Counted before a pen is set, so that the checks below measure just the objects this test
    // causes to be made. Thin pens add none, because they are the stock pen with another colour.
    const size_t live = gdi::LiveObjectCount();
    dc->SetPen(PenStyle{0, 1, kRed});
    dc->DrawLine(W(0, 0), W(10, 0), 0.0f);
    dc->SetPen(PenStyle{0, 2, kRed});
    EXPECT_EQ(rec->Calls("PolyPolyline").size(), 1u); // the thin line went out first
    dc->DrawLine(W(0, 5), W(10, 5), 0.0f);
    // Going back to the thin pen sends the first wide line out, which is why the two wide lines
    // arrive in separate calls. The second request for width 2 must find the pen made for the
    // first.
    dc->SetPen(PenStyle{0, 1, kRed});
    dc->SetPen(PenStyle{0, 2, kRed});
    dc->DrawLine(W(0, 7), W(10, 7), 0.0f);
    EXPECT_EQ(dc->GetCachedPens(), 1u);
    EXPECT_EQ(gdi::LiveObjectCount(), live + 1);
    const auto lines = Output("PolyPolyline");
    ASSERT_EQ(lines.size(), 3u);
    // The recorded pen is a handle to a live object, so its width has to be read before EndDraw
    // destroys the cached pens.
    EXPECT_EQ(lines[1].pen->width, 2);
    EXPECT_EQ(lines[1].pen, lines[2].pen);
    dc->EndDraw();
    EXPECT_EQ(dc->GetCachedPens(), 0u);
    EXPECT_EQ(gdi::LiveObjectCount(), live);
}

TEST_F(DrawContextGDITest, LinePointsClampedPolygonPointsNot)
{
    // Shows the different treatment of one far point: x = 100000 is cut to 32000 in a line, while
    // a polygon keeps it unchanged.
    dc->DrawLine(W(0, 0), W(100000, 0), 0.0f);
    const auto lines = Output("PolyPolyline");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points[1], (POINT{32000, 0}));
    const Tensa::Vector2f poly[3] = {W(0, 0), W(100000, 0), W(0, 10)};
    dc->DrawPolygon(3, poly, 0.0f);
    const auto faces = Output("PolyPolygon");
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].points[1], (POINT{100000, 0}));
}

TEST_F(DrawContextGDITest, CurrentPositionDrawingMakesOnePolyline)
{
    // In window pixels the path runs from (0, 0) to (10, 0), (10, 10) and (0, 10). Three real
    // segments that continue one another give a single polyline of four points, not three pairs.
    dc->MoveTo2f(0, 1000);
    dc->LineTo2f(0, 1000); // to the current position: nothing
    dc->LineTo2f(10, 1000);
    dc->LineTo2f(10, 990);
    dc->LineTo2f(0, 990);
    const auto lines = Output("PolyPolyline");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].counts, (std::vector<int32_t>{4}));
    EXPECT_EQ(lines[0].points[3], (POINT{0, 10}));

    // A line whose ends meet on one device point is dropped.
    rec->Clear();
    // Both ends round to (5, 995): x is 5.1 and 5.2, and y is 1000 - 5 = 995 and 1000 - 5.1 =
    // 994.9.
    dc->DrawLine(Tensa::Vector2f(5.1f, 5.0f), Tensa::Vector2f(5.2f, 5.1f), 0.0f);
    EXPECT_TRUE(Output("PolyPolyline").empty());
}

TEST_F(DrawContextGDITest, PendingLinesGoOutBeforeAFilledPolygon)
{
    // Later output covers earlier output in GDI, so a line drawn before a filled polygon must also
    // reach the device before it. Lines and polygons are recorded as different calls, and batching
    // must not swap the two.
    dc->DrawLine(W(0, 0), W(10, 0), 0.0f);
    const Tensa::Vector2f poly[3] = {W(0, 0), W(10, 0), W(0, 10)};
    dc->DrawPolygon(3, poly, 0.0f);
    dc->Flush();
    EXPECT_LT(IndexOf("PolyPolyline"), IndexOf("PolyPolygon"));
    EXPECT_EQ(rec->Calls("PolyPolygon").size(), 1u);
}

TEST_F(DrawContextGDITest, EndDrawRestoresTheDeviceAndEmptiesTheCaches)
{
    gdi::RecordingDevice device;
    CDC other;
    other.Attach(&device);
    // These are the objects the device holds before the pass. BeginDraw selects others, and
    // EndDraw has to put exactly these back, because the device belongs to the caller and outlives
    // the pass.
    const gdi::HGDIOBJ pen = device.GetCurrentPen(), brush = device.GetCurrentBrush(), font = device.GetCurrentFont();
    DrawContextGDI context;
    context.BeginDraw(&other);
    EXPECT_EQ(device.GetCurrentPen(), gdi::GetStockObject(gdi::DC_PEN));
    EXPECT_EQ(device.GetPolyFillMode(), gdi::WINDING);
    EXPECT_EQ(device.GetBkMode(), gdi::TRANSPARENT);
    context.EndDraw();
    EXPECT_EQ(device.GetCurrentPen(), pen);
    EXPECT_EQ(device.GetCurrentBrush(), brush);
    EXPECT_EQ(device.GetCurrentFont(), font);
    EXPECT_EQ(context.GetCachedPens() + context.GetCachedBrushes() + context.GetCachedFonts(), 0u);
    // Outside a pass styles are ignored.
    context.SetPen(PenStyle{1, 3, kRed});
    // Inside a pass a pen wider than one pixel is created and cached, as the wide pen test shows,
    // so a count of zero means that the call made nothing which would be left without an EndDraw
    // to release it.
    EXPECT_EQ(context.GetCachedPens(), 0u);
    // The device is a local object that was only lent to other, so it is taken back before both go
    // out of scope.
    other.Detach();
}

TEST_F(DrawContextGDITest, StockFontsServeStylesThatAskForNothingMore)
{
    FontStyle f;
    // The pitch decides which stock font is used: 2 gives the variable one and 1 the fixed one,
    // even though a face name is set. Adding italic asks for something the stock fonts lack, so a
    // font is created and cached; asking for the same style again must not add a second.
    f.pitchAndFamily = 2;
    f.SetFaceName(L"Arial");
    dc->SetFont(f);
    EXPECT_EQ(dc->GetCurrentFont(), gdi::GetStockObject(gdi::ANSI_VAR_FONT));
    f.pitchAndFamily = 1;
    dc->SetFont(f);
    EXPECT_EQ(dc->GetCurrentFont(), gdi::GetStockObject(gdi::ANSI_FIXED_FONT));
    f.italic = 1;
    dc->SetFont(f);
    EXPECT_EQ(dc->GetCachedFonts(), 1u);
    EXPECT_EQ(dc->GetCurrentFont()->logFont.lfItalic, 1);
    dc->SetFont(f);
    EXPECT_EQ(dc->GetCachedFonts(), 1u);
}

TEST_F(DrawContextGDITest, EveryChangeOfFontStyleReachesTheDevice)
{
    FontStyle small;
    small.height = -12;
    small.SetFaceName(L"Arial");
    FontStyle large = small;
    large.height = -20;
    FontStyle plain;
    plain.pitchAndFamily = 2;
    // Reads the font from the device and not from the context, so a style that the context noted
    // but did not select would be caught.
    auto height = [&] { return cdc.m_hDC->GetCurrentFont()->logFont.lfHeight; };
    dc->SetFont(small);
    const gdi::HFONT smallFont = cdc.m_hDC->GetCurrentFont();
    EXPECT_EQ(height(), -12);
    dc->SetFont(large);
    EXPECT_EQ(height(), -20);
    dc->SetFont(small);
    // Comparing the handle and not just the height shows that the font made for the first request
    // was kept and selected again.
    EXPECT_EQ(cdc.m_hDC->GetCurrentFont(), smallFont);
    dc->SetFont(plain);
    EXPECT_EQ(cdc.m_hDC->GetCurrentFont(), gdi::GetStockObject(gdi::ANSI_VAR_FONT));
    // Equal but for a computed hash code is the same style.
    FontStyle hashed = small;
    // Computing the hash code stores it in the style, so the two styles now differ in their bytes
    // but not in meaning. A comparison that took in the stored code would treat them as different.
    hashed.GetHashCode();
    dc->SetFont(hashed);
    EXPECT_EQ(cdc.m_hDC->GetCurrentFont(), smallFont);
    // A new pass starts from the stock font: the style is chosen afresh.
    dc->EndDraw();
    dc->BeginDraw(&cdc);
    EXPECT_EQ(cdc.m_hDC->GetCurrentFont(), gdi::GetStockObject(gdi::ANSI_VAR_FONT));
    dc->SetFont(small);
    // The cache was emptied with the old pass, so the font is made anew and smallFont must not be
    // used here; the height is checked instead. If the context still took small for the current
    // style, it would skip the selection and leave the stock font in the device.
    EXPECT_EQ(height(), -12);
    EXPECT_EQ(dc->GetCachedFonts(), 1u);
}

TEST_F(DrawContextGDITest, BrushesSolidHatchedAndPatterned)
{
    dc->SetBrush(BrushStyle{0, 0, kRed});
    const Tensa::Vector2f poly[3] = {W(0, 0), W(10, 0), W(0, 10)};
    dc->DrawPolygon(3, poly, 0.0f);
    dc->SetBrush(BrushStyle{0, 0, kBlue}); // another colour of the stock brush flushes
    // Polygons are not sorted by colour as lines are. The stock brush has one colour at a time, so
    // the waiting red polygon has to leave before the brush turns blue, or it would be filled
    // blue.
    EXPECT_EQ(rec->Calls("PolyPolygon").size(), 1u);
    EXPECT_EQ(rec->Calls("PolyPolygon")[0].brushColor, kRed);

    dc->SetBrush(BrushStyle{2, 3, kBlue});
    EXPECT_EQ(dc->GetCurrentBrush()->style, gdi::BS_HATCHED);
    EXPECT_EQ(dc->GetCurrentBrush()->hatch, 3);
    // GDI's own hatch styles run from 0 to 5. Hatch 3 can therefore be a hatched brush, while 20
    // needs a pattern brush. Both are created objects and count in the cache, unlike the two solid
    // colours before them.
    dc->SetBrush(BrushStyle{2, 20, RGB(0, 128, 0)});
    EXPECT_EQ(dc->GetCurrentBrush()->style, gdi::BS_PATTERN);
    EXPECT_EQ(rec->GetTextColor(), RGB(0, 128, 0)); // patterns are drawn in the text colour
    EXPECT_EQ(dc->GetCachedBrushes(), 2u);
}

// Markers whose window position lies beyond the integer range, or is no
// number, draw nothing; those beside them still draw.
TEST_F(DrawContextGDITest, MarkersFarOffTheWindowAreLeftOut)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Converting a float beyond the int range, or a NaN, to int is undefined in C++, so such
    // points must be sorted out before the conversion. 3e9 is just past the limit of about
    // 2.147e9, where the check has to hold, and 1e30 is far beyond it. Only (500, 500) can be
    // drawn.
    const Tensa::Vector2f points[] = {W(-1e30f, 0), W(0, 1e30f), W(nan, 5), W(500, 500), W(3e9f, -3e9f)};
    for (int shape : {DrawContext::MarkerSquare, DrawContext::MarkerDiamond, DrawContext::MarkerCircle,
                      DrawContext::MarkerPlus, DrawContext::MarkerCross}) {
        SCOPED_TRACE(shape);
        rec->Clear();
        dc->DrawMarkers(std::size(points), points, 0.0f, 0, 4, DrawContext::MarkerStyle(shape));
        const auto lines = Output("PolyPolyline");
        ASSERT_EQ(lines.size(), 1u);
        for (const POINT& p : lines[0].points) {
            // A marker of size 4 reaches 4 pixels from its centre, and a stroke may end one pixel
            // further out, hence the tolerance of 5.
            EXPECT_NEAR(p.x, 500, 5);
            EXPECT_NEAR(p.y, 500, 5);
        }
    }
}

TEST_F(DrawContextGDITest, CircleMarkersAndDeviceMarkers)
{
    const Tensa::Vector2f centre = W(500, 500);
    dc->DrawMarkers(1, &centre, 0.0f, 0, 500, DrawContext::MarkerCircle);
    dc->DrawMarkers(1, &centre, 0.0f, 0, 1, DrawContext::MarkerCircle);
    auto lines = Output("PolyPolyline");
    ASSERT_EQ(lines.size(), 1u);
    // The number of segments grows with the radius: 720 for radius 500, half a degree each, and 4
    // for radius 1. An outline repeats its first point to close, which gives 721 and 5. Both
    // circles share the pen and so one call.
    EXPECT_EQ(lines[0].counts, (std::vector<int32_t>{721, 5}));
    EXPECT_EQ(lines[0].points[0], (POINT{1000, 500})); // angle 0 at radius 500
    EXPECT_EQ(lines[0].points[720], lines[0].points[0]);

    rec->Clear();
    dc->DrawMarkers(1, &centre, 0.0f, 0, 500,
                    DrawContext::MarkerStyle(DrawContext::MarkerCircle | DrawContext::MarkerFilled));
    auto faces = Output("PolyPolygon");
    ASSERT_EQ(faces.size(), 1u);
    // One point fewer than the outline, because PolyPolygon closes its figures by itself.
    EXPECT_EQ(faces[0].counts, (std::vector<int32_t>{720}));

    rec->Clear();
    // An x of OutsidePoint marks a point that is to be skipped, so the plus sign below yields two
    // strokes for one marker, not four for two. Circles are not drawn at all through this method.
    const POINT device[2] = {{10, 10}, {DrawContext::OutsidePoint, 0}};
    dc->DrawMarkersT(2, device, sizeof(POINT), 3, DrawContext::MarkerCircle);
    EXPECT_TRUE(Output("PolyPolyline").empty());
    dc->DrawMarkersT(2, device, sizeof(POINT), 3, DrawContext::MarkerPlus);
    lines = Output("PolyPolyline");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].counts, (std::vector<int32_t>{2, 2}));
    // GDI leaves out the last pixel of a line. The stroke must therefore end at 10 + 3 + 1 = 14
    // for pixel 13 to be set.
    EXPECT_EQ(lines[0].points[1], (POINT{10, 14})); // one pixel longer
}

TEST_F(DrawContextGDITest, GridStartsAtTheFirstMultipleInside)
{
    dc->DrawGrid(-2.5f, 500, 3, 0, 1, 1, kRed);
    auto dots = rec->Calls("SetPixel");
    ASSERT_EQ(dots.size(), 4u); // int(3 / 1) + 1 columns, one row
    EXPECT_EQ(dots[0].points[0], (POINT{-2, 500}));
    EXPECT_EQ(dots[0].color, kRed);
    rec->Clear();
    // Together with the case above this tells rounding up from truncation: both turn -2.5 into -2,
    // but 2.5 has to become 3, not 2, to lie inside the rectangle.
    dc->DrawGrid(2.5f, 500, 1, 0, 1, 1, kRed);
    dots = rec->Calls("SetPixel");
    ASSERT_FALSE(dots.empty());
    EXPECT_EQ(dots[0].points[0], (POINT{3, 500}));
    rec->Clear();
    // The spacing is a divisor, so zero has to be caught before the number of columns is worked
    // out.
    dc->DrawGrid(0, 0, 10, 10, 0, 1, kRed);
    EXPECT_TRUE(rec->Calls("SetPixel").empty());
}

TEST_F(DrawContextGDITest, GridOfNonFiniteOrHugeRatioDrawsNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Checks such as dx <= 0 are false for NaN, so these values need a test of their own. The last
    // case is finite in itself, but 1e30 / 1e-3 = 1e33 columns does not fit an int.
    struct Case {
        const char* name;
        float x, y, w, h, dx, dy;
    } cases[] = {
        {"NaN spacing", 0, 0, 10, 10, nan, 1}, {"infinite spacing", 0, 0, 10, 10, 1, inf},
        {"NaN width", 0, 0, nan, 10, 1, 1},    {"infinite height", 0, 0, 10, inf, 1, 1},
        {"NaN origin", nan, 0, 10, 10, 1, 1},  {"huge ratio", 0, 0, 1e30f, 10, 1e-3f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec->Clear();
        dc->DrawGrid(c.x, c.y, c.w, c.h, c.dx, c.dy, kRed);
        EXPECT_TRUE(rec->Calls("SetPixel").empty());
    }
}

TEST_F(DrawContextGDITest, ArrowHeadsSizedByTheScreen)
{
    // Heads of size 0.01 are min(1280, 1024) x 0.01 = 10.24 pixels long; the
    // half-width is 0.268 of that. Size 0.001 gives the 5-pixel minimum.
    dc->DrawArrows(W(100, 500), W(300, 500), 0.01f, DrawContext::ArrowAtEnd);
    auto heads = Output("PolyPolygon");
    ASSERT_EQ(heads.size(), 1u);
    // The tip comes first. The base lies at 300 - 10.24 = 289.76, rounded to 290, and the corners
    // at 500 plus and minus 0.268 x 10.24 = 2.74, rounded to 503 and 497.
    EXPECT_EQ(heads[0].points, (std::vector<POINT>{{300, 500}, {290, 503}, {290, 497}}));
    rec->Clear();
    dc->DrawArrows(W(100, 500), W(300, 500), 0.001f, DrawContext::ArrowAtEnd | DrawContext::TickAtStart);
    heads = Output("PolyPolygon");
    ASSERT_EQ(heads.size(), 1u);
    // The computed length of 1.024 pixels is raised to 5, so the base is at 295 and the half-width
    // is 1.34, which rounds to 501 and 499.
    EXPECT_EQ(heads[0].points, (std::vector<POINT>{{300, 500}, {295, 501}, {295, 499}}));
    const auto ticks = rec->Calls("PolyPolyline");
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0].points, (std::vector<POINT>{{100, 503}, {100, 498}}));
    rec->Clear();
    dc->DrawArrows(W(100, 500), W(100.4f, 500), 0.01f, DrawContext::ArrowAtEnd); // under a pixel: nothing
    EXPECT_TRUE(Output("PolyPolygon").empty());
}

TEST_F(DrawContextGDITest, ClosedPolylinesCulledByTurningSense)
{
    // Device points (0, 0), (0, 10), (10, 0): cross product -100.
    const Tensa::Vector3f pts[3] = {{0, 1000, 0}, {0, 990, 0}, {10, 1000, 0}};
    // The sign is taken in window space, where y runs downwards: the same three points turn the
    // other way in world space. Here 1 drops the negative outline and -1 keeps it.
    dc->DrawPolyline(3, pts, true, 1);
    EXPECT_TRUE(Output("PolyPolyline").empty());
    dc->DrawPolyline(3, pts, true, -1);
    const auto lines = Output("PolyPolyline");
    ASSERT_EQ(lines.size(), 1u);
    // The three corners and the first one again, because a polyline does not close itself.
    EXPECT_EQ(lines[0].counts, (std::vector<int32_t>{4}));
}

TEST_F(DrawContextGDITest, IndexedLinesOutsideTheClipAreSkipped)
{
    // Indices are taken in pairs. The first line lies wholly left of the window and is skipped;
    // the second crosses the edge and goes out whole, with its start still at x = -10, leaving the
    // cutting to the device.
    const Tensa::Vector2f v[4] = {W(-50, 10), W(-20, 10), W(-10, 20), W(50, 20)};
    const short indices[4] = {0, 1, 2, 3};
    dc->DrawIndexedLines(2, indices, 4, v, 0.0f);
    const auto lines = Output("PolyPolyline");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points, (std::vector<POINT>{{-10, 20}, {50, 20}}));
}

TEST_F(DrawContextGDITest, FormattedTextNeedsACornerInside)
{
    // This rectangle covers the whole window, yet its four corners lie 10 pixels outside, so no
    // text is drawn. The next one has its top left corner at (10, 10), which is enough.
    dc->DrawFormattedText(fRect(-10, 1010, 1010, -10), L"everywhere", 0);
    EXPECT_TRUE(rec->Calls("DrawText").empty());
    dc->SetTextColor(kBlue);
    dc->DrawFormattedText(fRect(10, 990, 1010, -10), L"Hinweis", 0);
    const auto texts = rec->Calls("DrawText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rect, (RECT{10, 10, 1010, 1010}));
    EXPECT_EQ(texts[0].textColor, kBlue);
    dc->DrawTextW(Tensa::Vector3f(20, 980, 0), L"Ab", 2);
    const auto out = rec->Calls("TextOut");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].points[0], (POINT{20, 20}));
    EXPECT_GT(dc->GetStrSize(L"Ab", 2).x, 0.0f);
}

TEST_F(DrawContextGDITest, TrianglesFilledWithoutOutline)
{
    dc->SetPen(PenStyle{0, 1, kRed});
    const Tensa::Vector2f tri[4] = {W(0, 0), W(10, 0), W(0, 10), W(10, 10)};
    dc->DrawTriangleStrip(2, tri, 0.0f, sizeof(Tensa::Vector2f));
    const auto faces = rec->Calls("PolyPolygon"); // drawn at once, not left pending
    ASSERT_EQ(faces.size(), 2u);
    // With the red pen selected, the edge shared by two triangles would show as a line across the
    // surface. The null pen is selected just for the fill, and the last check sees the former pen
    // back.
    EXPECT_EQ(faces[0].pen, gdi::GetStockObject(gdi::NULL_PEN));
    // Neighbouring triangles of a strip turn in opposite senses. Taking the second as points 3, 2,
    // 1 instead of 1, 2, 3 gives it the turning sense of the first.
    EXPECT_EQ(faces[1].points, (std::vector<POINT>{{10, 10}, {0, 10}, {10, 0}})); // second one reversed
    EXPECT_EQ(rec->GetCurrentPen(), gdi::GetStockObject(gdi::DC_PEN));
}

namespace {
// The callbacks of the sorting test capture nothing and share their data through these two
// globals: the depth set for a solid, and the order in which solids were announced for drawing.
std::map<CDxfSolid*, float> g_depths;
std::vector<CDxfSolid*> g_drawn;
} // namespace

TEST_F(DrawContextGDITest, SortedSolidsDrawnBackToFront)
{
    DrawContextGDI::SolidAccess access;
    // Encodes the depth in the corners so that a recorded face can be traced to its solid: depth 3
    // gives (30, 3), (31, 3) and so on. They are window points already and reach the device
    // unchanged.
    access.calcDepth = [](CDxfSolid* s, DrawContext&, POINT corners[4], float& depth) {
        const int tag = static_cast<int>(g_depths[s]);
        for (int i = 0; i < 4; ++i) corners[i] = {tag * 10 + i, tag};
        depth = g_depths[s];
        return true;
    };
    access.preDraw = [](CDxfSolid* s, DrawContext&) {
        g_drawn.push_back(s);
        return true;
    };
    DrawContextGDI::SetSolidAccess(access);
    int a = 0, b = 0;
    // The test needs two distinct addresses, not real solids: the callbacks use the pointers as
    // map keys and do not look behind them.
    auto* far = reinterpret_cast<CDxfSolid*>(&a);
    auto* near = reinterpret_cast<CDxfSolid*>(&b);
    g_depths = {{far, 3.0f}, {near, 1.0f}};
    dc->AddSortSolid(far);
    dc->AddSortSolid(near);
    dc->DrawSortSolids(0, nullptr);
    // The solid with depth 1 comes before the one with depth 3, although it was added second:
    // drawing goes by ascending depth value, not by the order of adding.
    EXPECT_EQ(g_drawn, (std::vector<CDxfSolid*>{near, far}));
    const auto faces = Output("PolyPolygon");
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0].points[0], (POINT{10, 1}));
    EXPECT_EQ(faces[1].points[0], (POINT{30, 3}));
    // With the outline flag they are closed outlines.
    g_drawn.clear();
    dc->AddSortSolid(far);
    dc->DrawSortSolids(1, nullptr);
    EXPECT_EQ(Output("PolyPolyline").size(), 1u);
    // The access functions are static and shared by all contexts, so they are taken out again to
    // keep later tests from running into these.
    DrawContextGDI::SetSolidAccess({});
}

namespace {

// A 24-bit picture of one row of 8 pixels, as a packed bitmap.
HDIB RowPicture(const uint32_t (&colors)[8])
{
    HDIB dib = fw::GlobalAlloc(fw::GHND, 40 + 24);
    fw::GlobalLockScope lock(dib);
    BITMAPINFOHEADER h{40, 8, 1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(lock.bytes(), &h, 40);
    for (int i = 0; i < 8; ++i) {
        lock.bytes()[40 + 3 * i] = gdi::GetBValue(colors[i]);
        lock.bytes()[40 + 3 * i + 1] = gdi::GetGValue(colors[i]);
        lock.bytes()[40 + 3 * i + 2] = gdi::GetRValue(colors[i]);
    }
    return dib;
}

} // namespace

TEST_F(DrawContextGDITest, TexturedSolidsTiledAndMirrored)
{
    const uint32_t grey[8] = {0x808080, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080};
    util::ref_ptr<CTextureEntry> texture(new CTextureEntry(RowPicture(grey)));
    const Tensa::Vector2f uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

    // A trapezium is a plain polygon.
    const Tensa::Vector3f trapezium[4] = {{0, 0, 0}, {10, 0, 0}, {8, 5, 0}, {2, 5, 0}};
    dc->DrawSolid(trapezium, nullptr, uv, texture.get(), 0, 0, false, 255);
    EXPECT_EQ(Output("PolyPolygon").size(), 1u);
    EXPECT_TRUE(rec->Calls("DrawImage").empty());

    // 10 x 5 with tiles of 2 x 2: 5 x 2 tiles of 2 x 2.5.
    rec->Clear();
    const Tensa::Vector3f solid[4] = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}};
    dc->DrawSolid(solid, nullptr, uv, texture.get(), 2, 2, false, 255);
    auto images = rec->Calls("DrawImage");
    // The number of tiles along an edge is whole, and the tiles are stretched to fit: 5 / 2 = 2.5
    // becomes 2 rows of 2.5, so no tile is cut off at the edge.
    ASSERT_EQ(images.size(), 10u);
    EXPECT_FLOAT_EQ(images[0].imagePoints[1].x - images[0].imagePoints[0].x, 2.0f);
    EXPECT_FLOAT_EQ(images[0].imagePoints[0].y - images[0].imagePoints[2].y, 2.5f);
    EXPECT_FALSE(images[0].hasAttributes);

    // 1000 x 10 with tiles of 1 x 10: at most 100 along, each 10 long.
    rec->Clear();
    const Tensa::Vector3f strip[4] = {{0, 0, 0}, {1000, 0, 0}, {1000, 10, 0}, {0, 10, 0}};
    dc->DrawSolid(strip, nullptr, uv, texture.get(), 1, 10, false, 255);
    images = rec->Calls("DrawImage");
    ASSERT_EQ(images.size(), 100u);
    // The last tile must end exactly at the far edge: the limit of 100 makes the tiles longer and
    // does not leave part of the strip bare.
    EXPECT_FLOAT_EQ(images[99].imagePoints[0].x, 990.0f);
    EXPECT_FLOAT_EQ(images[99].imagePoints[1].x, 1000.0f);

    // An edge of more tiles than an int holds (4e6 / 0.0015 = 2.7e9) still
    // gets its 100, here 10 px each.
    rec->Clear();
    // Scales the window so that the huge edge still fits: 4e6 units on 1000 pixels, of which a
    // hundredth is 40000 units or 10 pixels. The usual mapping is put back afterwards for the
    // mirrored case.
    dc->SetMapping(fRect(0, 4e6f, 4e6f, 0), RECT{0, 0, 1000, 1000}, 0);
    const Tensa::Vector3f road[4] = {{0, 0, 0}, {4e6f, 0, 0}, {4e6f, 10, 0}, {0, 10, 0}};
    dc->DrawSolid(road, nullptr, uv, texture.get(), 0.0015f, 10, false, 255);
    images = rec->Calls("DrawImage");
    ASSERT_EQ(images.size(), 100u);
    EXPECT_NEAR(images[1].imagePoints[1].x - images[1].imagePoints[0].x, 10.0f, 1e-3f);
    dc->SetMapping(fRect(0, 1000, 1000, 0), RECT{0, 0, 1000, 1000}, 0);

    // Texture coordinates running right to left put the image's left edge at c1.
    rec->Clear();
    const Tensa::Vector2f mirrored[4] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
    dc->DrawSolid(solid, nullptr, mirrored, texture.get(), 0, 0, false, 255);
    images = rec->Calls("DrawImage");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_FLOAT_EQ(images[0].imagePoints[0].x, 10.0f);
    EXPECT_FLOAT_EQ(images[0].imagePoints[1].x, 0.0f);
}

TEST(DrawContextGDI, WhiteThresholdMakesTheBrightestPixelsTransparent)
{
    // Pairs of pixels: white, (254, 255, 255), (206, 206, 206), (205, 206, 206).
    const uint32_t row[8] = {RGB(255, 255, 255), RGB(255, 255, 255), RGB(254, 255, 255), RGB(254, 255, 255),
                             RGB(206, 206, 206), RGB(206, 206, 206), RGB(205, 206, 206), RGB(205, 206, 206)};
    util::ref_ptr<CTextureEntry> texture(new CTextureEntry(RowPicture(row)));
    const Tensa::Vector2f uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Tensa::Vector3f solid[4] = {{0, 0, 0}, {400, 0, 0}, {400, 100, 0}, {0, 100, 0}};
    struct Case {
        int threshold;
        bool transparent[4];
    };
    // Threshold t keys out every grey from 256 - t up to white.
    for (const Case& c : {Case{1, {true, false, false, false}}, Case{50, {true, true, true, false}}}) {
        CDC cdc(std::make_unique<gdi::RasterDevice>(400, 100));
        cdc.FillSolidRect({0, 0, 400, 100}, 0);
        DrawContextGDI dc;
        dc.SetMapping(fRect(0, 100, 400, 0), RECT{0, 0, 400, 100}, 0);
        dc.BeginDraw(&cdc);
        dc.SetNullPen();
        texture->SetWhiteColorThreshold(c.threshold);
        dc.DrawSolid(solid, nullptr, uv, texture.get(), 0, 0, true, 255);
        dc.EndDraw();
        for (int k = 0; k < 4; ++k) {
            // The 8 picture pixels are 50 window pixels wide, so a pair covers 100 and this x is
            // the seam between two equal pixels. Smoothing in the enlargement cannot mix in
            // another colour there. The background was filled with 0, so 0 means transparent.
            const gdi::COLORREF pixel = cdc.GetPixel(50 + 100 * k, 50);
            EXPECT_EQ(pixel == 0, c.transparent[k]) << "threshold " << c.threshold << " pair " << k;
        }
    }
}

TEST(DrawContextGDI, DrawsIntoTheBackBuffer)
{
    CDC cdc(std::make_unique<gdi::RasterDevice>(100, 100));
    DrawContextGDI dc;
    dc.SetMapping(fRect(0, 100, 100, 0), RECT{0, 0, 100, 100}, 0);
    dc.BeginDraw(&cdc);
    dc.SetPen(PenStyle{0, 1, kRed});
    dc.SetBrush(BrushStyle{0, 0, kBlue});
    const Tensa::Vector2f square[4] = {{10, 90}, {50, 90}, {50, 50}, {10, 50}};
    dc.DrawPolygon(4, square, 0.0f);
    dc.DrawLine(Tensa::Vector2f(0, 20), Tensa::Vector2f(100, 20), 0.0f);
    // Ends the pass before pixels are read, because the line may still be pending and would be
    // missing from the picture.
    dc.EndDraw();
    EXPECT_EQ(cdc.GetPixel(30, 30), kBlue); // inside
    EXPECT_EQ(cdc.GetPixel(10, 30), kRed);  // on the outline
    EXPECT_EQ(cdc.GetPixel(60, 30), RGB(255, 255, 255));
    EXPECT_EQ(cdc.GetPixel(70, 80), kRed); // the line at window y 80
}

TEST_F(DrawContextGDITest, PointsInsideTheClipAreSetInTheirColours)
{
    dc->DrawLine(W(0, 0), W(10, 0), 0.0f); // pending lines go out first
    const Tensa::Vector2f pts[3] = {W(5, 5), W(-5, 5), W(7, 8)};
    const uint32_t colours[3] = {kRed, kBlue, RGB(0, 128, 0)};
    dc->DrawPoints(3, pts, 0.0f, sizeof(Tensa::Vector2f), colours, sizeof(uint32_t));
    const auto dots = rec->Calls("SetPixel");
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_EQ(dots[0].points[0], (POINT{5, 5}));
    EXPECT_EQ(dots[0].color, kRed);
    // The second point lies left of the window. Its colour must be skipped with it, or the third
    // point would come out blue.
    EXPECT_EQ(dots[1].color, RGB(0, 128, 0));
    EXPECT_LT(IndexOf("PolyPolyline"), IndexOf("SetPixel"));
    // Without colours the pen colour is used.
    rec->Clear();
    dc->SetPen(PenStyle{0, 1, kBlue});
    dc->DrawPoints(1, pts, 0.0f, sizeof(Tensa::Vector2f), nullptr, 0);
    ASSERT_EQ(rec->Calls("SetPixel").size(), 1u);
    EXPECT_EQ(rec->Calls("SetPixel")[0].color, kBlue);
}
