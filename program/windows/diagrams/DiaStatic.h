#pragma once
// A diagram area inside a dialog: the dialog draws into it. Painting only
// shows the area as it stands and asks the parent, after the paint, to draw
// (EVT_DIA_STATIC_PAINT, with the area's id and the area as its object);
// commands reaching the area go to the parent first, then their usual way.
#include "platform/ui/DrawingSurface.h"

#include <wx/event.h>

wxDECLARE_EVENT(EVT_DIA_STATIC_PAINT, wxCommandEvent);

class CDiaStatic : public ui::DrawingSurface {
public:
    CDiaStatic(wxWindow* parent, int id, const wxSize& size = wxDefaultSize);

protected:
    bool TryBefore(wxEvent& event) override;
};
