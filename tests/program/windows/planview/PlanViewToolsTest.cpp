/*
 * Exercises the plan view's tools by calling the view's own mouse, key and command handlers, with
 * a recording window and recording dialogs in place of real ones. The fixture fixes size, zoom and
 * centre, so world points in metres turn into exact pixels and results can be worked out by hand.
 * A test starts a tool with a command id, clicks and moves, then checks the tool's code in
 * g_DrawHandler and what happened to pictures, drawings and car targets. Dialogs are reached
 * through ThePlanViewHooks, which the tests fill with lambdas. The tool, the drawing and the view
 * parameters are global, so the fixture ends or restores them after each test. The last test
 * checks the zoom and grid rules without a view.
 */
#include "platform/fw/KeyState.h"
#include "platform/fw/NotifyCodes.h"
#include "platform/fw/Profile.h"
#include "program/app/ColvexApp.h"
#include "program/model/collision/CarTargetPos.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/core/RasterImages.h"
#include "program/core/SceneDrawing.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/MassbandAction.h"
#include "program/windows/planview/PlanViewHooks.h"
#include "program/windows/planview/ZoomGridRules.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/Car.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "tests/program/windows/planview/PlanViewTestSupport.h"
#include "tests/program/windows/planview/RecordingPlanViewWindow.h"
#include "tests/program/windows/planview/ToolTestSupport.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/tools/DrawHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Single precision on purpose: the rotation test compares the picture's angle for exact equality
// with this value widened to double.
constexpr float kHalfPi = 1.5707963267948966f;

// The tape measure's window as the tool sees it: what it showed last, and
// whether the tool destroyed it.
struct MassbandLog {
    std::vector<MassbandTexts> shown;
    int windows = 0, destroyed = 0;
    // The function the tool handed over for its window to call on Cancel. Calling it plays the
    // user closing the window.
    std::function<void()> cancel;
};

// Counts its own construction and destruction in the log, and formats values with
// FormatMassbandValues, so tests compare finished texts. It holds the log by reference, so the log
// has to outlive the window.
class RecordingMassband : public MassbandWindow {
public:
    explicit RecordingMassband(MassbandLog& log) : m_log(log) { ++m_log.windows; }
    ~RecordingMassband() override { ++m_log.destroyed; }
    void SetValues(double dx, double dy) override { m_log.shown.push_back(FormatMassbandValues(dx, dy)); }

private:
    MassbandLog& m_log;
};

// The plan view on a 1000 × 500 client at zoom 0.96 centred on the origin:
// a pixel is 12.5 cm and device (500, 250) is the origin, y growing upwards.
class PlanViewToolsTest : public PlanViewTest {
protected:
    PlanViewToolsTest()
    {
        // The profile and fresh view parameters have to be in place before the view is created, so
        // that no settings from an earlier test reach it.
        fw::SetAppProfile(&m_profile);
        m_savedParams = g_ViewParams;
        g_ViewParams.Reset();
        m_view = std::make_unique<CColvexView>();
        EXPECT_EQ(m_view->OnCreate(&m_window), 0);
        m_view->OnSize(0, 1000, 500);
        // At zoom z the window shows 60 / z metres in height. Here that is 62.5 m over 500 pixels,
        // or 0.125 m for each.
        m_view->Params().zoom = 0.96;
        m_view->SetupViewMapping();
        // Changing the drawing ends any tool: done once here.
        m_app.SetActiveDxf(m_app.GetActiveDxf());
        // Code 12 with no action is the resting state that the tests start from, and to which a
        // command returns when it switches its own tool off.
        g_DrawHandler.SetAction(nullptr, 12);
        // Builds the window that the tool then owns. With m_windowFails set it returns null, which
        // plays a window that could not be created.
        ThePlanViewHooks().massbandWindow = [this](PlanViewWindow*, std::function<void()> cancel) {
            std::unique_ptr<MassbandWindow> window;
            if (!m_windowFails) window = std::make_unique<RecordingMassband>(m_massband);
            m_massband.cancel = std::move(cancel);
            return window;
        };
    }
    ~PlanViewToolsTest() override
    {
        // Ends the tool while the view and the log it writes to still exist. The profile pointer
        // is cleared last, since m_profile goes with the fixture.
        g_DrawHandler.SetAction(nullptr, 0);
        m_view.reset();
        g_DxfDraw.ClearAll();
        g_ViewParams = m_savedParams;
        fw::SetAppProfile(nullptr);
    }

