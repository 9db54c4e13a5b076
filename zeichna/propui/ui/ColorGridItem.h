#pragma once
// The property grid's colour item: a swatch before the text form of the
// colour, an edit for typing one and a button that opens the colour popup.
#include "zeichna/propui/ui/DrawColorPopup.h"

#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/weakref.h>

namespace Zeichna {

class SymbolTable;

// The text starts this far right of the value rectangle's left.
constexpr int kColorValueOffset = 29;

// The grid tells its owner of an item's in-place button (code 5) before the
// item acts; an owner that sets the event's answer to 1 keeps the item from acting.
constexpr int kGridInplaceButton = 5;
wxDECLARE_EVENT(EVT_GRID_ITEM_NOTIFY, wxCommandEvent);

class CXTPDrawColorPropertyGridItem : public wxEditorDialogProperty {
public:
    CXTPDrawColorPropertyGridItem(const wxString& caption, COLORREF color, COLORREF* bound = nullptr);
    CXTPDrawColorPropertyGridItem(uint32_t captionString, COLORREF color, COLORREF* bound = nullptr);

    void SetLayers(const SymbolTable* layers) { m_pLayers = layers; }
    void SetLayerItem(const wxEnumProperty* item) { m_pLayerItem = item; }

    virtual void SetColor(COLORREF color);
    virtual COLORREF GetColor() const { return m_color; }
    virtual void BindToColor(COLORREF* bound);
    void OnBeforeInsert();

    using wxEditorDialogProperty::SetValue;
    // The typed text as StringToRGB reads it.
    void SetValue(const wxString& text) { SetColor(StringToRGB(text.ToStdWstring())); }
    static std::wstring RGBToString(COLORREF color) { return Zeichna::RGBToString(color); }
    static COLORREF StringToRGB(const std::wstring& text) { return Zeichna::StringToRGB(text); }

    // The colour the swatch shows: by layer the grid's chosen layer's colour.
    COLORREF SwatchColor() const;
    // Where the text goes in a value rectangle.
    static wxRect GetValueRect(const wxRect& value);

    // The popup's end of a choice: the text goes through the grid as typed
    // text would; false when the grid refused it.
    bool OnAfterEdit(const wxString& text);
    virtual void OnCancelEdit() { ++m_nCancels; }
    int GetCancels() const { return m_nCancels; }
    // The owner's answer to the in-place button, and whether the item may be edited.
    static bool OwnerTakesButton(wxPropertyGrid* grid, wxPGProperty* item);
    bool OnRequestEdit() const { return IsEnabled() && !HasFlag(wxPG_PROP_READONLY); }
    // Opens the popup below the item; false when the grid is gone.
    bool OnInplaceButtonDown(wxPropertyGrid* grid);
    CXTPDrawColorPopup* GetPopup() const { return m_popup.get(); }

    wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
    bool StringToValue(wxVariant& variant, const wxString& text, int argFlags = 0) const override;
    void OnSetValue() override;
    const wxPGEditor* DoGetEditorClass() const override { return wxPGEditor_TextCtrlAndButton; }
    wxSize OnMeasureImage(int item = -1) const override;
    void OnCustomPaint(wxDC& dc, const wxRect& rect, wxPGPaintData& paintdata) override;

protected:
    bool DisplayEditorDialog(wxPropertyGrid* grid, wxVariant& value) override;

private:
    void Init(COLORREF color, COLORREF* bound);

    const SymbolTable* m_pLayers = nullptr;
    const wxEnumProperty* m_pLayerItem = nullptr;
    COLORREF m_color = 0;
    COLORREF* m_pBind = nullptr;
    bool m_bSetting = false;
    int m_nCancels = 0;
    wxWeakRef<CXTPDrawColorPopup> m_popup;
};

// The popup of the grid's colour item, its own listener: a changed colour
// goes to the item as an edit, a cancel ends the item's edit.
class CPropertyGridItemColorPopup : public CXTPDrawColorPopup {
public:
    CPropertyGridItemColorPopup(wxPropertyGrid* grid, CXTPDrawColorPropertyGridItem* item);

protected:
    bool OnOwnNotification(const ColorChoiceEvent& event) override;

private:
    // The item only while the grid still holds it.
    CXTPDrawColorPropertyGridItem* Item() const;

    wxWeakRef<wxPropertyGrid> m_grid;
    CXTPDrawColorPropertyGridItem* m_pItem;
    wxString m_itemName;
};

} // namespace Zeichna
