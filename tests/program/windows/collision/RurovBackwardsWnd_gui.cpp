/*
 * Drives the window that computes an impact backwards, from the post-impact motion to the speeds
 * before it, through its real controls. The fixture places two vehicles at a right angle, and each
 * test opens the window through the plan view's link, types or clicks, and compares the field
 * texts with the window's members and the program's globals. Fields show km/h and degrees in the
 * metric tests, while the stored values are in m/s and radians. Much of the state is global, so
 * the fixture sets it up before and resets it after each test. The tests cover opening and
 * closing, which fields accept input, the calculation, the stored inputs, imperial units and the
 * drawing tools.
 */
#include "program/windows/collision/RurovBackwardsWnd.h"

#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/UiApp.h"
#include "program/app/ColvexApp.h"
#include "program/app/ToolWindows.h"
#include "program/model/collision/ImpactModel.h"
#include "program/model/collision/RurovList.h"
#include "program/windows/collision/ImpactWindows.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/PlanViewLinks.h"
#include "program/windows/planview/ViewWindowLinks.h"
#include "zeichna/tools/DrawHandler.h"
#include "tests/program/model/collision/CollisionTestSupport.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// The helpers below reach the controls through wnd, so a test must assign the result of Open to it
// before using any of them.
class BackwardWindow : public collision_test::ImpactTest {
protected:
    // Units, parameters and the impact list are reset before the vehicles are placed, because
    // these globals would otherwise carry over from an earlier test in the same process.
    BackwardWindow() : frame(new wxFrame(nullptr, wxID_ANY, "frame"))
    {
        ReadUnitSettings(&m_app);
        g_ImpactParams.Reset();
        g_RurovList.RemoveAll();
        // 1500 kg along 0° and 1000 kg along 90°, overlapping around the origin.
        PlaceCar(0, -1.5, 0.0, 0.0, 10.0, 0.0, 1500.0);
        PlaceCar(1, 0.0, 0.5, kPi / 2, 10.0, 0.0, 1000.0);
        // The pair under calculation is given by vehicle indices. They are set here so that the
        // window opens with vehicles 0 and 1.
        g_RurovCar1 = 0;
        g_RurovCar2 = 1;
        g_ImpactPoint = Tensa::Vector3d(0.0, 0.0, 0.0);
        g_ContactPlaneDir = Tensa::Vector2d(1.0, 0.0);
        InstallImpactWindows(frame);
    }
    ~BackwardWindow() override
    {
        RemoveImpactWindows();
        // Destroy on a frame only schedules the deletion; the pending events have to run for it to
        // take place before the next test.
        frame->Destroy();
        ui::RunPendingEvents();
        // The imperial test sets this entry to 1. The units are read again after writing, since
        // the profile entry alone does not change the factors in use.
        m_profile.WriteInt(L"PARAMETERS", L"UNITWAY", 0);
        ReadUnitSettings(&m_app);
        g_ImpactParams.Reset();
        g_RurovList.RemoveAll();
    }

    // Opens the window as the plan view's command 7117 does.
    CRurovBackwardsWnd* Open()
    {
        // The link creates and shows the window, and OpenRurovBackwardsWnd then hands out the one
        // that is open. A failed creation gives null, which the tests check with ASSERT_NE.
        ViewWindowLink& link = GetViewWindow(ViewWindowKind::BackwardImpact);
        if (!link.Create(view)) return nullptr;
        link.Show(true);
        return OpenRurovBackwardsWnd();
    }
    // Destroys the window through its link, as the toggle command does. Afterwards wnd still holds
    // the old address and must be assigned again before a helper is used.
    void Close()
    {
        GetViewWindow(ViewWindowKind::BackwardImpact).Destroy();
        ui::RunPendingEvents();
    }

