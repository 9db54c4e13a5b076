#pragma once
// A check list box whose tooltip shows the text of the item under the mouse,
// for entries too long for the box.
#include <wx/checklst.h>

class CTTCheckListBox : public wxCheckListBox {
public:
    CTTCheckListBox(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, const wxArrayString& choices = wxArrayString(), long style = 0);
    ~CTTCheckListBox() override;

    // Gives the box its tooltip; call once the box exists.
    void InitToolTip();
    void OnMouseMove(wxMouseEvent& event);

private:
    static CTTCheckListBox* s_shownBox;
    static int s_shownItem;
};
