#include "program/app/ColvexMain.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "platform/ui/UiApp.h"
#include "program/app/ColvexApp.h"
#include "program/app/ui/AppWindowStart.h"
#include "program/frame/FrameGlobals.h"
#include "program/frame/ui/MainFrame.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The program's start as the executable makes it: toolkit, start-up, frame and
// plan view, main loop; a close event on the shown frame ends it cleanly.
TEST(ColvexWindowedStart, CloseOfTheShownFrameEndsTheProgramCleanly)
{
    test_support::TempFolder config, program;
    fw::Profile profile(config / "KZV.ini");
    profile.WriteInt(L"PARAMETERS", L"AUTOCHECKFORUPDATES", 0);
    fw::SetAppProfile(&profile);

    bool shown = false, maximised = false, iconSet = false;
    int recoverWhileRunning = -1;
    std::function<void()> closeWhenShown = [&] {
        if (!g_pMainFrame) {
            ui::Post(closeWhenShown);
            return;
        }
        shown = g_pMainFrame->IsShown();
        maximised = g_pMainFrame->IsMaximized();
        iconSet = g_pMainFrame->GetIcon().IsOk();
        recoverWhileRunning = fw::AppProfile().GetInt(L"PARAMETERS", L"RECOVER", -1);
        g_pMainFrame->Close();
    };
    ui::Post(closeWhenShown);

    ColvexWindowHooks hooks = WindowedStartHooks();
    hooks.programFolder = fw::FromUtf8(program.Path().string());
    char name[] = "colvex100";
    char* argv[] = {name, nullptr};
    std::ostringstream out, err;
    EXPECT_EQ(ColvexMain(1, argv, out, err, hooks), 0) << err.str();

    EXPECT_TRUE(shown);
    EXPECT_TRUE(maximised);
    EXPECT_TRUE(iconSet);
    EXPECT_EQ(recoverWhileRunning, 1);
    EXPECT_EQ(g_pMainFrame, nullptr);
    EXPECT_EQ(AppIfAny(), nullptr);
    profile.Reload();
    EXPECT_EQ(profile.GetInt(L"PARAMETERS", L"RECOVER", -1), 0);
    EXPECT_TRUE(std::filesystem::exists(program / "driver1.fzy"));
    EXPECT_TRUE(std::filesystem::exists(program / "driver2.fzy"));
    EXPECT_EQ(profile.GetString(L"MABA", L"MAXDISP", L""), L"0.250000");
    fw::SetAppProfile(nullptr);
}

} // namespace
