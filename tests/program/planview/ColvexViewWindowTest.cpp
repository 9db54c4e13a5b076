/*
 * Checks what the plan view sets up when it is built and how it passes repaint requests and
 * drawing access on to its window. The constructor reads the application profile, so a
 * ProfileScope has to exist before the view. The view also changes the global draw action, which
 * the tests set back to 0.
 */
#include "platform/fw/Profile.h"
#include "program/app/ColvexApp.h"
#include "program/planview/ColvexView.h"
#include "tests/program/planview/RecordingPlanViewWindow.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/tools/DrawHandler.h"

#include <gtest/gtest.h>

namespace {

class ProfileScope {
public:
    ProfileScope() { fw::SetAppProfile(&m_profile); }
    // Runs before m_profile is destroyed, so the application does not keep a pointer to a dead
    // profile.
    ~ProfileScope() { fw::SetAppProfile(nullptr); }
    fw::Profile& Get() { return m_profile; }

private:
    fw::Profile m_profile;
};

TEST(ColvexViewWindow, ConstructionReadsTheProfileAndSelectsOwnMouseHandling)
{
    for (int directX : {0, 1}) {
        SCOPED_TRACE(directX);
        ProfileScope profile;
        profile.Get().WriteInt(L"REFRESH", L"USEDIRECTX", directX);
        // This setting and the draw action start at values the constructor has to change: 1
        // becomes 0, and 0 becomes 12.
        SetDXFDefaultSetting(3, 1);
        g_DrawHandler.SetCurrDrawAction(0);
        {
            // The inner block ends the view's life, so that the check after it can see ThePlanView
            // return null.
            CColvexView view;
            EXPECT_EQ(view.m_bDirectX, directX);
            EXPECT_EQ(g_DrawHandler.GetCurrDrawAction(), 12);
            EXPECT_EQ(GetDXFDefaultSetting(3), 0);
            EXPECT_EQ(view.m_nPrintPages, -1);
            EXPECT_EQ(view.m_nSaveVersion, 0x13131442);
            EXPECT_EQ(view.m_ClientSize[0], 0.0f);
            EXPECT_EQ(ThePlanView(), &view);
        }
        EXPECT_EQ(ThePlanView(), nullptr);
        g_DrawHandler.SetCurrDrawAction(0);
    }
}

TEST(ColvexViewWindow, InvalidateAsksTheWindowForOneRepaint)
{
    ProfileScope profile;
    CColvexView view;
    RecordingPlanViewWindow window(1000, 500);
    ASSERT_EQ(view.OnCreate(&window), 0);
    view.Invalidate();
    EXPECT_EQ(window.m_nRedraws, 1);
    EXPECT_EQ(window.m_nRedrawsNow, 0);
    // The counters add up: the second request is one more repaint, and the argument true makes it
    // an immediate one.
    view.Invalidate(true);
    EXPECT_EQ(window.m_nRedraws, 2);
    EXPECT_EQ(window.m_nRedrawsNow, 1);
    // The library's feedback draws straight into the window's buffer.
    CDC* dc = view.GetViewport().GetDC();
    ASSERT_NE(dc, nullptr);
    // The device context must be given back; the counts below check that one was taken and one
    // returned.
    view.GetViewport().ReleaseDC(dc);
    EXPECT_EQ(window.Offscreen().m_acquired, 1);
    EXPECT_EQ(window.Offscreen().m_released, 1);
    g_DrawHandler.SetCurrDrawAction(0);
}

} // namespace
