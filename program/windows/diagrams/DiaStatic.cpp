#include "program/windows/diagrams/DiaStatic.h"

wxDEFINE_EVENT(EVT_DIA_STATIC_PAINT, wxCommandEvent);

CDiaStatic::CDiaStatic(wxWindow* parent, int id, const wxSize& size) : DrawingSurface(parent, id, size)
{
    SetRedraw([this](CDC&, const RECT&) {
        // Posted: the parent draws through the area's device once this paint has ended.
        if (wxWindow* owner = GetParent()) {
            auto* request = new wxCommandEvent(EVT_DIA_STATIC_PAINT, GetId());
            request->SetEventObject(this);
            wxQueueEvent(owner->GetEventHandler(), request);
        }
    });
}

bool CDiaStatic::TryBefore(wxEvent& event)
{
    if (event.GetEventType() == wxEVT_MENU && GetParent()) {
        // Only the parent's own handlers: what it leaves goes on here, and
        // does not reach the parent a second time.
        if (GetParent()->GetEventHandler()->ProcessEventLocally(event)) return true;
        event.StopPropagation();
    }
    return DrawingSurface::TryBefore(event);
}
