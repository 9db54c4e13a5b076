#include "program/windows/collision/OptimizerFrame.h"

#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/fw/Profile.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/UiApp.h"
#include "program/app/ColvexApp.h"
#include "program/app/ToolWindows.h"
#include "program/windows/app/FzCombo.h"
#include "program/windows/app/TTCheckListBox.h"
#include "program/model/collision/Optimizer.h"
#include "program/windows/collision/ImpactWindows.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/ViewWindowLinks.h"
#include "program/model/vehicle/SimHelpers.h"
#include "tests/program/model/collision/CollisionTestSupport.h"
#include "tests/program/model/collision/OptimizerHosts.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/bookctrl.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

class OptimizerWindow : public collision_test::ImpactTest {
protected:
    OptimizerWindow() : frame(new wxFrame(nullptr, wxID_ANY, "frame"))
    {
        ReadUnitSettings(&m_app);
        PlaceCar(0, 0, 0, 0, 0);
        PlaceCar(1, 5, 0, 0, 0);
        g_Optimizer.ResetSettings();
        g_Optimizer.ClearResults();
        InstallImpactWindows(frame);
    }
    ~OptimizerWindow() override
    {
        RemoveImpactWindows();
        frame->Destroy();
        ui::RunPendingEvents();
        m_profile.WriteInt(L"PARAMETERS", L"UNITV", 0);
        ReadUnitSettings(&m_app);
        g_Optimizer.ClearResults();
    }
    COptimizerFrame* Open()
    {
        GetViewWindow(ViewWindowKind::Optimizer).Create(view);
        return OpenOptimizerFrame();
    }
    wxTextCtrl* Edit(wxWindow* page, int id) { return ui::FindControlAs<wxTextCtrl>(page, id); }

    wxFrame* frame;
    CColvexView view;
};

TEST_F(OptimizerWindow, OpensRegisteredAndPlacesItselfAtTheViewsRightEdge)
{
    COptimizerFrame* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(g_pOptimizerFrame, f);
    EXPECT_TRUE(GetViewWindow(ViewWindowKind::Optimizer).Exists());
    EXPECT_EQ(ToolWindows().Get(ToolSlot::OptimizerFrame)->NativeWindow(), static_cast<wxWindow*>(f));

    // "0 0" lies outside a view at (100, 50)-(1100, 850).
    f->SetSize(300, 400);
    f->PlaceOver(wxRect(100, 50, 1000, 800));
    EXPECT_EQ(f->GetPosition(), wxPoint(800, 250));
    m_profile.WriteString(L"PARAMETERS", L"OPTIMDLG", L"120 70");
    f->PlaceOver(wxRect(100, 50, 1000, 800));
    EXPECT_EQ(f->GetPosition(), wxPoint(120, 70));
    m_profile.WriteString(L"PARAMETERS", L"OPTIMDLG", L"junk");
    f->PlaceOver(wxRect(0, 0, 1000, 800));
    EXPECT_EQ(f->GetPosition(), wxPoint(0, 0));

    // Progress texts through the pointer the searches use.
    g_pOptimizerFrame->ShowProgress(0.2, 0.1, 5);
    EXPECT_EQ(ui::FindControl(f, 1117)->GetLabel().ToStdWstring(), L"20.0 (10.0) %, \r\n5");

    f->Move(33, 44);
    GetViewWindow(ViewWindowKind::Optimizer).Destroy();
    ui::RunPendingEvents();
    EXPECT_EQ(OpenOptimizerFrame(), nullptr);
    EXPECT_NE(g_pOptimizerFrame, f);
    EXPECT_EQ(m_profile.GetString(L"PARAMETERS", L"OPTIMDLG", L""), L"33 44");
    EXPECT_FALSE(ToolWindows().Has(ToolSlot::OptimizerFrame));
}

