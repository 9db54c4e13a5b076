/*
 * Tests the window that draws a vehicle's recorded accelerations and speeds as strips over time.
 * One fixture starts the real main frame and plan view to check how the window is made and its
 * menu kept; the other builds the window alone over nine known samples and drives it with mouse
 * and keys. Mouse tests pick a mode by command, turn times into canvas points with At and then
 * check ranges, vehicle fields or pixels. At needs the plot rectangles and ranges of a finished
 * paint, so Painted has to succeed first. Both fixtures change globals and put them back.
 */
#include "program/windows/diagrams/UdsWnd.h"

#include "kzvlib/KZVResourceHandler.h"
#include "kzvlib/ui/KZVDialog.h"
#include "platform/fw/MessageService.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/Driving.h"
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Modal.h"
#include "program/app/ToolWindows.h"
#include "program/windows/planview/PlanViewHooks.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/UiApp.h"
#include "program/core/AppHelpers.h"
#include "program/core/RefreshParams.h"
#include "program/windows/frame/ui/MainFrame.h"
#include "program/windows/planview/ui/ColvexViewWnd.h"
#include "program/model/vehicle/Car.h"
#include "tests/program/app/AppTestSupport.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "tests/support/ui/Polling.h"
#include "tests/support/TempFolder.h"

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/statusbr.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Counts the copy entry in the popups of all bars, one level down, so that an entry added twice
// shows as 2.
int CopyItems(ui::CommandBars& bars)
{
    int n = 0;
    for (const ui::CommandBar& bar : bars.Bars())
        for (const ui::CommandBarControl& popup : bar.controls)
            for (const ui::CommandBarControl& c : popup.controls) n += c.id == CUDSWndCore::ID_COPY ? 1 : 0;
    return n;
}

// The real main frame with its plan view. The refresh parameters are swapped for the fixture's own
// before the frame is created, and the old pointer returns only after the frame is gone, because
// pending events may still run until then.
class UdsWindow : public AppTest {
protected:
    UdsWindow()
    {
        KZVLib::KZVResourceHandler::GetSingleton();
        m_saved = g_pRefreshParams;
        g_pRefreshParams = &m_refresh;
        frame = new CMainFrame;
        EXPECT_TRUE(frame->Create(false));
        // Installed before the plan view is created, because creating that view is what makes the
        // recorder window.
        InstallUdsWindow(frame);
        view = CColvexViewWnd::Create(frame);
        if (view) frame->SetView(view, [this] { return view->Params().zoom; });
        frame->Show();
        test_support::Drain();
    }
    ~UdsWindow() override
    {
        // The recorder window goes first, while its main frame still exists.
        RemoveUdsWindow();
        if (frame) frame->Destroy();
        ui::RunPendingEvents();
        g_pRefreshParams = m_saved;
    }

    ScopedPlanViewHooks hooks;
    CRefreshParams m_refresh;
    CRefreshParams* m_saved = nullptr;
    CMainFrame* frame = nullptr;
    CColvexViewWnd* view = nullptr;
};

TEST_F(UdsWindow, ThePlanViewMakesItHiddenWithItsMenu)
{
    ASSERT_NE(g_hwndUdsWnd, nullptr);
    CUDSWnd& wnd = *g_hwndUdsWnd;
    EXPECT_FALSE(wnd.IsShown());
    EXPECT_EQ(wnd.GetTitle().ToStdWstring(), LoadAppString(40028));
    EXPECT_EQ(wnd.m_bGrid, 1);
    ASSERT_NE(wnd.GetCommandBars(), nullptr);
    // The copy item is added once, however often the menu is prepared.
    EXPECT_EQ(CopyItems(*wnd.GetCommandBars()), 1);
    wnd.OnInitMenu();
    wnd.OnInitMenu();
    EXPECT_EQ(CopyItems(*wnd.GetCommandBars()), 1);
    EXPECT_EQ(wnd.GetMenuState(CUDSWndCore::ID_COPY) & 0x2, 0x2); // grayed without a vehicle

    // The modes exclude each other: choosing the readout takes the check mark off the time zoom.
    wnd.OnCommandId(CUDSWndCore::ID_ZOOM_TIME);
    EXPECT_EQ(wnd.GetMenuCheck(CUDSWndCore::ID_ZOOM_TIME), 1);
    wnd.OnCommandId(CUDSWndCore::ID_READOUT);
    EXPECT_EQ(wnd.GetMenuCheck(CUDSWndCore::ID_ZOOM_TIME), 0);

    // Loading the menu again must neither lose the copy item nor add a second one.
    wnd.ReloadMenu();
    EXPECT_EQ(wnd.GetTitle().ToStdWstring(), LoadAppString(40359));
    EXPECT_EQ(CopyItems(*wnd.GetCommandBars()), 1);
}

