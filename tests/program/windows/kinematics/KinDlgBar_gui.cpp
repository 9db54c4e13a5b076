/*
 * Exercises the kinematics bar as it sits in a real main frame, with global vehicles as its data.
 * A test first sets up vehicles and profile, then calls Open, works the controls by id and
 * compares the bar's texts, flags and lamps with the values in g_Cars. Input goes through
 * simulated clicks and typing followed by pending events, because the bar reacts in its handlers.
 * Closing the frame makes the bar write its values to the profile, so Close is part of what is
 * tested.
 */
#include "program/windows/kinematics/KinDlgBar.h"

#include "tests/program/app/AppTestSupport.h"
#include "kzvlib/KZVResourceHandler.h"
#include "platform/fw/DeviceMetrics.h"
#include "platform/ui/Driving.h"
#include "platform/ui/UiApp.h"
#include "program/model/collision/CarTargetPos.h"
#include "program/windows/collision/ImpactWindows.h"
#include "program/core/ProgramState.h"
#include "program/windows/frame/ui/MainFrame.h"
#include "program/windows/frame/ui/OwnerDrawButton.h"
#include "program/app/ColvexApp.h"
#include "zeichna/tools/DrawHandler.h"
#include "program/model/kinematics/CarKinParams.h"
#include "program/windows/planview/PlanViewLinks.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/textctrl.h>

#include <functional>

namespace {

class KinBar : public AppTest {
protected:
    KinBar()
    {
        KZVLib::KZVResourceHandler::GetSingleton();
        g_ImpactPoint = {};
    }
    // Closes the bar while the vehicles are still counted, since closing writes out the left
    // column; the globals are reset after that.
    ~KinBar() override
    {
        Close();
        g_nCars = 0;
        g_ImpactPoint = {};
    }

    // The worked collision: 1500 kg along +x towards (1, 1), 1000 kg along +y
    // towards (1, 2); run-outs 10 m at 7 m/s² and 8 m at 6 m/s².
    void TwoCars()
    {
        g_nCars = 2;
        CCar& a = g_Cars[0];
        a.m_strFileName = L"Left";
        a.m_dMass = 1500, a.m_dInertia[2] = 2500, a.m_AxleData.startVel = {10, 0, 0};
        a.SetTargetPos({1, 1, 0}, {}, kTargetIntermediate, 0);
        a.m_KinParams.collValues[0] = 10, a.m_KinParams.collValues[1] = 7;
        CCar& b = g_Cars[1];
        b.m_strFileName = L"Right";
        b.m_dMass = 1000, b.m_dInertia[2] = 1500, b.m_AxleData.startVel = {0, 5, 0};
        b.SetTargetPos({1, 2, 0}, {}, kTargetRest, 0);
        b.m_KinParams.collValues[0] = 8, b.m_KinParams.collValues[1] = 6;
        // no column analysis: box 1373 keeps the collision report
        for (CCar* car : {&a, &b}) car->m_KinParams.collFlags[1] = 0, car->m_KinParams.preImpactMode = 3;
    }

    // Vehicles and profile entries have to be in place before this call, as the bar is filled when
    // it appears. Pending events run before the bar is fetched, so that showing the tool bar has
    // been completed.
    CKinDlgBar& Open()
    {
        frame = new CMainFrame;
        EXPECT_TRUE(frame->Create(false));
        frame->Show();
        view = new wxPanel(frame);
        frame->SetView(view, [] { return 1.0; });
        frame->ShowToolBar(1006, true);
        ui::RunPendingEvents();
        CKinDlgBar* bar = GetKinDlgBar();
        EXPECT_NE(bar, nullptr);
        EXPECT_TRUE(bar->IsShownOnScreen());
        return *bar;
    }
    void Close()
    {
        if (frame) frame->Destroy();
        // Clearing the pointer lets a test close the bar itself and open it again, while the
        // destructor can still call this.
        frame = nullptr;
        ui::RunPendingEvents();
    }
    // Looks the control up in the bar that is open now, so it can't be used before Open or after
    // Close.
    wxWindow* Item(int id) { return GetKinDlgBar()->FindWindow(ui::ToWindowId(id)); }
    wxCheckBox* Box(int id) { return dynamic_cast<wxCheckBox*>(Item(id)); }
    wxString Text(int id) { return dynamic_cast<wxTextCtrl*>(Item(id))->GetValue(); }
    void Enter(int id, const wxString& text)
    {
        // The value is taken over when the field loses the focus; typing alone would not be
        // enough.
        ui::drive::TypeOver(Item(id), text);
        ui::drive::Leave(Item(id));
        ui::RunPendingEvents();
    }
    // The lamp's colour in its centre, drawn as the lamp paints itself.
    wxColour LampColour(CKinDlgBar& bar, int column)
    {
        // The inner block ends the drawing context before the bitmap is converted, as a bitmap
        // should not be read while still selected into one. The white background means that a lamp
        // which draws nothing reads as white.
        wxBitmap bitmap(14, 14, 24);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            bar.DrawLamp(column, dc, wxSize(14, 14));
        }
        const wxImage image = bitmap.ConvertToImage();
        return wxColour(image.GetRed(7, 7), image.GetGreen(7, 7), image.GetBlue(7, 7));
    }