    wxTextCtrl* Edit(int id) const { return ui::FindControlAs<wxTextCtrl>(wnd, id); }
    std::wstring Text(int id) const { return Edit(id)->GetValue().ToStdWstring(); }
    // Asks the window's own number field object for its flag rather than the wx control, since the
    // tests are about whether the program accepts input there.
    bool ReadOnly(int id) const { return wnd->Edit(id)->m_bInputOff != 0; }
    // Leaving the field is part of the input: the tests expect results right after Enter, without
    // pressing the calculate button.
    void Enter(int id, const char* text)
    {
        ui::drive::TypeOver(Edit(id), text);
        ui::drive::Leave(Edit(id));
    }
    void Click(int id) { ui::drive::Click(ui::FindControl(wnd, id)); }
    void SelectModel(int model) { ui::drive::Select(ui::FindControl(wnd, CRurovBackwardsWnd::kModel), model); }
    // A click toggles the box, so it is sent only if the state differs. If the box is already
    // right, the window's handler does not run at all.
    void SetCheck(int id, bool on)
    {
        if (ui::FindControlAs<wxCheckBox>(wnd, id)->GetValue() != on) Click(id);
    }
    // Fills the record from which the window takes post-impact values: speed in m/s, angles in
    // radians.
    void SetPathStart(int car, double speed, double course, double yaw, double yawRate)
    {
        CKinPathBackwardsParams& path = g_Cars[car].m_KinBackwards;
        CKinPathBackwardsParams::Row& start = path.rows[CKinPathBackwardsParams::kStartRow];
        start.speed = speed;
        start.course = course;
        start.yaw = yaw;
        // The yaw rate belongs to an interval between rows, not to a row, hence the separate
        // array; the one used for the start is the last interval.
        path.omega[CKinPathBackwardsParams::kIntervals - 1] = yawRate;
    }

    wxFrame* frame;
    CColvexView view;
    // Not owned here. The window goes through its link, through Escape or through its own Close.
    CRurovBackwardsWnd* wnd = nullptr;
};

TEST_F(BackwardWindow, OpensRegisteredAndClosesOnEscape)
{
    wnd = Open();
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(g_pRurovBackwardsDlg, wnd);
    EXPECT_EQ(g_bRurovToolActive, 1);
    EXPECT_TRUE(wnd->IsShown());
    EXPECT_TRUE(GetViewWindow(ViewWindowKind::BackwardImpact).Exists());
    EXPECT_TRUE(PlanViewLinkSlot<PlanViewImpactLink>::Get().IsBackwardDlgOpen());
    // The cast turns the pointer into the base class pointer, so that both sides of the comparison
    // have the same type.
    EXPECT_EQ(ToolWindows().Get(ToolSlot::BackwardImpactDlg)->NativeWindow(), static_cast<wxWindow*>(wnd));
    EXPECT_EQ(wnd->GetPosition().x, 0);
    EXPECT_EQ(wnd->GetTitle().ToStdWstring(), m_app.AppMyLoadString(41900, 0));
    // The model list, z and T_z never shown.
    auto* model = ui::FindControlAs<wxChoice>(wnd, CRurovBackwardsWnd::kModel);
    ASSERT_EQ(model->GetCount(), 3u);
    EXPECT_EQ(model->GetString(2).ToStdWstring(), m_app.AppMyLoadString(6273, 0));
    for (int id : {1083, 1086, 1712, 1708}) EXPECT_FALSE(ui::FindControl(wnd, id)->IsShown()) << id;
    EXPECT_FALSE(ui::FindControl(wnd, 1083)->IsEnabled());

    // The plan view's tools recalculate it.
    g_NewImpactCalculated = 0;
    // The flag was cleared just before, so a 1 afterwards can only come from this call.
    PlanViewLinkSlot<PlanViewImpactLink>::Get().RecalculateBackward(true);
    EXPECT_EQ(g_NewImpactCalculated, 1);

    // Escape is sent to an input field, not to the window itself, because that is where the focus
    // is while a user types.
    ui::drive::PressKey(Edit(1011), WXK_ESCAPE);
    ui::RunPendingEvents();
    EXPECT_EQ(g_pRurovBackwardsDlg, nullptr);
    // With no window open the function returns null and does not create one; Open has to go
    // through the link first.
    EXPECT_EQ(OpenRurovBackwardsWnd(), nullptr);
    EXPECT_EQ(g_bRurovToolActive, 0);
    EXPECT_FALSE(PlanViewLinkSlot<PlanViewImpactLink>::Get().IsBackwardDlgOpen());
    EXPECT_FALSE(ToolWindows().Has(ToolSlot::BackwardImpactDlg));

    // The toggle's second command destroys it, the system close as well.
    wnd = Open();
    ASSERT_NE(wnd, nullptr);
    Close();
    EXPECT_EQ(g_pRurovBackwardsDlg, nullptr);
    wnd = Open();
    ASSERT_NE(wnd, nullptr);
    // The third way of closing must clear the same globals as Escape and the link's Destroy,
    // otherwise the plan view would still take the tool for active.
    wnd->Close();
    ui::RunPendingEvents();
    EXPECT_EQ(g_pRurovBackwardsDlg, nullptr);
    EXPECT_EQ(g_bRurovToolActive, 0);
}

