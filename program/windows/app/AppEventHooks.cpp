/*
 * Connects the application object to the toolkit for as long as an AppEventHooks lives. The
 * constructor registers one Filter object as event filter, idle handler and owner of the frame
 * link, and adds an exception hook and a help handler that call the application. The destructor
 * takes all of these back in reverse order before the Filter is freed. The frame link looks up
 * g_pMainFrame at every call, so code that uses it works without a main frame too: requests then
 * do nothing and queries give false, null or zero.
 */
#include "program/windows/app/AppEventHooks.h"

#include "kzvlib/KZVHelp.h"
#include "kzvlib/ui/SplashWnd.h"
#include "platform/ui/UiApp.h"
#include "program/core/AppFrameLink.h"
#include "program/app/ColvexApp.h"
#include "program/app/FrameGlobals.h"
#include "program/windows/frame/ui/FrameBarTable.h"
#include "program/windows/frame/ui/MainFrame.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/project/WindowImages.h"

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <exception>

namespace {

bool IsFunctionKeyDown(const wxEvent& event)
{
    // The type is tested before the cast, because the filter receives events of every class and
    // only key events have a key code.
    if (event.GetEventType() != wxEVT_KEY_DOWN) return false;
    const int code = static_cast<const wxKeyEvent&>(event).GetKeyCode();
    // Relies on the toolkit numbering F1 to F12 without gaps; F13 and above are not counted.
    return code >= WXK_F1 && code <= WXK_F12;
}

// The main frame while g_pMainFrame names it.
class MainFrameLink : public AppFrameLink {
public:
    bool HasMainFrame() override { return g_pMainFrame != nullptr; }
    // Converted to wxWindow before it becomes a plain pointer: the receiver casts back to
    // wxWindow, and a frame's address as another type need not be the same one.
    void* Window() override { return static_cast<wxWindow*>(g_pMainFrame); }
    bool IsToolBarVisible(int barId) override { return g_pMainFrame && g_pMainFrame->IsToolBarVisible(barId); }
    bool IsPickPending() override { return g_pMainFrame && g_pMainFrame->m_bPickPending; }
    // Tests and clears in one call, so a pending pick is handed out once: the first caller gets
    // true, the next one false. IsPickPending only looks.
    bool TakePickPending() override
    {
        if (!g_pMainFrame || !g_pMainFrame->m_bPickPending) return false;
        g_pMainFrame->m_bPickPending = 0;
        return true;
    }
    void UpdateStatusPanes() override
    {
        if (g_pMainFrame) g_pMainFrame->UpdateStatusPanes();
    }
    void Invalidate() override
    {
        // The plan view inside shows the changed project too: its picture is
        // drawn anew only when the view is invalidated.
        if (CColvexView* planView = ThePlanView()) planView->Invalidate();
        if (g_pMainFrame) g_pMainFrame->Refresh();
    }
    void InvalidateActiveView(bool erase) override
    {
        // The plan view's picture is drawn anew only when the view is invalidated.
        if (CColvexView* planView = ThePlanView()) planView->Invalidate();
        // Without a frame the active view counts as null too, so one test covers both cases.
        if (wxWindow* view = g_pMainFrame ? g_pMainFrame->GetActiveView() : nullptr) view->Refresh(erase);
    }
    void ReloadMenu() override
    {
        if (g_pMainFrame) g_pMainFrame->ReloadMenu();
    }
    void SaveWindowImage(const std::wstring& path) override
    {
        if (g_pMainFrame) ::SaveWindowImage(g_pMainFrame, path);
    }
    void CommandBarsReloaded() override
    {
        if (!g_pMainFrame) return;
        // Reloaded bars bring new controls, so the stored pointers are looked up again. The
        // checked cast gives null when the control is missing or of another type, and users of the
        // two pointers must expect that.
        g_pMainFrame->m_pTimeEdit = dynamic_cast<wxTextCtrl*>(g_pMainFrame->FindWindow(kTimeEdit));
        g_pMainFrame->m_pTimeSlider = dynamic_cast<wxSlider*>(g_pMainFrame->FindWindow(kTimeSlider));
    }
    void ShowToolBar(int barId, bool show) override
    {
        if (g_pMainFrame) g_pMainFrame->ShowToolBar(barId, show);
    }
    void ShowToolbarResource(int resource, bool show) override
    {
        // Zero stands for no such bar as well as for no frame, and either way nothing is shown or
        // hidden.
        if (const int barId = g_pMainFrame ? g_pMainFrame->ToolbarBarId(resource) : 0)
            g_pMainFrame->ShowToolBar(barId, show);
    }
    double GetTimeEdit(bool read) override { return g_pMainFrame ? g_pMainFrame->GetTimeEdit(read) : 0.0; }
    void SetTimeSlider(double t) override
    {
        if (g_pMainFrame) g_pMainFrame->SetTimeSlider(t);
    }
    void SetTimeEdit(double t, bool repaint) override
    {
        if (g_pMainFrame) g_pMainFrame->SetTimeEdit(t, repaint);
    }
    void GotoTime(int scrollCode, bool redraw) override
    {
        if (g_pMainFrame) g_pMainFrame->GotoTime(scrollCode, redraw);
    }
    void UpdateSimButton() override
    {
        if (g_pMainFrame) g_pMainFrame->UpdateSimButton();
    }
    bool HasMenu() override { return g_pMainFrame && g_pMainFrame->HasMenu(); }
    void SetMenuItemText(int menu, int item, const std::wstring& text) override
    {
        if (g_pMainFrame) g_pMainFrame->SetMenuItemText(menu, item, text);
    }
    void EnableMenu(int menu, bool enable) override
    {
        if (g_pMainFrame) g_pMainFrame->EnableMenu(menu, enable);
    }
    void DrawMenuBar() override
    {
        if (g_pMainFrame) g_pMainFrame->DrawMenuBar();
    }
};

} // namespace

