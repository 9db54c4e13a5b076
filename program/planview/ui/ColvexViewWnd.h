#pragma once
// The plan view as far as the program's start needs it: a window in the main
// frame's client area with the view's scale and centre, the recovery tick
// while it lives and the mark of a clean end when it goes.
#include "program/app/ProgramState.h"

#include <wx/timer.h>
#include <wx/window.h>

class CColvexViewWnd : public wxWindow {
public:
    // The autosave interval is counted in minutes; the tick comes each second.
    static constexpr int kAutoSaveTickMs = 1000;

    explicit CColvexViewWnd(wxWindow* parent);
    ~CColvexViewWnd() override;

    CViewParams& Params() { return g_ViewParams; }

private:
    void OnAutoSaveTimer(wxTimerEvent& event);

    wxTimer m_autoSave;
};
