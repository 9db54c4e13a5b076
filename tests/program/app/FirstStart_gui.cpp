// The main window as a new user first sees it: a start on an empty profile,
// looked at through the display server (caption), the explorer bar and the
// error output, with a picture of the window kept for people to look at.
#include "program/app/ColvexMain.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "platform/ui/Driving.h"
#include "platform/ui/UiApp.h"
#include "program/app/ColvexApp.h"
#include "program/app/FrameGlobals.h"
#include "program/app/UserFolders.h"
#include "program/windows/app/AppWindowStart.h"
#include "program/core/ProgramState.h"
#include "program/model/vehicle/ForwardRun.h"
#include "program/windows/frame/ExplorerFolder.h"
#include "program/windows/frame/FrameCommands.h"
#include "program/windows/frame/ui/ExplorerBar.h"
#include "program/windows/frame/ui/FrameBarTable.h"
#include "program/windows/frame/ui/MainFrame.h"
#include "program/project/FileIO.h"
#include "program/project/ProjectFileOp.h"
#include "program/project/ProjectPreview.h"
#include "rastex/Dib.h"
#include "tests/program/windows/app/ErrorOutputCapture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "tests/support/SourcePaths.h"

namespace {

namespace fs = std::filesystem;

// One text property of an X window, empty when it has none.
std::string WindowText(Display* display, Window window, const char* property)
{
    const Atom name = XInternAtom(display, property, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, name, 0, 4096, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 8)
        text.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    return text;
}

// The caption the display server holds for this process's largest mapped
// top-level window: the main frame (the splash and tooltips are smaller).
std::string CaptionOnTheServer()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) return "(no display)";
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::string caption;
    long largest = -1;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            Atom type = None;
            int format = 0;
            unsigned long n = 0, after = 0;
            unsigned char* data = nullptr;
            bool ours = false;
            if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after,
                                   &data) == Success &&
                data && n == 1)
                ours = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == getpid();
            if (data) XFree(data);
            XWindowAttributes attributes;
            if (!ours || !XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
                continue;
            const long area = long(attributes.width) * attributes.height;
            if (area <= largest) continue;
            largest = area;
            caption = WindowText(display, children[i], "_NET_WM_NAME");
            if (caption.empty()) caption = WindowText(display, children[i], "WM_NAME");
        }
        if (children) XFree(children);
    }
    XCloseDisplay(display);
    return caption;
}

// Lets the toolkit and the display server work for a while: layouts, idle
// handlers (the caption), paints.
void Settle(int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        ui::RunPendingEvents();
        wxMilliSleep(10);
    }
}

// Where the window tests leave what people look at: the build's test output.
fs::path ArtefactFolder()
{
    const fs::path folder = test_support::TestOutputDir();
    fs::create_directories(folder);
    return folder;
}

// The frame as the display shows it, from the screen (the toolkit cannot
// read back a window's own surface), under a strip with the caption the
// display server holds: without a window manager nothing draws a title bar.
bool SaveScreenshot(wxWindow* frame, const std::string& caption, const fs::path& file)
{
    constexpr int kStrip = 28;
    const wxRect area = frame->GetScreenRect();
    wxBitmap bitmap(area.width, area.height + kStrip);
    {
        wxScreenDC screen;
        wxMemoryDC memory(bitmap);
        memory.SetBackground(wxBrush(wxColour(48, 48, 48)));
        memory.Clear();
        memory.SetTextForeground(*wxWHITE);
        memory.SetFont(wxFontInfo(11).Bold());
        const wxString title = wxString::FromUTF8(caption);
        const wxSize extent = memory.GetTextExtent(title);
        memory.DrawText(title, (area.width - extent.x) / 2, (kStrip - extent.y) / 2);
        memory.Blit(0, kStrip, area.width, area.height, &screen, area.x, area.y);
    }
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    return bitmap.ConvertToImage().SaveFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG);
}

struct Seen {
    std::string atStart, afterSaveAs, afterNew, afterOpen, afterLanguage;
    std::vector<std::wstring> pageFolders;
    std::vector<size_t> pageEntries;
    bool resized = false;
    bool screenshot = false;
    wxSize frameAtSave;
};

// The distinct colours of a 24-bit packed bitmap.
size_t DistinctColours(fw::HGLOBAL dib)
{
    fw::GlobalLockScope lock(dib);
    const unsigned char* bytes = lock.bytes();
    int32_t width = 0, height = 0;
    uint16_t bits = 0;
    std::memcpy(&width, bytes + 4, 4);
    std::memcpy(&height, bytes + 8, 4);
    std::memcpy(&bits, bytes + 14, 2);
    if (bits != 24 || width <= 0 || height <= 0) return 0;
    const size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
    std::vector<uint32_t> colours;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const unsigned char* p = bytes + 40 + size_t(y) * stride + size_t(x) * 3;
            colours.push_back(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16);
        }
    std::sort(colours.begin(), colours.end());
    return size_t(std::unique(colours.begin(), colours.end()) - colours.begin());
}