// A recorder window of its own over a plain main window, showing vehicle 0's
// recording: samples every 0.5 s to 4 s, al = 2 m/s² and vxint growing by
// 0.5 m/s each second.
class UdsMouse : public AppTest {
protected:
    UdsMouse()
    {
        m_mps2Vel = g_Mps2Vel;
        // A factor of 1 keeps speeds in m/s, so the expected numbers can be read straight from the
        // samples.
        g_Mps2Vel = 1.0;
        main = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(800, 600));
        plan = new wxPanel(main, wxID_ANY);
        main->Show();
        m_savedView = g_hwndView;
        g_hwndView = plan;
        g_nCars = 1;
        CCar& car = g_Cars[0];
        car.InitUdsData();
        car.m_nUdsChannel[1] = 1;
        car.m_nUdsChannel[2] = 2;
        // Nine samples: i = 4 is 2 s with vxint 1.0, and i = 8 is 4 s with vxint 2.0. The other
        // fields are zero, which is why the readout shows ay as 0.00.
        for (int i = 0; i <= 8; ++i) {
            UdsSample s{};
            s.t = 0.5 * i;
            s.al = 2.0;
            s.vxint = 0.25 * i;
            car.m_UdsSamples.PushBack(s);
        }
        const PlanToolWindowSpec shape{ToolSlot::RecorderWnd, L"ID_28 New UDS Window", nullptr, 166, 0, 0, 0, 600, 400};
        wnd = new CUDSWnd(main, shape);
        wnd->OnCurrentCarChanged(0);
        wnd->Show();
        wnd->SetSize(0, 0, 700, 500);
        // The first paint fills the plot rectangles that At relies on.
        EXPECT_TRUE(Painted());
    }
    ~UdsMouse() override
    {
        // The child window goes before its parent, and the view global is put back before the
        // panel it points to is destroyed.
        if (wnd) wnd->Destroy();
        g_Cars[0].InitUdsData();
        g_nCars = 0;
        g_hwndView = m_savedView;
        main->Destroy();
        test_support::Drain();
        g_Mps2Vel = m_mps2Vel;
    }

    // The strips drawn on the canvas at its present size.
    bool Painted()
    {
        wnd->GetCanvas()->Refresh();
        return test_support::PollUntil([this] {
            wnd->GetCanvas()->Update();
            const RECT& acc = wnd->m_rcPlotOf[CUDSWndCore::kAcc];
            return wnd->m_nStrips == 2 && acc.right > acc.left && acc.right <= wnd->GetCanvas()->GetClientSize().x;
        });
    }
    // The canvas point at time t (s), halfway down a strip.
    wxPoint At(double t, int kind = CUDSWndCore::kAcc) const
    {
        const RECT& r = wnd->m_rcPlotOf[kind];
        const double x =
            r.left + (t * 500 - wnd->m_rngTime.min) / (wnd->m_rngTime.max - wnd->m_rngTime.min) * (r.right - r.left);
        return wxPoint(static_cast<int>(std::lround(x)), (r.top + r.bottom) / 2);
    }
    // Drops the top byte of each pixel, so that only colour is compared. Without a bitmap the
    // result is empty, which a caller must rule out before comparing.
    std::vector<uint32_t> Pixels() const
    {
        std::vector<uint32_t> p;
        const gdi::Bitmap* b = wnd->GetCanvas()->Buffer().GetPixels();
        if (!b) return p;
        for (int32_t y = 0; y < b->Height(); ++y)
            for (int32_t x = 0; x < b->Width(); ++x) p.push_back(b->Pixel(x, y) & 0xFFFFFF);
        return p;
    }
    // The picture once the paints that a command asked for have come: a
    // new mode relays the menu out, which repaints the canvas.
    std::vector<uint32_t> SteadyPixels()
    {
        std::vector<uint32_t> last = Pixels();
        // Two equal readings 20 ms apart count as steady. If the limit runs out first, the last
        // reading is returned as it is.
        test_support::PollUntil(
            [&] {
                wxMilliSleep(20);
                std::vector<uint32_t> now = Pixels();
                const bool same = now == last;
                last = std::move(now);
                return same;
            },
            1000);
        return last;
    }
    // Makes a single move straight to the end point with the left button held, so the handlers see
    // no points in between.
    void Drag(wxPoint from, wxPoint to)
    {
        wxWindow* canvas = wnd->GetCanvas();
        ui::drive::MousePress(canvas, from);
        ui::drive::MouseMove(canvas, to, ui::drive::LeftButton);
        ui::drive::MouseRelease(canvas, to);
    }

    wxFrame* main = nullptr;
    wxPanel* plan = nullptr;
    CUDSWnd* wnd = nullptr;
    void* m_savedView = nullptr;
    double m_mps2Vel = 1.0;
};

