/*
 * Drives the backward path dialog through its real controls and checks what it shows, what it
 * holds in its working record and what reaches the car's own record. The fixture places one car at
 * x = -50 and installs the impact windows on a frame; each test then opens the dialog through the
 * plan view's window link. Cars, targets and unit settings are global, so a test has to set them
 * before Open, and the destructor puts the shared unit and pick state back.
 */
#include "program/windows/collision/KinPathBackwardsDlg.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/fw/CodePage.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/UiApp.h"
#include "program/app/ColvexApp.h"
#include "program/app/ToolWindows.h"
#include "program/windows/collision/ImpactWindows.h"
#include "program/core/ProgramState.h"
#include "program/windows/frame/ui/OwnerDrawButton.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/ViewWindowLinks.h"
#include "tests/program/model/collision/CollisionTestSupport.h"
#include "tests/program/model/collision/OptimizerHosts.h"

#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <cmath>

namespace {

using Params = CKinPathBackwardsParams;
using Dlg = CKinPathBackwardsDlg;

class PathDialog : public collision_test::ImpactTest {
protected:
    PathDialog() : frame(new wxFrame(nullptr, wxID_ANY, "frame"))
    {
        ReadUnitSettings(&m_app);
        PlaceCar(0, -50.0, 0.0, 0.0, 0.0);
        // The new-simulation command runs first and its trace is then dropped from the host's
        // list, so that a test starts with an empty command record.
        host.SendCommand(kCmdPlanViewNewSim);
        host.commands.clear();
        InstallImpactWindows(frame);
    }
    ~PathDialog() override
    {
        // Handlers are registered with the fixture as owner, so one call drops whatever a test
        // added. It does no harm in tests that registered nothing.
        ui::CommandRouter::Instance().Remove(this);
        RemoveImpactWindows();
        frame->Destroy();
        ui::RunPendingEvents();
        // The profile value is reset before the settings are read again; the other way round, the
        // g display chosen by one test would stay in force in the app object.
        m_profile.WriteInt(L"PARAMETERS", L"UNITWAY", 0);
        ReadUnitSettings(&m_app);
        g_nMBPickState = 0;
    }

    // Creates the dialog through the view's window link, as the program does, and hands back the
    // global pointer the dialog is known by. Returns null when creation fails. The caller stores
    // the result in dlg, which Edit, Text and Click depend on.
    Dlg* Open()
    {
        ViewWindowLink& link = GetViewWindow(ViewWindowKind::KinPathBackwards);
        if (!link.Create(view)) return nullptr;
        link.Show(true);
        return g_pKinPathBackwardsDlg;
    }

    wxTextCtrl* Edit(int id) const { return ui::FindControlAs<wxTextCtrl>(dlg, id); }
    std::wstring Text(int id) const { return Edit(id)->GetValue().ToStdWstring(); }
    void Enter(int id, const char* text)
    {
        ui::drive::TypeOver(Edit(id), text);
        ui::drive::Leave(Edit(id));
    }
    void Click(int id) { ui::drive::Click(ui::FindControl(dlg, id)); }

