/*
 * Drives the 3D window's playback, video, print and kinematics file commands and checks the state
 * they leave behind. The fixture puts time steps into the global vehicle 0 and writes small videos
 * to a temporary folder; its destructor closes the player and empties the vehicle. Tests send a
 * command to the window, or go through the link objects other windows use, and then run the
 * pending events, because much of the effect arrives by posted events. File dialogs, the
 * kinematics reader and the printer device are replaced by objects that record what they were
 * asked.
 */
#include "kzvlib/AviFile.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/RecordingDevice.h"
#include "program/windows/frame/PrintLayout.h"
#include "program/windows/planview/PlanViewPrinting.h"
#include "program/scene/AdapterList.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/Driving.h"
#include "program/app/AppDocuments.h"
#include "program/core/FileDialog.h"
#include "program/project/ProjectFileOp.h"
#include "program/scene/Root.h"
#include "program/model/vehicle/Car.h"
#include "program/model/coupling/Kin3Link.h"
#include "program/windows/view3d/VideoSettings.h"
#include "program/windows/view3d/ui/VideoPlayerWnd.h"
#include "tests/program/windows/view3d/ui/View3DWindowSupport.h"
#include "tests/support/TempFolder.h"

#include <wx/tglbtn.h>

#include <array>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

using namespace view3d_test;

// Answers the file dialogs with a path and remembers what they were shown.
struct ScriptedFileDialog : FileDialogService {
    // The object installs itself for its own lifetime, so a test just declares it. The destructor
    // sets the service to null; it does not bring back one that was installed before.
    ScriptedFileDialog() { SetFileDialogService(this); }
    ~ScriptedFileDialog() override { SetFileDialogService(nullptr); }
    bool Show(void*, const FileDialogSetup& setup, std::wstring& chosen) override
    {
        shown.push_back(setup);
        // The hook runs after the setup is stored and before the answer is given, so a test can
        // look at the program's state at the moment the dialog would open.
        if (onShow) onShow();
        chosen = answer;
        // An empty answer counts as a cancel, so a newly made object cancels until a test sets a
        // path.
        return !answer.empty();
    }
    std::vector<FileDialogSetup> shown;
    std::wstring answer;
    std::function<void()> onShow;
};

class View3DPlayback : public View3DWindowTest {
protected:
    View3DPlayback() { Settle(); }
    ~View3DPlayback() override
    {
        // The player is a child of the main view, so it is closed and its events are run here,
        // while the base fixture's windows still exist. The vehicle's data goes afterwards.
        CloseVideoPlayer();
        ui::RunPendingEvents();
        g_Cars[0].FreeAllDataSets();
        // The count is global: left at 1 it would carry the vehicle over into the next test.
        g_nCars = 0;
    }

    // Vehicle 0 with data sets at 0, 1, ... 4 s; its initial data set is the one at 2 s.
    void StoreResults()
    {
        CCar& car = g_Cars[0];
        // Starting from an empty list keeps the times at exactly 0 to 4 s, whatever the vehicle
        // held before.
        car.FreeAllDataSets();
        CDataSet* initial = nullptr;
        for (int i = 0; i <= 4; ++i) {
            CDataSet* set = car.CreateDataSet();
            set->time = i;
            car.AddDataSetAtEnd(set);
            // The initial set is deliberately not the first one, so the tests can tell a cursor at
            // GetFirstPos() from one at GetInitialPos().
            if (i == 2) initial = set;
        }
        car.SetInitialPos(initial);
        g_nCars = 1;
    }

    // A small uncompressed AVI of frames pictures of 32 × 24.
    std::wstring WriteAvi(const char* name, int frames = 3) const
    {
        const std::wstring path = dir.Wide(name);
        KZVLib::CAviFile avi(path, 0, 25);
        // Three bytes per pixel give rows of 32 * 3 = 96 bytes. That is a multiple of four, so the
        // rows need no padding, and a frame takes 96 * 24 = 2304 bytes.
        std::vector<uint8_t> bits(32 * 3 * 24);
        for (int i = 0; i < frames; ++i) {
            // Each frame has one grey value: 0, 40, 80 for the default three. From the eighth
            // frame on the cast wraps, as 280 becomes 24.
            std::fill(bits.begin(), bits.end(), uint8_t(40 * i));
            EXPECT_EQ(avi.AppendNewFrame(32, 24, bits.data(), 24), KZVLib::CAviFile::S_OK);
        }
        // Closed before the path is handed out, so a player does not open a file that is still
        // being written.
        avi.Close();
        return path;
    }

