/*
 * Runs the plan view in real wxWidgets windows: first inside the whole program, then alone in a
 * frame, and last against stored pictures. Sizes, paints and the deletion of frames arrive through
 * the event loop, so the tests pump pending events, and where needed wait, before they read a
 * counter or the back buffer. The fixtures set the shared globals (view parameters, draw action,
 * refresh settings) before the window exists and put them back after it is gone. Modal dialogs are
 * answered by a callback, so nobody has to click.
 */
#include "program/windows/planview/ui/ColvexViewWnd.h"

#include "kzvlib/ui/LanguageSel.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/app/ColvexApp.h"
#include "program/app/ColvexMain.h"
#include "program/windows/app/AppWindowStart.h"
#include "program/app/FrameGlobals.h"
#include "program/windows/frame/ui/MainFrame.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "tests/program/windows/app/WindowedProgram.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"
#include "program/core/SceneDrawing.h"

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>
#include "tests/support/SourcePaths.h"

namespace {

TEST(ColvexViewWndStart, FirstStartAsksForTheLanguageOnceAndCloseMarksTheCleanEnd)
{
    test_support::TempFolder config;
    // A profile with a file behind it, so that what the first run stores can be read back and
    // found again by the second run.
    fw::Profile profile(config / "KZV.ini");
    profile.WriteInt(L"PARAMETERS", L"AUTOCHECKFORUPDATES", 0);
    std::vector<std::string> titles;
    // Called for a modal dialog in place of a user. A dialog of another kind is noted as "other",
    // which makes the comparison of titles fail instead of passing unnoticed.
    ui::ScopedModalAnswer answer([&](wxDialog& dialog) {
        auto* language = dynamic_cast<KZVLib::CLanguageSelDlg*>(&dialog);
        titles.push_back(language ? "language" : "other");
        if (language) language->m_nLanguage = KZVLib::CLanguageSelDlg::IndexOfLanguage(L"eng64.dll");
        return wxID_OK;
    });
    // Starts at a value that neither state of the entry has, so a callback that did not run is
    // noticed.
    int recoverWhileRunning = -1;
    bool viewShown = false;
    EXPECT_EQ(RunWindowedProgram(profile,
                                 [&] {
                                     // Read while the program is up and kept in locals, because
                                     // the view and its frame are gone by the time
                                     // RunWindowedProgram returns.
                                     recoverWhileRunning = fw::AppProfile().GetInt(L"PARAMETERS", L"RECOVER", -1);
                                     viewShown =
                                         ThePlanView() && g_pMainFrame->GetActiveView() &&
                                         dynamic_cast<CColvexViewWnd*>(g_pMainFrame->GetActiveView()) != nullptr;
                                 }),
              0);
    EXPECT_EQ(answer.Count(), 1);
    EXPECT_EQ(titles, std::vector<std::string>{"language"});
    EXPECT_TRUE(viewShown);
    EXPECT_EQ(recoverWhileRunning, 1);
    // The values are read again from the file, so the checks below see what was really stored and
    // not what this object still held.
    profile.Reload();
    EXPECT_EQ(profile.GetInt(L"PARAMETERS", L"DOLANGUAGESEL", -1), 0);
    EXPECT_EQ(profile.GetInt(L"PARAMETERS", L"RECOVER", -1), 0);
    EXPECT_EQ(ThePlanView(), nullptr);

    // The next start asks no more.
    EXPECT_EQ(RunWindowedProgram(profile, nullptr), 0);
    // The count still includes the first run, so 1 means that the second start asked nothing.
    EXPECT_EQ(answer.Count(), 1);
}

// The view alone in a frame of its own, as the window tests drive it.
class ColvexViewWndTest : public ::testing::Test {
protected:
    ColvexViewWndTest()
    {
        // The view parameters are global, so a zoom or centre left by an earlier test would carry
        // over into this window.
        g_ViewParams = CViewParams();
        frame = new wxFrame(nullptr, wxID_ANY, "plan view");
        wnd = CColvexViewWnd::Create(frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(wnd, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        // The size asked for may arrive later than this call returns, which is why Settle()
        // follows before a test takes its first count.
        EXPECT_TRUE(ui::drive::ResizeClient(frame, wxSize(1000, 500)));
        Settle();
    }
    ~ColvexViewWndTest() override
    {
        // The frame is null if the test destroyed it itself. Destroying it also destroys the
        // view's window, which is its child.
        if (frame) frame->Destroy();
        // A frame is deleted from the event loop and not inside Destroy(). Pumping here lets the
        // view go while the profile and hooks members still exist.
        ui::RunPendingEvents();
        g_DrawHandler.SetCurrDrawAction(0);
        g_ViewParams = CViewParams();
    }
    // Lets a live resize end and its paint happen: the display server
    // delivers the sizes later than asked.
    void Settle()
    {
        // At most 60 rounds of 50 ms, about 3 s. The first eight rounds do not look at the flag,
        // because a resize that has not yet been delivered looks the same as one that is over.
        for (int i = 0; i < 60; ++i) {
            ui::RunPendingEvents();
            wxMilliSleep(50);
            if (i >= 8 && (!wnd || !wnd->View().m_bInSizeMove)) break;
        }
        // The repaint asked for at the end of the sizing may still be waiting.
        ui::RunPendingEvents();
    }

    // Profile and hooks are members, so they are in place before the constructor's body creates
    // the view and are taken away after the destructor's body has destroyed it.
    ScopedTestProfile profile;
    ScopedPlanViewHooks hooks;
    wxFrame* frame = nullptr;
    CColvexViewWnd* wnd = nullptr;
};

TEST_F(ColvexViewWndTest, LiveResizePaintsOnceWhenItEnds)
{
    ASSERT_NE(wnd, nullptr);
    const int paints = wnd->View().m_nFullPaints;
    // There is no pause between the sizes, so they count as one live resize.
    for (int w : {900, 850, 800}) {
        frame->SetClientSize(w, 450);
        wxYield();
    }
    EXPECT_EQ(wnd->View().m_nFullPaints, paints);
    Settle();
    EXPECT_EQ(wnd->View().m_nFullPaints, paints + 1);
    // Compared with the width the window really has, since the scroll bars can take part of the
    // frame's 800 pixels.
    EXPECT_EQ(wnd->View().m_ClientSize[0], float(wnd->GetClientSize().x));
}

TEST_F(ColvexViewWndTest, WheelAndScrollBarsReachTheView)
{
    ASSERT_NE(wnd, nullptr);
    ui::drive::Wheel(wnd, 120);
    // One wheel notch is 120 and enlarges by 5 %. The factor is a float, so the expected value is
    // widened from 1.05f; a plain 1.05 would differ in the last digits.
    EXPECT_DOUBLE_EQ(wnd->Params().zoom, 2.0 * double(1.05f));

    // A line step and the end of scrolling GTK does not send.
    const float x = wnd->Params().centre.x;
    wxScrollWinEvent line(wxEVT_SCROLLWIN_LINEDOWN, 0, wxHORIZONTAL);
    line.SetEventObject(wnd);
    // Handed straight to the handler, so the scroll is done when the call returns and no events
    // need pumping.
    wnd->GetEventHandler()->ProcessEvent(line);
    EXPECT_GT(wnd->Params().centre.x, x);
    // The bar is back at its middle although no end of scrolling was sent: the window has added it
    // after the line step.
    EXPECT_EQ(wnd->GetScrollPos(PlanViewBar::Horizontal), 0);
    EXPECT_EQ(wnd->View().m_bScrolling, 0);

    // A thumb drag is relative to where it began; its release ends it.
    const float y = wnd->Params().centre.y;
    // The toolkit's bar counts from 0 while the view's range begins at -5000, so 5000 + 100 stands
    // for the view's position 100.
    wxScrollWinEvent track(wxEVT_SCROLLWIN_THUMBTRACK, 5000 + 100, wxVERTICAL);
    wnd->GetEventHandler()->ProcessEvent(track);
    // Dragging down the client moves the centre down in the world, so y gets smaller.
    EXPECT_LT(wnd->Params().centre.y, y);
    wxScrollWinEvent release(wxEVT_SCROLLWIN_THUMBRELEASE, 5000 + 100, wxVERTICAL);
    wnd->GetEventHandler()->ProcessEvent(release);
    EXPECT_EQ(wnd->View().m_bScrolling, 0);
    EXPECT_EQ(wnd->GetScrollPos(PlanViewBar::Vertical), 0);
}

TEST_F(ColvexViewWndTest, ClosingTheFrameMarksTheCleanEnd)
{
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(ThePlanView(), &wnd->View());
    profile->WriteInt(L"PARAMETERS", L"RECOVER", 1);
    frame->Destroy();
    // Cleared so that the fixture's destructor does not destroy the frame a second time.
    frame = nullptr;
    ui::RunPendingEvents();
    EXPECT_EQ(profile->GetInt(L"PARAMETERS", L"RECOVER", -1), 0);
    EXPECT_EQ(ThePlanView(), nullptr);
}

// The view's back buffer against a reference picture under tests/data,
// pixel for pixel. COLVEX_WRITE_REFERENCE=1 writes the picture instead (to be
// looked at before it is kept).
void ExpectBufferMatches(CColvexViewWnd& wnd, const std::string& name)
{
    const gdi::Bitmap* pixels = wnd.Buffer().GetPixels();
    ASSERT_NE(pixels, nullptr);
    const std::filesystem::path file = test_support::TestDataDir() / "planview" / name;
    // The variable need only exist, whatever its value. Nothing is compared in this mode, so the
    // test then passes with any picture.
    if (std::getenv("COLVEX_WRITE_REFERENCE")) {
        std::filesystem::create_directories(file.parent_path());
        ASSERT_TRUE(pixels->WritePng(file));
        return;
    }
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxImage reference;
    ASSERT_TRUE(reference.LoadFile(file.string(), wxBITMAP_TYPE_PNG)) << file;
    // The sizes must agree before the loop, which reads the reference at the buffer's coordinates.
    ASSERT_EQ(reference.GetWidth(), pixels->Width());
    ASSERT_EQ(reference.GetHeight(), pixels->Height());
    int differing = 0;
    for (int y = 0; y < pixels->Height(); ++y)
        for (int x = 0; x < pixels->Width(); ++x) {
            // A pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the top
            // byte is ignored. 0x00FF8000 is red 255, green 128, blue 0.
            const uint32_t p = pixels->Row(y)[x];
            if (reference.GetRed(x, y) != (p >> 16 & 0xFF) || reference.GetGreen(x, y) != (p >> 8 & 0xFF) ||
                reference.GetBlue(x, y) != (p & 0xFF))
                ++differing;
        }
    if (differing) pixels->WritePng(std::filesystem::temp_directory_path() / ("actual-" + name));
    EXPECT_EQ(differing, 0) << "the picture is in the temporary folder as actual-" << name;
}

// A view of exactly 600 × 400 client pixels at zoom 2 in a frame of its own,
// with display settings of the test's.
class ColvexViewPictures : public CarTest {
protected:
    ColvexViewPictures()
    {
        g_ViewParams = CViewParams();
        m_saved = g_pRefreshParams;
        g_pRefreshParams = &refresh;
        // Switched off so that these extras do not get into the pictures.
        refresh.m_bDrawTimeLabels = 0;
        refresh.m_bShowSightLines = 0;
        refresh.m_bShowCustomVehPos = 0;
        frame = new wxFrame(nullptr, wxID_ANY, "plan view");
        wnd = CColvexViewWnd::Create(frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(wnd, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        // The scroll bars take their room of the frame's client.
        EXPECT_TRUE(ui::drive::ResizeClient(frame, wxSize(600, 400)));
        // The bars may come a little later; the size must hold a while.
        for (int tries = 0, steady = 0; tries < 40 && steady < 4; ++tries) {
            ui::RunPendingEvents();
            wxMilliSleep(50);
            const wxSize got = wnd->GetClientSize();
            // Four matching looks in a row, 50 ms apart, are needed. A size that slips starts the
            // count again.
            if (got == wxSize(600, 400)) {
                ++steady;
                continue;
            }
            steady = 0;
            // The frame is changed by what the view lacks. If the view got 585 × 385, the frame is
            // made 15 pixels larger both ways.
            ui::drive::ResizeClient(frame, frame->GetClientSize() + wxSize(600, 400) - got);
        }
        Paint();
    }
    ~ColvexViewPictures() override
    {
        frame->Destroy();
        // The frame has to be gone before the settings pointer changes back, as a late paint could
        // still read it.
        ui::RunPendingEvents();
        SceneDrawing().ClearAll();
        g_pRefreshParams = m_saved;
        g_DrawHandler.SetCurrDrawAction(0);
        g_ViewParams = CViewParams();
    }
    void Paint()
    {
        // Waits out the settling time plus a margin, because the view paints nothing while a live
        // resize is still open.
        wxMilliSleep(CColvexViewWnd::kResizeSettleMs + 100);
        ui::RunPendingEvents();
        wnd->View().Invalidate(true);
        ui::RunPendingEvents();
    }

    ScopedTestProfile profile;
    ScopedPlanViewHooks hooks;
    CRefreshParams refresh;
    CRefreshParams* m_saved = nullptr;
    wxFrame* frame = nullptr;
    CColvexViewWnd* wnd = nullptr;
};

TEST_F(ColvexViewPictures, EmptyProjectWithItsGrid)
{
    // The constructor gives up after 40 tries without failing, so the size is checked here, before
    // the pictures.
    ASSERT_EQ(wnd->GetClientSize(), wxSize(600, 400));
    refresh.m_bShowGrid = 1;
    refresh.m_nGridMode = 1;
    refresh.m_dGridSize = 1.0;
    Paint();
    ExpectBufferMatches(*wnd, "empty-project-grid.png");
    refresh.m_nGridMode = 0;
    Paint();
    ExpectBufferMatches(*wnd, "empty-project-dots.png");
}

TEST_F(ColvexViewPictures, LinesAndOneVehicle)
{
    ASSERT_EQ(wnd->GetClientSize(), wxSize(600, 400));
    refresh.m_RefreshMode = 0x10 | 0x20000000; // the drawing; bodies as outlines
    // In metres. The 400 pixels of height show 30 m, so 600 pixels show 45 m, and ends at 12 m
    // either side of the centre stay well inside the picture.
    const Tensa::Vector3f a[2] = {{-10, -5, 0}, {10, 5, 0}};
    const Tensa::Vector3f b[3] = {{-12, 6, 0}, {0, 8, 0}, {12, 6, 0}};
    SceneDrawing().AddEntityImpl(new Zeichna::CDxfLine(a, 2, false), false);
    SceneDrawing().AddEntityImpl(new Zeichna::CDxfLine(b, 3, false), false);
    CCar& car = g_Cars[0];
    MakeCar(car);
    g_nCars = 1;
    car.UserToModel();
    // The generated body, on the wheel places just worked out, is the outline the plan view draws.
    car.CreateNormalCar();
    car.InitStartPosNewSim();
    car.ReplaceDataSets();
    car.Activate();
    refresh.m_bShowInactiveCars = 1;
    Paint();
    // At 400 / 30 pixels per metre the body (centre of gravity 1.215 m behind the
    // front axle, overhang 0.9 m) runs 28 px ahead of the centre mark and 32 px
    // behind it, 24 px wide.
    ExpectBufferMatches(*wnd, "lines-and-vehicle.png");
}

} // namespace
