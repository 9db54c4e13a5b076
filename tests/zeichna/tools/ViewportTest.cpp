/*
 * Tests the viewport's own state and output: its object snap bit set, the invalidation of its
 * window, the default status text and the drawing of an entity as tool feedback. Each test builds
 * a DrawHandler, a DrawContextGDI and a Viewport on the stack, and those that need pixels or
 * invalidation counts attach an OffscreenWindow. The status text also depends on the global
 * g_LibSettings, which its test changes and puts back.
 */
#include "tests/zeichna/tools/ToolTestSupport.h"

#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/render/DrawContextGDI.h"

#include <gtest/gtest.h>

using namespace Zeichna;
using Tensa::Vector3f;
using tool_test::OffscreenWindow;
using tool_test::RecordingTool;

TEST(Viewport, OwnObjectSnapModesAreBitsOfOneSet)
{
    DrawHandler handler;
    DrawContextGDI dc;
    Viewport view(dc, handler);
    EXPECT_EQ(&view.GetDrawHandler(), &handler);
    EXPECT_EQ(view.GetObjectSnapModes(), 0u);
    view.EnableObjectSnap(2, true);
    view.ToggleObjectSnap(5);
    // Modes 2 and 5 give 4 + 32 = 0x24.
    EXPECT_EQ(view.GetObjectSnapModes(), 0x24u);
    EXPECT_TRUE(view.IsObjectSnapEnabled(5));
    view.ToggleObjectSnap(5);
    view.EnableObjectSnap(2, false);
    EXPECT_EQ(view.GetObjectSnapModes(), 0u);
    view.SetObjectSnapModes(0x800);
    EXPECT_TRUE(view.IsObjectSnapEnabled(11));
    // Mode 40 has no bit in a 32-bit set, and shifting by it would be undefined, so the query has
    // to answer false.
    EXPECT_FALSE(view.IsObjectSnapEnabled(40));
}

TEST(Viewport, RedrawInvalidatesTheWholeWindow)
{
    DrawHandler handler;
    DrawContextGDI dc;
    Viewport view(dc, handler);
    EXPECT_TRUE(view.RedrawNotify(nullptr, false)); // no window yet
    OffscreenWindow window(4, 4);
    view.SetHWnd(&window);
    const Tensa::AxisAlignedBox3f box;
    EXPECT_TRUE(view.RedrawNotify(&box, true));
    view.Redraw(false);
    // One for RedrawNotify with a box and one for Redraw; the call made before the window was
    // attached does not count.
    EXPECT_EQ(window.m_invalidated, 2);
}

TEST(Viewport, DefaultStatusTextWithAndWithoutTheWayFromTheBasePoint)
{
    // The settings are global to the test process, so they are saved here and restored at the end.
    // The checks use EXPECT, which carries on after a failure, so the restoring lines are still
    // reached.
    const int linear = g_LibSettings.m_nLinearPrecision;
    const int angular = g_LibSettings.m_nAngularPrecision;
    const int units = g_LibSettings.m_nUnitSystem;
    g_LibSettings.m_nLinearPrecision = 2;
    g_LibSettings.m_nAngularPrecision = 1;
    g_LibSettings.m_nUnitSystem = 0;

    DrawHandler handler;
    DrawContextGDI dc;
    Viewport view(dc, handler);
    view.SetBasePoint(Vector3f(1, 1, 0));
    view.SetLastPoint(Vector3f(4, 5, 0.001f));
    std::wstring text;
    view.GetDefaultStatusText(text, false);
    EXPECT_EQ(text, L"x = 4.00 y = 5.00");
    view.GetDefaultStatusText(text, true);
    // The way is (3, 4): length 5 and angle atan2(4, 3) = 53.13°, cut to one decimal. The z of
    // 0.001 is too small to appear.
    EXPECT_EQ(text, L"x = 4.00 y = 5.00 dx = 3.00 dy = 4.00 \u03c6 = 53.1\u00b0 d = 5.00 ");
    view.SetLastPoint(Vector3f(4, 5, 13));
    view.SetBasePoint(Vector3f(1, 1, 1));
    view.GetDefaultStatusText(text, true);
    // With dz = 12 the distance is √(3² + 4² + 12²) = 13, and the length in the plane, 5, follows
    // in brackets.
    EXPECT_EQ(text, L"x = 4.00 y = 5.00 z = 13.00 dx = 3.00 dy = 4.00 dz = 12.00 \u03c6 = 53.1\u00b0 d = 13.00 (5.00)");
    // Below 10^-2 z is left out; feet are 1 / 0.3048 of a metre.
    view.SetLastPoint(Vector3f(1, 0, 0.004f));
    view.GetDefaultStatusText(text, false);
    EXPECT_EQ(text, L"x = 1.00 y = 0.00");
    g_LibSettings.m_nUnitSystem = 1;
    view.GetDefaultStatusText(text, false);
    EXPECT_EQ(text, L"x = 3.28 y = 0.00");

    g_LibSettings.m_nLinearPrecision = linear;
    g_LibSettings.m_nAngularPrecision = angular;
    g_LibSettings.m_nUnitSystem = units;
}

namespace {

// Draws one entity as its feedback. It keeps a plain pointer, so the entity must outlive the tool,
// and it turns auto-delete off because the test holds the tool on the stack.
class ObjectTool : public RecordingTool {
public:
    ObjectTool(DrawHandler* h, Entity* e) : RecordingTool(h, "o", nullptr), m_entity(e) { SetAutoDelete(false); }
    void DrawFeedback(DrawContext& dc) override { DrawObject(dc, m_entity, 0); }

private:
    Entity* m_entity;
};

} // namespace

// Whatever its colour, an entity shown as feedback inverts the pixels it
// covers and comes off again.
TEST(Viewport, EntityFeedbackIsBlackAndComesOffAgain)
{
    DrawHandler handler;
    DrawContextGDI dc;
    dc.SetMapping(fRect(0, 200, 200, 0), RECT{0, 0, 200, 200}, 0);
    OffscreenWindow window(200, 200);
    Viewport view(dc, handler);
    view.SetHWnd(&window);
    handler.SetActiveViewport(&view);
    CDxfDraw draw;
    handler.SetDxfPointer(&draw);
    const std::vector<uint32_t> white = window.Pixels();

    const Vector3f pts[2] = {{20, 50.5f, 0}, {180, 50.5f, 0}};
    util::ref_ptr<Entity> line(new CDxfLine(pts, 2, false));
    line->SetColor(0x0000FF);
    ObjectTool tool(&handler, line.get());
    tool.Show();
    EXPECT_GE(window.CountBlack(), 150u);
    // World y = 50.5 maps to 200 − 50.5 = 149.5, between two pixel rows, so either one may hold
    // the line.
    EXPECT_TRUE(window.IsBlack(100, 149) || window.IsBlack(100, 150));
    tool.Hide();
    EXPECT_EQ(window.Pixels(), white);
    // The drawing is destroyed before the handler, which must not keep a pointer to it.
    handler.SetDxfPointer(nullptr);
}