TEST_F(BackwardWindow, ReadOnlyStatesByModel)
{
    g_ImpactParams.fromPathBackwards = 0;
    wnd = Open();
    ASSERT_NE(wnd, nullptr);
    // Field groups by behaviour: the first holds the computed pre-impact values, which stay closed
    // to input, the second the post-impact values, which are open unless they are taken from the
    // path, and the third further results.
    const int pre[] = {1011, 1013, 1666, 1667};
    const int post[] = {1657, 1075, 1076, 1077, 1080, 1081};
    const int results[] = {1052, 1054, 1055, 1056, 1057, 1058, 1059, 1060, 3401, 3402, 3301,
                           3302, 1065, 1066, 1067, 1068, 1069, 1070, 1071, 1074, 1087, 1088};
    const struct Case {
        // The flags from course1 to omega say that the fields accept input; pair says that the two
        // radio buttons for the given course are enabled. Example: model 1 with course 0 opens
        // 1697, closes 1698 and the yaw rates, and enables the pair.
        int model, course;
        bool takeData;
        bool course1, course2, omega, pair;
    } cases[] = {
        {0, 0, false, false, false, true, false}, {2, 0, false, false, false, true, false},
        {1, 0, false, true, false, false, true},  {1, 1, false, false, true, false, true},
        {0, 0, true, false, false, true, false},  {1, 1, true, false, true, false, true},
    };
    // The window stays open through the cases, so each one also checks the change from the state
    // that the previous case left behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " course " << c.course << " take " << c.takeData);
        SetCheck(CRurovBackwardsWnd::kTakeData, c.takeData);
        SelectModel(c.model);
        Click(c.course == 0 ? CRurovBackwardsWnd::kCourse1Given : CRurovBackwardsWnd::kCourse2Given);
        EXPECT_EQ(wnd->m_nModel, c.model);
        EXPECT_EQ(wnd->m_nGivenCourse, c.course);
        for (int id : pre) EXPECT_TRUE(ReadOnly(id)) << id;
        for (int id : results) EXPECT_TRUE(ReadOnly(id)) << id;
        for (int id : {1078, 1079}) EXPECT_TRUE(ReadOnly(id)) << id;
        // The table states what accepts input, the helper what does not, hence the negation. The
        // post-impact check two lines further needs none, because those fields are closed exactly
        // when the data is taken over.
        EXPECT_EQ(!ReadOnly(1697), c.course1);
        EXPECT_EQ(!ReadOnly(1698), c.course2);
        for (int id : {1072, 1073}) EXPECT_EQ(!ReadOnly(id), c.omega) << id;
        for (int id : post) EXPECT_EQ(ReadOnly(id), c.takeData) << id;
        // The EES fields are checked in model 1 alone. In the other models their state depends on
        // what was chosen before, as the next test shows.
        if (c.model == 1) {
            EXPECT_FALSE(ReadOnly(CRurovBackwardsWnd::kEES1));
            EXPECT_FALSE(ReadOnly(CRurovBackwardsWnd::kEES2));
        }
        for (int id : {CRurovBackwardsWnd::kCourse1Given, CRurovBackwardsWnd::kCourse2Given})
            EXPECT_EQ(ui::FindControl(wnd, id)->IsEnabled(), c.pair) << id;
        EXPECT_FALSE(ui::FindControl(wnd, 1083)->IsShown());
        EXPECT_FALSE(ui::FindControl(wnd, 1086)->IsEnabled());
    }
}

