#include "program/collision/OptimizerLink.h"

#include "platform/fw/Profile.h"
#include "program/app/ColvexApp.h"
#include "tests/program/collision/OptimizerHosts.h"

#include <gtest/gtest.h>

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

} // namespace
