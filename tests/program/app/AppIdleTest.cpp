#include "program/core/AppFrameLink.h"
#include "program/app/ColvexApp.h"
#include "program/core/ProgramState.h"
#include "program/core/SceneDrawing.h"
#include "program/app/ToolWindows.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "program/model/vehicle/Car.h"
#include "tests/support/TempFolder.h"
#include "zeichna/tools/DrawHandler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include "tests/support/SourcePaths.h"

namespace {

// A tool window that writes what is done to it into a shared log.
class LoggingWindow : public ToolWindow {
public:
    // The log is held by reference and has to outlive the window. The fixture declares it before
    // the windows, so it is destroyed after them.
    LoggingWindow(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}

    bool IsOpen() const override { return m_open; }
    bool IsVisible() const override { return m_open; }
    int32_t Show(int32_t) override { return 0; }
    bool Enable(bool) override { return true; }
    // Close only notes the call and leaves m_open set, unlike Destroy. A window told to close here
    // still answers that it is open.
    void Close() override { m_log.push_back(m_name + " close"); }
    void Destroy() override
    {
        m_log.push_back(m_name + " destroy");
        m_open = false;
    }
    void Update() override { m_log.push_back(m_name + " update"); }
    void ReloadTexts() override { m_log.push_back(m_name + " texts"); }
    void OnIdle() override { m_log.push_back(m_name + " idle"); }

    bool m_open = true;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

struct RecordingFrame : AppFrameLink {
    bool HasMainFrame() override { return true; }
    // The answer is the same for whichever bar is asked about; the id goes into the log, where the
    // test checks it.
    bool IsToolBarVisible(int barId) override
    {
        log.push_back("bar " + std::to_string(barId));
        return impactBar;
    }
    // Reading the flag also clears it, so pending picks are reported once.
    bool TakePickPending() override
    {
        log.push_back("picks");
        return std::exchange(picks, false);
    }
    void UpdateStatusPanes() override { log.push_back("panes"); }
    void ReloadMenu() override { log.push_back("menu"); }
    int ComboCarIndex() override { return combo; }

    std::vector<std::string> log;
    bool impactBar = false;
    bool picks = false;
    int combo = 0;
};

// Sets up an application with a profile in memory, recorded message boxes and no main frame; a
// test that needs the frame links it itself. The edit modes, the frame link and the profile
// pointer are process globals, so they are reset on the way out to keep one test from changing the
// next.
class AppWalks : public ::testing::Test {
protected:
    AppWalks()
    {
        fw::SetAppProfile(&profile);
        app.GetResourceHandler().SetLangDir(fw::FromUtf8(test_support::LangDirUtf8()));
        g_bFrictionPolyMode = g_bSlopePolyMode = g_bEditFollowPath = 0;
    }
    ~AppWalks() override
    {
        windows.clear();
        g_bFrictionPolyMode = g_bSlopePolyMode = g_bEditFollowPath = 0;
        SetFrameLink(nullptr);
        fw::SetAppProfile(nullptr);
    }

    // One open window in each slot, named after it.
    void OpenAll(std::initializer_list<std::pair<ToolSlot, const char*>> slots)
    {
        for (const auto& [slot, name] : slots) {
            // Each window is allocated on its own, so the address given to its registration stays
            // valid when the vector grows.
            windows.push_back(std::make_unique<LoggingWindow>(name, log));
            registrations.push_back(std::make_unique<ToolWindowRegistration>(slot, windows.back().get()));
        }
    }