    // A press of a bar's toggle button, as the toolkit reports it.
    static void Press(wxWindow* button)
    {
        // The event is made by hand and does not flip the button's own value. A button found
        // pressed afterwards was therefore set by the program's handling of the command.
        wxCommandEvent press(wxEVT_TOGGLEBUTTON, button->GetId());
        press.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(press);
        ui::RunPendingEvents();
    }

    // The tool bar's button and the menu's item.
    bool PlayButtonPressed(C3DWindow& window)
    {
        ui::CommandBars& bars = *window.GetCommandBars();
        auto* button = dynamic_cast<wxToggleButton*>(bars.GetControlWindow(C3DWindow::ID_PLAY));
        int checked = 0, controls = 0;
        // Controls can hold further controls, as menus do, so the lambda calls itself. That needs
        // a named std::function captured by reference.
        std::function<void(const std::vector<ui::CommandBarControl>&)> count = [&](const auto& list) {
            for (const ui::CommandBarControl& c : list) {
                if (c.id == C3DWindow::ID_PLAY) ++controls, checked += c.checked;
                count(c.controls);
            }
        };
        for (const ui::CommandBar& bar : bars.Bars()) count(bar.controls);
        EXPECT_GE(controls, 1);
        // All copies of the command must agree. With one button and one menu item, a sum of 1
        // means that just one of them was updated.
        if (checked != 0 && checked != controls) ADD_FAILURE() << "the button and the menu differ";
        return button && button->GetValue() && checked == controls;
    }

    // Members are destroyed after the destructor's body, so the player has let go of its video
    // before this folder goes.
    test_support::TempFolder dir;
};

TEST_F(View3DPlayback, PlaysTheStoredResultsWithinTheOptionsWindowAndStopsOnTheSecondPress)
{
    C3DWindow* window = ShowWindow();
    ASSERT_NE(window, nullptr);
    StoreResults();
    CCar& car = g_Cars[0];
    // The stored results span 0 to 4 s, so finding 1 and 3 in m_tStart and m_tEnd shows that the
    // options were used and not the range of the results.
    window->Record().m_Options.m_dAnimTMin = 1;
    window->Record().m_Options.m_dAnimTMax = 3;

    // Checked before any event runs: the frames move the cursors on.
    window->OnCommand(C3DWindow::ID_PLAY);
    ASSERT_TRUE(window->IsPlaying());
    EXPECT_EQ(window->m_tStart, 1.0);
    EXPECT_EQ(window->m_tEnd, 3.0);
    EXPECT_EQ(window->m_tAnim, 1.0);
    EXPECT_TRUE(window->m_bAnimTime);
    EXPECT_TRUE(window->GetRenderWindow().m_bAutoUpdate);
    EXPECT_EQ(g_pRoot->m_nAveragingWindow, 50u);
    EXPECT_EQ(car.GetAnimCursor(), car.GetFirstPos()) << "the cursors start at the first data set";
    EXPECT_TRUE(PlayButtonPressed(*window));

    // The frames run from 1 s to 3 s and start again at 1 s.
    dx::FrameEvent event;
    // At speed 1 the first step gives 1.0 + 1.5 = 2.5. The second would give 4.0, which is past
    // 3.0, and goes back to exactly 1.0 without carrying the excess over.
    event.m_dTimeSinceLastFrame = 1.5;
    window->m_dSpeed = 1.0;
    // OnFrameStarted takes no time step while the window is dirty, so the flag is cleared by hand
    // before each direct call.
    window->GetRenderWindow().SetDirty(false);
    window->OnFrameStarted(event);
    EXPECT_DOUBLE_EQ(window->m_tAnim, 2.5);
    window->GetRenderWindow().SetDirty(false);
    window->OnFrameStarted(event);
    EXPECT_DOUBLE_EQ(window->m_tAnim, 1.0);
    // The timer's frames come on their own.
    ASSERT_TRUE(WaitFor([&] { return window->m_tAnim != 1.0; }));

    window->OnCommand(C3DWindow::ID_PLAY);
    EXPECT_FALSE(window->IsPlaying());
    EXPECT_FALSE(window->m_bAnimTime) << "the vehicles' current state shows again";
    EXPECT_FALSE(window->GetRenderWindow().m_bAutoUpdate);
    // Stopping puts the cursor on the initial set at 2 s, not back on the first set where playing
    // began.
    EXPECT_EQ(car.GetAnimCursor(), car.GetInitialPos());
    EXPECT_FALSE(PlayButtonPressed(*window));
    // The stop leaves m_tAnim where it was. The events run next would show a timer that is still
    // going.
    const double stopped = window->m_tAnim;
    Settle();
    EXPECT_EQ(window->m_tAnim, stopped) << "no frame advances it after the stop";

    // The button itself does the same.
    auto* button = window->GetCommandBars()->GetControlWindow(C3DWindow::ID_PLAY);
    ASSERT_NE(button, nullptr);
    Press(button);
    EXPECT_TRUE(window->IsPlaying());
    EXPECT_TRUE(PlayButtonPressed(*window));
    // Bars made anew (a new language) keep the button pressed.
    window->ReloadMenu();
    EXPECT_TRUE(PlayButtonPressed(*window));
    // ReloadMenu() has replaced the bars, so the pointer fetched earlier no longer stands for the
    // button in use and has to be looked up again.
    button = window->GetCommandBars()->GetControlWindow(C3DWindow::ID_PLAY);
    Press(button);
    EXPECT_FALSE(window->IsPlaying());
    EXPECT_FALSE(PlayButtonPressed(*window));
}

