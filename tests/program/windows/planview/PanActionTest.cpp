/*
 * Drives the pan tool with mouse and key events and checks the view centre, the stored previous
 * view, the repaints and the status text. A press opens a drag, moves shift the centre by the
 * pixel offset, and a left release closes the drag but keeps the tool. A right release, Enter or
 * Esc pops the tool from the handler's stack. The recording context keeps one fixed mapping
 * throughout, so 100 pixels stay 6 m whatever the view parameters say.
 */
#include "program/windows/planview/PanAction.h"

#include "platform/gdi/Surface.h"
#include "program/core/ProgramState.h"
#include "zeichna/render/RecordingDrawContext.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/Viewport.h"
#include "tests/program/windows/planview/ToolTestSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kLeft = Zeichna::DrawAction::ModLeftButton;
constexpr uint32_t kRight = Zeichna::DrawAction::ModRightButton;

// A viewport of 1000 × 500 pixels showing 60 m × 30 m around the origin, as
// the plan view maps zoom 2: a pixel is 6 cm, y grows upwards. The pan is
// pushed over code 12 without a tool.
class PanActionTest : public ::testing::Test {
protected:
    PanActionTest() : m_viewport(m_dc, m_handler)
    {
        m_dc.SetMapping(Zeichna::fRect(-30, 15, 30, -15), RECT{0, 0, 1000, 500}, 0);
        m_viewport.SetHWnd(&m_surface);
        m_handler.SetActiveViewport(&m_viewport);
        // Code 12 with no action lies below the pan, so that Popped() can recognise the state to
        // which the handler returns.
        m_handler.SetAction(nullptr, 12);
        // The test does not delete the pan: once pushed it belongs to the handler, and m_pan is
        // only a way to reach it.
        m_pan = new PanAction(&m_handler, &m_params);
        m_handler.PushAction(m_pan, PanAction::kCode);
    }
    // Clears the handler's action while the viewport, the handler and the parameters still exist.
    // Members are destroyed from the last to the first, so the viewport would otherwise go before
    // the handler.
    ~PanActionTest() override { m_handler.SetAction(nullptr, 0); }

    bool Popped() const { return m_handler.GetAction() == nullptr && m_handler.GetCurrDrawAction() == 12; }

    CViewParams m_params;
    StatusTexts m_status;
    gdi::OffscreenSurface m_surface{1000, 500};
    Zeichna::RecordingDrawContext m_dc;
    Zeichna::DrawHandler m_handler;
    Zeichna::Viewport m_viewport;
    PanAction* m_pan = nullptr;
    // The model position passed with each mouse event. It stays at the origin while the pixels
    // change, so the expected offsets can come only from the pixel positions.
    const Tensa::Vector3f m_any{0, 0, 0};
};

TEST_F(PanActionTest, TheGroundFollowsTheMouseAndEachDragRecordsTheViewBeforeIt)
{
    // 100 pixels to the right carry the ground 6 m along: the centre goes 6 m left.
    m_pan->MousePressed(POINT{500, 250}, m_any, kLeft);
    EXPECT_EQ(m_pan->GetStage(), 1);
    m_pan->MouseMoved(POINT{600, 250}, m_any, kLeft);
    EXPECT_NEAR(m_params.centre.x, -6.0, 1e-4);
    EXPECT_NEAR(m_params.centre.y, 0.0, 1e-4);
    EXPECT_EQ(m_surface.m_invalidated, 1);
    m_pan->MouseReleased(POINT{600, 250}, m_any, kLeft);
    EXPECT_NEAR(m_params.centre.x, -6.0, 1e-4);
    // The previous view is the one from before the drag, not from the last mouse move.
    EXPECT_EQ(m_params.prevCentre.x, 0.0f);
    EXPECT_EQ(m_pan->GetStage(), 0);
    EXPECT_EQ(m_handler.GetAction(), m_pan) << "the tool stays for the next drag";

    // The second drag grabs the ground where the first left it: 100 pixels up
    // move the centre 6 m down, and the first drag's result becomes the previous view.
    m_params.zoom = 4.0;
    // A held Ctrl key does not prevent the drag. The zoom is changed before the press because the
    // press or the drag has to record it as the previous zoom.
    m_pan->MousePressed(POINT{600, 250}, m_any, kLeft | Zeichna::DrawAction::ModLeftCtrl);
    // Pixel rows count downwards, so 250 to 150 is a move up: the ground rises 100 × 0.06 = 6 m
    // and the centre drops to -6.
    m_pan->MouseMoved(POINT{600, 150}, m_any, kLeft);
    m_pan->MouseReleased(POINT{600, 150}, m_any, kLeft);
    EXPECT_NEAR(m_params.centre.x, -6.0, 1e-4);
    EXPECT_NEAR(m_params.centre.y, -6.0, 1e-4);
    EXPECT_NEAR(m_params.prevCentre.x, -6.0, 1e-4);
    EXPECT_NEAR(m_params.prevCentre.y, 0.0, 1e-4);
    EXPECT_EQ(m_params.prevZoom, 4.0);
}