    fw::Profile profile;
    fw::ScopedRecordingMessages messages;
    CColvexApp app;
    std::vector<std::string> log;
    std::vector<std::unique_ptr<LoggingWindow>> windows;
    std::vector<std::unique_ptr<ToolWindowRegistration>> registrations;
    RecordingFrame frame;
};

// The windows are registered in a different order from the one expected, so the idle order comes
// from the application and not from registration. The recorder window is open too but gets no idle
// call.
TEST_F(AppWalks, IdleUpdatesTheDialogsThenEndsPicksOfAHiddenImpactBar)
{
    OpenAll({{ToolSlot::ValuesWnd, "values"},
             {ToolSlot::SequenceEditor, "sequence"},
             {ToolSlot::BaseValuesDlg, "base"},
             {ToolSlot::ForwardImpactDlg, "forward"},
             {ToolSlot::RecorderWnd, "recorder"}});
    EXPECT_FALSE(app.OnIdle(0));
    EXPECT_EQ(log, (std::vector<std::string>{"forward idle", "base idle", "sequence idle", "values idle"}));
    EXPECT_TRUE(frame.log.empty());

    SetFrameLink(&frame);
    frame.picks = true;
    frame.impactBar = true;
    app.OnIdle(1);
    // The pending flag is not even asked for while the bar is visible, so it is still set for the
    // next pass, in which the hidden bar leads to its being taken.
    EXPECT_EQ(frame.log, (std::vector<std::string>{"bar 1006", "panes"})) << "a visible bar keeps its picks";
    frame.log.clear();
    frame.impactBar = false;
    app.OnIdle(2);
    EXPECT_EQ(frame.log, (std::vector<std::string>{"bar 1006", "picks", "panes"}));
    EXPECT_FALSE(frame.picks);
}

// The second argument marks the call at start-up. A result of 1 means the library is in use
// afterwards, whether newly loaded or already there, and 0 means the load failed.
TEST_F(AppWalks, ALanguageSwitchClosesTheDialogsAndReloadsTheTexts)
{
    SetFrameLink(&frame);
    ASSERT_EQ(app.ChangeLanguage(L"eng64.dll", 1), 1);
    OpenAll({{ToolSlot::View3DWnd, "3d"},
             {ToolSlot::ForwardImpactDlg, "forward"},
             {ToolSlot::ValuesWnd, "values"},
             {ToolSlot::CameraDlg, "camera"}});

    EXPECT_EQ(app.ChangeLanguage(L"eng64.dll", 0), 1);
    EXPECT_TRUE(log.empty()) << "the library in use: nothing to do";

    EXPECT_EQ(app.ChangeLanguage(L"fre64.dll", 0), 0);
    EXPECT_TRUE(log.empty()) << "a library that cannot be loaded changes nothing";
    EXPECT_EQ(app.GetLangFile(), L"eng64.dll");
    // The failed load shows one message box, and the earlier library stays current.
    EXPECT_EQ(messages.service.shown.size(), 1u);

    EXPECT_EQ(app.ChangeLanguage(L"ENG64.DLL", 0), 1) << "the comparison is exact: loaded again";
    EXPECT_EQ(log, (std::vector<std::string>{"camera destroy", "forward close", "3d texts", "values texts"}));
    // The frame's log has not been cleared since the test began, so this also shows that the
    // start-up load, the repeated name and the failed load left the menu alone.
    EXPECT_EQ(frame.log, std::vector<std::string>{"menu"});

    log.clear();
    EXPECT_EQ(app.ChangeLanguage(L"ger64.dll", 1), 1);
    EXPECT_TRUE(log.empty()) << "at start-up no window is touched";
}

// The closing order is fixed by the application, not by registration, and two windows in one slot
// go in the order they were added. Some kinds are closed and others destroyed.
TEST_F(AppWalks, ModelessDialogsCloseInTheirOrder)
{
    OpenAll({{ToolSlot::TableDialog, "table1"},
             {ToolSlot::TableDialog, "table2"},
             {ToolSlot::CarShapeDlg, "shape"},
             {ToolSlot::BackwardImpactDlg, "backward"},
             {ToolSlot::PictureAdjustDlg, "picture"},
             {ToolSlot::FrameToolWindow, "floating"},
             {ToolSlot::RecorderOffsetDlg, "offset"},
             {ToolSlot::ForwardImpactDlg, "forward"},
             {ToolSlot::ValuesWnd, "values"}});
    // The shape dialog is registered but not open, so it gets no call and is missing from the
    // expected log.
    windows[2]->m_open = false;
    app.DestroyModelessDlgs();
    EXPECT_EQ(log, (std::vector<std::string>{"picture destroy", "forward close", "backward close", "offset destroy",
                                             "floating destroy", "table1 close", "table2 close"}));
    EXPECT_FALSE(app.m_ToolWindows.Has(ToolSlot::TableDialog));
    EXPECT_TRUE(app.m_ToolWindows.Has(ToolSlot::ValuesWnd));
}

// All three mode flags are set together and then cleared one by one, which shows a fixed
// precedence: path following, slope polygons, friction polygons, then the edit drawing, and
// g_DxfDraw last.
TEST_F(AppWalks, TheLastEditModeSetChoosesTheDrawing)
{
    Zeichna::CDxfDraw edit;
    EXPECT_EQ(app.GetActiveDxf(), &g_DxfDraw);
    app.m_pEditDxf = &edit;
    EXPECT_EQ(app.GetActiveDxf(), &edit);

    g_bFrictionPolyMode = g_bSlopePolyMode = g_bEditFollowPath = 1;
    EXPECT_EQ(app.GetActiveDxf(), &edit) << "the modes need a main frame";

    SetFrameLink(&frame);
    frame.combo = 2;
    // With path following on, the frame's combo box index picks the car, here 2.
    EXPECT_EQ(app.GetActiveDxf(), &g_Cars[2].m_Path.GetTrackDxf());
    g_bEditFollowPath = 0;
    EXPECT_EQ(app.GetActiveDxf(), &g_SlopePolygons);
    g_bSlopePolyMode = 0;
    EXPECT_EQ(app.GetActiveDxf(), &g_FrictionPolygons);
    app.m_pEditDxf = nullptr;
    g_bFrictionPolyMode = 0;
    EXPECT_EQ(app.GetActiveDxf(), &g_DxfDraw);
}

TEST_F(AppWalks, SetActiveDxfAnswersThePreviousDrawing)
{
    Zeichna::CDxfDraw other;
    Zeichna::CDxfDraw* before = g_DrawHandler.GetDxfPointer();
    EXPECT_EQ(app.SetActiveDxf(&other), before);
    EXPECT_EQ(g_DrawHandler.GetDxfPointer(), &other);
    EXPECT_EQ(app.SetActiveDxf(&other), &other);
    // The draw handler is global and "other" is local, so the earlier drawing is put back before
    // the test ends.
    EXPECT_EQ(app.SetActiveDxf(before), &other);
    EXPECT_EQ(g_DrawHandler.GetDxfPointer(), before);
}

// The 3D view is updated before the side view whatever the order of registration, and the values
// window is not part of the redraw.
TEST_F(AppWalks, RedrawAllNeedsTheMainFrame)
{
    OpenAll({{ToolSlot::SideViewWnd, "side"}, {ToolSlot::View3DWnd, "3d"}, {ToolSlot::ValuesWnd, "values"}});
    app.RedrawAll();
    EXPECT_TRUE(log.empty());
    SetFrameLink(&frame);
    app.RedrawAll();
    EXPECT_EQ(log, (std::vector<std::string>{"3d update", "side update"}));
}

TEST_F(AppWalks, SymbolLibrariesListTheProgramsSigns)
{
    test_support::TempFolder folder;
    // HOME points into the temporary folder, so the libraries are written there and not into the
    // user's own documents.
    test_support::ScopedEnv home("HOME", (folder / "home").c_str());
    folder.Write("home/.keep", "");
    folder.Write("program/symbols/Traffic Signs/stop.dxf", "0\nEOF\n");
    folder.Write("program/symbols/Traffic Signs/notes.txt", "");
    // The trailing slash belongs to the module path, because the symbol folder's name is looked up
    // directly behind it.
    g_strModulePath = folder.Wide("program") + L"/";
    app.InstallSymbolLibs();
    g_strModulePath.clear();

    const std::wstring library = folder.Wide("home") + L"/Documents/Colvex/Traffic Signs.lbr";
    // The profile receives the full path of the library. In the file a header line is followed by
    // one path per drawing; notes.txt is left out because it is not a DXF file.
    EXPECT_EQ(profile.GetString(L"DIRECTORIES", L"SYMLIB", L""), library);
    EXPECT_EQ(folder.Read("home/Documents/Colvex/Traffic Signs.lbr"),
              "Lumavo_V_2.2_Symbolbibliothek\n" + (folder / "program/symbols/Traffic Signs/stop.dxf").string() + "\n");
    EXPECT_EQ(folder.Read("home/Documents/Colvex/NA Traffic Signs.lbr"), "Lumavo_V_2.2_Symbolbibliothek\n")
        << "a missing folder gives an empty library";
}

} // namespace
