/*
 * Draws the check-box pictures and implements the property-grid items that carry a button or an
 * index list. A check item keeps its picture number apart from its bool value, and painting reads
 * just that number. The button items receive wxEVT_BUTTON in OnEvent and run the callback given at
 * construction, passing other events on to their base class. Items whose text is for display share
 * one registered editor, which locks the text box but leaves the button working.
 */
#include "zeichna/propui/ui/PropGridItems.h"

#include <algorithm>

#include <wx/dc.h>
#include <wx/propgrid/editors.h>
#include <wx/propgrid/propgrid.h>
#include <wx/textctrl.h>

namespace Zeichna {

CPropGridCheckItem::CPropGridCheckItem(const wxString& caption, const wxString& name) : wxBoolProperty(caption, name) {}

wxSize CPropGridCheckItem::OnMeasureImage(int) const
{
    return wxSize(13, 13);
}

void CPropGridCheckItem::OnCustomPaint(wxDC& dc, const wxRect& rect, wxPGPaintData&)
{
    // Centres the 13-pixel box vertically: in a rectangle 19 high it starts (19 - 13) / 2 = 3
    // pixels down.
    const wxRect box(rect.x + 2, rect.y + (rect.height - 13) / 2, 13, 13);
    DrawCheckState(dc, box, m_nState);
}

void DrawCheckState(wxDC& dc, const wxRect& rect, int state)
{
    // Clamping keeps the mark within 0 to 2, so 12 is drawn as 11. State 9, for example, gives 9 /
    // 4 = 2, the mixed mark, and 9 % 4 = 1, a greyed look.
    state = std::clamp(state, 0, 11);
    const int mark = state / 4; // 0 none, 1 tick, 2 mixed
    const bool grey = state % 4 != 0;
    const wxColour frame = grey ? wxColour(160, 160, 160) : wxColour(28, 28, 28);
    const wxColour fill = grey ? wxColour(236, 236, 236) : *wxWHITE;
    const wxColour ink = grey ? wxColour(128, 128, 128) : wxColour(0, 0, 0);
    dc.SetPen(wxPen(frame));
    dc.SetBrush(wxBrush(fill));
    dc.DrawRectangle(rect);
    if (mark == 1) {
        dc.SetPen(wxPen(ink, 2));
        const int x = rect.x, y = rect.y;
        // The tick's offsets are fixed for a 13-pixel box, while the mixed block below follows the
        // rectangle's size: 13 wide leaves a 7-pixel block.
        dc.DrawLine(x + 3, y + 6, x + 5, y + 9);
        dc.DrawLine(x + 5, y + 9, x + 10, y + 3);
    } else if (mark == 2) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(ink));
        dc.DrawRectangle(rect.x + 3, rect.y + 3, rect.width - 6, rect.height - 6);
    }
}

CVertexIndexPropertyGridItem::CVertexIndexPropertyGridItem(const wxString& caption, const wxString& name,
                                                           wxPGChoices& choices)
    : wxEnumProperty(caption, name, choices)
{}

void CVertexIndexPropertyGridItem::SetEnum(int value)
{
    // An unspecified property holds a null value, so null is tested before GetLong and counts as
    // different.
    if (!GetValue().IsNull() && GetValue().GetLong() == value) return;
    ++m_nChanges;
    SetValue(long(value));
}

void CVertexIndexPropertyGridItem::SetEnum(const wxPGChoiceEntry& constraint)
{
    SetEnum(constraint.GetValue());
}

namespace {

// The text box beside the button takes no typing.
class ButtonOnlyEditor : public wxPGTextCtrlAndButtonEditor {
public:
    wxString GetName() const override { return "ColvexButtonOnly"; }
    wxPGWindowList CreateControls(wxPropertyGrid* grid, wxPGProperty* property, const wxPoint& pos,
                                  const wxSize& size) const override
    {
        wxPGWindowList windows = wxPGTextCtrlAndButtonEditor::CreateControls(grid, property, pos, size);
        if (auto* text = wxDynamicCast(windows.GetPrimary(), wxTextCtrl)) text->SetEditable(false);
        return windows;
    }
};

wxPGEditor* ButtonOnly()
{
    // The static makes registration happen once, on first use; later items get the same editor.
    static wxPGEditor* const editor = wxPropertyGrid::RegisterEditorClass(new ButtonOnlyEditor);
    return editor;
}

} // namespace

CInplaceTextItem::CInplaceTextItem(const wxString& caption, const wxString& name, InplaceButton pressed, bool typed)
    : wxStringProperty(caption, name), m_pressed(std::move(pressed))
{
    if (typed)
        SetEditor(wxPGEditor_TextCtrlAndButton);
    else
        SetEditor(ButtonOnly());
}

bool CInplaceTextItem::OnEvent(wxPropertyGrid* grid, wxWindow* editor, wxEvent& event)
{
    if (event.GetEventType() == wxEVT_BUTTON && m_pressed) {
        m_pressed();
        // False tells the grid that the press itself changed no value; the callback has to bring a
        // new value in by its own route.
        return false;
    }
    return wxStringProperty::OnEvent(grid, editor, event);
}

CInplaceDoubleItem::CInplaceDoubleItem(const wxString& caption, const wxString& format, InplaceButton pressed)
    : CKZVXTPPropertyGridItemDouble(caption, 0.0, format), m_pressed(std::move(pressed))
{
    SetEditor(wxPGEditor_TextCtrlAndButton);
}

bool CInplaceDoubleItem::OnEvent(wxPropertyGrid* grid, wxWindow* editor, wxEvent& event)
{
    if (event.GetEventType() == wxEVT_BUTTON && m_pressed) {
        m_pressed();
        return false;
    }
    return CKZVXTPPropertyGridItemDouble::OnEvent(grid, editor, event);
}

} // namespace Zeichna
