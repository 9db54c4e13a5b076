#pragma once
// A point of the plan view picked from a dialog: the pick button captures the
// mouse for the dialog and shows the pick cursor; the left button's release
// ends the pick, and only a release over the plan view's window hands a point
// on. A lost capture ends the pick without one.
#include "platform/gdi/GdiTypes.h"

#include <wx/cursor.h>

#include <functional>

class CColvexView;
class wxMouseCaptureLostEvent;
class wxMouseEvent;
class wxWindow;

class PlanViewPick {
public:
    // The view and the release point in its window's client coordinates.
    using Taken = std::function<void(CColvexView& view, POINT client)>;

    PlanViewPick(wxWindow& dialog, Taken taken);
    ~PlanViewPick();
    PlanViewPick(const PlanViewPick&) = delete;
    PlanViewPick& operator=(const PlanViewPick&) = delete;

    void Start();
    bool IsPicking() const { return m_bPicking; }
    // Ends the pick: the capture goes and the arrow comes back; with a view
    // the point is taken.
    void End(CColvexView* view, POINT client);

private:
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    wxWindow& m_dialog;
    Taken m_taken;
    bool m_bPicking = false;
};

// The cursor of a pick, drawn for the program; a cross when it is missing.
wxCursor PlanViewPickCursor();