    CMainFrame* frame = nullptr;
    wxPanel* view = nullptr;
};

TEST_F(KinBar, OneVehicleRunsNoCollision)
{
    TwoCars();
    // The second vehicle keeps its data in g_Cars but no longer counts. The copy taken next shows
    // that the bar doesn't write into it.
    g_nCars = 1;
    const CarKinParams right = g_Cars[1].m_KinParams;
    Open();
    auto* left = dynamic_cast<wxComboBox*>(Item(CKinDlgBar::kCarLeft));
    auto* other = dynamic_cast<wxComboBox*>(Item(CKinDlgBar::kCarRight));
    EXPECT_EQ(left->GetSelection(), 0);
    EXPECT_EQ(other->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(Text(CKinDlgBar::kReportLeft).Find("s1, s2"), wxNOT_FOUND);
    EXPECT_TRUE(Text(CKinDlgBar::kReportRight).empty());
    EXPECT_EQ(g_Cars[1].m_KinParams.collValues[2], right.collValues[2]);
    EXPECT_EQ(g_Cars[1].m_KinParams.preImpactMode, right.preImpactMode);
}

// Docked in a frame too short for all its controls, the bar keeps every
// control at the height its toolkit needs and scrolls in its pane; shown
// there, it still refreshes from the vehicles.
TEST_F(KinBar, DockedInAShortFrameKeepsItsControlsWholeAndScrolls)
{
    TwoCars();
    CKinDlgBar& bar = Open();
    // Made small after opening, so that the bar has to cope with a shrinking frame.
    frame->SetSize(1024, 600);
    ui::RunPendingEvents();
    frame->Layout();
    ui::RunPendingEvents();
    auto* pane = dynamic_cast<wxScrolledWindow*>(bar.GetParent());
    ASSERT_NE(pane, nullptr);
    EXPECT_LT(pane->GetClientSize().y, bar.GetSize().y);
    EXPECT_GE(bar.GetSize().y, bar.GetSizer()->GetMinSize().y);
    // A std::function rather than auto, because the lambda calls itself by name to go down through
    // nested panels.
    std::function<void(wxWindow*)> check = [&](wxWindow* w) {
        for (wxWindow* child : w->GetChildren()) {
            if (child->IsShown() && dynamic_cast<wxCheckBox*>(child)) {
                EXPECT_GE(child->GetSize().y, child->GetBestSize().y) << ui::FromWindowId(child->GetId());
            }
            check(child);
        }
    };
    check(&bar);
    EXPECT_EQ(dynamic_cast<wxComboBox*>(Item(CKinDlgBar::kCarRight))->GetSelection(), 1);
}

// Walks the left column through three types. IsShown asks about a control's own state,
// IsShownOnScreen also about its parents; the second is needed where a whole panel is hidden and
// the control itself is not.
TEST_F(KinBar, TypesPanelsAndLamps)
{
    TwoCars();
    CKinDlgBar& bar = Open();
    const int ab = CKinDlgBar::kAccEdit + 4, pre = CKinDlgBar::kPreEdit;

    ui::drive::Select(Item(CKinDlgBar::kTypeLeft), 0);
    ui::RunPendingEvents();
    EXPECT_EQ(bar.AccFlagOf(0, CKinDlgBar::AccPure), 1);
    EXPECT_FALSE(Item(ab)->IsShown());
    EXPECT_TRUE(Item(CKinDlgBar::kAccBox)->IsShown());
    EXPECT_FALSE(Item(pre)->IsShownOnScreen());
    // three of five given make pure acceleration complete
    EXPECT_EQ(LampColour(bar, 0), wxColour(255, 0, 0));
    for (int box : {0, 1, 2}) ui::drive::Click(Item(CKinDlgBar::kAccBox + box));
    ui::RunPendingEvents();
    // Red turns to green with the third checked box.
    EXPECT_EQ(LampColour(bar, 0), wxColour(0, 255, 0));

    ui::drive::Select(Item(CKinDlgBar::kTypeLeft), 1);
    ui::RunPendingEvents();
    EXPECT_EQ(bar.AccFlagOf(0, CKinDlgBar::AccPure), 0);
    EXPECT_TRUE(Item(ab)->IsShown());
    EXPECT_FALSE(Item(CKinDlgBar::kAccBox)->IsShown());
    EXPECT_EQ(g_Cars[0].m_KinParams.preImpactMode, 1);

    ui::drive::Select(Item(CKinDlgBar::kTypeLeft), 3);
    ui::RunPendingEvents();
    EXPECT_FALSE(Item(ab)->IsShownOnScreen());
    EXPECT_FALSE(Item(pre)->IsShownOnScreen());
    // A type without a lamp reports -1 and paints nothing, so the white background shows through.
    EXPECT_EQ(bar.LampState(0), -1);
    EXPECT_EQ(LampColour(bar, 0), *wxWHITE);
}

TEST_F(KinBar, FlagsStartOffAndReadBackZero)
{
    CKinDlgBar& bar = Open();
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(Box(CKinDlgBar::kPreBox + i)->GetValue());
    EXPECT_FALSE(Box(CKinDlgBar::kEesGiven2)->GetValue());
    EXPECT_FALSE(Item(CKinDlgBar::kCarLeft)->IsEnabled()) << "no vehicles";
    // The flags stand at -1 until the first transfer from the controls, which turns an unchecked
    // box into 0. That tells "not read yet" from "not given".
    EXPECT_EQ(bar.PreFlag(0, PreA), -1);
    EXPECT_EQ(bar.EesFlag(1), -1);
    bar.UpdateData(true);
    EXPECT_EQ(bar.PreFlag(0, PreA), 0);
    EXPECT_EQ(bar.EesFlag(1), 0);
}

// Five given values are what the model needs; the lamp is green at exactly five and red at four or
// six. The boxes follow the order on screen, not the order of storage: the deceleration is box 3
// but entry 0 of preFlags, which is why the spoilt flag set below is looked for at box 3.
TEST_F(KinBar, GivenBoxesLampAndLimits)
{
    TwoCars();
    g_Cars[0].m_KinParams.preImpactMode = kKinPreImpact;
    g_Cars[0].m_KinParams.preFlags[0] = 2; // a flag a file spoilt shows off
    CKinDlgBar& bar = Open();
    EXPECT_FALSE(Box(CKinDlgBar::kPreBox + 3)->GetValue());

    // v0, tr, ts, a, tb: five given
    for (int box : {0, 1, 2, 3, 4}) ui::drive::Click(Item(CKinDlgBar::kPreBox + box));
    ui::RunPendingEvents();
    EXPECT_EQ(LampColour(bar, 0), wxColour(0, 255, 0));
    ui::drive::Click(Item(CKinDlgBar::kPreBox + 6)); // and s: six
    ui::RunPendingEvents();

    EXPECT_EQ(LampColour(bar, 0), wxColour(255, 0, 0));
    // Unchecking boxes 4 and 3 takes away tb and a, leaving v0, tr, ts and s.
    ui::drive::Click(Item(CKinDlgBar::kPreBox + 4));
    ui::drive::Click(Item(CKinDlgBar::kPreBox + 3)); // four
    ui::RunPendingEvents();
    EXPECT_EQ(bar.LampState(0), 0);
    EXPECT_EQ(bar.Values().col[0].pre.values[PreA], 0) << "an unchecked value reads 0";

    // limits while given: s to 1000 m, a deceleration kept negative
    Enter(CKinDlgBar::kPreEdit + 6, "1200");
    // The stored value is limited at once, while the field catches up with the next transfer.
    EXPECT_EQ(bar.Values().col[0].pre.values[PreS], 1000);
    bar.UpdateData(false); // four given solve nothing: the bar shows it at the next transfer
    EXPECT_EQ(Text(CKinDlgBar::kPreEdit + 6), "1000.00");
    // With a given again there are five values, so this time the field shows the corrected -7.00
    // without a transfer by hand.
    ui::drive::Click(Item(CKinDlgBar::kPreBox + 3));
    ui::RunPendingEvents();
    Enter(CKinDlgBar::kPreEdit + 3, "7");
    EXPECT_EQ(bar.Values().col[0].pre.values[PreA], -7);
    EXPECT_EQ(Text(CKinDlgBar::kPreEdit + 3), "-7.00");
}

// The two boxes exclude each other: checking the second clears the first, and the edit fields are
// enabled to match.
TEST_F(KinBar, EesGivenOnOneSideOnly)
{
    TwoCars();
    CKinDlgBar& bar = Open();
    ui::drive::Click(Item(CKinDlgBar::kEesGiven1));
    ui::RunPendingEvents();
    EXPECT_EQ(bar.EesFlag(0), 1);
    ui::drive::Click(Item(CKinDlgBar::kEesGiven2));
    ui::RunPendingEvents();
    EXPECT_EQ(bar.EesFlag(1), 1);
    EXPECT_EQ(bar.EesFlag(0), 0);
    EXPECT_FALSE(Box(CKinDlgBar::kEesGiven1)->GetValue());
    EXPECT_TRUE(Item(CKinDlgBar::kEes2)->IsEnabled());
    EXPECT_FALSE(Item(CKinDlgBar::kEes1)->IsEnabled());
}

TEST_F(KinBar, CollisionReportAndVehicleChange)
{
    TwoCars();
    g_Cars[0].m_KinParams.preImpactMode = 1;
    CKinDlgBar& bar = Open();
    // the worked collision: v1 ≈ 11.288 m/s = 40.64 km/h
    EXPECT_EQ(Text(CKinDlgBar::kV1), "40.64");
    // Traced by momentum: the run-outs give √(2·7·10) = 11.832 m/s along (1, 1) and √(2·6·8) =
    // 9.798 m/s along (1, 2). In x, 1500·v1 = 1500·8.367 + 1000·4.382 gives 11.288; in y, 1000·v2
    // = 1500·8.367 + 1000·8.764 gives 21.314.
    EXPECT_NEAR(g_Cars[1].m_KinParams.collValues[2], 21.314, 2e-3);

    // the left column leaves vehicle 0 for vehicle 1: 0 keeps its type and run-out
    Enter(CKinDlgBar::kS1, "12");
    ui::drive::Select(Item(CKinDlgBar::kCarLeft), 1);
    ui::RunPendingEvents();
    EXPECT_EQ(g_Cars[0].m_KinParams.preImpactMode, 1);
    EXPECT_EQ(g_Cars[0].m_KinParams.collValues[0], 12);
    EXPECT_EQ(bar.Values().col[0].vehicle, 1);
    EXPECT_EQ(bar.Values().col[0].type, g_Cars[1].m_KinParams.preImpactMode);
    // The column now shows the run-out of vehicle 1, 8 m; the 12 m typed before went to vehicle 0.
    EXPECT_EQ(Text(CKinDlgBar::kS1), "8.00");
}

TEST_F(KinBar, ReportBoxes)
{
    TwoCars();
    g_Cars[1].m_KinParams.preImpactMode = kKinAccelerationStopping;
    {
        // a screen 700 pixels high: the right column's report goes left as well
        fw::ScopedDeviceMetrics small(fw::DeviceCaps::FromPixels(1024, 700));
        Open();
        EXPECT_TRUE(Text(CKinDlgBar::kReportRight).empty());
        EXPECT_NE(Text(CKinDlgBar::kReportLeft).Find("v0, vr, vl, vb, v1"), wxNOT_FOUND);
        // Closed inside the block, so the small screen applies for as long as this bar exists.
        Close();
    }
    // Written between the two bars, since the second one is to open with it.
    profile.WriteInt(L"KINDLGBAR", L"SHOWMULTIPLE", 1);
    CKinDlgBar& bar = Open();
    const wxString once = Text(CKinDlgBar::kReportLeft);
    EXPECT_NE(once.Find("\r\n---------- 1  Left, 2  Right\r\ns1, s2"), wxNOT_FOUND) << once;
    // Forty more reports are far more than the box may hold. The text must then stay within 16384
    // characters, be nearly that long, and still end with the last line of a report.
    for (int i = 0; i < 40; ++i) bar.UpdateCollisionReport(CKinDlgBar::kReportLeft);
    const wxString many = Text(CKinDlgBar::kReportLeft);
    EXPECT_LE(many.length(), 16384u);
    EXPECT_GT(many.length(), 16000u);
    EXPECT_TRUE(many.EndsWith("k: \t-0.17"));
}

// Reads the profile after the bar is gone. The fallback values differ from the expected ones, so a
// key that was never written can't pass; for BAUTOGETS, where 0 is expected, the fallback is 5.
TEST_F(KinBar, ClosingWritesTheLeftColumn)
{
    TwoCars();
    g_Cars[0].m_KinParams.accStopValues[11] = 33;
    g_Cars[0].m_KinParams.preValues[2] = 21.25;
    Open();
    Close();
    EXPECT_EQ(KZVLib::CKZVWinApp::GetProfileDouble(L"KINACCSTOP", L"VMAX", 0), 33);
    EXPECT_EQ(profile.GetString(L"KINPREIMPACT", L"DSB", L""), L"21.250000");
    EXPECT_EQ(KZVLib::CKZVWinApp::GetProfileDouble(L"KINCOLL", L"DS", 0), 10);
    EXPECT_EQ(profile.GetInt(L"KINCOLL", L"BAUTOGETS", 5), 0);
}

// The plan view's impact tool asks the impact windows' link after a move.
TEST_F(KinBar, MovedImpactPointRecomputesTheCollision)
{
    TwoCars();
    Open();
    InstallImpactWindows(frame);
    // With the impact point at the origin both rotation rates read 0.00; moved to (0, 1), they
    // must not.
    EXPECT_NE(Text(CKinDlgBar::kReportLeft).Find("Omega1', Omega2': \t0.00 \t0.00"), wxNOT_FOUND);
    g_ImpactPoint = {0, 1, 0};
    PlanViewLinkSlot<PlanViewImpactLink>::Get().UpdateCollisionReport(PlanViewImpactLink::kCollisionReportBox);
    EXPECT_EQ(Text(CKinDlgBar::kReportLeft).Find("Omega1', Omega2': \t0.00 \t0.00"), wxNOT_FOUND);
    // Taken away before the destructor closes the frame the windows were installed for.
    RemoveImpactWindows();
}

} // namespace