TEST_F(View3DPlayback, FixedTimeDrawingMovesTheCursorsWithoutPlaying)
{
    C3DWindow* window = Window();
    ASSERT_NE(window, nullptr);
    StoreResults();
    CCar& car = g_Cars[0];
    // Switches the drawing to animation time without starting playback: the flag and the cursors
    // change while IsPlaying() stays false. EndAnimTime() undoes both.
    window->BeginAnimTime();
    EXPECT_TRUE(window->m_bAnimTime);
    EXPECT_FALSE(window->IsPlaying());
    EXPECT_EQ(car.GetAnimCursor(), car.GetFirstPos());
    window->EndAnimTime();
    EXPECT_FALSE(window->m_bAnimTime);
    EXPECT_EQ(car.GetAnimCursor(), car.GetInitialPos());
}

TEST_F(View3DPlayback, AVideoOpenedByItsExtensionPlaysInOnePlayerAndANonVideoInNone)
{
    const std::wstring first = WriteAvi("first.avi");
    const std::wstring second = WriteAvi("second.avi");
    dir.Write("notes.avi", "this is no video at all");
    // Half a video: its frames are cut off.
    const std::string whole = dir.Read("second.avi");
    dir.Write("half.avi", std::string_view(whole).substr(0, whole.size() / 2));

    TheFileOpeners().PlayVideoFile(first);
    ASSERT_NE(g_pVideoPlayerWnd, nullptr);
    CVideoPlayerWnd* player = g_pVideoPlayerWnd;
    EXPECT_EQ(player->GetTitle(), "first.avi");
    EXPECT_EQ(player->GetParent(), static_cast<wxWindow*>(g_hwndView)) << "a child of the main view";
    EXPECT_TRUE(player->IsShown());
    EXPECT_EQ(player->GetFrameCount(), 3);
    EXPECT_NE(player->StatusText().find(L"first.avi"), std::wstring::npos);
    ASSERT_TRUE(WaitFor([&] { return !player->IsPlaying(); }));
    // Frame indices start at 0, so the last of three frames is 2.
    EXPECT_EQ(player->GetFrameIndex(), 2) << "played to the last frame";
    EXPECT_NE(player->StatusText().find(L"Stopped"), std::wstring::npos);
    // Its play button starts it again from the first frame.
    auto* play = wxWindow::FindWindowById(CVideoPlayerWnd::IDC_PLAY, player);
    ASSERT_NE(play, nullptr);
    Press(play);
    EXPECT_TRUE(player->IsPlaying());
    // Press() has already run pending events, so a frame may have passed. The test asks just for
    // an index before the last one, not for 0.
    EXPECT_LT(player->GetFrameIndex(), 2);
    ASSERT_TRUE(WaitFor([&] { return !player->IsPlaying(); }));
    EXPECT_EQ(player->GetFrameIndex(), 2);

    // A second file closes the first player.
    wxWindowID firstId = player->GetId();
    TheFileOpeners().PlayVideoFile(second);
    ASSERT_NE(g_pVideoPlayerWnd, nullptr);
    EXPECT_EQ(g_pVideoPlayerWnd->GetTitle(), "second.avi");
    // The toolkit may put off deleting a closed window until events run, so the search by id comes
    // after them.
    ui::RunPendingEvents();
    EXPECT_EQ(wxWindow::FindWindowById(firstId), nullptr) << "the first player is gone";

    // The player of second.avi is still open when the first name is tried. The null pointer
    // therefore also shows that an old player closes when the new file cannot be played.
    for (const char* name : {"notes.avi", "missing.avi"}) {
        SCOPED_TRACE(name);
        TheFileOpeners().PlayVideoFile(dir.Wide(name));
        EXPECT_EQ(g_pVideoPlayerWnd, nullptr);
    }
    // Its first frames may still be whole: it plays what it can and stops.
    TheFileOpeners().PlayVideoFile(dir.Wide("half.avi"));
    // Both outcomes are accepted for the cut file, a player or none; if one opens, it has to come
    // to a stop.
    if (CVideoPlayerWnd* rest = g_pVideoPlayerWnd) {
        EXPECT_TRUE(WaitFor([&] { return !rest->IsPlaying(); }));
    }
    EXPECT_TRUE(messages.service.shown.empty()) << "nothing is reported";
}

