/*
 * Checks the arithmetic of zooming and scrolling in the plan view on a recording window of fixed
 * size, so that the expected values can be worked out by hand. Commands change the view parameters
 * (zoom and centre, with a previous pair to go back to) and then ask for a repaint, which is
 * counted but need not be carried out. Zoom is held to limits that differ by the way it is
 * changed: the commands and the wheel stop at 0.001, the slider keeps to 0.01 to 10. The scale
 * number is 400 divided by the zoom.
 */
#include "platform/fw/NotifyCodes.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"

#include <cmath>
#include <limits>

namespace {

// On the 1000 × 500 client at zoom 2 the shorter side shows 60 / 2 = 30 m:
// 0.06 m per pixel.
constexpr double kMetresPerPixel = 30.0 / 500.0;

class ColvexViewZoom : public ColvexViewFixture, public ::testing::Test {
protected:
    ColvexViewZoom() { Create(); }
    // Counts the repaints asked of the window's buffer, so tests compare it before and after a
    // step.
    int Repaints() { return window.Offscreen().m_invalidated; }
};

TEST_F(ColvexViewZoom, ZoomInOutAndBackToThePreviousView)
{
    CViewParams& p = view->Params();
    int repaints = Repaints();
    view->OnZoomIn();
    // Zooming in multiplies by 1.2 and zooming out divides by it, so one of each leads back to
    // 2.0.
    EXPECT_DOUBLE_EQ(p.zoom, 2.4);
    EXPECT_EQ(Repaints(), ++repaints);
    view->OnZoomOut();
    EXPECT_DOUBLE_EQ(p.zoom, 2.0);
    EXPECT_DOUBLE_EQ(p.prevZoom, 2.4);
    p.SwapWithPrevious();
    EXPECT_DOUBLE_EQ(p.zoom, 2.4);
    EXPECT_DOUBLE_EQ(p.prevZoom, 2.0);

    // At the floor a further zoom out changes nothing. The scale number there is 400 / 0.001 =
    // 400000.
    p.zoom = 0.001;
    view->OnZoomOut();
    EXPECT_EQ(p.zoom, 0.001);
    EXPECT_DOUBLE_EQ(p.GetScaleNumber(), 400000.0);
}

TEST(ViewParams, OperationsOnTheCurrentAndThePreviousView)
{
    CViewParams p;
    EXPECT_EQ(p.zoom, 2.0);
    EXPECT_EQ(p.prevZoom, 2.0);
    EXPECT_EQ(p.restore, 0);
    EXPECT_DOUBLE_EQ(p.GetScaleNumber(), 200.0);
    p.centre = Tensa::Vector2f(1.5f, -2.5f);
    p.zoom = 4.0;
    // Saving takes zoom and centre together, and restoring brings both back: 4.0 and 1.5 in place
    // of the later 8.0 and 7.0.
    p.SaveCurrent();
    p.zoom = 8.0;
    p.centre.x = 7.0f;
    p.RestorePrevious();
    EXPECT_EQ(p.zoom, 4.0);
    EXPECT_EQ(p.centre.x, 1.5f);
    p.restore = 1;
    p.Reset();
    EXPECT_EQ(p.zoom, 2.0);
    EXPECT_EQ(p.prevZoom, 2.0);
    EXPECT_EQ(p.centre.y, 0.0f);
    // Reset puts back both views but leaves this flag as it was.
    EXPECT_EQ(p.restore, 1);
    // A zoom that is not a number gives the scale number of the floor, 400 / 0.001, and not
    // another NaN.
    p.zoom = std::numeric_limits<double>::quiet_NaN();
    EXPECT_DOUBLE_EQ(p.GetScaleNumber(), 400000.0);
}

TEST_F(ColvexViewZoom, ZoomToRectFillsTheWindowWithAMargin)
{
    // The height is divided by the aspect factor 1 and the width by 2, and the larger result gets
    // 5 % of margin. For 40 × 10 m that is 40 / 2 = 20, then 21, and the zoom is 60 / 21 = 2.857.
    struct Case {
        const char* name;
        Zeichna::fRect r; // left, top, right, bottom
        double zoom;
    } const cases[] = {
        // s = max(10 / 1, 10 / 2) = 10: 60 / 10.5
        {"10 x 10 m at (3, 4)", {-2, 9, 8, -1}, 5.7142857},
        // s = max(10 / 1, 40 / 2) = 20: 60 / 21
        {"40 x 10 m at (3, 4)", {-17, 9, 23, -1}, 2.8571429},
        {"zero width keeps the zoom", {3, 9, 3, -1}, 2.0},
        {"upside down is the same rectangle", {-2, -1, 8, 9}, 5.7142857},
        {"a huge rectangle reaches the floor", {-1e30f, 1e30f, 1e30f, -1e30f}, 0.001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->Params() = CViewParams();
        view->ZoomToRect(c.r);
        EXPECT_NEAR(view->Params().zoom, c.zoom, 5e-8);
        // The centre is that of the rectangle, (-2 + 8) / 2 = 3 and (9 - 1) / 2 = 4, even where
        // the zero width leaves the zoom alone. The huge case has another centre and is left out.
        if (std::fabs(c.r.left) < 100) {
            EXPECT_FLOAT_EQ(view->Params().centre.x, 3.0f);
            EXPECT_FLOAT_EQ(view->Params().centre.y, 4.0f);
        }
        EXPECT_EQ(view->Params().prevZoom, 2.0);
    }
}

TEST_F(ColvexViewZoom, WheelKeepsThePointUnderTheCursor)
{
    // Well away from the middle of the client at (500, 250), because at the middle a zoom without
    // any shift of the centre would pass too.
    const POINT at{800, 100};
    // The factor is 1 plus 5 % for each 120 of delta, so 240 gives 1.1. The last case is already
    // at the floor and stays there.
    struct Case {
        int16_t delta;
        double startZoom;
        double zoom;
    } const cases[] = {
        {120, 2.0, 2.0 * double(1.05f)},
        {-120, 2.0, 2.0 * double(0.95f)},
        {240, 2.0, 2.0 * double(1.1f)},
        {-120, 0.001, 0.001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        view->Params() = CViewParams();
        view->Params().zoom = c.startZoom;
        view->Params().centre = Tensa::Vector2f(5.0f, -3.0f);
        // DevToWorld works from the mapping, which has to be set up again after the parameters
        // were changed by hand, and once more after the wheel.
        view->SetupViewMapping();
        // About (23, 6): 300 pixels right and 150 up from the centre at 0.06 m each. At zoom 2.1
        // the same offsets are about 17.14 m and 8.57 m, so the centre has to move to about (5.86,
        // -2.57).
        const Tensa::Vector2d before = view->DevToWorld(at);
        view->OnMouseWheel(c.delta, at);
        EXPECT_DOUBLE_EQ(view->Params().zoom, c.zoom);
        view->SetupViewMapping();
        const Tensa::Vector2d after = view->DevToWorld(at);
        const double tolerance = 2e-4 / c.startZoom; // far below a pixel
        EXPECT_NEAR(after.x, before.x, tolerance);
        EXPECT_NEAR(after.y, before.y, tolerance);
        // No previous view is saved.
        EXPECT_EQ(view->Params().prevZoom, 2.0);
    }
}

TEST_F(ColvexViewZoom, SliderStaysBetweenOneAndAThousandPercent)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Steps multiply the zoom by 0.8 or 1.2, and the result is then held to 0.01 to 10: 9.5 × 1.2
    // = 11.4 becomes 10. The position is a percentage and counts for the drag, code 5, while the
    // 999 sent with code 8 is ignored. A start value out of range is held first, so 1e300 becomes
    // 10 and a step left gives 8.
    struct Case {
        const char* name;
        double zoom;
        int32_t code;
        int32_t position;
        int32_t pane;
        double after;
    } const cases[] = {
        {"line left", 2.0, 0, 0, 160, 1.6},
        {"line right", 2.0, 1, 0, 240, 2.4},
        {"page left", 2.0, 2, 0, 160, 1.6},
        {"page right", 2.0, 3, 0, 240, 2.4},
        {"dragged", 2.0, 5, 350, 350, 3.5},
        {"end of scrolling keeps it", 2.0, 8, 999, 200, 2.0},
        {"not below 1 %", 0.011, 0, 0, 1, 0.01},
        {"not above 1000 %", 9.5, 1, 0, 1000, 10.0},
        {"a dragged position beyond the range", 2.0, 5, 5000, 1000, 10.0},
        // Values from a file or the profile are held to the range first.
        {"NaN zoom", nan, 8, 0, 1, 0.01},
        {"huge zoom", 1e300, 0, 0, 800, 8.0},
        {"huge zoom kept", 1e300, 8, 0, 1000, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int updates = 0;
        // Set again in each round, because the lambda refers to the counter of that round.
        ThePlanViewHooks().updateScalePanes = [&] { ++updates; };
        view->Params().zoom = c.zoom;
        const int repaints = Repaints();
        EXPECT_EQ(view->OnZoomSlider(c.code, c.position), c.pane);
        EXPECT_NEAR(view->Params().zoom, c.after, 1e-12);
        // Panes and view are refreshed once even where the zoom stays the same.
        EXPECT_EQ(updates, 1);
        EXPECT_EQ(Repaints(), repaints + 1);
    }
}

TEST_F(ColvexViewZoom, ScrollStepsMoveByAFractionOfTheClient)
{
    // A line step is a hundredth of the client's length and a page step half of it: 10 and 500
    // pixels across, 5 and 250 down. At 0.06 m per pixel a page to the right is 30 m.
    struct Case {
        const char* name;
        bool horizontal;
        int32_t code;
        int32_t barPos; // after the step, before the end of scrolling
        double dx, dy;  // [m]
    } const cases[] = {
        {"line right: 10 px", true, ui::SB_LINEDOWN, 10, 10 * kMetresPerPixel, 0},
        {"line left", true, ui::SB_LINEUP, -10, -10 * kMetresPerPixel, 0},
        {"page right: 500 px", true, ui::SB_PAGEDOWN, 500, 500 * kMetresPerPixel, 0},
        // Down the client is down in the world.
        {"line down: 5 px", false, ui::SB_LINEDOWN, 5, 0, -5 * kMetresPerPixel},
        {"page up: 250 px", false, ui::SB_PAGEUP, -250, 0, 250 * kMetresPerPixel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->Params().centre = Tensa::Vector2f(1.0f, 2.0f);
        const PlanViewBar bar = c.horizontal ? PlanViewBar::Horizontal : PlanViewBar::Vertical;
        auto scroll = [&](int32_t code, int32_t pos) {
            if (c.horizontal)
                view->OnHScroll(code, pos);
            else
                view->OnVScroll(code, pos);
        };
        const int repaints = Repaints();
        scroll(c.code, 0);
        EXPECT_EQ(window.GetScrollPos(bar), c.barPos);
        EXPECT_NEAR(view->Params().centre.x, 1.0 + c.dx, 1e-4);
        EXPECT_NEAR(view->Params().centre.y, 2.0 + c.dy, 1e-4);
        // The centre before the step is kept as the previous one.
        EXPECT_EQ(view->Params().prevCentre.x, 1.0f);
        EXPECT_EQ(Repaints(), repaints + 1);
        // The end of scrolling puts the bar back to its middle. The view has already moved, so no
        // further repaint is asked for.
        scroll(ui::SB_ENDSCROLL, 0);
        EXPECT_EQ(window.GetScrollPos(bar), 0);
        EXPECT_EQ(view->m_bScrolling, 0);
        EXPECT_EQ(Repaints(), repaints + 1);
    }
}

TEST_F(ColvexViewZoom, ThumbDragMovesFromWhereTheScrollBegan)
{
    view->Params().centre = Tensa::Vector2f(1.0f, 2.0f);
    view->OnHScroll(ui::SB_THUMBTRACK, 100);
    EXPECT_NEAR(view->Params().centre.x, 1.0 + 100 * kMetresPerPixel, 1e-4);
    // Positions count from the centre at the start of the drag and do not add up: 1 + 150 × 0.06 =
    // 10, not 16.
    view->OnHScroll(ui::SB_THUMBTRACK, 150);
    EXPECT_NEAR(view->Params().centre.x, 1.0 + 150 * kMetresPerPixel, 1e-4);
    view->OnHScroll(ui::SB_THUMBTRACK, -50);
    EXPECT_NEAR(view->Params().centre.x, 1.0 - 50 * kMetresPerPixel, 1e-4);
    const int repaints = Repaints();
    // The bar is moved by hand to where a real one would stand, so that its return to 0 can be
    // seen.
    window.SetScrollPos(PlanViewBar::Horizontal, -50);
    view->OnHScroll(ui::SB_ENDSCROLL, 0);
    EXPECT_EQ(window.GetScrollPos(PlanViewBar::Horizontal), 0);
    EXPECT_EQ(Repaints(), repaints);

    // The next drag starts from the view the last one left.
    view->OnHScroll(ui::SB_THUMBTRACK, 100);
    // The last drag ended at 1 - 50 × 0.06 = -2, and 100 pixels more give -2 + 6 = 4.
    EXPECT_NEAR(view->Params().centre.x, 1.0 + 50 * kMetresPerPixel, 1e-4);
}

TEST_F(ColvexViewZoom, ZoomGridDialogTakesScaleAndGridBack)
{
    CRefreshParams own;
    CRefreshParams* saved = g_pRefreshParams;
    if (!g_pRefreshParams) g_pRefreshParams = &own;
    const double gridSize = g_pRefreshParams->m_dGridSize;
    const int32_t gridMode = g_pRefreshParams->m_nGridMode;
    g_pRefreshParams->m_dGridSize = 1.0;
    g_pRefreshParams->m_nGridMode = 0;

    ZoomGridValues shown;
    bool ok = false;
    ThePlanViewHooks().zoomGridDialog = [&](ZoomGridValues& v) {
        // Copied before the changes, so shown holds what the dialog was given.
        shown = v;
        v.scaleNumber = 100.0;
        v.gridSize = 0.5;
        v.gridMode = 1;
        return ok;
    };
    // The hook returns false here although it has changed the values, and none of them may be
    // taken over.
    view->OnZoomGrid();
    EXPECT_DOUBLE_EQ(shown.scaleNumber, 200.0);
    EXPECT_EQ(shown.gridSize, 1.0);
    EXPECT_EQ(view->Params().zoom, 2.0);
    EXPECT_EQ(g_pRefreshParams->m_dGridSize, 1.0);

    ok = true;
    view->OnZoomGrid();
    // The scale number 100 turns back into a zoom of 400 / 100 = 4.
    EXPECT_DOUBLE_EQ(view->Params().zoom, 4.0);
    EXPECT_EQ(g_pRefreshParams->m_dGridSize, 0.5);
    EXPECT_EQ(g_pRefreshParams->m_nGridMode, 1);

    // Put back through the pointer the test used, before the pointer itself is restored.
    g_pRefreshParams->m_dGridSize = gridSize;
    g_pRefreshParams->m_nGridMode = gridMode;
    g_pRefreshParams = saved;
}

} // namespace