TEST_F(UdsMouse, ReadoutShowsTheValuesAndLeavesThePictureAsItWas)
{
    wnd->OnCommandId(CUDSWndCore::ID_READOUT);
    // Taken after the mode is chosen, since that command itself repaints the canvas and would
    // spoil the comparison.
    const std::vector<uint32_t> before = SteadyPixels();
    ASSERT_FALSE(before.empty());
    wxWindow* canvas = wnd->GetCanvas();
    ui::drive::MousePress(canvas, At(1));
    EXPECT_NE(Pixels(), before) << "the line is drawn";
    ui::drive::MouseMove(canvas, At(2), ui::drive::LeftButton);
    const wxString text = wnd->GetStatusBar()->GetStatusText(0);
    EXPECT_TRUE(text.StartsWith("t=")) << text;
    EXPECT_NE(text.Find("ax=  2.00 ay=  0.00"), wxNOT_FOUND) << text;
    ui::drive::MouseRelease(canvas, At(2));
    // The readout line has to be removed without a trace, so the whole picture is compared and not
    // just the drag flag.
    EXPECT_EQ(Pixels(), before);
    EXPECT_EQ(wnd->m_bReadoutDrag, 0);
}

TEST_F(UdsMouse, MeanOverAnIntervalBecomesTheCorrectionOnYes)
{
    wnd->OnCommandId(CUDSWndCore::ID_MEAN);
    // Answering No must leave the offset at zero. This runs first, since a Yes would already have
    // changed it.
    messages.service.answers = {fw::IDNO};
    Drag(At(2), At(3));
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(g_Cars[0].m_dUdsAlOffset, 0.0);
    messages.service.answers = {fw::IDYES};
    Drag(At(2), At(3));
    // Within what a pixel of the drag is worth.
    EXPECT_NEAR(g_Cars[0].m_dUdsAlOffset, 0.5, 0.01);
    EXPECT_EQ(wnd->m_bMeanDrag, 0);
}

TEST_F(UdsMouse, ZoomModesNarrowTimeValuesOrBoth)
{
    const CUDSWndCore::Range time = wnd->m_rngTime, acc = wnd->m_rngAcc;
    // Time only: the drawn time follows the drag, the values stay.
    wnd->OnCommandId(CUDSWndCore::ID_ZOOM_TIME);
    Drag(At(1), At(3));
    // 1 s and 3 s are 500 and 1500 on the axis; the tolerance of 10 is 0.02 s, for the rounding to
    // whole pixels.
    EXPECT_NEAR(wnd->m_rngTime.min, 500, 10);
    EXPECT_NEAR(wnd->m_rngTime.max, 1500, 10);
    EXPECT_EQ(wnd->m_rngAcc.min, acc.min);
    EXPECT_EQ(wnd->m_rngAcc.max, acc.max);

    // Values only, in the acceleration strip.
    wnd->OnCommandId(CUDSWndCore::ID_RESET_VIEW);
    // The reset has to be painted before rectangles and ranges are used again, or the next drag
    // would be worked out from the zoomed view.
    ASSERT_TRUE(Painted());
    wnd->OnCommandId(CUDSWndCore::ID_ZOOM_VALUES);
    const RECT plot = wnd->m_rcPlotOf[CUDSWndCore::kAcc];
    const int x = (plot.left + plot.right) / 2;
    // Drags over the middle half of the plot's height, from a quarter to three quarters, so the
    // lower limit must rise and the upper one fall.
    Drag(wxPoint(x, plot.top + (plot.bottom - plot.top) / 4), wxPoint(x, plot.top + 3 * (plot.bottom - plot.top) / 4));
    EXPECT_EQ(wnd->m_rngTime.min, time.min);
    EXPECT_EQ(wnd->m_rngTime.max, time.max);
    EXPECT_GT(wnd->m_rngAcc.min, acc.min);
    EXPECT_LT(wnd->m_rngAcc.max, acc.max);

    // The rectangle: both.
    wnd->OnCommandId(CUDSWndCore::ID_RESET_VIEW);
    ASSERT_TRUE(Painted());
    wnd->OnCommandId(CUDSWndCore::ID_ZOOM_RECT);
    const wxPoint a = At(1), b = At(3);
    Drag(wxPoint(a.x, plot.top + 5), wxPoint(b.x, plot.bottom - 5));
    EXPECT_NEAR(wnd->m_rngTime.max, 1500, 10);
    EXPECT_GT(wnd->m_rngAcc.min, acc.min);
}

