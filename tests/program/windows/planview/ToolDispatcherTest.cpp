/*
 * Drives the plan view's mouse handlers with device points and checks what each press, move,
 * release or double click does under a given tool code. The fixture builds a view over a recording
 * window, then a test picks a code and perhaps a tool through g_DrawHandler and calls the handlers
 * in mouse order. Results are read back from the program's globals, from recording links that
 * stand in for dialogs, camera, pictures and frame, and from redraw counts and status texts.
 * Because much of this state is global, it is reset before the view is created and again after it
 * is destroyed, and cases in a loop undo what they change.
 */
#include "platform/fw/KeyState.h"
#include "platform/fw/Profile.h"
#include "program/core/AppFrameLink.h"
#include "program/app/ColvexApp.h"
#include "program/core/ProgramState.h"
#include "program/app/ToolWindows.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/ImpactState.h"
#include "program/core/RasterImages.h"
#include "program/windows/planview/AppPictureLink.h"
#include "program/windows/frame/EditModes.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/PlanViewLinks.h"
#include "program/windows/planview/ShowCoordinates.h"
#include "program/project/UndoRedo.h"
#include "program/model/terrain/DrawPolyAction.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/CarList.h"
#include "tests/program/windows/planview/PlanViewTestSupport.h"
#include "tests/program/windows/planview/RecordingPlanViewWindow.h"
#include "tests/program/windows/planview/ToolTestSupport.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/TempFolder.h"
#include "zeichna/tools/DrawAction.h"
#include "zeichna/tools/DrawHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::wstring>;

// A library tool that ends itself on a right press when told to, and otherwise
// stays, as the polygon tool does after closing a polygon.
class LibraryTool : public Zeichna::DrawAction {
public:
    // Tests create this tool on the stack, so automatic deletion is switched off. Read-only and
    // stage are set here because the view's undo handling depends on both.
    explicit LibraryTool(Zeichna::DrawHandler& handler, bool readOnly = false, int32_t stage = 0) : DrawAction(&handler)
    {
        m_bAutoDelete = false;
        m_bReadOnly = readOnly;
        m_nStage = stage;
    }
    void MousePressed(POINT, const Tensa::Vector3f&, uint32_t modifiers) override
    {
        ++presses;
        // The mask drops keyboard modifiers and demands the right button alone. SetAction replaces
        // this tool while its own method is still running, which works because the object belongs
        // to the test and outlives the call.
        if ((modifiers & ModButtons) == ModRightButton && endOnRight) m_pHandler->SetAction(nullptr, 0);
    }
    void MouseReleased(POINT, const Tensa::Vector3f&, uint32_t) override { ++releases; }

    bool endOnRight = false;
    int presses = 0, releases = 0;
};

class RecordingFrame : public AppFrameLink {
public:
    // Only the bar with id 1006 can be reported as visible, so asking for a different id gives
    // false even when the flag is set.
    bool IsToolBarVisible(int barId) override { return barId == 1006 && kinematicsBar; }
    // With a main frame the edit modes choose the drawing being edited.
    bool HasMainFrame() override { return mainFrame; }
    bool kinematicsBar = false;
    bool mainFrame = false;
};

// Writes the calls into one list in the order they arrive, so a test can compare both their number
// and their sequence.
class RecordingImpact : public PlanViewImpactLink {
public:
    void UpdateCollisionReport(int box) override { calls.push_back(L"report " + std::to_wstring(box)); }
    bool IsBackwardDlgOpen() override { return backwardOpen; }
    // The two texts differ so that an expected "recalculate" also proves that apply was true.
    void RecalculateBackward(bool apply) override { calls.push_back(apply ? L"recalculate" : L"recalculate 0"); }
    void ValidateImpactPoint(const double point[2]) override
    {
        calls.push_back(L"validate");
        // Both coordinates are copied during the call, so no pointer into the caller's array is
        // kept.
        validated = Tensa::Vector2d(point[0], point[1]);
    }
    bool backwardOpen = false;
    Calls calls;
    Tensa::Vector2d validated;
};

// Behaves like a camera with a memory: SetEyePosition changes what GetEyePosition returns next, so
// a later press measures its distance from the moved eye. Angles are only collected and leave the
// eye alone.
class RecordingCamera : public PlanViewCameraLink {
public:
    bool HasCamera() override { return true; }
    Tensa::Vector3d GetEyePosition() override { return eye; }
    void SetEyePosition(double x, double y, double z) override { eye = Tensa::Vector3d(x, y, z); }
    void SetPhiY(double degrees) override { phiY.push_back(degrees); }
    Tensa::Vector3d eye{0.0, 0.0, 1.7};
    std::vector<double> phiY;
};

// Gives a device point as text, for example "600,250" for x 600 and y 250.
std::wstring Text(POINT pt)
{
    return std::to_wstring(pt.x) + L"," + std::to_wstring(pt.y);
}

// Keeps the bare pointers it was given, without owning them. Tests compare them by identity and
// must not follow them once the polygon list has been emptied.
class RecordingTerrain : public PlanViewTerrainLink {
public:
    void EditFrictionPolygon(SlopePolygon* polygon) override { edited.push_back(polygon); }
    std::vector<SlopePolygon*> edited;
};

class RecordingPictures : public PlanViewPictureLink {
public:
    bool SelectAt(POINT pt, bool toggle, bool pickAdd) override
    {
        // The flags become suffixes, so a plain click gives "600,250" and one with toggle gives
        // "600,250 toggle".
        selections.push_back(Text(pt) + (toggle ? L" toggle" : L"") + (pickAdd ? L" add" : L""));
        // Reports a change each time; the view is then expected to repaint once per recorded
        // selection.
        return true;
    }
    bool IsColorDlgVisible() override { return colourDlg; }
    void SetColorEditItems(int red, int green, int blue) override { colours.push_back({red, green, blue}); }
    bool colourDlg = false;
    Calls selections;
    std::vector<std::vector<int>> colours;
};