TEST(FirstStart, CaptionExplorerFoldersAndAQuietLayoutOnAnEmptyProfile)
{
    test_support::TempFolder config, program, work;
    fw::Profile profile(config / "KZV.ini");
    // The first start's language choice and update check have tests of their own.
    profile.WriteInt(L"PARAMETERS", L"AUTOCHECKFORUPDATES", 0);
    profile.WriteInt(L"PARAMETERS", L"DOLANGUAGESEL", 0);
    fw::SetAppProfile(&profile);
    const fs::path project = work / "crash.pro";

    Seen seen;
    std::function<void()> whenShown = [&] {
        CMainFrame* frame = g_pMainFrame;
        if (!frame || !frame->IsShown()) {
            ui::Post(whenShown);
            return;
        }
        Settle(800);
        seen.atStart = CaptionOnTheServer();

        if (auto* explorer = dynamic_cast<COutlookBar*>(frame->GetBarWindow(kExplorerBarId))) {
            for (int page = 0; page < 7; ++page) {
                CMyXTShellTreeCtrl* tree = explorer->GetTree(page);
                tree->EnsureFilled();
                seen.pageFolders.push_back(tree->GetShownFolder());
                seen.pageEntries.push_back(tree->GetChildrenCount(tree->GetRootItem(), false));
            }
        }

        // The user drags the frame smaller and larger again.
        seen.resized = ui::drive::ResizeClient(frame, wxSize(900, 640));
        seen.resized = ui::drive::ResizeClient(frame, wxSize(1200, 900)) && seen.resized;
        Settle(400);
        seen.screenshot = SaveScreenshot(frame, CaptionOnTheServer(), ArtefactFolder() / "main-window-first-start.png");

        seen.frameAtSave = frame->GetScreenRect().GetSize();
        ProjectFileOp(nullptr, PROJ_SAVEAS, fw::FromUtf8(project.string()));
        Settle(300);
        seen.afterSaveAs = CaptionOnTheServer();
        NewProject();
        Settle(300);
        seen.afterNew = CaptionOnTheServer();
        ProjectFileOp(nullptr, PROJ_OPEN, fw::FromUtf8(project.string()));
        Settle(300);
        seen.afterOpen = CaptionOnTheServer();
        if (CColvexApp* app = AppIfAny()) app->ChangeLanguage(L"ger64.dll", 0);
        Settle(300);
        seen.afterLanguage = CaptionOnTheServer();
        g_bModified = g_bDataModified = 0;
        frame->Close();
    };
    ui::Post(whenShown);

    ErrorOutputCapture errors(work / "stderr.txt");
    ColvexWindowHooks hooks = WindowedStartHooks();
    hooks.programFolder = fw::FromUtf8(program.Path().string());
    std::string name = "colvex100";
    char* argv[] = {name.data(), nullptr};
    std::ostringstream out, err;
    const int exitCode = ColvexMain(1, argv, out, err, hooks);
    const std::string errorOutput = errors.Restore();
    // The activation icon last shown outlives the frame: later frames start afresh.
    g_bSimBtnAllInactive = 0;
    g_bSimBtnAllActive = 1;
    EXPECT_EQ(exitCode, 0) << err.str();

    // The caption: the application title (text 5000), then " - " and the
    // project's file name once the project has one.
    EXPECT_EQ(seen.atStart, "Colvex");
    EXPECT_EQ(seen.afterSaveAs, "Colvex - crash.pro");
    EXPECT_EQ(seen.afterNew, "Colvex");
    EXPECT_EQ(seen.afterOpen, "Colvex - crash.pro");
    EXPECT_EQ(seen.afterLanguage, "Colvex - crash.pro");

    // The project's preview is the frame as the screen showed it at the save:
    // 320 wide, the frame's proportions, bars and panes in many colours.
    std::wstring description;
    fw::HGLOBAL preview = ReadProjectPreview(fw::FromUtf8(project.string()), description);
    ASSERT_NE(preview, nullptr);
    ASSERT_GT(seen.frameAtSave.x, 0);
    int32_t previewWidth = 0, previewHeight = 0;
    PreviewSize(seen.frameAtSave.x, seen.frameAtSave.y, previewWidth, previewHeight);
    EXPECT_EQ(GetDIBWidth(preview), previewWidth);
    EXPECT_EQ(GetDIBHeight(preview), previewHeight);
    EXPECT_GT(DistinctColours(preview), 8u);
    fw::GlobalFree(preview);

    // Every data page shows a folder of the user's own, made at the first
    // start; none shows the program's folder. The vehicles, their drawings
    // and the projects start with the shipped samples (the vehicle page lists
    // the pedestrian multibody model beside the eight vehicles, the project
    // page its .pro files), the other folders empty.
    const char* data = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(seen.pageFolders.size(), 7u);
    const auto& pages = ExplorerPages();
    std::vector<std::wstring> distinct;
    for (size_t i = 0; i < seen.pageFolders.size(); ++i) {
        SCOPED_TRACE(fw::ToUtf8(pages[i].key));
        const std::wstring& folder = seen.pageFolders[i];
        EXPECT_EQ(folder, DefaultDataFolder(pages[i].key));
        EXPECT_EQ(folder.rfind(fw::FromUtf8((fs::path(data) / "colvex").string()) + L"/", 0), 0u) << fw::ToUtf8(folder);
        EXPECT_TRUE(fs::is_directory(fw::ToUtf8(folder)));
        const std::wstring key = pages[i].key;
        const size_t samples = key == L"CARDATAPATH" ? 9u : key == L"DXFCARPATH" ? 8u : key == L"PROJPATH" ? 2u : 0u;
        EXPECT_EQ(seen.pageEntries[i], samples);
        EXPECT_EQ(profile.GetString(L"DIRECTORIES", pages[i].key, L""), folder);
        EXPECT_EQ(std::count(distinct.begin(), distinct.end(), folder), 0);
        distinct.push_back(folder);
    }

    // Start, layout and resizing leave nothing on the error output from the
    // toolkit or the drawing libraries under it.
    EXPECT_TRUE(seen.resized);
    EXPECT_TRUE(seen.screenshot);
    for (const char* warning : ToolkitWarningMarks())
        EXPECT_EQ(errorOutput.find(warning), std::string::npos) << warning << " in:\n" << errorOutput;
    fw::SetAppProfile(nullptr);
}

} // namespace
