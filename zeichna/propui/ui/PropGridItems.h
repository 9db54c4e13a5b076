#pragma once
// The object-properties grid's own items: the check box with its mixed
// state, the index item that leaves the grid alone when refilled with its
// own value, and items with an in-place button.
#include "kzvlib/ui/KZVPropertyGrid.h"

#include <functional>
#include <wx/propgrid/props.h>

namespace Zeichna {

// A bool item drawn as one of the twelve check-box pictures of the theme.
class CPropGridCheckItem : public wxBoolProperty {
public:
    CPropGridCheckItem(const wxString& caption, const wxString& name);

    void SetState(int state) { m_nState = state; }
    int GetState() const { return m_nState; }
    wxSize OnMeasureImage(int item = -1) const override;
    void OnCustomPaint(wxDC& dc, const wxRect& rect, wxPGPaintData& paintdata) override;

private:
    int m_nState = 0;
};

// Draws check-box state 0 to 11 (unchecked, checked, mixed, each in four
// looks: normal and three greyed) into the rectangle.
void DrawCheckState(wxDC& dc, const wxRect& rect, int state);

class CVertexIndexPropertyGridItem : public wxEnumProperty {
public:
    CVertexIndexPropertyGridItem(const wxString& caption, const wxString& name, wxPGChoices& choices);

    // Only a new value reaches the grid.
    void SetEnum(int value);
    void SetEnum(const wxPGChoiceEntry& constraint);
    int GetChanges() const { return m_nChanges; }

private:
    int m_nChanges = 0;
};

// The button beside the value runs `pressed`.
using InplaceButton = std::function<void()>;

// With `typed` false the text is only shown: the button is the one way to
// change the value.
class CInplaceTextItem : public wxStringProperty {
public:
    CInplaceTextItem(const wxString& caption, const wxString& name, InplaceButton pressed, bool typed = true);
    bool OnEvent(wxPropertyGrid* grid, wxWindow* editor, wxEvent& event) override;

private:
    InplaceButton m_pressed;
};

class CInplaceDoubleItem : public KZVLib::CKZVXTPPropertyGridItemDouble {
public:
    CInplaceDoubleItem(const wxString& caption, const wxString& format, InplaceButton pressed);
    bool OnEvent(wxPropertyGrid* grid, wxWindow* editor, wxEvent& event) override;

private:
    InplaceButton m_pressed;
};

} // namespace Zeichna
