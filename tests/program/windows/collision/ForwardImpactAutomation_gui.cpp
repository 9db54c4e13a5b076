/*
 * Sends the same automation command twice and checks that the first call opens the forward impact
 * window and the second leaves its separation speed in the controller and the restitution
 * coefficient. The fixture sets up language, window services, two cars on a head-on course and
 * km/h units, and routes command 106 to the window's creation, because the command text reaches
 * the window through that router.
 */
#include "program/windows/collision/RurovForwardsWnd.h"

#include "platform/fw/CodePage.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/ControlLookup.h"
#include "program/windows/app/AppWindowServices.h"
#include "tests/program/app/AutomationTestSupport.h"
#include "tests/program/model/collision/CollisionTestSupport.h"
#include "tests/support/SourcePaths.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/radiobut.h>

namespace {

// The fixture derives from AutomationTest, so this using-declaration gives it access to the car
// placement helper of the other test base without inheriting from it.
struct Placing : collision_test::ImpactTest {
    using ImpactTest::PlaceCar;
};

// "[CALCCRASH0]" as a client sends it, through the command interpreter and
// the program's own automation host.
class ForwardImpactAutomation : public AutomationTest {
protected:
    ForwardImpactAutomation() : frame(new wxFrame(nullptr, wxID_ANY, "main"))
    {
        app.GetResourceHandler().SetLangDir(fw::FromUtf8(test_support::LangDirUtf8()));
        app.GetResourceHandler().SetLangFile(L"eng64.dll");
        // The result is kept for the test body, since a fatal gtest assertion cannot be used in a
        // constructor.
        installed = InstallAppWindowServices();
        SetAppMainFrame(frame);
        Placing::PlaceCar(0, -2.0, 0.0, 0.0, 10.0, 0.0, 1000.0);
        Placing::PlaceCar(1, 2.0, 0.0, 0.0, -10.0, 0.0, 1500.0);
        g_ContactPlaneDir = Tensa::Vector2d(0, 1);
        g_EndSim = 0;
        g_bClipCol = 1;
        g_Mps2Vel = 3.6;
        g_Vel2Mps = 1 / 3.6;
        // The plan view's command 106 opens the window.
        ui::CommandRouter::Instance().Add(
            106, [this](int) { CreateRurovForwardsWnd(frame); }, this);
    }
    ~ForwardImpactAutomation() override
    {
        // The window must close, and its pending events must run, before the services and the
        // frame it was created on go away.
        if (RurovForwardsWnd* w = GetRurovForwardsWnd()) w->Close();
        wxYield();
        ui::CommandRouter::Instance().Remove(this);
        RemoveAppWindowServices();
        frame->Destroy();
        wxYield();
        ResetImpactState();
    }

    wxFrame* frame;
    fw::ScopedRecordingMessages messages;
    bool installed = false;
};

TEST_F(ForwardImpactAutomation, OpensThenCalculatesWithTheSeparationSpeed)
{
    ASSERT_TRUE(installed);
    EXPECT_TRUE(app.OnDDECommand(L"[CALCCRASH0] DELTAV 18"));
    wxYield();
    RurovForwardsWnd* w = GetRurovForwardsWnd();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(IsRurovForwardsDlgVisible(), 1);
    EXPECT_EQ(w->Controller().m_nInputMode, 1);

    EXPECT_TRUE(app.OnDDECommand(L"[CALCCRASH0] DELTAV 18"));
    EXPECT_TRUE(ui::FindControlAs<wxRadioButton>(w, RurovForwardsWnd::IDC_MODE_SEPSPEED)->GetValue());
    // 18 km/h / 3.6 = 5 m/s. The cars approach at 10 + 10 = 20 m/s, hence the coefficient 5 / 20 =
    // 0.25 below.
    EXPECT_DOUBLE_EQ(w->Controller().m_dTargetSepSpeed, 5.0);
    // The head-on impact separates at 20 k m/s.
    EXPECT_NEAR(g_CoeffRest, 0.25, 1e-6);
}

} // namespace
