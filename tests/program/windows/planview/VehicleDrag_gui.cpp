/*
 * Sends mouse events to the plan view inside a shown main frame and checks that a vehicle grabbed
 * by its centre follows the cursor. The fixture builds the frame and the view, lets the window
 * settle and clears the globals afterwards; the test maps world points to pixels and back to get
 * its expected way.
 */
#include "kzvlib/KZVResourceHandler.h"
#include "platform/ui/Driving.h"
#include "platform/ui/UiApp.h"
#include "program/core/ProgramState.h"
#include "program/windows/frame/ui/MainFrame.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/DrawActionCodes.h"
#include "program/windows/planview/ui/ColvexViewWnd.h"
#include "program/model/vehicle/CarList.h"
#include "tests/program/app/AppTestSupport.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "zeichna/tools/DrawHandler.h"

#include <wx/utils.h>

#include <cstdlib>

namespace {

// The plan view in the main frame, as the program puts it there.
class VehicleDragWindow : public AppTest {
protected:
    VehicleDragWindow()
    {
        KZVLib::KZVResourceHandler::GetSingleton();
        g_ViewParams = CViewParams();
        frame = new CMainFrame;
        EXPECT_TRUE(frame->Create(false));
        wnd = CColvexViewWnd::Create(frame);
        // The frame asks for the zoom through this fixture, so the frame has to be gone before the
        // fixture is.
        if (wnd) frame->SetView(wnd, [this] { return wnd->Params().zoom; });
        frame->Show();
        EXPECT_TRUE(ui::drive::ResizeClient(frame, wxSize(1200, 800)));
        // About one second of event handling, so that sizing and first painting are over before a
        // test works out pixel positions.
        for (int i = 0; i < 20; ++i) {
            ui::RunPendingEvents();
            wxMilliSleep(50);
        }
    }
    ~VehicleDragWindow() override
    {
        // A top-level window is deleted with a delay, so the pending events are run while the list
        // and the hooks still exist.
        if (frame) frame->Destroy();
        ui::RunPendingEvents();
        g_DrawHandler.SetCurrDrawAction(0);
        g_ViewParams = CViewParams();
        g_nMBPickState = 0;
        g_nCars = 0;
    }

    // The mapping is renewed on each call, because it depends on the current client size.
    wxPoint WindowPoint(double x, double y)
    {
        wnd->View().SetupViewMapping();
        POINT p{0, 0};
        wnd->View().GdiContext().MapPoint(Tensa::Vector2d(x, y), p);
        return wxPoint(p.x, p.y);
    }

    ScopedPlanViewHooks hooks;
    CarList list;
    CMainFrame* frame = nullptr;
    CColvexViewWnd* wnd = nullptr;
};

TEST_F(VehicleDragWindow, AVehicleDraggedWithTheMouseMoves)
{
    ASSERT_NE(wnd, nullptr);
    CCar* car = list.AddCar(true);
    ASSERT_NE(car, nullptr);
    CarTest::MakeCar(*car);
    car->UserToModel();
    car->ReplaceDataSets();
    car->Activate();
    g_DrawHandler.SetCurrDrawAction(kCodeMoveCars);
    // Cleared after the set-up, so that the flag found at the end comes from the drag.
    g_bModified = 0;

    // Grabbed by its centre, dragged in two moves with the button held.
    const wxPoint from = WindowPoint(0.0, 0.0);
    const wxPoint to = WindowPoint(3.0, 4.0);
    // Guards against a zoom at which the drag would shrink to a few pixels and prove little.
    ASSERT_GT(std::abs(to.x - from.x), 20);
    ui::drive::MousePress(wnd, from);
    ui::drive::MouseMove(wnd, wxPoint((from.x + to.x) / 2, (from.y + to.y) / 2), ui::drive::LeftButton);
    ui::drive::MouseMove(wnd, to, ui::drive::LeftButton);
    ui::drive::MouseRelease(wnd, to);
    ui::RunPendingEvents();

    // By whole pixels: the cursor's way in world metres.
    const Tensa::Vector2d a = wnd->View().DevToWorld(POINT{from.x, from.y});
    const Tensa::Vector2d b = wnd->View().DevToWorld(POINT{to.x, to.y});
    // Both ends were rounded to pixels, so the strict comparison uses the cursor's real way; 3 m
    // and 4 m hold only to within 0.1 m.
    EXPECT_NEAR(car->GetCOGPos().x, b.x - a.x, 1e-4);
    EXPECT_NEAR(car->GetCOGPos().y, b.y - a.y, 1e-4);
    EXPECT_NEAR(car->GetCOGPos().x, 3.0, 0.1);
    EXPECT_NEAR(car->GetCOGPos().y, 4.0, 0.1);
    ASSERT_NE(car->GetInitialPos(), nullptr);
    EXPECT_NEAR(car->GetInitialPos()->pos.x, car->GetCOGPos().x, 1e-12);
    EXPECT_EQ(g_bModified, 1);
}

} // namespace
