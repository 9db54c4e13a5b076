/*
 * Builds the main frame, plan view and 3D window for a test and takes them down again, with
 * helpers that keep the event loop running meanwhile. The constructor swaps in fresh shared
 * parameters before any window exists; ShowWindow then brings up the 3D window, and the destructor
 * restores the globals.
 */
#pragma once
// The main frame and plan view with the 3D window's factory installed, as the
// 3D window's window tests share them.
#include "kzvlib/KZVResourceHandler.h"
#include "platform/ui/UiApp.h"
#include "program/app/ToolWindows.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/windows/frame/ui/MainFrame.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/ui/ColvexViewWnd.h"
#include "program/windows/view3d/ui/3DWindow.h"
#include "tests/program/app/AppTestSupport.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"

#include <wx/utils.h>

#include <functional>

namespace view3d_test {

// Asks after each run of the event loop, by default up to 100 times with 10 ms between, so about a
// second at least before it gives up with false.
inline bool WaitFor(const std::function<bool()>& arrived, int tries = 100)
{
    for (int i = 0; i < tries; ++i) {
        ui::RunPendingEvents();
        if (arrived()) return true;
        wxMilliSleep(10);
    }
    return false;
}

// Runs events for some 200 ms, for work that has no condition to wait on.
inline void Settle()
{
    for (int i = 0; i < 10; ++i) {
        ui::RunPendingEvents();
        wxMilliSleep(20);
    }
}

// Null when the slot is empty or holds a window of another type.
inline C3DWindow* Window()
{
    ToolWindow* tool = ToolWindows().Get(ToolSlot::View3DWnd);
    return tool ? dynamic_cast<C3DWindow*>(static_cast<wxWindow*>(tool->NativeWindow())) : nullptr;
}

class View3DWindowTest : public AppTest {
protected:
    // prepare runs before the frame is made; by default the 3D options start afresh.
    explicit View3DWindowTest(const std::function<void()>& prepare = {})
    {
        KZVLib::KZVResourceHandler::GetSingleton();
        g_ViewParams = CViewParams();
        m_saved = g_pRefreshParams;
        g_pRefreshParams = &m_refresh;
        if (prepare)
            prepare();
        else
            The3DViewRecord().m_Options = COpenGLOptions();
        frame = new CMainFrame;
        EXPECT_TRUE(frame->Create(false));
        InstallView3DWindow(frame);
        wnd = CColvexViewWnd::Create(frame);
        if (wnd) frame->SetView(wnd, [this] { return wnd->Params().zoom; });
        frame->Show();
    }
    // The frame must be gone before the factory and the refresh parameters are withdrawn;
    // m_refresh dies with this object, so the global pointer may not keep it.
    ~View3DWindowTest() override
    {
        if (frame) frame->Destroy();
        ui::RunPendingEvents();
        RemoveView3DWindow();
        g_pRefreshParams = m_saved;
        g_ViewParams = CViewParams();
    }

    // Shown at its first place and rendered once.
    C3DWindow* ShowWindow()
    {
        C3DWindow* window = Window();
        if (!window) return nullptr;
        ToolWindows().Get(ToolSlot::View3DWnd)->Show(kShow);
        WaitFor([&] { return window->IsShownOnScreen() && !window->IsSuspended(); });
        Settle();
        return window;
    }

    ScopedPlanViewHooks hooks;
    CRefreshParams m_refresh;
    CRefreshParams* m_saved = nullptr;
    CMainFrame* frame = nullptr;
    CColvexViewWnd* wnd = nullptr;
};

} // namespace view3d_test