    // World metres to device pixels, valid only while the view is centred on the origin at zoom
    // 0.96. (3, 4) gives (500 + 24, 250 - 32) = (524, 218). Whole metres are multiples of 0.125
    // and so lose nothing to rounding.
    static POINT At(double x, double y)
    {
        return POINT{int32_t(std::lround(500 + x / 0.125)), int32_t(std::lround(250 - y / 0.125))};
    }

    CColvexView& View() { return *m_view; }
    int32_t Code() const { return g_DrawHandler.GetCurrDrawAction(); }
    // Press and release at one point, with no move event between. A tool that follows the cursor
    // has to take the last step from the press itself.
    void Click(double x, double y)
    {
        View().OnLButtonDown(CColvexView::kMkLButton, At(x, y));
        View().OnLButtonUp(0, At(x, y));
    }
    void MoveTo(double x, double y) { View().OnMouseMove(0, At(x, y)); }
    void RightClick(double x, double y)
    {
        View().OnRButtonDown(0, At(x, y));
        View().OnRButtonUp(0, At(x, y));
    }
    void Escape() { View().OnKeyDown(fw::VK_ESCAPE, 1, 0); }
    bool Run(int32_t id) { return View().OnCommand(id); }
    ViewCmdUI State(int32_t id)
    {
        ViewCmdUI ui;
        // The default is inverted first, so an update handler that forgets to set the flag doesn't
        // pass by luck.
        ui.enabled = !ui.enabled;
        EXPECT_TRUE(View().OnUpdateCommand(id, ui)) << id;
        return ui;
    }

    // The list takes ownership. The returned pointer is for checking and is good as long as the
    // picture stays in the list.
    RasterImage* AddPicture(double x, double y, double angle = 0.0, bool selected = false)
    {
        auto picture = std::make_unique<RasterImage>();
        picture->m_X = x;
        picture->m_Y = y;
        picture->m_dAngle = angle;
        picture->m_bSelected = selected ? 1 : 0;
        return m_pictures.Append(std::move(picture));
    }

    // The line is handed over to the drawing, and the pointer is kept only to read its points
    // later. The tools change the line in place, so it shows the moved position.
    static Zeichna::CDxfLine* AddLine(Zeichna::CDxfDraw& draw, Tensa::Vector3f a, Tensa::Vector3f b)
    {
        auto* line = new Zeichna::CDxfLine(a, b, Tensa::Vector3f(0, 0, 1), 0.0f);
        draw.AddEntityImpl(line, false);
        return line;
    }

    fw::Profile m_profile;
    ScopedPlanViewHooks m_hooks;
    CColvexApp m_app;
    StatusTexts m_status;
    fw::ScopedKeyState m_keys;
    RasterImageList m_pictures;
    CViewParams m_savedParams;
    RecordingPlanViewWindow m_window{1000, 500};
    std::unique_ptr<CColvexView> m_view;
    MassbandLog m_massband;
    bool m_windowFails = false;
};

// Compares x and y only. The tolerance allows for the single precision of the drawing's points.
void ExpectPoint(const Tensa::Vector3f& p, double x, double y)
{
    EXPECT_NEAR(p.x, x, 1e-4);
    EXPECT_NEAR(p.y, y, 1e-4);
}