TEST_F(View3DPlayback, PlayVideoWritesTheRecoveryFileFirstAndPlaysTheChoice)
{
    C3DWindow* window = Window();
    ASSERT_NE(window, nullptr);
    const std::wstring video = WriteAvi("clip.avi");
    const std::filesystem::path recovery(fw::ToUtf8(RecoveryFilePath()));
    ASSERT_FALSE(recovery.empty());
    // Removing a file that does not exist is no error here, so the test starts without a recovery
    // file either way.
    std::filesystem::remove(recovery);

    ScriptedFileDialog dialog;
    bool writtenBeforeTheChoice = false;
    dialog.onShow = [&] {
        writtenBeforeTheChoice = std::filesystem::exists(recovery);
        // Removed again inside the dialog, so that a second write after the choice would show up
        // as an existing file.
        std::filesystem::remove(recovery);
    };
    g_VideoFileName = L"test.avi";

    // Cancelled: the recovery file is written all the same, nothing plays.
    window->OnCommand(C3DWindow::ID_PLAY_VIDEO);
    EXPECT_TRUE(writtenBeforeTheChoice);
    EXPECT_EQ(g_pVideoPlayerWnd, nullptr);
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_TRUE(dialog.shown[0].open);
    EXPECT_EQ(dialog.shown[0].fileName, L"test.avi");

    // Reset because the cancelled round has already set it; otherwise the second check would pass
    // without a new write.
    writtenBeforeTheChoice = false;
    dialog.answer = video;
    window->OnCommand(C3DWindow::ID_PLAY_VIDEO);
    EXPECT_TRUE(writtenBeforeTheChoice);
    EXPECT_FALSE(std::filesystem::exists(recovery)) << "written once, before the choice";
    ASSERT_NE(g_pVideoPlayerWnd, nullptr);
    EXPECT_EQ(g_pVideoPlayerWnd->GetPath(), video);
    EXPECT_EQ(g_VideoFileName, video);
}

TEST_F(View3DPlayback, PrintCommandsEmptyTheClipboardAndGoToTheFrame)
{
    C3DWindow* window = Window();
    ASSERT_NE(window, nullptr);
    std::vector<int> posted;
    // Each handler records its own id, so the list shows both that the two commands arrived and in
    // which order.
    for (int id : {32778, 32779})
        frame->Bind(
            wxEVT_MENU, [&posted, id](wxCommandEvent&) { posted.push_back(id); }, ui::ToWindowId(id));
    window->OnCommand(C3DWindow::ID_PRINT);
    window->OnCommand(C3DWindow::ID_PREVIEW);
    EXPECT_TRUE(posted.empty()) << "posted, not sent";
    ui::RunPendingEvents();
    EXPECT_EQ(posted, (std::vector<int>{32778, 32779}));
}

TEST_F(View3DPlayback, ThePlanViewsPrintReachesTheWindowOnlyWhileItIsShown)
{
    C3DWindow* window = Window();
    ASSERT_NE(window, nullptr);
    View3DPrintLink& route = TheView3DPrintLink();
    EXPECT_FALSE(route.IsVisibleAndFocused()) << "hidden";

    // The plan view's request arrives as the window's own print command.
    std::vector<int> posted;
    frame->Bind(
        wxEVT_MENU, [&posted](wxCommandEvent&) { posted.push_back(32778); }, ui::ToWindowId(32778));
    route.PostCommand(kCmd3DPrint);
    EXPECT_TRUE(posted.empty());
    // There are two posts on the way: the link posts to the window, whose print command in turn
    // posts 32778 to the frame. Each round of events may deliver just one of them.
    ui::RunPendingEvents();
    ui::RunPendingEvents();
    EXPECT_EQ(posted, std::vector<int>{32778});
}

