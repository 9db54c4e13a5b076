/*
 * Follows an object snap through a shown window: simulated mouse moves bring up the end-point
 * glyph, a click must give the tool the line's end instead of the cursor position, and Escape must
 * end the tool and leave no glyph after the next paint. Painting arrives with the event loop, so
 * WaitFor pumps events until the surface's redraw count has risen. The glyph is then found by
 * reading its colour back from the surface's buffer.
 */
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Driving.h"
#include "platform/ui/UiApp.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/tools/DrawAction.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/Viewport.h"
#include "zeichna/tools/ui/DrawHostWindow.h"

#include <gtest/gtest.h>
#include <wx/utils.h>

#include <functional>

using namespace Zeichna;

namespace {

// Tries up to 300 times with 10 ms between, so it gives up after about three seconds plus the time
// the events take. The condition is tested after the events have run, so a paint made in the same
// pass counts at once.
bool WaitFor(const std::function<bool()>& arrived)
{
    for (int tries = 0; tries < 300; ++tries) {
        ui::RunPendingEvents();
        if (arrived()) return true;
        wxMilliSleep(10);
    }
    return false;
}

// Starts a line where it is pressed, as the line tool's first point does.
class FirstPointTool : public DrawAction {
public:
    explicit FirstPointTool(DrawHandler* handler) : DrawAction(handler) {}
    void MousePressed(POINT, const Tensa::Vector3f& pos, uint32_t) override
    {
        start = pos;
        pressed = true;
    }
    Tensa::Vector3f start;
    bool pressed = false;
};

// The top byte is masked off and the rest must match exactly, so blended edge pixels do not count.
// Pure green reads the same whether red or blue comes first.
size_t CountMarkerPixels(const gdi::BackBuffer& buffer)
{
    size_t n = 0;
    for (int32_t y = 0; y < buffer.Height(); ++y)
        for (int32_t x = 0; x < buffer.Width(); ++x) n += (buffer.GetPixels()->Pixel(x, y) & 0xFFFFFF) == 0x00FF00;
    return n;
}

} // namespace

TEST(ObjectSnapWindow, GlyphShowsSnapsTheClickAndLeavesNoTrace)
{
    DrawHandler handler;
    CDxfDraw draw;
    auto* window = new DrawHostWindow(handler);
    handler.SetDxfPointer(&draw);
    const Tensa::Vector2f ends[2] = {{100, 100}, {200, 100}};
    draw.AddEntityImpl(new CDxfLine(ends, 2, 0.0f, false, Tensa::Vector3f::UNIT_Z, 0.0f), false);
    handler.EnableSnapObjects(true);
    // Only the end-point bit is set, so no other running mode can supply the marker.
    handler.SetRunningObjectSnapModes(1u << Entity::SnapEndPoint);
    window->Show();
    auto* tool = new FirstPointTool(&handler);
    handler.SetAction(tool, 3);
    handler.SetActiveViewport(&window->GetViewport());
    const COLORREF savedMarker = GetObjectSnapMarkerColor();
    // Set before the first paint to the colour that CountMarkerPixels looks for.
    SetObjectSnapMarkerColor(0x00FF00);
    ui::DrawingSurface* surface = window->GetSurface();
    ASSERT_TRUE(WaitFor([&] { return surface->GetRedrawCount() > 0; })) << "no first paint";
    // Pixel y runs down and world y up. At one pixel per unit the line's start (100, 100) lies at
    // pixel (100, height - 100).
    const int height = surface->GetClientSize().y;

    // Three pixels off the line's start, within the aperture.
    ui::drive::MouseMove(surface, wxPoint(103, height - 103));
    const gdi::BackBuffer& buffer = surface->Buffer();
    // Seven pixels left of and above the line's start, not of the cursor: the glyph sits on the
    // snapped point.
    EXPECT_EQ(buffer.GetPixels()->Pixel(93, height - 107) & 0xFFFFFF, 0x00FF00u) << "the glyph's corner";
    EXPECT_GT(CountMarkerPixels(buffer), 50u);

    ui::drive::MousePress(surface, wxPoint(103, height - 103));
    ui::drive::MouseRelease(surface, wxPoint(103, height - 103));
    ASSERT_TRUE(tool->pressed);
    // Without the snap the tool would get about 103 for both, so the exact 100 proves that the end
    // point was passed on.
    EXPECT_EQ(tool->start.x, 100.0f);
    EXPECT_EQ(tool->start.y, 100.0f);

    ui::drive::PressKey(surface, WXK_ESCAPE);
    EXPECT_EQ(handler.GetAction(), nullptr);
    // Read before the redraw is asked for, so the wait ends only on a paint made after the tool
    // has gone.
    const int redraws = surface->GetRedrawCount();
    window->GetViewport().Redraw(false);
    ASSERT_TRUE(WaitFor([&] { return surface->GetRedrawCount() > redraws; }));
    EXPECT_EQ(CountMarkerPixels(surface->Buffer()), 0u);

    window->Destroy();
    // Destroy may put off the deletion; running the events lets it happen while handler, which the
    // window was built on, still exists.
    ui::RunPendingEvents();
    // draw is declared after handler and so dies first; the handler has to let go of it before
    // that.
    handler.SetDxfPointer(nullptr);
    SetObjectSnapMarkerColor(savedMarker);
}
