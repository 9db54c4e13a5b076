#include "program/windows/kinematics/AvoidanceKineticDlg.h"

#include "tests/program/app/AppTestSupport.h"
#include "platform/fw/EventPump.h"
#include "platform/ui/UiApp.h"
#include "program/app/ToolWindows.h"
#include "program/windows/app/TTCheckListBox.h"
#include "program/model/collision/OptimizerHost.h"
#include "program/core/AutomationLinks.h"
#include "program/core/ProgramState.h"
#include "program/windows/planview/ViewWindowLinks.h"
#include "program/model/vehicle/ForwardRun.h"
#include "program/model/vehicle/SimHelpers.h"

#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

namespace {

// Collides while vehicle 0 starts above 30.5 km/h (mode 0) or always (mode 1).
class Host : public OptimizerHost {
public:
    Host() { SetOptimizerHost(this); }
    ~Host() override { SetOptimizerHost(nullptr); }
    void SendCommand(int id) override
    {
        // Other commands are ignored, so runs counts forward runs alone.
        if (id != kCmdRunForward) return;
        ++runs;
        const auto& v = g_Cars[0].m_AxleData.startVel;
        g_bCollisionFound = always || std::hypot(v.x, v.y) > 30.5 / 3.6;
        // An escapeAt of 0 turns this off. Otherwise the key (27 is Escape) is queued during that
        // run, so the run itself still completes.
        if (escapeAt && runs == escapeAt) pump->queue.push_back({fw::PendingEvent::KeyDown, 27});
    }
    int runs = 0, escapeAt = 0;
    bool always = false;
    fw::ScriptedEventPump* pump = nullptr;
};

class KineticAvoidanceDlg : public AppTest {
protected:
    KineticAvoidanceDlg()
    {
        m_vel = g_Mps2Vel;
        g_Mps2Vel = 3.6;
        g_nCars = 2;
        g_Cars[0].m_strName = L"Car";
        g_Cars[0].m_AxleData.startVel = {50 / 3.6, 0, 0};
        g_Cars[1].m_strName = L"Truck";
        // Starts inactive so that the tests can see its list entry unchecked and its state
        // unchanged after a search.
        g_Cars[1].Deactivate();
        SetHasMainWindow(true);
        fw::SetEventPump(&pump);
        host.pump = &pump;
        InstallKineticAvoidanceLink();
    }
    // Pending events run while pump and host are still in place, so windows closing late find
    // both. The abort flag is cleared because Escape may have set it, and it is global.
    ~KineticAvoidanceDlg() override
    {
        RemoveKineticAvoidanceLink();
        ui::RunPendingEvents();
        fw::SetEventPump(nullptr);
        g_bUserAbort = 0;
        g_nCars = 0;
        g_Mps2Vel = m_vel;
    }
    // The dialog is modeless and lives on the heap, since it goes away later through the event
    // queue and not at the end of the test.
    GUI::CAvoidanceKineticDlg& Open()
    {
        auto* d = new GUI::CAvoidanceKineticDlg(nullptr);
        d->InitDialog();
        d->Show();
        return *d;
    }
    static wxString Speed(GUI::CAvoidanceKineticDlg& d)
    {
        return dynamic_cast<wxTextCtrl*>(d.FindWindow(ui::ToWindowId(GUI::CAvoidanceKineticDlg::IDC_SPEED)))
            ->GetValue();
    }
    static wxString Result(GUI::CAvoidanceKineticDlg& d)
    {
        return dynamic_cast<wxStaticText*>(d.FindWindow(ui::ToWindowId(GUI::CAvoidanceKineticDlg::IDC_RESULT)))
            ->GetLabel();
    }

    fw::ScriptedEventPump pump;
    Host host;
    double m_vel = 0;
};

TEST_F(KineticAvoidanceDlg, OpensFilledAndAnswersItsLinkAndSlot)
{
    GUI::CAvoidanceKineticDlg& d = Open();
    // The open dialog can be reached in three ways: global pointer, view window link and tool
    // window slot.
    EXPECT_EQ(g_pAvoidanceKineticDlg, &d);
    EXPECT_TRUE(GetViewWindow(ViewWindowKind::KineticAvoidance).Exists());
    EXPECT_EQ(ToolWindows().Get(ToolSlot::KineticAvoidanceDlg) != nullptr, true);
    EXPECT_EQ(Speed(d), "50.0");
    auto* list = dynamic_cast<CTTCheckListBox*>(d.FindWindow(ui::ToWindowId(GUI::CAvoidanceKineticDlg::IDC_LIST)));
    ASSERT_EQ(list->GetCount(), 2u); // no multibody entry without bodies
    EXPECT_EQ(list->GetString(0), " 1  Car");
    EXPECT_TRUE(list->IsChecked(0));
    EXPECT_FALSE(list->IsChecked(1));

    GetViewWindow(ViewWindowKind::KineticAvoidance).CloseRequest();
    ui::RunPendingEvents();
    EXPECT_EQ(g_pAvoidanceKineticDlg, nullptr);
    EXPECT_FALSE(GetViewWindow(ViewWindowKind::KineticAvoidance).Exists());
}

TEST_F(KineticAvoidanceDlg, ReduceSpeedShowsTheSpeedFound)
{
    GUI::CAvoidanceKineticDlg& d = Open();
    d.OnCalculate();
    EXPECT_EQ(Speed(d), "30.0");
    // From 50 down to 30 km/h in steps of 1 makes 20 steps and 21 runs. The limit of 30.5 lies
    // between two steps, so rounding can't shift the result.
    EXPECT_EQ(host.runs, 21);
    EXPECT_FALSE(g_Cars[1].IsActive());
}

TEST_F(KineticAvoidanceDlg, HarderBrakingEndsAtTheLastStep)
{
    host.always = true;
    GUI::CAvoidanceKineticDlg& d = Open();
    dynamic_cast<wxRadioButton*>(d.FindWindow(ui::ToWindowId(GUI::CAvoidanceKineticDlg::IDC_BRAKE)))->SetValue(true);
    d.OnCalculate();
    // Host reports a collision each time, so the search runs to its end. The start speed stays at
    // 50.0, as this mode varies the braking.
    EXPECT_EQ(host.runs, 100);
    EXPECT_EQ(Result(d), wxString::FromUTF8("9.90 m/s²"));
    EXPECT_EQ(Speed(d), "50.0");
}

TEST_F(KineticAvoidanceDlg, EscapeEndsTheSearchAfterTheCurrentRun)
{
    host.always = true;
    host.escapeAt = 4;
    GUI::CAvoidanceKineticDlg& d = Open();
    d.OnCalculate();
    EXPECT_EQ(host.runs, 4);
    // A search that was broken off must give the button back.
    EXPECT_TRUE(d.FindWindow(ui::ToWindowId(GUI::CAvoidanceKineticDlg::IDC_CALCULATE))->IsEnabled());
}

} // namespace
