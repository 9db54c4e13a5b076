#include "program/windows/app/TTCheckListBox.h"

#include <wx/tooltip.h>

// The item whose text a tooltip shows last. Kept with its box, so that the
// same item number in another box still gets that box's text.
CTTCheckListBox* CTTCheckListBox::s_shownBox = nullptr;
int CTTCheckListBox::s_shownItem = -1;

CTTCheckListBox::CTTCheckListBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                 const wxArrayString& choices, long style)
    : wxCheckListBox(parent, id, pos, size, choices, style)
{
    Bind(wxEVT_MOTION, &CTTCheckListBox::OnMouseMove, this);
}

CTTCheckListBox::~CTTCheckListBox()
{
    if (s_shownBox == this) {
        s_shownBox = nullptr;
        s_shownItem = -1;
    }
}

void CTTCheckListBox::InitToolTip()
{
    SetToolTip("CTTCheckListBox");
    wxToolTip::Enable(true);
}

void CTTCheckListBox::OnMouseMove(wxMouseEvent& event)
{
    const int item = HitTest(event.GetPosition());
    if (item != wxNOT_FOUND && (item != s_shownItem || s_shownBox != this)) {
        SetToolTip(GetString(static_cast<unsigned>(item)));
        s_shownItem = item;
        s_shownBox = this;
    }
    event.Skip();
}
