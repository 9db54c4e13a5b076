/*
 * Drives the speed limits window by simulated typing and checks what reaches the phase, the
 * message service and the window itself. The fixture installs an opener, the tests open the window
 * through it, and the window is found again in the global g_hwndVMinMaxDlg. Phases hold metres per
 * second while the edits show the unit set by g_Mps2Vel, here km/h, so 10 m/s reads 36.00.
 */
#include "program/windows/vehicledata/VMinMaxDlg.h"

#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "program/model/manoeuvres/NewSeq50.h"
#include "program/model/manoeuvres/SeqHelper.h"
#include "program/windows/manoeuvres/ManoeuvreWindows.h"
#include "tests/program/app/AppTestSupport.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

namespace {

class VMinMaxDlgTest : public AppTest {
protected:
    VMinMaxDlgTest()
        : frame(new wxFrame(nullptr, wxID_ANY, "plan view")), editor(new wxFrame(nullptr, wxID_ANY, "editor"))
    {
        // The factors are inverses and have to be set together. With 3.6, 20 m/s shows as 72.00,
        // and 50 typed is stored as 50 / 3.6 = 13.8889.
        g_Mps2Vel = 3.6;
        g_Vel2Mps = 1 / 3.6;
        editor->SetSize(100, 100, 300, 400);
        for (CNewSeq50* p : {&phase, &other}) p->type = SeqType::SpeedLimits;
        phase.SetVMin(10.0);
        phase.SetVMax(20.0);
        other.SetVMin(5.0);
        other.SetVMax(7.5);
        InstallSpeedLimitsDlg(frame);
    }
    ~VMinMaxDlgTest() override
    {
        // The opener and the phase slot are global and outlive the fixture, so both are cleared
        // before phase and other are destroyed; the slot would otherwise keep a dangling pointer.
        ThePhaseDialogOpeners().speedLimits = nullptr;
        g_SeqHelper.phase[kSeqDlgSpeedLimits] = nullptr;
        if (g_hwndVMinMaxDlg) g_hwndVMinMaxDlg->Destroy();
        editor->Destroy();
        frame->Destroy();
        wxYield();
    }
    CVMinMaxDlg* Open(CNewSeq50& p)
    {
        ThePhaseDialogOpeners().speedLimits(editor, 0, &p);
        return g_hwndVMinMaxDlg;
    }
    static wxTextCtrl* Edit(wxWindow* dlg, int id) { return ui::FindControlAs<wxTextCtrl>(dlg, id); }
    static std::wstring Text(wxWindow* dlg, int id) { return Edit(dlg, id)->GetValue().ToStdWstring(); }
    static void Enter(wxWindow* dlg, int id, const char* text)
    {
        ui::drive::TypeOver(Edit(dlg, id), text);
        ui::drive::Leave(Edit(dlg, id));
    }

    wxFrame* frame;
    wxFrame* editor;
    CNewSeq50 phase, other;
};

TEST_F(VMinMaxDlgTest, ShowsAndStoresTheLimitsInTheVelocityUnit)
{
    CVMinMaxDlg* dlg = Open(phase);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->IsShown());
    // Beside the sequence editor, level with its top.
    EXPECT_EQ(dlg->GetPosition(), wxPoint(400, 100));
    EXPECT_EQ(Text(dlg, 141), L"36.00");
    EXPECT_EQ(Text(dlg, 142), L"72.00");
    EXPECT_EQ(ui::FindControl(dlg, 1016)->GetLabel(), "[km/h]");

    Enter(dlg, 141, "50");
    EXPECT_NEAR(phase.GetVMin(), 13.8889, 1e-4);

    // 500 m/s at most: 1800 km/h.
    Enter(dlg, 142, "2000");
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, L"Please enter a value between 0.00 and 1800.00.");
    EXPECT_EQ(Text(dlg, 142), L"1800.00");
    EXPECT_DOUBLE_EQ(phase.GetVMax(), 500.0);

    // An emptied field gets the value it had when it took the focus.
    dlg->OnCommand(ui::EN_SETFOCUS, 141, Edit(dlg, 141));
    Enter(dlg, 141, "");
    EXPECT_EQ(Text(dlg, 141), L"50.00");
    EXPECT_NEAR(phase.GetVMin(), 13.8889, 1e-4);
}

TEST_F(VMinMaxDlgTest, RefreshForAnotherPhaseKeepsThePlaceAndClosingHides)
{
    CVMinMaxDlg* dlg = Open(phase);
    dlg->Move(321, 123);
    // Read back instead of taken as (321, 123), since a window manager may adjust the move.
    const wxPoint at = dlg->GetPosition();
    EXPECT_EQ(Open(other), dlg);
    EXPECT_EQ(Text(dlg, 141), L"18.00");
    EXPECT_EQ(Text(dlg, 142), L"27.00");
    EXPECT_EQ(dlg->GetPosition(), at);

    // Set to 0 first, so that the 1 seen afterwards must come from the close.
    g_bDlgInputValid = 0;
    EXPECT_TRUE(dlg->Close());
    EXPECT_FALSE(dlg->IsShown());
    EXPECT_EQ(g_bDlgInputValid, 1);
    EXPECT_EQ(g_hwndVMinMaxDlg, dlg) << "closing only hides the window";
}

// A freed phase reaches the window as null: typing changes nothing.
TEST_F(VMinMaxDlgTest, WithoutAPhaseNothingIsWritten)
{
    CVMinMaxDlg* dlg = Open(phase);
    g_SeqHelper.phase[kSeqDlgSpeedLimits] = nullptr;
    Enter(dlg, 141, "70");
    // 5000 is above the 1800 limit, yet without a phase no range message appears either.
    Enter(dlg, 142, "5000");
    EXPECT_EQ(phase.GetVMin(), 10.0);
    EXPECT_EQ(phase.GetVMax(), 20.0);
    EXPECT_TRUE(messages.service.shown.empty());
}

} // namespace