TEST_F(PanActionTest, TheStatusBarShowsThePanOffset)
{
    // Two decimals for lengths and one for the angle, so 4.968 m appears as 4.97 and 52.85° as
    // 52.9°.
    const ScopedPrecisions precisions(2, 1);
    // 3 m right and 4 m up: 50 and 66.67 pixels; 66 pixels are 3.96 m.
    m_pan->MousePressed(POINT{500, 250}, m_any, kLeft);
    m_pan->MouseMoved(POINT{550, 184}, m_any, kLeft);
    // One text for the one move; the press alone writes nothing.
    ASSERT_EQ(m_status.texts.size(), 1u);
    // φ = atan2(3.96, 3) = 52.85°, d = hypot(3, 3.96) = 4.968 m.
    EXPECT_EQ(m_status.texts[0], L"x = 3.00 y = 3.96 dx = 3.00 dy = 3.96 \u03C6 = 52.9\u00B0 d = 4.97");
    EXPECT_NEAR(m_params.centre.x, -3.0, 1e-4);
    EXPECT_NEAR(m_params.centre.y, -3.96, 1e-4);
}

TEST_F(PanActionTest, OnlyAPlainLeftButtonDrags)
{
    struct Case {
        const char* name;
        uint32_t modifiers;
    };
    const Case cases[] = {
        {"right", kRight},
        {"middle", Zeichna::DrawAction::ModMiddleButton},
        {"left and right", kLeft | kRight},
        {"none", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The press must be refused at stage 0. The move and release that follow carry a plain
        // left button, to show that a drag cannot begin without its own press. With left and right
        // together, the left bit alone is not enough.
        m_pan->MousePressed(POINT{500, 250}, m_any, c.modifiers);
        EXPECT_EQ(m_pan->GetStage(), 0);
        m_pan->MouseMoved(POINT{600, 250}, m_any, kLeft);
        m_pan->MouseReleased(POINT{600, 250}, m_any, kLeft);
        EXPECT_EQ(m_params.centre.x, 0.0f);
        EXPECT_EQ(m_params.prevCentre.x, 0.0f);
        EXPECT_EQ(m_handler.GetAction(), m_pan);
    }
}

TEST_F(PanActionTest, RightReleaseAndEnterEndThePanWhereItIsEscapePutsTheCentreBack)
{
    struct Case {
        const char* name;
        bool key;
        unsigned what; // key or button bits
        float centreX; // after the end
    };
    const Case cases[] = {
        {"right release", false, kRight, -6.0f},
        {"Enter", true, 13, -6.0f},
        {"Esc", true, 27, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_params.Reset();
        // The previous round ended with the pan popped, so every round after the first needs a new
        // one.
        if (!m_pan) {
            m_pan = new PanAction(&m_handler, &m_params);
            m_handler.PushAction(m_pan, PanAction::kCode);
        }
        m_pan->MousePressed(POINT{500, 250}, m_any, kLeft);
        m_pan->MouseMoved(POINT{600, 250}, m_any, kLeft);
        // Taken after the move, which repaints too, so that the comparison below sees only the
        // repaint caused by Esc.
        const int invalidated = m_surface.m_invalidated;
        if (c.key)
            EXPECT_TRUE(m_pan->KeyReleased(c.what, 0));
        else
            m_pan->MouseReleased(POINT{600, 250}, m_any, c.what);
        // The handler has released the action, so the pointer must not be used again, and null
        // makes the next round create another.
        m_pan = nullptr; // popped and gone
        EXPECT_TRUE(Popped());
        EXPECT_NEAR(m_params.centre.x, c.centreX, 1e-4);
        if (c.centreX == 0.0f) {
            EXPECT_EQ(m_surface.m_invalidated, invalidated + 1);
        }
    }
}

TEST_F(PanActionTest, NeverSnapsAndPassesOtherKeysOn)
{
    m_handler.EnableSnapGrid(true);
    // A point off the grid, with grid snapping switched on in the handler: the pan has to return
    // false and leave the coordinates alone.
    Tensa::Vector3f p(0.26f, 0.74f, 0.0f);
    EXPECT_FALSE(m_pan->SnapPoint(p));
    EXPECT_EQ(p.x, 0.26f);
    EXPECT_FALSE(m_pan->KeyReleased('A', 0));
    EXPECT_EQ(m_handler.GetAction(), m_pan);
}

} // namespace