TEST_F(PlanViewToolsTest, TapeMeasureShowsOffsetDistanceAndDirection)
{
    // Unit names come from the string resources, 5203 for metres and 5204 for feet, so the test
    // doesn't depend on their wording.
    const std::wstring m = LoadAppString(5203), ft = LoadAppString(5204);
    ASSERT_TRUE(Run(309));
    ASSERT_EQ(Code(), MassbandAction::kCode);
    ASSERT_EQ(m_massband.windows, 1);
    const auto last = [&] { return m_massband.shown.back(); };

    Click(0, 0);
    EXPECT_EQ(last().dx, L"0.00 " + m);
    EXPECT_EQ(last().d, L"0.00 " + m);
    // With both offsets zero there is no direction, and the angle is shown as 0.
    EXPECT_EQ(last().phi, L"0.00 \u00B0");
    MoveTo(3, 4);
    EXPECT_EQ(last().dx, L"3.00 " + m);
    EXPECT_EQ(last().dy, L"4.00 " + m);
    EXPECT_EQ(last().d, L"5.00 " + m);
    // The direction is measured from the x axis: the arctangent of 4 / 3 is 53.13°.
    EXPECT_EQ(last().phi, L"53.13 \u00B0");
    Click(3, 4);
    EXPECT_EQ(last().d, L"5.00 " + m);
    // The second click completes the measurement but the tool stays active. Stage 0 means that the
    // next click starts a new one.
    EXPECT_EQ(g_DrawHandler.GetAction()->GetStage(), 0);

    // Imperial: 3 m, 4 m and 5 m in feet; the angle keeps its unit.
    const double m2Ft = g_m2Ft;
    m_app.m_nUnitWay = 1;
    g_m2Ft = 3.280839895013123;
    const MassbandTexts imperial = FormatMassbandValues(3.0, 4.0);
    // Both globals are put back before the checks, so a failing one can't leave imperial units
    // behind for other tests.
    g_m2Ft = m2Ft;
    m_app.m_nUnitWay = 0;
    // 3 × 3.2808 = 9.84, 4 × 3.2808 = 13.12 and 5 × 3.2808 = 16.40.
    EXPECT_EQ(imperial.dx, L"9.84 " + ft);
    EXPECT_EQ(imperial.dy, L"13.12 " + ft);
    EXPECT_EQ(imperial.d, L"16.40 " + ft);
    EXPECT_EQ(imperial.phi, L"53.13 \u00B0");
}

TEST_F(PlanViewToolsTest, TapeMeasureWithShiftFollowsTheRestrictedPoint)
{
    ASSERT_TRUE(Run(309));
    Click(0, 0);
    m_keys.keys.Press(fw::VK_LSHIFT);
    // With Shift the cursor is held to directions 45° apart. (3, 1) lies at about 18° and becomes
    // (3, 0).
    MoveTo(3, 1);
    EXPECT_EQ(m_massband.shown.back().dy, L"0.00 " + LoadAppString(5203));
    EXPECT_EQ(m_massband.shown.back().dx, L"3.00 " + LoadAppString(5203));
    Click(3, 2);
    // (3, 2) lies at about 34° and is drawn to the diagonal at (2, 2), whose distance is 2 × √2 =
    // 2.83.
    EXPECT_EQ(m_massband.shown.back().d, L"2.83 " + LoadAppString(5203));
    EXPECT_EQ(m_massband.shown.back().phi, L"45.00 \u00B0");
}

