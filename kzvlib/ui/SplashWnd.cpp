/*
 * Shows one start-up picture at a time and takes it down on a timer tick or the first press. The
 * pointer g_splash is the shared state: timing, press handling and hiding act on it and do nothing
 * while it is null. Presses come through the window's own event filter or from the program, as
 * SetFilteredByApp chooses, and both ways end in PreTranslateAppMessage. Showing the window does
 * not start the countdown; InitTimer does, and must come after ShowSplashScreen.
 */
#include "kzvlib/ui/SplashWnd.h"

#include "kzvlib/ui/KZVDialog.h"

#include <wx/app.h>
#include <wx/dcclient.h>

namespace KZVLib {

namespace {
CSplashWnd* g_splash = nullptr;
// Kept outside the window so that a choice made before the splash exists still counts when Create
// runs.
bool g_filteredByApp = false;
} // namespace

CSplashWnd* CSplashWnd::GetSplashWnd()
{
    return g_splash;
}

CSplashWnd* CSplashWnd::ShowSplashScreen(int bitmap, wxWindow* parent)
{
    if (g_splash) return nullptr;
    auto* splash = new CSplashWnd;
    g_splash = splash;
    if (!splash->Create(bitmap, parent)) {
        // The destructor clears g_splash, so a later call can try again.
        delete splash;
        return nullptr;
    }
    splash->Update();
    return splash;
}

bool CSplashWnd::Create(int bitmap, wxWindow* parent)
{
    m_bitmap = LoadLibraryBitmap(bitmap);
    if (!m_bitmap.IsOk()) return false;
    const long style = wxBORDER_NONE | wxSTAY_ON_TOP | wxFRAME_NO_TASKBAR | (parent ? wxFRAME_FLOAT_ON_PARENT : 0);
    if (!wxFrame::Create(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, m_bitmap.GetSize(), style)) return false;
    // Exactly the picture's size, also when the window is mapped.
    SetSizeHints(m_bitmap.GetSize(), m_bitmap.GetSize());
    SetClientSize(m_bitmap.GetSize());
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CSplashWnd::OnPaint, this);
    m_timer.SetOwner(this, kTimerId);
    Bind(
        wxEVT_TIMER, [](wxTimerEvent&) { HideSplashScreen(); }, kTimerId);
    Show();
    // Without a frame the toolkit maps the window at its natural size; the
    // size is given again once it is mapped.
    SetClientSize(m_bitmap.GetSize());
    Centre(wxBOTH);
    if (!g_filteredByApp) {
        wxEvtHandler::AddFilter(&m_filter);
        m_filtering = true;
    }
    return true;
}

CSplashWnd::~CSplashWnd()
{
    // The filter is a member of this window and must leave the global filter list before its
    // memory goes.
    if (m_filtering) wxEvtHandler::RemoveFilter(&m_filter);
    if (g_splash == this) g_splash = nullptr;
}

void CSplashWnd::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.DrawBitmap(m_bitmap, 0, 0, false);
}

void CSplashWnd::SetFilteredByApp(bool byApp)
{
    g_filteredByApp = byApp;
    // Returns when the filter is already in the state asked for, so it is not added or removed
    // twice.
    if (!g_splash || g_splash->m_filtering == !byApp) return;
    if (byApp)
        wxEvtHandler::RemoveFilter(&g_splash->m_filter);
    else
        wxEvtHandler::AddFilter(&g_splash->m_filter);
    g_splash->m_filtering = !byApp;
}

void CSplashWnd::InitTimer(int)
{
    // The timer repeats, but its first tick hides the splash, which stops it.
    if (g_splash) g_splash->m_timer.Start(kTimerMs, wxTIMER_CONTINUOUS);
}

void CSplashWnd::HideSplashScreen()
{
    CSplashWnd* splash = g_splash;
    if (!splash) return;
    // Gone for every caller from now on; the toolkit deletes the object later.
    g_splash = nullptr;
    splash->m_timer.Stop();
    if (splash->m_filtering) {
        wxEvtHandler::RemoveFilter(&splash->m_filter);
        // Keeps the destructor from removing the filter a second time.
        splash->m_filtering = false;
    }
    splash->Destroy();
    if (wxTheApp)
        if (wxWindow* main = wxTheApp->GetTopWindow(); main && main != splash) main->Update();
}

int CSplashWnd::PreTranslateAppMessage(const wxEvent& event)
{
    if (!g_splash) return 0;
    const wxEventType t = event.GetEventType();
    if (t != wxEVT_KEY_DOWN && t != wxEVT_LEFT_DOWN && t != wxEVT_RIGHT_DOWN && t != wxEVT_MIDDLE_DOWN) return 0;
    HideSplashScreen();
    return 1;
}

int CSplashWnd::PressFilter::FilterEvent(wxEvent& event)
{
    return PreTranslateAppMessage(event) ? Event_Processed : Event_Skip;
}

} // namespace KZVLib
