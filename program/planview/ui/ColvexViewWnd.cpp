#include "program/planview/ui/ColvexViewWnd.h"

#include "program/app/ColvexApp.h"
#include "program/app/ProgramState.h"
#include "program/app/RecoverFile.h"

CColvexViewWnd::CColvexViewWnd(wxWindow* parent) : wxWindow(parent, wxID_ANY), m_autoSave(this)
{
    g_hwndView = this;
    if (CColvexApp* app = AppIfAny()) app->InstallSymbolLibs();
    SetBackgroundColour(*wxWHITE);
    Bind(wxEVT_TIMER, &CColvexViewWnd::OnAutoSaveTimer, this, m_autoSave.GetId());
    m_autoSave.Start(kAutoSaveTickMs);
}

// The view goes only when the program ends cleanly: the next start offers
// no recovery.
CColvexViewWnd::~CColvexViewWnd()
{
    m_autoSave.Stop();
    if (g_hwndView == this) g_hwndView = nullptr;
    MarkCleanEnd();
}

void CColvexViewWnd::OnAutoSaveTimer(wxTimerEvent&)
{
    AutoSaveTick();
}
