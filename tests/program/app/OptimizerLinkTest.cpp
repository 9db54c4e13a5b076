#include "program/model/collision/OptimizerLink.h"

#include "platform/fw/Profile.h"
#include "program/app/ColvexApp.h"
#include "program/core/AppHelpers.h"
#include "tests/program/model/collision/OptimizerHosts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// With the program's tests, not the model's: the link is the application object's.
TEST(OptimizerLink, TheApplicationHandsTheInterpreterToTheOptimiser)
{
    fw::Profile profile;
    fw::SetAppProfile(&profile);
    {
        optimizer_test::FakeHost host;
        CColvexApp app;
        EXPECT_TRUE(app.OnDDECommand(L"[GOTOCOLL]"));
        EXPECT_EQ(host.Count(kCmdResetSimulation), 1) << "the reset to the start";
        Optimizer().SetTargetEES(3, 20.0);
        EXPECT_EQ(g_Optimizer.m_dEESTarget[3], 20.0);
        EXPECT_EQ(Optimizer().GetTargetEES(3), 20.0);
        g_Optimizer.m_dEESTarget[3] = 0.0;
    }
    EXPECT_NE(&Optimizer(), &ApplicationOptimizerLink()) << "gone with the application";
    fw::SetAppProfile(nullptr);
}

// Until the optimiser window exists, a running search reports each trial in
// the status bar, in the form the window's progress field takes.
TEST(OptimizerLink, ARunningSearchShowsItsProgressInTheStatusBar)
{
    struct Case {
        double e, b;
        int n;
        const wchar_t* text;
    };
    const Case cases[] = {
        {0.1234, 0.05, 17, L"12.3 (5.0) %, \r\n17"},
        {0.1234, 0.05, 0, L"12.3 (5.0) %"},
        {0.0421, 0.0, 230, L"4.2 %, 230"}, // the end of a run: the best error alone
        {0.0421, 0.0, 0, L"4.2 %"},
    };
    for (const Case& c : cases) EXPECT_EQ(OptimizerProgressText(c.e, c.b, c.n), c.text);

    struct Output : AppMessageOutput {
        bool SetStatusText(const std::wstring& text) override
        {
            status.push_back(text);
            return true;
        }
        void ShowPopup(const std::wstring&) override { ++popups; }
        std::vector<std::wstring> status;
        int popups = 0;
    } output;
    SetAppMessageOutput(&output);
    fw::Profile profile;
    fw::SetAppProfile(&profile);
    {
        CColvexApp app;
        ASSERT_NE(g_pOptimizerFrame, nullptr);
        g_pOptimizerFrame->ShowProgress(0.1234, 0.05, 17);
        ASSERT_EQ(output.status.size(), 1u);
        EXPECT_NE(output.status[0].find(L"12.3 (5.0) %, 17"), std::wstring::npos);
        EXPECT_EQ(output.popups, 0);
    }
    EXPECT_EQ(g_pOptimizerFrame, nullptr) << "gone with the application";
    fw::SetAppProfile(nullptr);
    SetAppMessageOutput(nullptr);
}

} // namespace