TEST_F(BackwardWindow, EnergyEquivalentSpeedsAndTakeData)
{
    // Written before the window opens; the field's m_bDblClkToggle below shows that the setting
    // has reached it.
    m_profile.WriteInt(L"KINVST", L"USEDBLCLICK", 1);
    g_ImpactParams.fromPathBackwards = 0;
    // A third vehicle, far from the impact, for the change of vehicle 2 at the end of the test.
    PlaceCar(2, 20.0, 20.0, 0.0, 0.0);
    wnd = Open();
    ASSERT_NE(wnd, nullptr);
    const int ees1 = CRurovBackwardsWnd::kEES1, ees2 = CRurovBackwardsWnd::kEES2;
    EXPECT_TRUE(ReadOnly(ees1));
    EXPECT_TRUE(ReadOnly(ees2));
    EXPECT_EQ(wnd->Edit(ees1)->m_bDblClkToggle, 1);

    SelectModel(1);
    EXPECT_FALSE(ReadOnly(ees1));
    EXPECT_FALSE(ReadOnly(ees2));
    // Back in model 0 both stay given until toggled; vehicle 2's counts only
    // while vehicle 1's is computed.
    SelectModel(0);
    EXPECT_FALSE(ReadOnly(ees1));
    EXPECT_FALSE(ReadOnly(ees2));
    EXPECT_EQ(wnd->m_bEESGiven[0], 1);
    EXPECT_EQ(wnd->m_bEESGiven[1], 0);
    ui::drive::DoubleClick(Edit(ees1), wxPoint(5, 5));
    EXPECT_TRUE(ReadOnly(ees1));
    // The double-click changes the field's state; the flags of both vehicles are compared after a
    // recalculation, when vehicle 2's value takes the place of vehicle 1's.
    wnd->Recalculate(0);
    EXPECT_EQ(wnd->m_bEESGiven[0], 0);
    EXPECT_EQ(wnd->m_bEESGiven[1], 1);

    // Take-data: the post-impact fields come from the path-backward records,
    // at a vehicle change without a calculation and at every recalculation.
    SetPathStart(0, 5.0, 0.5, 0.25, 0.1);
    SetPathStart(1, 8.0, -0.5, -0.25, -0.2);
    SetPathStart(2, 2.0, 1.0, 1.0, 0.3);
    SetCheck(CRurovBackwardsWnd::kTakeData, true);
    // 5 m/s · 3.6 = 18.0 and 8 m/s · 3.6 = 28.8 km/h; the course of -0.5 rad is -28.6°. The yaw of
    // -0.25 rad would show as -14.3, so this check tells the two angles apart.
    EXPECT_EQ(Text(1657), L"18.0");
    EXPECT_EQ(Text(1075), L"28.8");
    EXPECT_EQ(Text(1077), L"-28.6");
    EXPECT_TRUE(ReadOnly(1657));
    g_NewImpactCalculated = 0;
    // Entry 2 is the third vehicle, whose record starts at 2 m/s, or 7.2 km/h.
    ui::drive::Select(ui::FindControl(wnd, CRurovBackwardsWnd::kCar2), 2);
    EXPECT_EQ(Text(1075), L"7.2");
    EXPECT_EQ(g_NewImpactCalculated, 0);
    // ChangeValue sends no text event, so the window does not notice the 99.0. The return to 18.0
    // is then the work of Recalculate.
    Edit(1657)->ChangeValue("99.0");
    wnd->Recalculate(0);
    EXPECT_EQ(Text(1657), L"18.0");
    EXPECT_EQ(g_NewImpactCalculated, 1);
}

