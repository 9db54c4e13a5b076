#include "program/app/ColvexMain.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/UiApp.h"
#include "program/app/ColvexApp.h"
#include "program/windows/app/AppWindowStart.h"
#include "program/app/FrameGlobals.h"
#include "program/app/UserFolders.h"
#include "program/windows/frame/ui/MainFrame.h"
#include "program/windows/planview/ColvexView.h"
#include "program/model/vehicle/Car.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The program's start as the executable makes it: toolkit, start-up, frame and
// plan view, main loop; a close event on the shown frame ends it cleanly.
struct StartCase {
    const char* name;
    std::vector<std::string> args;
    bool minimised;
};

class ColvexWindowedStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(ColvexWindowedStart, CloseOfTheShownFrameEndsTheProgramCleanly)
{
    const StartCase& c = GetParam();
    test_support::TempFolder config, program;
    fw::Profile profile(config / "KZV.ini");
    profile.WriteInt(L"PARAMETERS", L"AUTOCHECKFORUPDATES", 0);
    // The first start's language choice has its own test.
    profile.WriteInt(L"PARAMETERS", L"DOLANGUAGESEL", 0);
    fw::SetAppProfile(&profile);
    int aboutShown = 0;
    CColvexApp::SetAboutBox([&] { ++aboutShown; });

    bool shown = false, maximised = false, minimised = false, iconSet = false, aboutRouted = false;
    bool propertiesToggled = false;
    int recoverWhileRunning = -1;
    std::function<void()> closeWhenShown = [&] {
        if (!g_pMainFrame) {
            ui::Post(closeWhenShown);
            return;
        }
        shown = g_pMainFrame->IsShown();
        maximised = g_pMainFrame->IsMaximized();
        // Without a window manager (Xvfb) the toolkit cannot iconify: the
        // start's choice is what is checked.
        minimised = AppIfAny() && AppIfAny()->m_nCmdShow == kShowMinimized;
        iconSet = g_pMainFrame->GetIcon().IsOk();
        recoverWhileRunning = fw::AppProfile().GetInt(L"PARAMETERS", L"RECOVER", -1);
        aboutRouted = ui::CommandRouter::Instance().Route(kCmdAppAbout);
        // With a vehicle, the template command only opens the properties bar.
        g_nCars = 1;
        if (CColvexView* view = ThePlanView()) view->OnCommand(7004);
        propertiesToggled = g_pMainFrame->m_pWizardFrame != nullptr;
        g_nCars = 0;
        g_pMainFrame->Close();
    };
    ui::Post(closeWhenShown);

    ColvexWindowHooks hooks = WindowedStartHooks();
    hooks.programFolder = fw::FromUtf8(program.Path().string());
    std::vector<std::string> args{"colvex100"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::ostringstream out, err;
    EXPECT_EQ(ColvexMain(int(args.size()), argv.data(), out, err, hooks), 0) << err.str();

    EXPECT_TRUE(shown);
    EXPECT_EQ(maximised, !c.minimised);
    EXPECT_EQ(minimised, c.minimised);
    EXPECT_TRUE(iconSet);
    EXPECT_TRUE(aboutRouted);
    EXPECT_TRUE(propertiesToggled);
    EXPECT_EQ(aboutShown, 1);
    EXPECT_EQ(recoverWhileRunning, 1);
    EXPECT_EQ(g_pMainFrame, nullptr);
    EXPECT_EQ(AppIfAny(), nullptr);
    // The application's commands leave with it.
    EXPECT_FALSE(ui::CommandRouter::Instance().HasHandler(kCmdAppAbout));
    profile.Reload();
    EXPECT_EQ(profile.GetInt(L"PARAMETERS", L"RECOVER", -1), 0);
    // The driver rules go to the user's data folder, never beside the program.
    const std::filesystem::path data = fw::ToUtf8(UserDataFolder());
    EXPECT_TRUE(std::filesystem::exists(data / "driver1.fzy"));
    EXPECT_TRUE(std::filesystem::exists(data / "driver2.fzy"));
    EXPECT_FALSE(std::filesystem::exists(program / "driver1.fzy"));
    EXPECT_FALSE(std::filesystem::exists(program / "driver2.fzy"));
    EXPECT_EQ(profile.GetString(L"MABA", L"MAXDISP", L""), L"0.250000");
    CColvexApp::SetAboutBox(nullptr);
    fw::SetAppProfile(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Starts, ColvexWindowedStart,
                         ::testing::Values(StartCase{"plain", {}, false},
                                           StartCase{"automation", {"-Automation"}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