namespace {

// The draw handler holds the current tool, and the bar follows it when idle. Changing the action
// directly plays the part of the plan view: at 18 the drag button is pressed, at 28 the impact
// tool is checked.
TEST_F(KinBar, ToolsFollowThePlanView)
{
    TwoCars();
    CKinDlgBar& bar = Open();
    ui::drive::Click(Item(CKinDlgBar::kImpactTool));
    EXPECT_EQ(g_DrawHandler.GetCurrDrawAction(), 28);
    g_DrawHandler.SetCurrDrawAction(18);
    bar.OnIdleUpdate();
    EXPECT_FALSE(Box(CKinDlgBar::kImpactTool)->GetValue()) << "the impact tool is no longer current";
    EXPECT_EQ(dynamic_cast<COwnerDrawButton*>(Item(CKinDlgBar::kDragButton))->IsPressed(), 1);
    g_DrawHandler.SetCurrDrawAction(28);
    bar.OnIdleUpdate();
    EXPECT_TRUE(Box(CKinDlgBar::kImpactTool)->GetValue());
    EXPECT_EQ(dynamic_cast<COwnerDrawButton*>(Item(CKinDlgBar::kDragButton))->IsPressed(), 0);
    // The draw handler is global and the fixture doesn't reset it, so the test does.
    g_DrawHandler.SetCurrDrawAction(0);
}

} // namespace