TEST_F(BackwardWindow, CalculatesFromTheFields)
{
    g_ImpactParams.fromPathBackwards = 0;
    wnd = Open();
    ASSERT_NE(wnd, nullptr);
    // 10 m/s at 45° for both: momentum 2500·(7.071, 7.071) = (1500 v1, 1000 v2).
    Enter(1657, "36.0");
    Enter(1075, "36.0");
    Enter(1076, "45.0");
    Enter(1077, "45.0");
    // 2500 · 7.071 = 17678 kg·m/s along each axis. Divided by 1500 kg this is 11.785 m/s or 42.4
    // km/h, and by 1000 kg 17.678 m/s or 63.6 km/h.
    EXPECT_EQ(Text(1011), L"42.4");
    EXPECT_EQ(Text(1013), L"63.6");
    // In spite of its name m_dV holds the speeds before the impact in m/s. The change of velocity
    // of vehicle 1 would be (-4.714, 7.071), which is 8.5 m/s long.
    EXPECT_NEAR(wnd->m_dV[0], 11.785, 1e-3);
    EXPECT_NEAR(wnd->m_dV[1], 17.678, 1e-3);
    EXPECT_EQ(ui::FindControlAs<wxStaticText>(wnd, CRurovBackwardsWnd::kStatus)->GetLabel(), wxString());

    // Parallel start velocities: no solution, shown in red.
    g_Cars[1].m_AxleData.startVel = {10.0, 0.0, 0.0};
    Click(CRurovBackwardsWnd::kCalculate);
    auto* status = ui::FindControlAs<wxStaticText>(wnd, CRurovBackwardsWnd::kStatus);
    EXPECT_EQ(status->GetLabel().ToStdWstring(), m_app.AppMyLoadString(1091, 0));
    EXPECT_EQ(status->GetForegroundColour(), wxColour(255, 0, 0));
    EXPECT_EQ(Text(1011), L"0.0");
    EXPECT_EQ(Text(1013), L"0.0");
    // The missing solution is reported in the status line alone, without a message box, since a
    // recalculation may run while the user is still typing.
    EXPECT_TRUE(m_messages.service.shown.empty());

    // Typed impact point and contact plane become the current impact's.
    Enter(CRurovBackwardsWnd::kImpactX, "0.25");
    EXPECT_DOUBLE_EQ(g_ImpactPoint.x, 0.25);
    Enter(CRurovBackwardsWnd::kPlaneAngleXY, "90.0");
    // The angle becomes the unit vector (cos 90°, sin 90°) = (0, 1). The tolerance is needed
    // because the cosine of the rounded angle is not exactly 0.
    EXPECT_NEAR(g_ContactPlaneDir.x, 0.0, 1e-12);
    EXPECT_NEAR(g_ContactPlaneDir.y, 1.0, 1e-12);

    // Outside both outlines: message 1092, and the calculation all the same.
    g_ImpactPoint = Tensa::Vector3d(50.0, 50.0, 0.0);
    g_NewImpactCalculated = 0;
    Click(CRurovBackwardsWnd::kCalculate);
    ASSERT_EQ(m_messages.service.shown.size(), 1u);
    EXPECT_EQ(m_messages.service.shown[0].text, m_app.AppMyLoadString(1092, 0));
    EXPECT_EQ(g_NewImpactCalculated, 1);
    EXPECT_EQ(Text(CRurovBackwardsWnd::kImpactX), L"50.00");
}

