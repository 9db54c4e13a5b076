// Apply in the start-values dialog of the running program: the plan view
// shows the vehicle at its new place at once, as a fresh drawing shows it.
#include "platform/fw/MessageService.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/ui/ColvexViewWnd.h"
#include "program/model/vehicle/Car.h"
#include "program/windows/vehicledata/BaseValuesDlg.h"
#include "tests/program/windows/app/BarsAndPlanView.h"
#include "tests/program/windows/app/WindowedProgram.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <fstream>
#include <vector>

namespace {

// Takes three pictures of the plan view: before Apply, right after it, and after a forced redraw.
// The first two must differ, and the last two must be equal, or Apply left something stale on the
// screen.
TEST(BaseValuesApplyWindow, ThePlanViewShowsTheVehicleAtItsNewPlaceAtOnce)
{
    test_support::TempFolder config, work;
    // An empty vehicle data file of the older kind gives a vehicle of defaults.
    {
        std::ofstream(work / "Golf.dat");
    }
    fw::Profile profile(config / "KZV.ini");
    KeepStartQuiet(profile);

    bool ran = false, changed = false, current = false;
    double x = 0, xBefore = 0;
    // The steps run inside the started program, where an early return just ends them. The flag ran
    // then stays false, so a missing window, vehicle or dialog fails the test instead of passing
    // unnoticed.
    ASSERT_EQ(RunWindowedProgram(profile,
                                 [&] {
                                     auto* wnd = dynamic_cast<CColvexViewWnd*>(g_pMainFrame->GetActiveView());
                                     CColvexView* view = ThePlanView();
                                     if (!wnd || !view) return;
                                     fw::ScopedRecordingMessages messages;
                                     // The handler refers to the object it belongs to, which works
                                     // because it is called only once a dialog opens, after
                                     // construction is complete.
                                     ui::ScopedModalAnswer file([&](wxDialog&) {
                                         file.Choose((work.Path() / "Golf.dat").wstring());
                                         return wxID_OK;
                                     });
                                     ChooseMainMenu(7003);
                                     if (g_nCars != 1) return;
                                     view->Params().centre = Tensa::Vector2f(2.0f, 0.0f);
                                     // A resize of the window still settling holds its paints back until it ends.
                                     for (int i = 0; i < 500 && view->m_bInSizeMove; ++i) {
                                         // The wait is limited to 500 rounds of 10 ms, about five
                                         // seconds, so a resize that does not settle cannot hang
                                         // the test.
                                         ui::RunPendingEvents();
                                         wxMilliSleep(10);
                                     }
                                     // Forces a full redraw, so the first picture shows the
                                     // vehicle with the view centre just set and not an earlier
                                     // state.
                                     view->Invalidate(true);
                                     const std::vector<uint32_t> before = Shown(*wnd);
                                     xBefore = g_Cars[0].GetCOGPos().x;

                                     ChooseMainMenu(150);
                                     wxWindow* dialog = g_pBaseValuesDlg;
                                     if (!dialog) return;
                                     ran = true;
                                     // The typed x is carried out by the click on Apply. The
                                     // picture is taken straight after it, with no Invalidate from
                                     // the test in between.
                                     ui::drive::TypeOver(ui::FindControlAs<wxTextCtrl>(dialog, IDC_BASE_X), "4");
                                     ui::drive::Click(ui::FindControl(dialog, IDC_BASE_APPLY));
                                     const std::vector<uint32_t> after = Shown(*wnd);
                                     x = g_Cars[0].GetCOGPos().x;
                                     changed = after != before;
                                     // Only now does the test ask for a redraw itself, to get the
                                     // picture the earlier one is measured against.
                                     view->Invalidate(true);
                                     current = after == Shown(*wnd);
                                     dialog->Close();
                                     g_bModified = 0;
                                 }),
              0);
    ASSERT_TRUE(ran);
    EXPECT_NE(x, xBefore);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(current);
}

} // namespace