TEST_F(View3DPlayback, PrintRendersAtMostTheTextureSizeAndStretchesItToThePage)
{
    // Keeps the size of each picture stretched onto the page.
    struct Page : gdi::RecordingDevice {
        Page() : RecordingDevice(fw::DeviceMetrics().Screen(), true) {}
        bool Blit(int32_t x, int32_t y, int32_t w, int32_t h, const gdi::Bitmap* source, int32_t sx, int32_t sy,
                  int32_t sw, int32_t sh, uint32_t rop) override
        {
            // Notes the source and page sizes and then passes the call on, so the recording device
            // still works as usual.
            pictures.push_back({sw, sh, w, h});
            return RecordingDevice::Blit(x, y, w, h, source, sx, sy, sw, sh, rop);
        }
        std::vector<std::array<int32_t, 4>> pictures; // source w, h; page w, h
    };
    C3DWindow* window = ShowWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(g_pDeviceInfo, nullptr);
    D3DCAPS9& caps = g_pDeviceInfo->m_Caps;
    // The limits sit in the global device description that the print code reads, so they are saved
    // here and put back after the loop.
    const DWORD savedWidth = caps.MaxTextureWidth, savedHeight = caps.MaxTextureHeight;
    const struct {
        DWORD limit;
        int32_t pw, ph;
        size_t blits; // a picture above 1 MiB goes onto the page row by row
    } cases[] = {
        {4096, 2048, 1536, 3000}, // s = 4000 / 2048
        {256, 256, 192, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        caps.MaxTextureWidth = caps.MaxTextureHeight = c.limit;
        auto* page = new Page;
        // The DC takes ownership of the page. The raw pointer is good for as long as dc lives,
        // which is to the end of this round.
        CDC dc{std::unique_ptr<gdi::Device>(page)};
        // Through the plan view's print layout, as its page of the 3D view asks.
        ThePrintPictureLink().Render3DView(&dc, RECT{0, 0, 4000, 3000});
        ASSERT_EQ(page->pictures.size(), c.blits);
        int32_t rows = 0;
        for (const auto& p : page->pictures) {
            EXPECT_EQ(p[0], c.pw);
            EXPECT_EQ(p[2], 4000);
            // The page heights must add up to 3000 in both cases, as 3000 strips of one row or as
            // a single blit of 3000.
            rows += p[3];
        }
        EXPECT_EQ(rows, 3000) << "the whole page";
        // A blit of one strip says nothing about the height of the whole picture, so the source
        // height is compared just for the single blit.
        if (c.blits == 1) {
            EXPECT_EQ(page->pictures[0][1], c.ph);
        }
    }
    caps.MaxTextureWidth = savedWidth;
    caps.MaxTextureHeight = savedHeight;
}

TEST_F(View3DPlayback, KinematicsFileGoesToTheReaderAndItsFolderIsKept)
{
    struct Reader : Kin3Reader {
        bool Load(const std::wstring& path) override
        {
            loaded.push_back(path);
            return true;
        }
        std::vector<std::wstring> loaded;
    } reader;
    // The reader is a local object, so it has to be taken out again at the end of the test. It
    // just notes the path, and the file need not exist.
    SetKin3Reader(&reader);
    C3DWindow* window = Window();
    ASSERT_NE(window, nullptr);
    profile.WriteString(L"MADYMO", L"KIN3PATH", L"/runs/old/");
    ScriptedFileDialog dialog;

    window->OnCommand(C3DWindow::ID_LOAD_KIN3);
    ASSERT_EQ(dialog.shown.size(), 1u);
    // The stored folder and the pattern are simply joined, which is why the folder is kept with
    // its trailing slash.
    EXPECT_EQ(dialog.shown[0].fileName, L"/runs/old/*.kn3");
    EXPECT_EQ(dialog.shown[0].defaultExtension, L"kn3");
    EXPECT_TRUE(reader.loaded.empty()) << "cancelled";
    EXPECT_EQ(profile.GetString(L"MADYMO", L"KIN3PATH", L""), L"/runs/old/");

    dialog.answer = L"/runs/new/crash.kn3";
    window->OnCommand(C3DWindow::ID_LOAD_KIN3);
    EXPECT_EQ(reader.loaded, (std::vector<std::wstring>{L"/runs/new/crash.kn3"}));
    // A cancel left the old folder in the profile; a chosen file replaces it with its own folder,
    // again with the slash at the end.
    EXPECT_EQ(profile.GetString(L"MADYMO", L"KIN3PATH", L""), L"/runs/new/");
    SetKin3Reader(nullptr);
}

} // namespace