// Several windows can write to one log, which shows the order of calls across them. The log is
// held by reference and has to outlive the window.
class LoggingWindow : public ToolWindow {
public:
    LoggingWindow(std::wstring name, Calls& log) : m_name(std::move(name)), m_log(log) {}
    bool IsOpen() const override { return true; }
    bool IsVisible() const override { return visible; }
    int32_t Show(int32_t code) override
    {
        m_log.push_back(m_name + L" show " + std::to_wstring(code));
        // Visibility after Show follows the switch, so a test can model a window that stays hidden
        // although it was told to show.
        visible = showMakesVisible;
        return 0;
    }
    bool Enable(bool) override { return true; }
    void Close() override {}
    void Destroy() override {}
    void Update() override { m_log.push_back(m_name + L" update"); }
    bool visible = false;
    bool showMakesVisible = true;

private:
    std::wstring m_name;
    Calls& m_log;
};

// A window whose every pixel has one colour (COLORREF: red in the low byte).
class OneColourWindow : public RecordingPlanViewWindow {
public:
    OneColourWindow() : RecordingPlanViewWindow(1000, 500) {}
    // The low byte 0x11 is red, then come green 0x22 and blue 0x33. Three different values make
    // swapped channels show up.
    uint32_t PixelAt(POINT) const override { return 0x00332211; }
};

// The plan view on a 1000 × 500 client at zoom 2 centred on the origin: a
// pixel is 6 cm and device (500, 250) is the origin, y growing upwards.
class ToolDispatcherTest : public PlanViewTest {
protected:
    ToolDispatcherTest() : m_impactLink(&m_impact), m_terrainLink(&m_terrainDlg), m_pictureLink(&m_pictures)
    {
        fw::SetAppProfile(&m_profile);
        SetFrameLink(&m_frame);
        // The view parameters are global. They are copied before the reset so that the destructor
        // can put them back.
        m_savedParams = g_ViewParams;
        g_ViewParams.Reset();
        ResetGlobals();
        m_view = std::make_unique<CColvexView>();
        EXPECT_EQ(m_view->OnCreate(&m_window), 0);
        // The size matches that of the recording window, and it is set before the mapping so that
        // the conversions in At and WorldOf hold.
        m_view->OnSize(0, 1000, 500);
        m_view->SetupViewMapping();
        // Changing the drawing ends any tool: done once here.
        m_app.SetActiveDxf(m_app.GetActiveDxf());
        // Code 12 without a tool is the resting state from which the tests start and to which they
        // return after using a tool.
        g_DrawHandler.SetAction(nullptr, 12);
    }
    ~ToolDispatcherTest() override
    {
        // The tool goes first, while the view still exists. The view goes next, while the
        // recorders, links, frame and profile are still in place, since members are destroyed only
        // after this body.
        g_DrawHandler.SetAction(nullptr, 0);
        m_view.reset();
        ResetGlobals();
        g_ViewParams = m_savedParams;
        SetFrameLink(nullptr);
        fw::SetAppProfile(nullptr);
    }

    // Also called inside case loops. It leaves the vehicles alone, so a loop that changes their
    // number has to clear them separately.
    static void ResetGlobals()
    {
        ResetImpactState();
        g_bClipCol = 1;
        g_bImpactDrag = 0;
        g_bCarMoved = 0;
        g_nMBPickState = 0;
        g_bEditFollowPath = g_bFrictionPolyMode = g_bSlopePolyMode = 0;
        g_bModified = 0;
    }

    // Rounds to whole pixels, so the point is not always hit exactly: (0.5, 0.5) becomes device
    // (508, 242), which lies at (0.48, 0.48).
    static POINT At(double x, double y)
    {
        return POINT{int32_t(std::lround(500 + x / 0.06)), int32_t(std::lround(250 - y / 0.06))};
    }
    // Turns a pixel back into metres. Tests use it for expected values where the program takes the
    // cursor position, so that the rounding in At does not count as an error.
    static Tensa::Vector2d WorldOf(POINT pt) { return {(pt.x - 500) * 0.06, (250 - pt.y) * 0.06}; }

    // A vehicle whose outline is the 2 m square around (x, y).
    static void Square(int index, double x, double y)
    {
        CCar& car = g_Cars[index];
        car.m_dLength = car.m_dWidth = 2.0;
        car.m_dWheelX[0] = 0.0;
        // With the wheel at 0, an overhang of 1 and a length of 2, the outline reaches 1 m to
        // either side of the position. The zero angles set below keep its edges parallel to the
        // axes.
        car.m_dFrontOverhang = 1.0;
        car.GetDynParams().SetPos(x, y, 0.0);
        car.GetDynParams().SetPhi(0.0, 0.0, 0.0);
        // The count is only ever raised here; setting up vehicle 0 again does not remove a vehicle
        // 1 left by an earlier case.
        if (g_nCars <= index) g_nCars = static_cast<int16_t>(index + 1);
    }

    CColvexView& View() { return *m_view; }
    // Takes the code first, the reverse of SetAction, so that a code without a tool can be given
    // alone.
    void Code(int32_t code, Zeichna::DrawAction* tool = nullptr) { g_DrawHandler.SetAction(tool, code); }

    fw::Profile m_profile;
    CColvexApp m_app;
    StatusTexts m_status;
    RecordingFrame m_frame;
    RecordingImpact m_impact;
    RecordingTerrain m_terrainDlg;
    RecordingPictures m_pictures;
    // Members are built in order of declaration and destroyed in reverse, so the links have to
    // stand below the recorders they point to.
    ScopedPlanViewLink<PlanViewImpactLink> m_impactLink;
    ScopedPlanViewLink<PlanViewTerrainLink> m_terrainLink;
    ScopedPlanViewLink<PlanViewPictureLink> m_pictureLink;
    CViewParams m_savedParams;
    OneColourWindow m_window;
    std::unique_ptr<CColvexView> m_view;
};