// Return and the arrow keys of the dialogs' bound controls are handed to their
// control lists by the dialogs themselves, for modal and modeless ones alike,
// so they are not repeated here.
class AppEventHooks::Filter : public wxEventFilter {
public:
    explicit Filter(CColvexApp& app) : m_app(app) {}

    // Kept inside the filter so that the link registered as a raw pointer lives exactly as long as
    // the filter does.
    MainFrameLink frame;

    void OnIdle(wxIdleEvent& event)
    {
        // Skipped first, so that other idle handlers, among them the toolkit's own, still get the
        // event.
        event.Skip();
        // The toolkit keeps no idle count; work that wants more asks for it.
        if (m_app.OnIdle(0)) event.RequestMore();
    }

    int FilterEvent(wxEvent& event) override
    {
        // Function keys reach their windows, whatever else is showing.
        if (IsFunctionKeyDown(event)) return Event_Skip;
        // Event_Processed ends the event here and no window sees it; Event_Skip lets it take its
        // normal course.
        if (KZVLib::CSplashWnd::PreTranslateAppMessage(event)) return Event_Processed;
        return Event_Skip;
    }

private:
    CColvexApp& m_app;
};

AppEventHooks::AppEventHooks(CColvexApp& app) : m_filter(std::make_unique<Filter>(app))
{
    SetFrameLink(&m_filter->frame);
    // The toolkit stores only the pointer, so the filter must be removed again before it is
    // destroyed.
    wxEvtHandler::AddFilter(m_filter.get());
    KZVLib::CSplashWnd::SetFilteredByApp(true);
    // The lambda holds the application by reference, so the application must outlive this object.
    // It asks for the current exception, which exists only while one is being handled, so the hook
    // has to be called from inside a catch block.
    ui::SetExceptionHook([&app](int windowId, int eventType) {
        return app.ProcessWndProcException(std::current_exception(), windowId, eventType) ==
                       CColvexApp::AfterException::EndProgram
                   ? ui::HandlerException::EndProgram
                   : ui::HandlerException::GoOn;
    });
    if (wxTheApp) wxTheApp->Bind(wxEVT_IDLE, &Filter::OnIdle, m_filter.get());
    KZVLib::SetAppHelpHandler([&app](uint32_t data, uint32_t command) { app.WinHelp(data, command); });
}

// This body runs before m_filter is destroyed, so every registration that points into the filter
// is gone by the time its memory is. The Unbind call has to name the same method and object as
// Bind did, or the idle handler would stay connected.
AppEventHooks::~AppEventHooks()
{
    KZVLib::SetAppHelpHandler(nullptr);
    if (wxTheApp) wxTheApp->Unbind(wxEVT_IDLE, &Filter::OnIdle, m_filter.get());
    ui::SetExceptionHook(nullptr);
    KZVLib::CSplashWnd::SetFilteredByApp(false);
    wxEvtHandler::RemoveFilter(m_filter.get());
    SetFrameLink(nullptr);
}