TEST_F(BackwardWindow, ReopensWithTheStoredInputs)
{
    g_ImpactParams.fromPathBackwards = 0;
    wnd = Open();
    ASSERT_NE(wnd, nullptr);
    Enter(1657, "36.0");
    Enter(1075, "36.0");
    Enter(1076, "45.0");
    Enter(1077, "45.0");
    // Vehicle 1's EES given as 20 km/h through the input menu's command.
    wxCommandEvent input(wxEVT_MENU, KZVLib::CKZVNumEdit::kInputCommand);
    wnd->Edit(CRurovBackwardsWnd::kEES1)->GetEventHandler()->ProcessEvent(input);
    EXPECT_FALSE(ReadOnly(CRurovBackwardsWnd::kEES1));
    Enter(CRurovBackwardsWnd::kEES1, "20.0");
    // The sign carries the state: a given EES is stored as a negative number, so value and choice
    // survive the closing together.
    EXPECT_LT(g_ImpactParams.ees[0], 0.0);
    EXPECT_EQ(g_ImpactParams.mode, 0);
    Close();

    wnd = Open();
    ASSERT_NE(wnd, nullptr);
    // The field texts must come back from the stored parameters, since the first window and its
    // controls are gone. The 42.4 at the end was not typed but is a result, so it shows that the
    // new window has calculated.
    EXPECT_EQ(wnd->m_nModel, 0);
    EXPECT_EQ(Text(1657), L"36.0");
    EXPECT_EQ(Text(1077), L"45.0");
    EXPECT_FALSE(ReadOnly(CRurovBackwardsWnd::kEES1));
    EXPECT_EQ(Text(CRurovBackwardsWnd::kEES1), L"20.0");
    EXPECT_TRUE(ReadOnly(CRurovBackwardsWnd::kEES2));
    EXPECT_EQ(Text(1011), L"42.4");
}

TEST_F(BackwardWindow, ImperialLabelsAndStiffness)
{
    // The entry must be written and the units read before the window opens, because the labels are
    // checked without any further change.
    m_profile.WriteInt(L"PARAMETERS", L"UNITWAY", 1);
    ReadUnitSettings(&m_app);
    g_ImpactParams.fromPathBackwards = 0;
    wnd = Open();
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(ui::FindControl(wnd, CRurovBackwardsWnd::kStiffnessLabel)->GetLabel(), "lb/in");
    EXPECT_EQ(ui::FindControl(wnd, CRurovBackwardsWnd::kImpulseLabel)->GetLabel(), "lb-s");
    EXPECT_EQ(ui::FindControl(wnd, 1706)->GetLabel(), "x [ft]");
    Enter(1657, "36.0");
    Enter(1075, "36.0");
    Enter(1076, "45.0");
    Enter(1077, "45.0");
    // With a stiffness of 0 the next comparison would hold for any factor, so a positive value is
    // required first.
    ASSERT_GT(wnd->m_dStiffness[0], 0.0);
    // The expected text is made from the window's unrounded member, so the test checks the factor
    // for lb/in and the rounding to one decimal, not the physics. The line for lb-s does the same
    // with the length of the impulse.
    EXPECT_EQ(Text(1059), wxString::Format("%.1f", wnd->m_dStiffness[0] * 0.005710174388725831).ToStdWstring());
    EXPECT_EQ(Text(1069), wxString::Format("%.1f", wnd->m_Impulse.Length() * 0.2247342517473088).ToStdWstring());
}

TEST_F(BackwardWindow, ImpactToolsSwitchTheDrawAction)
{
    wnd = Open();
    ASSERT_NE(wnd, nullptr);
    // Without a valid pair the tool has to choose one itself; with two vehicles present this is 0
    // and 1.
    g_RurovCar1 = g_RurovCar2 = -1;
    Click(CRurovBackwardsWnd::kImpactPointTool);
    EXPECT_EQ(g_DrawHandler.GetCurrDrawAction(), 28);
    EXPECT_EQ(g_RurovCar1, 0);
    EXPECT_EQ(g_RurovCar2, 1);
    // Choosing the second tool releases the first, as one draw action is current at a time. A
    // second click on the same tool ends it and brings back action 12.
    Click(CRurovBackwardsWnd::kContactPlaneTool);
    EXPECT_EQ(g_DrawHandler.GetCurrDrawAction(), 29);
    EXPECT_FALSE(ui::FindControlAs<wxCheckBox>(wnd, CRurovBackwardsWnd::kImpactPointTool)->GetValue());
    Click(CRurovBackwardsWnd::kContactPlaneTool);
    EXPECT_EQ(g_DrawHandler.GetCurrDrawAction(), 12);
}

} // namespace