// Runs each case through both FormatCoordinates and ShowCoordinates with the same numbers. Kind 0
// gives the angle, 1 the position, 3 the position with the way, its direction and its length, and
// 2 gives no text.
TEST(ShowCoordinates, LengthsInTheUsersUnitAnglesInDegreesWithTheLibrarysPrecisions)
{
    const double m2Ft = g_m2Ft;
    struct Case {
        int kind;
        int linear, angular;
        // Multiplies the metres before printing: 1.5 · 3.2808 = 4.921 and the way's length 5 ·
        // 3.2808 = 16.4. Angles are not touched by it.
        double lengthFactor;
        const wchar_t* text;
    };
    // Kind 3 with the way (3, 4): φ = atan2(4, 3) = 53.130°, d = 5.
    const Case cases[] = {
        {0, 2, 1, 1.0, L"\u03C6 = -30.0\u00B0"},
        {1, 2, 1, 1.0, L"x = 1.50 y = -2.25"},
        {1, 0, 1, 1.0, L"x = 2 y = -2"},
        {1, 3, 1, 3.280839895013123, L"x = 4.921 y = -7.382"},
        {3, 2, 2, 1.0, L"x = 1.50 y = -2.25 dx = 3.00 dy = 4.00 \u03C6 = 53.13\u00B0 d = 5.00"},
        {3, 1, 0, 3.280839895013123, L"x = 4.9 y = -7.4 dx = 9.8 dy = 13.1 \u03C6 = 53\u00B0 d = 16.4"},
        {2, 2, 1, 1.0, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ScopedPrecisions precisions(c.linear, c.angular);
        g_m2Ft = c.lengthFactor;
        // A new collector per case starts empty, so the comparison below also proves that exactly
        // one text was shown.
        StatusTexts status;
        ShowCoordinates(c.kind, 1.5, -2.25, 3.0, 4.0, -30.0);
        EXPECT_EQ(FormatCoordinates(c.kind, 1.5, -2.25, 3.0, 4.0, -30.0), c.text);
        // An empty text must not be sent at all; otherwise the list would hold one empty entry
        // instead of none.
        EXPECT_EQ(status.texts, *c.text ? Calls{c.text} : Calls{});
    }
    // The unit factor is a global without a scope guard here, so it is put back by hand for later
    // tests.
    g_m2Ft = m2Ft;
}

TEST_F(ToolDispatcherTest, AnImpactPointPressedOutsideTheOverlapMovesToItsCentroid)
{
    struct Case {
        const char* name;
        int cars;
        Tensa::Vector2d second; // centre of the second square
        int32_t clip;
        Tensa::Vector2d press;
        // Where the press is accepted as it stands, the expected point is that of the pixel, not
        // the unrounded press.
        bool atCursor; // else at `expected`
        Tensa::Vector2d expected;
        bool newPlane; // through the crossings (2, 1) and (1, 2)
    };
    // The squares (0,0)-(2,2) and (1,1)-(3,3) overlap in (1,1)-(2,2).
    const Case cases[] = {
        {"outside both", 2, {2, 2}, 1, {10, 10}, false, {1.5, 1.5}, true},
        {"inside one only", 2, {2, 2}, 1, {0.5, 0.5}, false, {1.5, 1.5}, true},
        {"inside the overlap", 2, {2, 2}, 1, {1.2, 1.8}, true, {}, false},
        {"no overlap at all", 2, {10, 10}, 1, {5, -5}, false, {0, 0}, false},
        {"a single vehicle", 1, {}, 1, {0.5, 0.5}, false, {0, 0}, false},
        {"clipping off", 2, {10, 10}, 0, {5, -5}, true, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Square never lowers the vehicle count, so without this the single-vehicle case would
        // still find the second vehicle of the case before.
        CarTest::Reset();
        ResetGlobals();
        Square(0, 1, 1);
        if (c.cars > 1) Square(1, c.second.x, c.second.y);
        g_bClipCol = c.clip;
        // A known direction lets the cases without a new plane prove that the press left it
        // exactly as it was.
        g_ContactPlaneDir = Tensa::Vector2d(1, 0);
        Code(28);
        const POINT pt = At(c.press.x, c.press.y);
        const Tensa::Vector2d expected = c.atCursor ? WorldOf(pt) : c.expected;

        EXPECT_EQ(View().ToolLButtonDown(pt), 0);
        EXPECT_NEAR(g_ImpactPoint.x, expected.x, 1e-5);
        EXPECT_NEAR(g_ImpactPoint.y, expected.y, 1e-5);
        EXPECT_EQ(g_bCarMoved, 1);
        EXPECT_EQ(View().m_bLButtonDown, 1);
        if (c.newPlane) {
            // The line from (2, 1) to (1, 2) runs along (-1, 1), so both components have the size
            // √0.5 = 0.7071 with opposite signs. Either sense is accepted.
            EXPECT_NEAR(std::fabs(g_ContactPlaneDir.x), std::sqrt(0.5), 1e-6);
            EXPECT_NEAR(g_ContactPlaneDir.x, -g_ContactPlaneDir.y, 1e-6);
        } else {
            EXPECT_EQ(g_ContactPlaneDir, Tensa::Vector2d(1, 0));
        }
        // No impact window is open: nothing is dragged on.
        EXPECT_EQ(g_bImpactDrag, 0);
        EXPECT_TRUE(m_impact.calls.empty());
        // The release ends the press, so that the next case does not begin with the left button
        // still marked as down.
        View().ToolLButtonUp(pt);
    }
}

// Follows one drag from press to release for each possible consumer. The overlap is again
// (1,1)-(2,2), and without a consumer the point is set by the press but does not follow the mouse.
TEST_F(ToolDispatcherTest, AnImpactPointDragStaysInsideTheOverlapAndHandsTheResultOver)
{
    Square(0, 1, 1);
    Square(1, 2, 2);
    Code(28);
    struct Case {
        const char* name;
        bool backward, bar;
        Calls atPress;
    };
    // With the kinematics bar the press reports twice, while each later move inside the overlap
    // reports once. The backward dialog gets one recalculation for either.
    const Case cases[] = {
        {"backward dialog", true, false, {L"recalculate"}},
        {"kinematics bar", false, true, {L"report 1373", L"report 1373"}},
        {"nothing open", false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_impact.backwardOpen = c.backward;
        m_frame.kinematicsBar = c.bar;
        m_impact.calls.clear();
        m_status.texts.clear();
        const ScopedPrecisions precisions(2, 1);
        const bool dragged = c.backward || c.bar;

        // The centre of the overlap falls on the whole pixel (525, 225), so the point starts at
        // (1.5, 1.5) without a rounding error.
        View().ToolLButtonDown(At(1.5, 1.5));
        EXPECT_EQ(g_bImpactDrag, dragged ? 1 : 0);
        EXPECT_EQ(m_impact.calls, c.atPress);
        const Calls consumer = c.backward ? Calls{L"recalculate"} : c.bar ? Calls{L"report 1373"} : Calls{};

        // Inside the overlap the point follows and the open consumer recalculates.
        const POINT inside = At(1.2, 1.8);
        m_impact.calls.clear();
        // A running drag answers 0 to a move; without one the answer is 1 and the point stays at
        // the press.
        EXPECT_EQ(View().ToolMouseMove(inside), dragged ? 0 : 1);
        const Tensa::Vector2d followed = dragged ? WorldOf(inside) : Tensa::Vector2d(1.5, 1.5);
        EXPECT_NEAR(g_ImpactPoint.x, followed.x, 1e-5);
        EXPECT_NEAR(g_ImpactPoint.y, followed.y, 1e-5);
        EXPECT_EQ(m_impact.calls, consumer);
        if (dragged) {
            // The press with this tool sets the flag, but after a dragged move it is expected to
            // be 0 again.
            EXPECT_EQ(g_bCarMoved, 0);
            // Searching backwards from position 0 can only match at the start, so this tests the
            // prefix and leaves the rest of the text open.
            EXPECT_EQ(m_status.Last().rfind(L"x = 1.2", 0), 0u) << m_status.Last();
        }
        // Outside it nothing changes.
        m_impact.calls.clear();
        // (0.5, 0.5) lies in the first square only. The answer is the same as for a move inside,
        // but the point and the consumer are left alone.
        EXPECT_EQ(View().ToolMouseMove(At(0.5, 0.5)), dragged ? 0 : 1);
        EXPECT_NEAR(g_ImpactPoint.x, followed.x, 1e-5);
        EXPECT_TRUE(m_impact.calls.empty());

        View().ToolLButtonUp(At(0.5, 0.5));
        EXPECT_EQ(g_bImpactDrag, 0);
        EXPECT_EQ(View().m_bLButtonDown, 0);
        // Only the backward dialog hears of the release: it recalculates first and validates
        // afterwards. The kinematics bar gets no further report.
        EXPECT_EQ(m_impact.calls, c.backward ? (Calls{L"recalculate", L"validate"}) : Calls{});
        if (c.backward) {
            // The release happened outside the overlap, so the validated point is the last one
            // followed inside it, not the release position.
            EXPECT_EQ(m_impact.validated, Tensa::Vector2d(g_ImpactPoint.x, g_ImpactPoint.y));
        }
        g_ImpactPoint = Tensa::Vector3d(1.5, 1.5, 0);
    }
}

TEST_F(ToolDispatcherTest, TheContactPlanePointsAwayFromTheImpactPointAndNeverHasAZeroComponent)
{
    m_impact.backwardOpen = true;
    const ScopedPrecisions precisions(3, 1);
    Code(29);
    // The impact point exactly where device (500, 250) lies, so that moves
    // along that row and column are exactly horizontal and vertical.
    Tensa::Vector2f origin;
    // The origin is taken from the view's own mapping, because any tiny difference from the impact
    // point would give a small component in place of the expected 1e-20.
    View().GdiContext().GetWVT().DevToLog(POINT{500, 250}, origin);
    g_ImpactPoint = Tensa::Vector3d(origin.x, origin.y, 0.0);
    // 60 pixels right and 80 up: the way (3.6, 4.8) m.
    EXPECT_EQ(View().ToolLButtonDown(POINT{560, 170}), 0);
    // The way (3.6, 4.8) is 6 m long, which gives the unit direction (0.6, 0.8).
    EXPECT_NEAR(g_ContactPlaneDir.x, 0.6, 1e-6);
    EXPECT_NEAR(g_ContactPlaneDir.y, 0.8, 1e-6);
    EXPECT_EQ(g_bImpactDrag, 1);
    EXPECT_EQ(g_bCarMoved, 1);
    EXPECT_EQ(m_impact.calls, Calls{L"recalculate"});

    struct Case {
        POINT pt;
        // A component that would be zero is expected as 1e-20. A cursor 100 pixels straight to the
        // right therefore gives (1, 1e-20), and the angle still prints as 0.0.
        Tensa::Vector2d dir;
        const wchar_t* text;
    };
    const Case cases[] = {
        {{600, 250}, {1.0, 1e-20}, L"\u03C6 = 0.0\u00B0"},
        {{500, 150}, {1e-20, 1.0}, L"\u03C6 = 90.0\u00B0"},
        {{440, 250}, {-1.0, 1e-20}, L"\u03C6 = 180.0\u00B0"},
        // On the impact point itself the way stays unnormalised.
        {{500, 250}, {1e-20, 1e-20}, L"\u03C6 = 45.0\u00B0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m_impact.calls.clear();
        EXPECT_EQ(View().ToolMouseMove(c.pt), 0);
        EXPECT_EQ(g_ContactPlaneDir, c.dir);
        EXPECT_EQ(m_status.Last(), c.text);
        EXPECT_EQ(m_impact.calls, Calls{L"recalculate"});
    }
    m_impact.calls.clear();
    // The release recalculates once more, but in contrast to the impact point tool no validation
    // follows.
    EXPECT_EQ(View().ToolLButtonUp(POINT{600, 250}), 1);
    EXPECT_EQ(m_impact.calls, Calls{L"recalculate"});
    EXPECT_EQ(g_bImpactDrag, 0);
}

TEST_F(ToolDispatcherTest, ACameraDragNearTheEyeMovesItElseTurnsTheViewUntilFarAway)
{
    RecordingCamera camera;
    // The fixture registers no camera, so this test supplies one for its own duration. The
    // recorder is declared first and so outlives the link.
    const ScopedPlanViewLink<PlanViewCameraLink> link(&camera);
    const ScopedPrecisions precisions(2, 1);
    Calls log;
    // Both windows share the log, so the check after the release can also fix their order.
    LoggingWindow side(L"side", log), axle(L"axle", log);
    const ToolWindowRegistration sideSlot(ToolSlot::SideViewWnd, &side), axleSlot(ToolSlot::AxleLoadWnd, &axle);
    Code(26);

    // 10 pixels from the eye at the origin: the eye follows the mouse, also
    // when it gets far away (the move handler presses again on every move).
    EXPECT_EQ(View().ToolLButtonDown(POINT{510, 250}), 0);
    // Ten pixels at 6 cm are 0.6 m. The height of 1.7 has to survive, since the mouse only gives x
    // and y.
    EXPECT_NEAR(camera.eye.x, 0.6, 1e-5);
    EXPECT_EQ(camera.eye.z, 1.7);
    EXPECT_EQ(m_status.Last().rfind(L"x = 0.6", 0), 0u) << m_status.Last();
    // No release came in between, so this continues the eye move: 60 pixels give x = 3.6 and no
    // angle is set.
    View().ToolLButtonDown(POINT{560, 250});
    EXPECT_NEAR(camera.eye.x, 3.6, 1e-5);
    EXPECT_TRUE(camera.phiY.empty());
    // The release clears both drag flags and then brings the side view and the axle load window up
    // to date.
    View().ToolLButtonUp(POINT{560, 250});
    EXPECT_EQ(View().m_bEyeMove, 0);
    EXPECT_EQ(View().m_bDragStarted, 0);
    EXPECT_EQ(log, (Calls{L"side update", L"axle update"}));

    // From 141 pixels away (eye now 60 px right of the centre) the view turns
    // towards the cursor in device axes, y downwards, until the cursor is
    // more than 150 pixels from the eye.
    camera.eye = Tensa::Vector3d(0.0, 0.0, 1.7);
    View().ToolLButtonDown(POINT{600, 150});
    // This point is exactly 150 pixels below the eye, which still turns the view. Straight down is
    // +90 degrees in device axes, while the point 100 right and 100 up gave -45.
    View().ToolLButtonDown(POINT{500, 400});
    EXPECT_EQ(camera.eye, Tensa::Vector3d(0.0, 0.0, 1.7));
    ASSERT_EQ(camera.phiY.size(), 2u);
    EXPECT_NEAR(camera.phiY[0], -45.0, 1e-9);
    EXPECT_NEAR(camera.phiY[1], 90.0, 1e-9);
    // At 200 pixels the limit is passed, so the eye jumps to 200 · 0.06 = 12 m and no third angle
    // is recorded.
    View().ToolLButtonDown(POINT{700, 250});
    EXPECT_NEAR(camera.eye.x, 12.0, 1e-5);
    EXPECT_EQ(camera.phiY.size(), 2u);
    View().ToolLButtonUp(POINT{700, 250});
}

TEST_F(ToolDispatcherTest, ADoubleClickWithTheCameraToolShowsThe3DWindow)
{
    Calls log;
    LoggingWindow window3D(L"3D", log);
    const ToolWindowRegistration slot(ToolSlot::View3DWnd, &window3D);
    Code(26);
    EXPECT_EQ(View().ToolLButtonDblClk(POINT{500, 250}), 0);
    EXPECT_EQ(log, (Calls{L"3D show 1", L"3D update"}));
    log.clear();
    // The window is already visible from the first double click. It is shown again, but as it is
    // hidden after this Show, no update may follow.
    window3D.showMakesVisible = false;
    View().ToolLButtonDblClk(POINT{500, 250});
    EXPECT_EQ(log, Calls{L"3D show 1"});
}

// Covers three routes: code 18 moves the vehicle itself, code 12 with pick state 2 moves its
// target position 2, and code 12 without a pick state moves nothing.
TEST_F(ToolDispatcherTest, VehiclePositioningPassesPressMovesAndReleaseOn)
{
    struct Case {
        int32_t code;
        int32_t pickState;
        bool positioning;
    };
    // The press on the vehicle's centre (0.6, 0.6) grabs it; the move takes
    // it 0.6 m to the right; the release moves nothing more.
    const Case cases[] = {{18, 0, true}, {12, 2, true}, {12, 0, false}};
    for (const Case& c : cases) {
        // Packs both inputs into one number for the failure message: 180, 122 and 120.
        SCOPED_TRACE(c.code * 10 + c.pickState);
        ResetGlobals();
        Square(0, 0.6, 0.6);
        g_Cars[0].ModelToUser();
        g_Cars[0].ReplaceDataSets();
        // Cleared after the vehicle is set up, so that only the mouse actions can set it.
        g_bModified = 0;
        Code(c.code);
        g_nMBPickState = c.pickState;
        EXPECT_EQ(View().ToolLButtonDown(POINT{510, 240}), 1);
        EXPECT_EQ(View().ToolMouseMove(POINT{520, 240}), 1);
        // The release is 10 pixels further right than the move. If it moved the vehicle too, x
        // would be 1.8 instead of 1.2.
        EXPECT_EQ(View().ToolLButtonUp(POINT{530, 240}), 1);
        Tensa::Vector3d pos, phi;
        if (c.pickState == 0)
            pos = g_Cars[0].GetCOGPos();
        else
            EXPECT_EQ(g_Cars[0].GetTargetPos(pos, phi, c.pickState, 0), 1);
        EXPECT_NEAR(pos.x, c.positioning ? 1.2 : 0.6, 1e-5);
        EXPECT_NEAR(pos.y, 0.6, 1e-5);
        EXPECT_EQ(g_bModified, c.positioning ? 1 : 0);
        EXPECT_EQ(g_bCarMoved, 0);
    }
    // Nothing under the cursor: the press picks nothing.
    Code(18);
    EXPECT_EQ(View().ToolLButtonDown(At(-12, -12)), 0);
}

// The undo step is observed through g_bModified. It is expected only for a tool that can change
// the drawing and is at stage 0; a tool at a later stage has already begun its work.
TEST_F(ToolDispatcherTest, ALibraryToolTakesAnUndoStepWhenItBegins)
{
    struct Case {
        const char* name;
        bool tool, readOnly;
        int32_t stage;
        bool step;
    };
    const Case cases[] = {
        {"tool at its first stage", true, false, 0, true},
        {"read-only tool", true, true, 0, false},
        {"tool in the middle of its work", true, false, 1, false},
        {"selection without a tool", false, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryTool tool(g_DrawHandler, c.readOnly, c.stage);
        if (c.tool)
            Code(24, &tool);
        else
            Code(0);
        // Cleared right before the press, so that choosing the tool cannot be taken for the step.
        g_bModified = 0;
        EXPECT_EQ(View().ToolLButtonDown(At(3, 3)), 0);
        EXPECT_EQ(g_bModified, c.step ? 1 : 0);
        EXPECT_EQ(tool.presses, c.tool ? 1 : 0) << "the press reached the tool through the viewport";
        EXPECT_EQ(View().m_nLastLibAction, c.tool ? 24 : 0);
        EXPECT_EQ(View().m_bDragStarted, 1);
        View().ToolLButtonUp(At(3, 3));
        EXPECT_EQ(tool.releases, c.tool ? 1 : 0);
        // Takes the tool out of the handler before it goes out of scope at the end of this pass.
        Code(12);
    }
}

TEST_F(ToolDispatcherTest, ALibraryPressShowsTheCursorExceptWhileMovingOrTurningPictures)
{
    const ScopedPrecisions precisions(2, 1);
    // Code 24 stands for a tool that shows coordinates; 21 and 22 must leave the status text
    // alone.
    for (int32_t code : {24, 21, 22}) {
        SCOPED_TRACE(code);
        LibraryTool tool(g_DrawHandler);
        Code(code, &tool);
        m_status.texts.clear();
        View().ToolLButtonDown(POINT{560, 190});
        // 60 pixels right and 60 up from the centre are 3.60 m each.
        EXPECT_EQ(m_status.texts, code == 24 ? Calls{L"x = 3.60 y = 3.60"} : Calls{});
        View().ToolLButtonUp(POINT{560, 190});
        Code(12);
    }
}

// The undo counter starts at 1005 and shows whether a step was dropped. A tool ended by the right
// button goes back to 1004; a read-only tool takes no step when it begins, so there is none to
// drop.
TEST_F(ToolDispatcherTest, ARightPressChoosesTheVehicleAndDropsTheStepOfATheToolItEnds)
{
    CarList& list = m_app.m_CarList;
    WorkedExample(0);
    WorkedExample(1).GetDynParams().SetPos(10.0, 0.0, 0.5);
    const int32_t undoOn = g_bUndoOn;
    // Undo is switched on for the counter checks, and the former setting returns after the loop.
    g_bUndoOn = 1;
    struct Case {
        const char* name;
        bool readOnly, ends;
        int32_t answer;
        int32_t counter;
    };
    const Case cases[] = {
        {"ended by the right button", false, true, 1, 1004},
        {"read-only, ended", true, true, 1, 1005},
        {"going on", false, false, 1, 1005},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryTool tool(g_DrawHandler, c.readOnly);
        tool.endOnRight = c.ends;
        Code(24, &tool);
        // Starts from vehicle 0 each time, so that the change to vehicle 1 is visible in every
        // case.
        list.SetCurrentCar(0);
        g_UndoRedo.m_nCounter = 1005;
        // On vehicle 1's centre of gravity.
        EXPECT_EQ(View().ToolRButtonDown(At(10, 0)), c.answer);
        EXPECT_EQ(list.GetCurrentIndex(), 1);
        EXPECT_EQ(g_UndoRedo.m_nCounter, c.counter);
        // A tool that ended itself has left the handler, while one that goes on must still be the
        // current action.
        EXPECT_EQ(g_DrawHandler.GetAction(), c.ends ? nullptr : &tool);
        Code(12);
    }
    // The counter was set by hand, so it is put back to the first snapshot for what follows.
    g_UndoRedo.m_nCounter = CUndoRedo::kFirstSnapshot;
    g_bUndoOn = undoOn;

    // Without a library operation the press goes on; beside every vehicle the choice stays.
    list.SetCurrentCar(0);
    EXPECT_EQ(View().ToolRButtonDown(At(-20, 10)), 0);
    EXPECT_EQ(list.GetCurrentIndex(), 0);
}

TEST_F(ToolDispatcherTest, AClickWithoutToolSelectsPicturesOnlyOutsideTheEditModes)
{
    struct Case {
        const char* name;
        // Points to the global that switches the mode on. The plain cases point to a local
        // variable instead, so the same loop serves both without touching a real mode.
        int32_t* mode;
        bool shift;
        Calls selections;
    };
    int32_t none = 0;
    const Case cases[] = {
        {"plain", &none, false, {L"600,250"}},
        {"with Shift", &none, true, {L"600,250 toggle"}},
        {"follow-path editing", &g_bEditFollowPath, false, {}},
        {"friction polygons", &g_bFrictionPolyMode, false, {}},
        {"slope polygons", &g_bSlopePolyMode, false, {}},
        {"positions", &g_nMBPickState, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fw::ScopedKeyState keys;
        // The pressed key lives in an object created anew for each pass, so Shift does not carry
        // over to the next case.
        if (c.shift) keys.keys.Press(fw::VK_LSHIFT);
        Code(0);
        *c.mode = 2;
        if (c.mode == &none) *c.mode = 0;
        m_pictures.selections.clear();
        // The window's count keeps growing, so each case compares with the value just before its
        // click.
        const int redraws = m_window.m_nRedraws;
        View().ToolLButtonDown(POINT{600, 250});
        View().ToolLButtonUp(POINT{600, 250});
        EXPECT_EQ(m_pictures.selections, c.selections);
        EXPECT_EQ(m_window.m_nRedraws, redraws + (c.selections.empty() ? 0 : 1));
        *c.mode = 0;
    }
}

// The program's link: the click's device point goes through the view's
// mapping to the picture under it, and the view repaints only on a change.
TEST_F(ToolDispatcherTest, TheProgramsPictureLinkSelectsThePictureUnderTheClick)
{
    test_support::TempFolder dir;
    dir.Write("a.bmp", test_support::Bmp24(200, 100));
    RasterImageList pictures;
    // Both pictures come from the same file but are separate objects, so only their positions tell
    // them apart.
    RasterImage* a = pictures.AddFromFile(dir.Wide("a.bmp"));
    RasterImage* b = pictures.AddFromFile(dir.Wide("a.bmp"));
    ASSERT_TRUE(a && b);
    a->SetScale(5); // 10 x 5 m, top-left at (0, 10)
    a->SetPosition(0, 10);
    b->SetScale(5);
    b->SetPosition(-20, 10);
    AppPictureLink program;
    // Takes the place of the fixture's recorder for this test. The link is declared after the
    // object it points to and so is released first.
    ScopedPlanViewLink<PlanViewPictureLink> link(&program);
    Code(0);
    struct Case {
        const char* name;
        POINT at;
        bool aSelected, bSelected, redraw;
    };
    // The cases build on each other and their order matters: the second click on a repaints
    // nothing only because the first has already selected it. The clicks on a and b hit the middle
    // of each picture.
    const Case cases[] = {
        {"on a", At(5, 7.5), true, false, true},
        {"on a again", At(5, 7.5), true, false, false},
        {"on b", At(-15, 7.5), false, true, true},
        {"beside both", At(30, 30), false, false, true},
        {"beside both again", At(30, 30), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int redraws = m_window.m_nRedraws;
        View().ToolLButtonDown(c.at);
        View().ToolLButtonUp(c.at);
        EXPECT_EQ(a->IsSelected(), c.aSelected);
        EXPECT_EQ(b->IsSelected(), c.bSelected);
        EXPECT_EQ(m_window.m_nRedraws, redraws + (c.redraw ? 1 : 0));
    }
}

TEST_F(ToolDispatcherTest, ThePressReadsTheColourUnderTheCursorIntoTheColourDialog)
{
    View().ToolLButtonDown(POINT{10, 20});
    // With the dialog closed the pixel's colour must not be passed on.
    EXPECT_TRUE(m_pictures.colours.empty());
    m_pictures.colourDlg = true;
    View().ToolLButtonDown(POINT{10, 20});
    // Exactly one entry, with the pixel 0x00332211 split into red, green and blue in that order.
    EXPECT_EQ(m_pictures.colours, (std::vector<std::vector<int>>{{0x11, 0x22, 0x33}}));
}

TEST_F(ToolDispatcherTest, PolygonDoubleClicksSelectAndOpenThePolygonUnderTheCursor)
{
    const Tensa::Vector3d square[4] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    const Tensa::Vector3d road[4] = {{10, 0, 0}, {14, 0, 0}, {14, 4, 0}, {10, 4, 0}};
    struct Case {
        const char* name;
        int32_t* mode;
    };
    const Case cases[] = {{"friction", &g_bFrictionPolyMode}, {"slope", &g_bSlopePolyMode}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *c.mode = 1;
        // The mode under test also decides which list is searched, so the polygons have to go into
        // the matching one.
        SlopePolygonList& list = c.mode == &g_bFrictionPolyMode ? g_FrictionPolygons : g_SlopePolygons;
        SlopePolygon* own = list.AddPolygonFromPoints(0.8, square, 4, 5);
        // The last argument separates the two polygons: 32000 marks this one as belonging to a
        // road, while the 5 above makes an ordinary polygon that can be selected.
        SlopePolygon* ofRoad = list.AddPolygonFromPoints(0.8, road, 4, 32000);
        Code(0);
        // The recorder lives through both passes, and its old pointers refer to polygons that were
        // removed at the end of the first.
        m_terrainDlg.edited.clear();

        EXPECT_EQ(View().ToolLButtonDblClk(At(2, 2)), 0);
        EXPECT_TRUE(own->IsSelected());
        EXPECT_EQ(list.GetNumSelectedObjects(), 1);
        // A road's polygon opens its road without being selected.
        EXPECT_EQ(View().ToolLButtonDblClk(At(12, 2)), 0);
        EXPECT_FALSE(ofRoad->IsSelected());
        EXPECT_TRUE(own->IsSelected());
        // x = 7 lies in the gap between the squares, which end at 4 and begin again at 10, so
        // nothing may be opened.
        View().ToolLButtonDblClk(At(7, 2));
        EXPECT_EQ(m_terrainDlg.edited, (std::vector<SlopePolygon*>{own, ofRoad}));
        // Only in selection mode.
        Code(12);
        View().ToolLButtonDblClk(At(2, 2));
        // The count stays at two although the click hit the first polygon again.
        EXPECT_EQ(m_terrainDlg.edited.size(), 2u);
        *c.mode = 0;
        list.RemoveAll();
    }
}

TEST_F(ToolDispatcherTest, ARightReleaseOfThePolygonToolOpensTheNewPolygon)
{
    const Tensa::Vector3d square[4] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    g_bFrictionPolyMode = 1;
    g_FrictionPolygons.AddPolygonFromPoints(0.8, square, 4, 5);
    // Both polygons have the same outline, so only the order in which they were added can single
    // out this one.
    SlopePolygon* last = g_FrictionPolygons.AddPolygonFromPoints(0.5, square, 4, 6);

    EXPECT_EQ(View().ToolRButtonUp(), 0) << "no tool took the release";
    LibraryTool polygonTool(g_DrawHandler);
    // Code 5 is the polygon tool's code, and the release is expected to open the polygon added
    // last.
    Code(5, &polygonTool);
    EXPECT_EQ(View().ToolRButtonUp(), 1);
    EXPECT_EQ(m_terrainDlg.edited, std::vector<SlopePolygon*>{last});
    // The same tool under another code still takes the release, hence the answer 1, but no polygon
    // is opened.
    Code(24, &polygonTool);
    EXPECT_EQ(View().ToolRButtonUp(), 1);
    EXPECT_EQ(m_terrainDlg.edited.size(), 1u);
    // The tool ends with the test body, before the fixture's destructor clears the handler, so it
    // has to be taken out here.
    Code(12);
}

TEST_F(ToolDispatcherTest, TheSlopePolygonToolDrawsAClosedPolygonWithTheDefaultFrictionAndOpensIt)
{
    const double oldMue = g_dDefMue;
    g_dDefMue = 0.65;
    m_frame.mainFrame = true;
    // Style and spline mode are first set to other values, so that the checks below prove the
    // command replaced them.
    g_DrawHandler.SetActStyle(0xFFFF);
    g_DrawHandler.SetActSplineMode(2);
    DrawPolygonCommand(7191);
    EXPECT_EQ(g_bSlopePolyMode, 1);
    EXPECT_EQ(g_bFrictionPolyMode, 0);
    EXPECT_EQ(g_DrawHandler.GetActStyle(), 0xFD87);
    EXPECT_EQ(g_DrawHandler.GetActSplineMode(), 0);
    EXPECT_EQ(g_DrawHandler.GetDxfPointer(), &g_SlopePolygons);
    // The cast proves the concrete type of the tool; the assertion after it stops the test before
    // a null pointer is used.
    auto* tool = dynamic_cast<SlopePolygonList::DrawPolyAction*>(g_DrawHandler.GetAction());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetTarget(), &g_SlopePolygons);
    EXPECT_TRUE(IsPolygonToolOn(7191));
    EXPECT_FALSE(IsPolygonToolOn(7189));

    // Three clicks set the corners of a right-angled triangle. Each is a full press and release,
    // as the tool would get from a user.
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}}) {
        View().ToolLButtonDown(At(x, y));
        View().ToolLButtonUp(At(x, y));
    }
    EXPECT_EQ(g_SlopePolygons.GetPolygonCount(false), 0) << "nothing before the right button";
    View().ToolRButtonDown(At(10, 10));
    View().ToolRButtonUp();

    ASSERT_EQ(g_SlopePolygons.GetPolygonCount(false), 1);
    SlopePolygon* polygon = g_SlopePolygons.GetPolygon(0, false);
    EXPECT_TRUE(polygon->IsClosed());
    // The right press at (10, 10) repeats the last corner and must not add a fourth point.
    EXPECT_EQ(polygon->GetNumPoints(), 3);
    EXPECT_EQ(polygon->GetOutline().size(), 3u);
    EXPECT_EQ(polygon->m_dMue, 0.65);
    EXPECT_EQ(polygon->GetOwner(), &g_SlopePolygons);
    // The slanted side runs along y = x, so (8, 2) lies inside the triangle and (2, 8) outside it,
    // although both are within its bounding box.
    EXPECT_EQ(g_SlopePolygons.FindPolygonAt(8, 2), polygon);
    EXPECT_EQ(g_SlopePolygons.FindPolygonAt(2, 8), nullptr);
    EXPECT_EQ(m_terrainDlg.edited, std::vector<SlopePolygon*>{polygon});
    // The tool stays for the next polygon.
    EXPECT_TRUE(IsPolygonToolOn(7191));

    // The friction command draws into the friction polygons.
    DrawPolygonCommand(7189);
    // The second command is given while the slope tool is still active, so it has to switch the
    // mode and the target as well as the tool.
    EXPECT_EQ(g_bFrictionPolyMode, 1);
    EXPECT_EQ(g_bSlopePolyMode, 0);
    tool = dynamic_cast<SlopePolygonList::DrawPolyAction*>(g_DrawHandler.GetAction());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetTarget(), &g_FrictionPolygons);
    EXPECT_TRUE(IsPolygonToolOn(7189));
    EXPECT_FALSE(IsPolygonToolOn(7191));

    // Cleans up in order: the tool goes first, then the frame flag and edit mode, and then the
    // drawing is set again. The slope polygons are removed only when no tool targets them any
    // more.
    Code(12);
    m_frame.mainFrame = false;
    g_bFrictionPolyMode = 0;
    m_app.SetActiveDxf(m_app.GetActiveDxf());
    g_SlopePolygons.RemoveAll();
    g_dDefMue = oldMue;
}

} // namespace