TEST_F(OptimizerWindow, PagesCarryTheSettingsBothWays)
{
    COptimizerFrame* f = Open();
    ASSERT_NE(f, nullptr);
    COptimizerSheet& sheet = *f->GetSheet();
    // 1649 only for the random method.
    auto* method = ui::FindControlAs<wxChoice>(sheet.m_pGeneral, 1116);
    ui::drive::Select(method, 1);
    EXPECT_FALSE(ui::FindControl(sheet.m_pGeneral, 1649)->IsEnabled());
    ui::drive::Select(method, 2);
    EXPECT_TRUE(ui::FindControl(sheet.m_pGeneral, 1649)->IsEnabled());
    EXPECT_EQ(sheet.m_pGeneral->m_pOptions->GetCount(), 8u);

    // Rest weights typed, then the EES entry chosen.
    COptimizerPageSettings* s = sheet.m_pSettings;
    g_Optimizer.m_dEESWeight[0] = 0.3;
    ui::drive::TypeOver(Edit(s, 1112), "250");
    ui::drive::TypeOver(Edit(s, 1113), "40");
    ui::drive::Select(ui::FindControl(s, 1205), 6);
    EXPECT_DOUBLE_EQ(g_Optimizer.m_dRestDistWeight[0], 2.5);
    EXPECT_DOUBLE_EQ(g_Optimizer.m_dRestAngleWeight[0], 0.4);
    EXPECT_EQ(Edit(s, 1112)->GetValue(), L"30");
    EXPECT_FALSE(ui::FindControl(s, 1113)->IsShown());

    // vmax typed in mph goes to the vehicle shown before the change.
    m_profile.WriteInt(L"PARAMETERS", L"UNITV", 1);
    ReadUnitSettings(&m_app);
    ui::drive::TypeOver(Edit(s, 3405), "200");
    ui::drive::Select(ui::FindControl(s, 1115), 1);
    ASSERT_EQ(g_Mps2Vel, 2.236997452308457);
    EXPECT_NEAR(g_Optimizer.m_dVMax[0], 200 / 0.2777777777777778 / 2.236997452308457, 1e-9);
    EXPECT_NEAR(g_Optimizer.m_dVMax[0], 321.87, 0.01);
    EXPECT_EQ(sheet.m_nCar, 1);

    // Deleting a position asks string 210; No clears nothing.
    g_Cars[1].SetTargetPos({1, 1, 0}, {0, 0, 0}, kTargetRest, 0);
    ui::drive::Select(ui::FindControl(s, 1205), 0);
    m_messages.service.answers = {fw::IDNO};
    ui::drive::Click(ui::FindControl(s, 1063));
    EXPECT_EQ(g_Cars[1].m_RestTarget.bValid, 1);
    m_messages.service.answers = {fw::IDYES};
    ui::drive::Click(ui::FindControl(s, 1063));
    EXPECT_EQ(g_Cars[1].m_RestTarget.bValid, 0);

    // The protocol page rebuilds its text; delete asks nothing.
    COptParamSet set;
    g_Optimizer.AddResult(set, 0.05);
    sheet.m_pProt->OnSetActive();
    EXPECT_FALSE(Edit(sheet.m_pProt, 1373)->GetValue().empty());
    const size_t questions = m_messages.service.shown.size();
    ui::drive::Click(ui::FindControl(sheet.m_pProt, 1063));
    EXPECT_EQ(g_Optimizer.GetResultCount(), 0);
    EXPECT_TRUE(Edit(sheet.m_pProt, 1373)->GetValue().empty());
    EXPECT_EQ(m_messages.service.shown.size(), questions);
}

TEST_F(OptimizerWindow, RunStartedAndStoppedFromTheWindow)
{
    // The fake host's run moves each vehicle by a tenth of its speed; the
    // rest targets are met at 50 and 40 km/h.
    PlaceCar(0, 0.0, 0.0, 0.0, 30 / 3.6);
    PlaceCar(1, 0.0, 10.0, 1.5707963267948966, 30 / 3.6);
    optimizer_test::SetRestTarget(0, 5, 0, 0);
    optimizer_test::SetRestTarget(1, 0, 14, 1.5707963267948966);
    optimizer_test::FakeHost host;
    // The user's stop request (Esc) comes during the fifth trial.
    host.onRun = [](int run) {
        if (run == 5) g_bUserAbort = 1;
    };
    COptimizerFrame* f = Open();
    ASSERT_NE(f, nullptr);
    auto* method = ui::FindControlAs<wxChoice>(f->GetSheet()->m_pGeneral, 1116);
    ui::drive::Select(method, 1);
    ui::drive::Click(ui::FindControl(f->GetSheet()->m_pGeneral, 1111));
    EXPECT_EQ(g_Optimizer.m_nEvaluations, 5) << "the run ends after the current trial";
    double best = 1e30;
    for (const COptResult* r = g_Optimizer.g_OptResults; r; r = r->pNext) best = std::min(best, r->dError);
    EXPECT_LT(best, 1e30) << "the trials' results are kept";
    EXPECT_FALSE(ui::FindControl(f, 1117)->GetLabel().empty());
    EXPECT_EQ(OpenOptimizerFrame(), f) << "the window stays open";
    g_bUserAbort = 0;
}

TEST_F(OptimizerWindow, FitsItsSheetAndGivesTheFocusBackOnActivation)
{
    COptimizerFrame* f = Open();
    ASSERT_NE(f, nullptr);
    COptimizerSheet& sheet = *f->GetSheet();
    EXPECT_EQ(f->GetClientSize(), sheet.GetSize());
    // A long text on the run button widens the sheet so that the close button still fits.
    wxWindow* run = ui::FindControl(sheet.m_pGeneral, 1111);
    wxWindow* close = ui::FindControl(sheet.m_pGeneral, 2);
    const int narrow = sheet.GetSize().x;
    run->SetLabel(wxString(L'W', 60));
    sheet.WidenForButtons();
    f->FitToSheet();
    EXPECT_GT(sheet.GetSize().x, narrow);
    EXPECT_EQ(f->GetClientSize(), sheet.GetSize());
    f->Show();
    ui::RunPendingEvents();
    sheet.m_pGeneral->Layout();
    EXPECT_LE(close->GetRect().GetRight(), sheet.m_pGeneral->GetClientSize().x);

    // Activation reaches the sheet after the frame's own handling (the
    // display may activate the shown frame as well).
    const int activations = sheet.m_nActivations;
    wxActivateEvent on(wxEVT_ACTIVATE, true, f->GetId());
    f->ProcessWindowEvent(on);
    EXPECT_EQ(sheet.m_nActivations, activations);
    ui::RunPendingEvents();
    EXPECT_GT(sheet.m_nActivations, activations);

    // The control of the sheet that had the focus gets it back; a window
    // outside the sheet is not remembered.
    wxWindow* options = sheet.m_pGeneral->m_pOptions;
    sheet.RememberFocus(options);
    sheet.RememberFocus(frame);
    EXPECT_EQ(sheet.FocusOnActivation(), options);
    // On another page it is hidden: the first control of the page in front takes the focus.
    sheet.GetBookCtrl()->SetSelection(1);
    ui::RunPendingEvents();
    EXPECT_EQ(sheet.FocusOnActivation(), ui::FindControl(sheet.m_pSettings, 1115));
}

} // namespace
