#include "platform/ui/UiApp.h"

#include "platform/ui/Services.h"

#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/imagjpeg.h>
#include <wx/imagpng.h>

#include <cstdlib>

namespace ui {

namespace {

ExceptionHook g_exceptionHook;
bool g_endedByException = false;

// Runs inside a catch block. True when the hook took the exception.
bool HandOverException(int windowId, int eventType)
{
    if (!g_exceptionHook) return false;
    if (g_exceptionHook(windowId, eventType) == HandlerException::EndProgram) {
        g_endedByException = true;
        if (wxTheApp) wxTheApp->ExitMainLoop();
    }
    return true;
}

class UiApp : public wxApp {
public:
    bool OnInit() override
    {
        // Bitmaps on the clipboard travel as PNG between programs.
        wxImage::AddHandler(new wxPNGHandler);
        // Previews of picture files (vehicle and side-view pictures are JPEG).
        wxImage::AddHandler(new wxJPEGHandler);
        return true;
    }

    // Caught here, the event that was being handled is still known.
    void CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor, wxEvent& event) const override
    {
        try {
            wxApp::CallEventHandler(handler, functor, event);
        } catch (...) {
            if (!HandOverException(event.GetId(), event.GetEventType())) throw;
        }
    }

    bool OnExceptionInMainLoop() override
    {
        if (!HandOverException(0, 0)) return wxApp::OnExceptionInMainLoop();
        return !g_endedByException;
    }
};

bool g_started = false;
// Window tests have no running main loop; this one stands in for it, so that
// pending events can be dispatched.
std::unique_ptr<wxEventLoopBase> g_loop;

} // namespace

bool StartApp(int argc, char** argv)
{
    if (g_started) return true;
    static char name[] = "colvex";
    static char* defaultArgv[] = {name, nullptr};
    if (argc == 0 || !argv) {
        argc = 1;
        argv = defaultArgv;
    }
    wxApp::SetInstance(new UiApp);
    if (!wxEntryStart(argc, argv)) {
        wxApp::SetInstance(nullptr);
        return false;
    }
    if (!wxTheApp->CallOnInit()) {
        wxEntryCleanup();
        return false;
    }
    g_loop.reset(wxTheApp->GetTraits()->CreateEventLoop());
    wxEventLoopBase::SetActive(g_loop.get());
    InstallWxServices();
    g_started = true;
    return true;
}

bool IsAppStarted()
{
    return g_started;
}

int RunMainLoop()
{
    if (!g_started) return -1;
    wxEventLoopBase::SetActive(nullptr);
    g_endedByException = false;
    const int code = wxTheApp->OnRun();
    wxEventLoopBase::SetActive(g_loop.get());
    return g_endedByException ? EXIT_FAILURE : code;
}

void SetExceptionHook(ExceptionHook hook)
{
    g_exceptionHook = std::move(hook);
}

bool EndedByException()
{
    return g_endedByException;
}

void StopApp()
{
    if (!g_started) return;
    RemoveWxServices();
    wxEventLoopBase::SetActive(nullptr);
    g_loop.reset();
    wxTheApp->OnExit();
    wxEntryCleanup();
    g_started = false;
}

void RunPendingEvents()
{
    if (!g_started) return;
    for (int round = 0; round < 3; ++round) {
        wxTheApp->ProcessPendingEvents();
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
            int n = 0;
            while (n < 1000 && loop->Pending()) {
                loop->Dispatch();
                ++n;
            }
        }
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

void Post(std::function<void()> fn)
{
    if (!wxTheApp) return;
    wxTheApp->CallAfter([fn = std::move(fn)] { fn(); });
}

} // namespace ui