    wxFrame* frame;
    CColvexView view;
    optimizer_test::RunLoopHost host;
    Dlg* dlg = nullptr;
};

TEST_F(PathDialog, OpensOnceRegisteredAndClosesOnEscape)
{
    dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(GetViewWindow(ViewWindowKind::KinPathBackwards).Exists());
    // A second opening must give the existing dialog, not another one.
    EXPECT_EQ(Open(), dlg);
    EXPECT_EQ(ToolWindows().Get(ToolSlot::BackwardPathDlg)->NativeWindow(), static_cast<wxWindow*>(dlg));
    EXPECT_EQ(dlg->GetTitle().ToStdWstring(), m_app.AppMyLoadString(41800, 0));
    // 36 number edits, of which the two start results are highlighted.
    EXPECT_EQ(ui::FindControlAs<KZVLib::CKZVNumEdit>(dlg, 1702)->m_bBackAlways, 1);
    EXPECT_EQ(ui::FindControlAs<KZVLib::CKZVNumEdit>(dlg, 2707)->m_bBackAlways, 1);
    EXPECT_EQ(ui::FindControlAs<KZVLib::CKZVNumEdit>(dlg, 1651)->m_bBackAlways, 0);
    for (int id : {1662, 1457, 1463, 1452, 1456, 1458, 1462}) {
        ASSERT_NE(dlg->Button(id), nullptr) << id;
        EXPECT_TRUE(dlg->Button(id)->HasBitmap()) << id;
    }
    // takeCarPos on by default: positions not editable; no intermediate row shown.
    EXPECT_TRUE(ui::FindControlAs<wxCheckBox>(dlg, Dlg::kTakeCarPos)->GetValue());
    EXPECT_FALSE(Edit(1651)->IsEnabled());
    EXPECT_FALSE(Edit(1344)->IsShown());
    EXPECT_TRUE(Edit(1655)->IsShown());
    EXPECT_TRUE(Edit(1677)->IsShown());

    // The key goes to an edit field, so this also covers Escape being passed on from a child
    // control. The pending events have to run before the global pointer and the tool slot are
    // checked.
    ui::drive::PressKey(Edit(1672), WXK_ESCAPE);
    ui::RunPendingEvents();
    EXPECT_EQ(g_pKinPathBackwardsDlg, nullptr);
    EXPECT_FALSE(ToolWindows().Has(ToolSlot::BackwardPathDlg));
}

TEST_F(PathDialog, CalculatesAndShowsDecelerationInG)
{
    m_profile.WriteInt(L"PARAMETERS", L"UNITWAY", 1);
    ReadUnitSettings(&m_app);
    // The factor is 1 / 9.81, so one g stands for 9.81 m/s². The tests below convert with the same
    // number.
    ASSERT_DOUBLE_EQ(m_app.GetMpss2G(), 0.1019367991845056);
    optimizer_test::SetRestTarget(0, 0.0, 0.0, 0.0);
    dlg = Open();
    ASSERT_NE(dlg, nullptr);
    Click(Dlg::kCalculate);
    const Params& p = g_Cars[0].m_KinBackwards;
    // Row 6 is the start of the path, and interval 5 is the one that leads away from it. A speed
    // above zero shows that the calculation ran before its deceleration text is compared.
    ASSERT_GT(p.rows[6].speed, 0.0);
    EXPECT_EQ(Text(1695), fw::FromUtf8(KZVLib::FormatC("%.2f", p.decel[5] * 0.1019367991845056)));

    // A deceleration of exactly 1 g shows as 1.00 and reads back in m/s².
    GetViewWindow(ViewWindowKind::KinPathBackwards).Destroy();
    ui::RunPendingEvents();
    // Written while no dialog is open, so the value must come in through the next opening. 9.81
    // m/s² · 0.1019 gives the text 1.00, and reading that text back must return 9.81.
    g_Cars[0].m_KinBackwards.decel[2] = 1.0 / 0.1019367991845056;
    dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(Text(1656), L"1.00");
    ASSERT_TRUE(dlg->UpdateData(true));
    EXPECT_NEAR(dlg->WorkingRecord().decel[2], 1.0 / 0.1019367991845056, 1e-12);
}

TEST_F(PathDialog, RemovingAnIntermediatePositionCompactsAndRefills)
{
    optimizer_test::SetRestTarget(0, 0.0, 0.0, 0.0);
    // Puts the three intermediate targets at x = -40, -30 and -20. Target k appears in row 5 - k,
    // because the rows count down from the start in row 6.
    for (int k = 0; k < 3; ++k)
        g_Cars[0].SetTargetPos({-40.0 + 10 * k, 0.0, 0.0}, {0.0, 0.0, 0.0}, kTargetIntermediate, k);
    dlg = Open();
    ASSERT_NE(dlg, nullptr);
    Click(Dlg::kCalculate);
    EXPECT_EQ(dlg->WorkingRecord().rows[3].active, 1);
    EXPECT_TRUE(Edit(1652)->IsShown());

    // Position 2's remove button.
    Click(1461);
    // The target at -30 is gone: the one at -20 moves from index 2 to index 1, and index 2 becomes
    // invalid, so no gap is left in the list.
    EXPECT_EQ(g_Cars[0].m_Targets[1].bValid, 1);
    EXPECT_EQ(g_Cars[0].m_Targets[1].Pos.x, -20.0);
    EXPECT_EQ(g_Cars[0].m_Targets[2].bValid, 0);
    const Params& p = dlg->WorkingRecord();
    EXPECT_EQ(p.rows[5].x, -40.0);
    EXPECT_EQ(p.rows[4].x, -20.0);
    EXPECT_EQ(p.rows[3].active, 0);
    EXPECT_FALSE(Edit(1652)->IsShown());
    // The car's own record must follow as well, not just the dialog's working copy.
    EXPECT_EQ(g_Cars[0].m_KinBackwards.rows[4].x, -20.0);
}

TEST_F(PathDialog, PickButtonFollowsThePlanViewMode)
{
    // The plan view's rest-position mode as the frame's command toggles it.
    ui::CommandRouter::Instance().Add(
        32832, [](int) { g_nMBPickState = g_nMBPickState == 1 ? 0 : 1; }, this);
    dlg = Open();
    ASSERT_NE(dlg, nullptr);
    Click(Dlg::kPickRest);
    EXPECT_EQ(g_nMBPickState, 1);
    EXPECT_EQ(dlg->Button(Dlg::kPickRest)->IsPressed(), 1);
    EXPECT_EQ(dlg->Button(Dlg::kPickStart)->IsPressed(), 0);
    Click(Dlg::kPickRest);
    EXPECT_EQ(g_nMBPickState, 0);
    EXPECT_EQ(dlg->Button(Dlg::kPickRest)->IsPressed(), 0);
    // Position 3 is mode 5.
    g_nMBPickState = 5;
    // The mode was changed directly here, not by a click, so the buttons have to be told to follow
    // it.
    dlg->UpdatePickButtons();
    EXPECT_EQ(dlg->Button(1454)->IsPressed(), 1);
    EXPECT_EQ(dlg->Button(1453)->IsPressed(), 0);
}

TEST_F(PathDialog, BrakingOutOfRangeStopsReadingThere)
{
    // Earlier messages are dropped so that the count of one below belongs to this calculation
    // alone.
    m_messages.service.shown.clear();
    optimizer_test::SetRestTarget(0, 0.0, 0.0, 0.0);
    dlg = Open();
    ASSERT_NE(dlg, nullptr);
    // Friction of the last interval typed first, then a braking degree of 120 %.
    ui::drive::TypeOver(Edit(1677), "0.5");
    ui::drive::TypeOver(Edit(1683), "120");
    Click(Dlg::kCalculate);
    ASSERT_EQ(m_messages.service.shown.size(), 1u);
    EXPECT_EQ(dlg->WorkingRecord().mue[5], 0.5);
    // The refused 120 % leaves the factor at its old value 1.0, while the friction, read before
    // it, is already taken.
    EXPECT_EQ(dlg->WorkingRecord().brakeFactor[5], 1.0);
    // The calculation went on with the fields read before.
    const double v6 = std::sqrt(2 * 0.5 * 9.81 * 0.99 * 50);
    EXPECT_NEAR(g_Cars[0].m_KinBackwards.rows[6].speed, v6, 1e-9);
}

} // namespace