TEST_F(UdsMouse, StartTimeFollowsThePress)
{
    wnd->OnCommandId(CUDSWndCore::ID_START_TIME);
    Drag(At(1), At(1.5));
    // The result is in seconds and follows the pointer to where it ends, 1.5, not where it was
    // pressed, 1.
    EXPECT_NEAR(g_Cars[0].m_dUdsStartTime, 1.5, 0.05);
    EXPECT_EQ(wnd->m_bStartTimeDrag, 0);
    wnd->OnCommandId(CUDSWndCore::ID_START_TIME);
}

TEST_F(UdsMouse, CtrlShiftEExportsThroughTheFileDialog)
{
    test_support::TempFolder dir;
    const std::wstring file = dir.Wide() + L"/out.txt";
    int asked = 0;
    {
        ui::ScopedModalAnswer answer([&](wxDialog& dialog) {
            ++asked;
            EXPECT_NE(dynamic_cast<KZVLib::CKZVFileDialog*>(&dialog), nullptr);
            return wxID_OK;
        });
        // The path must be given before the key press, because the dialog opens and closes within
        // that call.
        answer.Choose(file);
        ui::drive::PressKey(wnd->GetCanvas(), 'E', true, true);
    }
    EXPECT_EQ(asked, 1);
    // Read as binary, since text mode on Windows would turn the line ends into single line feeds
    // and hide what was written.
    std::ifstream in(std::filesystem::path(file), std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The row of the second sample: time 0.5 s and al 2, with six decimals and a space before each
    // tab.
    EXPECT_NE(all.find("0.500000 \t2.000000 \t"), std::string::npos) << all.substr(0, 200);
    EXPECT_NE(all.find("\r\n"), std::string::npos);
    // rfind with position 0 tests whether the saved folder begins with the temporary one.
    EXPECT_EQ(profile.GetString(L"DIRECTORIES", L"UDSEXPORT", L"").rfind(dir.Wide(), 0), 0u);

    // Cancel writes nothing.
    std::filesystem::remove(std::filesystem::path(file));
    {
        ui::ScopedModalAnswer answer([](wxDialog&) { return wxID_CANCEL; });
        answer.Choose(file);
        ui::drive::PressKey(wnd->GetCanvas(), 'E', true, true);
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(file)));
}

TEST(UdsPlacement, OutsideThePlanViewTakesTheDefault)
{
    const RECT plan{0, 100, 1200, 900};
    // The saved rectangle begins at 2000, beyond the plan view's right edge at 1200 and its bottom
    // at 900, so it is not used. The second one lies wholly inside and keeps its coordinates.
    const RECT r = UdsFirstPlacement(L"2000 2000 2400 2400", plan, 20);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 140);
    EXPECT_EQ(r.right, 400);
    EXPECT_EQ(r.bottom, 500);
    const RECT kept = UdsFirstPlacement(L"10 120 300 400", plan, 20);
    EXPECT_EQ(kept.left, 10);
    EXPECT_EQ(kept.bottom, 400);
}

} // namespace