namespace {

// The bar's stopping model has no guard for s = 0: with ts = 0.2 s,
// v0 = 50 km/h and a = 7.5 m/s² it needs 3061.86 m/s².
TEST_F(KinBar, StoppingModelWithoutTheZeroDistanceGuard)
{
    TwoCars();
    g_Cars[0].m_KinParams.preImpactMode = kKinPreImpact;
    CarKinParams& k = g_Cars[0].m_KinParams;
    k.preValues[0] = -7.5, k.preValues[1] = 0, k.preValues[6] = 1, k.preValues[7] = 0.2, k.preValues[8] = 50 / 3.6;
    // Five flags, the number the model needs; s counts as given although its value is 0.
    for (int flag : {0, 1, 6, 7, 8}) k.preFlags[flag] = 1; // a, s, tr, ts, v0 given
    CKinDlgBar& bar = Open();
    // With v0 = 13.889 m/s and tr = 1 s, setting the stopping distance to 0 leads to 0.01·a² −
    // 30.556·a − 192.9 = 0, where 0.01 is ts²/4 and 30.556 is v0·(2·tr + ts). The positive root is
    // (30.556 + 30.682) / 0.02, about 3061.86.
    EXPECT_NEAR(bar.CalcStopKinematics(0).av, 3061.86, 0.01);
}

} // namespace