TEST_F(PlanViewToolsTest, TapeMeasureWindowLivesAndDiesWithTheTool)
{
    // A way of ending the tool and the code expected afterwards. Switching off by command or
    // Cancel goes to 12, a right click or Esc to 0, and a different tool brings its own code.
    struct Case {
        const char* name;
        std::function<void()> end;
        int32_t code;
    };
    const Case cases[] = {
        {"309 again", [this] { Run(309); }, 12},
        {"the window's Cancel", [this] { m_massband.cancel(); }, 12},
        {"right release", [this] { RightClick(1, 1); }, 0},
        {"Esc", [this] { Escape(); }, 0},
        {"another tool", [this] { Run(459); }, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Whatever tool is left has to end before the log is replaced, or its window would be
        // counted in the new case.
        g_DrawHandler.SetAction(nullptr, 12);
        m_massband = MassbandLog();
        ASSERT_TRUE(Run(309));
        EXPECT_TRUE(State(309).checked);
        c.end();
        EXPECT_EQ(Code(), c.code);
        EXPECT_EQ(m_massband.destroyed, 1);
        EXPECT_FALSE(State(309).checked);
        g_DrawHandler.SetAction(nullptr, 12);
    }

    // No window, no tool: the code stays.
    m_windowFails = true;
    // The command counts as handled even though no tool starts, so OnCommand still returns true.
    ASSERT_TRUE(Run(309));
    EXPECT_EQ(Code(), 12);
    EXPECT_EQ(g_DrawHandler.GetAction(), nullptr);
    EXPECT_FALSE(State(309).checked);
}

TEST_F(PlanViewToolsTest, MovingAPictureWithCtrlCarriesTheSiteAndCancelPutsItBack)
{
    RasterImage* picture = AddPicture(10, 20, 0.0, true);
    AddPicture(50, 50); // not selected: it stays
    CCar& car = WorkedExample(0);
    car.m_AxleData.startPos = Tensa::Vector3d(1, 1, 0);
    car.SetTargetPos({5, 5, 0}, {0, 0, 0}, kTargetRest, 0);
    // This target gets a position and is then marked invalid, so it shows that only valid targets
    // are carried along.
    car.SetTargetPos({7, 7, 0}, {0, 0, 0}, kTargetIntermediate, 0);
    car.ValidateTargetPos(0, kTargetIntermediate, 0);
    Zeichna::CDxfLine* line = AddLine(g_DxfDraw, {0, 0, 0}, {1, 0, 0});
    Zeichna::CDxfLine* slope = AddLine(g_SlopePolygons, {0, 0, 0}, {0, 1, 0});
    Zeichna::CDxfLine* friction = AddLine(g_FrictionPolygons, {2, 0, 0}, {2, 1, 0});

    ASSERT_TRUE(Run(460));
    ASSERT_EQ(Code(), 21);
    // Ctrl is down before the first click, so every step of this drag carries the site with the
    // picture.
    m_keys.keys.Press(fw::VK_LCONTROL);
    Click(0, 0);
    MoveTo(3, 4);
    EXPECT_NEAR(picture->m_X, 13, 1e-4);
    EXPECT_NEAR(picture->m_Y, 24, 1e-4);
    EXPECT_EQ(m_pictures.GetAt(1)->m_X, 50);
    // The offset is (3, 4) for everything that moves: the picture goes from (10, 20) to (13, 24),
    // the slope point from (0, 1) to (3, 5), the friction point from (2, 0) to (5, 4).
    ExpectPoint(line->GetPoint(0), 3, 4);
    ExpectPoint(line->GetPoint(1), 4, 4);
    ExpectPoint(slope->GetPoint(1), 3, 5);
    ExpectPoint(friction->GetPoint(0), 5, 4);
    Tensa::Vector3d pos, phi;
    car.GetTargetPos(pos, phi, kTargetRest, 0);
    // The valid target goes from (5, 5) to (8, 9). The car's start position is not part of the
    // move.
    EXPECT_NEAR(pos.x, 8, 1e-4);
    EXPECT_NEAR(pos.y, 9, 1e-4);
    EXPECT_EQ(car.m_Targets[0].Pos.x, 7.0) << "an invalid target stays";
    EXPECT_EQ(car.m_AxleData.startPos.x, 1.0);

    // Releasing the right button cancels. What was carried with Ctrl has to go back with the
    // picture, or the two would no longer match.
    RightClick(3, 4);
    EXPECT_EQ(Code(), 0);
    EXPECT_NEAR(picture->m_X, 10, 1e-4);
    EXPECT_NEAR(picture->m_Y, 20, 1e-4);
    ExpectPoint(line->GetPoint(0), 0, 0);
    ExpectPoint(slope->GetPoint(1), 0, 1);
    car.GetTargetPos(pos, phi, kTargetRest, 0);
    EXPECT_NEAR(pos.x, 5, 1e-4);

    // Esc cancels the same way.
    ASSERT_TRUE(Run(460));
    // Ctrl is still held from the first run, so this drag carries the drawing too.
    Click(0, 0);
    MoveTo(3, 4);
    Escape();
    EXPECT_EQ(Code(), 0);
    EXPECT_NEAR(picture->m_X, 10, 1e-4);
    ExpectPoint(line->GetPoint(0), 0, 0);
}

TEST_F(PlanViewToolsTest, CtrlCarriesOnlyTheStepsItIsHeldForAndALockedPictureDoesNotMultiplyThem)
{
    Zeichna::CDxfLine* line = AddLine(g_DxfDraw, {0, 0, 0}, {1, 0, 0});
    RasterImage* picture = AddPicture(0, 0);

    // Ctrl only at the first of two steps: the picture goes 2 m, the drawing 1 m.
    ASSERT_TRUE(Run(460));
    Click(0, 0);
    m_keys.keys.Press(fw::VK_LCONTROL);
    MoveTo(1, 0);
    m_keys.keys.ReleaseAll();
    // The press takes the step from 1 to 2 without Ctrl, so it moves the picture alone.
    Click(2, 0);
    EXPECT_EQ(Code(), 0);
    EXPECT_NEAR(picture->m_X, 2, 1e-4);
    ExpectPoint(line->GetPoint(0), 1, 0);

    // A lone locked picture counts as selected but stays put: three steps
    // with Ctrl move the drawing 3 m in all, not 1 + 2 + 3.
    picture->m_bLocked = 1;
    ASSERT_TRUE(Run(460));
    m_keys.keys.Press(fw::VK_LCONTROL);
    Click(0, 0);
    MoveTo(1, 0);
    MoveTo(2, 0);
    Click(3, 0);
    EXPECT_NEAR(picture->m_X, 2, 1e-4);
    // The drawing stood at 1 after the first part, and 1 + 3 = 4.
    ExpectPoint(line->GetPoint(0), 4, 0);
}

TEST_F(PlanViewToolsTest, RotatingTurnsPicturesAndWithCtrlTheTargetsButNotTheDrawing)
{
    RasterImage* picture = AddPicture(10, 0);
    CCar& car = WorkedExample(0);
    car.SetTargetPos({5, 0, 0}, {0, 0, 0}, kTargetRest, 0);
    Zeichna::CDxfLine* line = AddLine(g_DxfDraw, {1, 0, 0}, {2, 0, 0});

    ASSERT_TRUE(Run(464));
    ASSERT_EQ(Code(), 22);
    m_keys.keys.Press(fw::VK_LCONTROL);
    // The first click sets the centre of rotation. Moving to (0, 5) then asks for a quarter turn
    // about the origin.
    Click(0, 0);
    MoveTo(0, 5);
    EXPECT_EQ(picture->m_dAngle, double(kHalfPi));
    // A quarter turn takes (10, 0) to (0, 10) and the target from (5, 0) to (0, 5). The target's
    // own heading turns by the same angle.
    EXPECT_NEAR(picture->m_X, 0, 1e-5);
    EXPECT_NEAR(picture->m_Y, 10, 1e-5);
    Tensa::Vector3d pos, phi;
    car.GetTargetPos(pos, phi, kTargetRest, 0);
    EXPECT_NEAR(pos.x, 0, 1e-5);
    EXPECT_NEAR(pos.y, 5, 1e-5);
    EXPECT_NEAR(phi.z, std::numbers::pi / 2, 1e-6);
    // Unlike moving, rotating leaves the drawing where it is even with Ctrl held.
    ExpectPoint(line->GetPoint(0), 1, 0);
    Escape();
    EXPECT_NEAR(picture->m_X, 10, 1e-5);
    // Turning back computes in floating point, so position and angle return within a tolerance and
    // not exactly.
    EXPECT_NEAR(picture->m_dAngle, 0, 1e-7);
    car.GetTargetPos(pos, phi, kTargetRest, 0);
    EXPECT_NEAR(pos.x, 5, 1e-5);

    // Shift holds the cursor at 45°: the stored angle plus π/4.
    m_keys.keys.ReleaseAll();
    picture->m_dAngle = 0.1;
    ASSERT_TRUE(Run(464));
    Click(0, 0);
    m_keys.keys.Press(fw::VK_LSHIFT);
    Click(3, 2);
    // The turn is added to the angle the picture already had. The cursor at (3, 2) is held to the
    // diagonal, hence π/4.
    EXPECT_NEAR(picture->m_dAngle, 0.1 + std::numbers::pi / 4, 1e-7);
    EXPECT_EQ(Code(), 0);
}

TEST_F(PlanViewToolsTest, RotatingWithCtrlAndNoSelectedPictureTurnsNothing)
{
    // Two pictures are needed here, because a single one counts as selected without its flag.
    AddPicture(10, 0);
    AddPicture(20, 0);
    CCar& car = WorkedExample(0);
    car.SetTargetPos({5, 0, 0}, {0, 0, 0}, kTargetRest, 0);
    ASSERT_TRUE(Run(464));
    m_keys.keys.Press(fw::VK_LCONTROL);
    Click(0, 0);
    Click(0, 5);
    Tensa::Vector3d pos, phi;
    car.GetTargetPos(pos, phi, kTargetRest, 0);
    // Exact comparison: the target must not have been turned at all, not even by a rounding error.
    EXPECT_EQ(pos.x, 5.0);
    EXPECT_EQ(m_pictures.GetAt(0)->m_X, 10.0);
}

TEST_F(PlanViewToolsTest, ScalingDividesTheStatedByTheMeasuredLength)
{
    std::vector<double> shown;
    double answer = 0;
    bool ok = true;
    // Plays the dialog: notes the measured length it is given, puts the stated one in its place
    // and returns whether OK was pressed.
    ThePlanViewHooks().scaleBitmapDialog = [&](double& length) {
        shown.push_back(length);
        length = answer;
        return ok;
    };
    RasterImage* picture = AddPicture(0, 0);
    struct Case {
        const char* name;
        bool move;
        double answer;
        bool ok;
        double before, after; // the picture's scale
    };
    // The new scale is the old one times stated / measured: 2 × 5 / 10 = 1. Where either length is
    // 0 the ratio has no use and the scale falls back to 1, as 3 and 4 do here.
    const Case cases[] = {
        {"10 m measured, 5 m stated", true, 5.0, true, 2.0, 1.0},
        {"cancelled", true, 5.0, false, 2.0, 2.0},
        {"0 stated", true, 0.0, true, 3.0, 1.0},
        {"no move: nothing measured", false, 7.0, true, 4.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picture->m_dScale = c.before;
        shown.clear();
        answer = c.answer;
        ok = c.ok;
        ASSERT_TRUE(Run(128));
        ASSERT_EQ(Code(), 25);
        // The pointer comes in from outside, as a new drag does.
        View().m_LastMousePoint = POINT{-1, -1};
        Click(0, 0);
        if (c.move) MoveTo(10, 0);
        // The press measures to where the cursor last moved.
        Click(12, 0);
        // The dialog is asked exactly once, also when the measured length is 0.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NEAR(shown[0], c.move ? 10.0 : 0.0, 1e-4);
        EXPECT_NEAR(picture->m_dScale, c.after, 1e-6);
        EXPECT_EQ(Code(), 12);
    }

    // Nothing selected among two pictures: the press only ends the tool.
    AddPicture(1, 1);
    shown.clear();
    ASSERT_TRUE(Run(128));
    Click(0, 0);
    MoveTo(10, 0);
    Click(10, 0);
    // With no picture to scale the user isn't asked for a length.
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(Code(), 12);
}

TEST_F(PlanViewToolsTest, MovingTheDrawingAndEscShiftingItBack)
{
    Zeichna::CDxfLine* line = AddLine(g_DxfDraw, {0, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(Run(459));
    ASSERT_EQ(Code(), 20);
    Click(0, 0);
    MoveTo(1, 1);
    // Each move adds only the step since the last one: (1, 1) and then (1, 0) make (2, 1). Adding
    // the whole offset each time would give (3, 2).
    MoveTo(2, 1);
    ExpectPoint(line->GetPoint(0), 2, 1);
    Escape();
    // Esc takes back the sum of the steps and not just the last one.
    ExpectPoint(line->GetPoint(0), 0, 0);
    EXPECT_EQ(Code(), 0);

    ASSERT_TRUE(Run(459));
    Click(0, 0);
    MoveTo(1, 1);
    Click(2, 1);
    // The second click adds the last step and keeps the result, so the end point goes from (1, 0)
    // to (3, 1).
    ExpectPoint(line->GetPoint(1), 3, 1);
    EXPECT_EQ(Code(), 0);
}

TEST_F(PlanViewToolsTest, ZoomWindowIsPushedOverTheToolAndPoppedAfterOneRectangle)
{
    // Code 3 stands for whatever was active before. It has to come back once the zoom window is
    // popped.
    g_DrawHandler.SetAction(nullptr, 3);
    const double zoom = View().Params().zoom;
    ASSERT_TRUE(Run(6900));
    EXPECT_EQ(Code(), 13);
    EXPECT_TRUE(State(6900).checked);
    // A click without a drag has no rectangle, so it centres the view on the point and keeps the
    // zoom.
    Click(7, 8);
    EXPECT_NEAR(View().Params().centre.x, 7, 1e-4);
    EXPECT_NEAR(View().Params().centre.y, 8, 1e-4);
    EXPECT_EQ(View().Params().zoom, zoom);
    EXPECT_EQ(Code(), 3);
    EXPECT_EQ(g_DrawHandler.GetAction(), nullptr);

    // A rectangle 10 m × 5 m fills the 2:1 window with a margin of 5 %.
    View().Params().centre = Tensa::Vector2f(0, 0);
    // The click moved the centre, and At() only holds for a view centred on the origin. The
    // mapping is therefore rebuilt before new points are used.
    View().SetupViewMapping();
    ASSERT_TRUE(Run(6900));
    // Press and release are sent apart because the button must stay down while the cursor moves to
    // the other corner.
    View().OnLButtonDown(CColvexView::kMkLButton, At(0, 0));
    MoveTo(10, 5);
    View().OnLButtonUp(0, At(10, 5));
    EXPECT_NEAR(View().Params().centre.x, 5, 1e-4);
    EXPECT_NEAR(View().Params().centre.y, 2.5, 1e-4);
    // The window shows 60 / zoom metres in height. 5 m with the 5 % margin is 5.25 m, which gives
    // a zoom of about 11.43. At 2:1 the width of 10 m fits as well.
    EXPECT_NEAR(View().Params().zoom, 60.0 / (5.0 * 1.05), 1e-3);

    // The command toggles: again while it runs pops it.
    ASSERT_TRUE(Run(6900));
    ASSERT_TRUE(Run(6900));
    EXPECT_EQ(Code(), 3);
    ASSERT_TRUE(Run(32773));
    EXPECT_EQ(Code(), 17);
    EXPECT_TRUE(State(32773).checked);
    ASSERT_TRUE(Run(32773));
    EXPECT_EQ(Code(), 3);
    EXPECT_EQ(g_DrawHandler.GetAction(), nullptr);
}

TEST_F(PlanViewToolsTest, PictureAndDrawingCommandsToggleAndFollowTheirUpdateRules)
{
    // Nothing to move: the picture tools and the drawing tool are disabled.
    for (const int32_t id : {128, 460, 464, 459}) EXPECT_FALSE(State(id).enabled) << id;
    // One picture and one line are enough to enable the four commands.
    AddPicture(0, 0);
    AddLine(g_DxfDraw, {0, 0, 0}, {1, 0, 0});
    const struct {
        int32_t id, code;
    } tools[] = {{460, 21}, {464, 22}, {128, 25}, {459, 20}};
    for (const auto& t : tools) {
        SCOPED_TRACE(t.id);
        // Set anew for each tool, since starting one clears it. This way each tool has to show
        // that it ends the edit mode.
        g_bEditFollowPath = 1;
        EXPECT_TRUE(State(t.id).enabled);
        EXPECT_FALSE(State(t.id).checked);
        ASSERT_TRUE(Run(t.id));
        EXPECT_EQ(Code(), t.code);
        EXPECT_EQ(g_bEditFollowPath, 0) << "the edit modes end first";
        EXPECT_TRUE(State(t.id).checked);
        // The same command again switches the tool off and leaves code 12 with no action.
        ASSERT_TRUE(Run(t.id));
        EXPECT_EQ(Code(), 12);
        EXPECT_EQ(g_DrawHandler.GetAction(), nullptr);
    }
    // A lone picture counts as selected; two unselected ones do not.
    AddPicture(1, 1);
    EXPECT_FALSE(State(460).enabled);
    // One selected picture among several is enough to enable the picture tools.
    m_pictures.GetAt(1)->m_bSelected = 1;
    EXPECT_TRUE(State(464).enabled);
}

TEST_F(PlanViewToolsTest, ZoomGridDialogGetsThePicturesAndWritesThemBack)
{
    AddPicture(1, 2);
    AddPicture(3, 4);
    m_pictures.GetAt(0)->m_strFileName = L"a/site.jpg";
    std::vector<std::wstring> names;
    // Plays the dialog: notes the names offered, changes the scale and only the second picture,
    // and returns true for OK. The values come back in the order of the list.
    ThePlanViewHooks().zoomGridDialog = [&](ZoomGridValues& values) {
        for (const RasterImageProps& p : values.pictures) names.push_back(p.name);
        values.scaleNumber = 1000.0;
        values.pictures[1].x = 30.0;
        return true;
    };
    View().OnZoomGrid();
    EXPECT_EQ(names, (std::vector<std::wstring>{L"a/site.jpg", L""}));
    // 400 / 1000 = 0.4.
    EXPECT_NEAR(View().Params().zoom, 0.4, 1e-12);
    EXPECT_EQ(m_pictures.GetAt(1)->m_X, 30.0);
    EXPECT_EQ(m_pictures.GetAt(0)->m_X, 1.0);

    // No pictures: none are offered.
    m_pictures.RemoveAll();
    names.clear();
    bool empty = false;
    ThePlanViewHooks().zoomGridDialog = [&](ZoomGridValues& values) {
        empty = values.pictures.empty();
        values.scaleNumber = 0.0;
        return true;
    };
    View().OnZoomGrid();
    EXPECT_TRUE(empty);
    // A scale number of 0 would divide by zero, so the view takes at least 0.001, which gives 400
    // / 0.001 = 400000.
    EXPECT_EQ(View().Params().zoom, 400.0 / 0.001);
}

TEST(ZoomGridRules, TransparencyEntriesScrollStepsAndPictureNames)
{
    // 0.52 has no entry of its own and falls to "50 %". Reading that entry back gives 0.5, so a
    // round trip can change a stored value.
    EXPECT_EQ(zoomgrid::TransparencyEntry(zoomgrid::TransparencyIndex(0.52)), L"50 %");
    EXPECT_EQ(zoomgrid::TransparencyOf(zoomgrid::TransparencyIndex(0.52)), 0.5);
    EXPECT_EQ(zoomgrid::TransparencyIndex(0.0), 0);
    // The 5 % steps make 1.0 the index 20, the last in the list.
    EXPECT_EQ(zoomgrid::TransparencyIndex(1.0), 20);
    EXPECT_EQ(zoomgrid::TransparencyIndex(7.0), 20) << "a stored value beyond 1 still names an entry";

    struct Case {
        int code;
        int32_t current, thumb, expected;
    };
    // The range is 1 to 4000. Pages from 3995 and 5, the line up from 1 and the thumb at 9000
    // would leave it and stop at the limit. The end of scrolling keeps the position.
    const Case cases[] = {
        {ui::SB_PAGEDOWN, 3995, 0, 4000}, {ui::SB_PAGEUP, 5, 0, 1},         {ui::SB_LINEDOWN, 7, 0, 8},
        {ui::SB_LINEUP, 1, 0, 1},         {ui::SB_THUMBTRACK, 7, 250, 250}, {ui::SB_THUMBPOSITION, 7, 9000, 4000},
        {zoomgrid::SB_LEFT, 7, 0, 1},     {zoomgrid::SB_RIGHT, 7, 0, 4000}, {ui::SB_ENDSCROLL, 7, 0, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zoomgrid::ScrollPosition(c.code, c.current, c.thumb, 1, 4000), c.expected) << c.code;

    // The index counts from 0 and the entry from 1. Both kinds of slash end the folder part of the
    // name.
    EXPECT_EQ(zoomgrid::PictureEntry(0, L"a/site.jpg"), L"1 - site.jpg");
    EXPECT_EQ(zoomgrid::PictureEntry(1, L"b\\plan.png"), L"2 - plan.png");
}

} // namespace
