#pragma once
// Files dragged from the desktop onto the plan view: the view decides the
// effect over each point and opens what is dropped.
#include <wx/dnd.h>

class CColvexViewWnd;

class PlanViewDropTarget : public wxFileDropTarget {
public:
    explicit PlanViewDropTarget(CColvexViewWnd& window) : m_window(window) {}
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override;
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

private:
    CColvexViewWnd& m_window;
};

// Gives the window its drop target (the window owns it).
void RegisterPlanViewDropTarget(CColvexViewWnd& window);
// The plan view's registerDropTarget hook: the current plan view's window.
void InstallPlanViewDropTarget();
