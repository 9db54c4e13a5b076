#pragma once
// The property grid's items that show their values as pictures: line-end and
// point styles, the fill style with its list of samples, and the linetype.
#include "zeichna/propui/StyleImages.h"
#include "zeichna/propui/StyleItems.h"

#include <wx/popupwin.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/weakref.h>

namespace Zeichna {

class SymbolTable;

class CXTPDrawStylePropertyGridItem : public wxEnumProperty {
public:
    CXTPDrawStylePropertyGridItem(const wxString& caption, int value, int* bound = nullptr);

    // The images of the set become the values 0 .. n - 1, shown as 1 .. n.
    void SetImages(StyleImageSet set);
    int GetImageCount() const { return m_nImages; }

    wxSize OnMeasureImage(int item = -1) const override;
    void OnCustomPaint(wxDC& dc, const wxRect& rect, wxPGPaintData& paintdata) override;
    void OnSetValue() override;

private:
    StyleImageSet m_set = StyleImageSet::LineStart;
    int m_nImages = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int* m_pBind;
};

class CXTPFillStylePropertyGridItem;

// The list of the 60 fill samples, four a row.
class CXTPFillStylePropertyGridInplaceList : public wxPopupTransientWindow {
public:
    CXTPFillStylePropertyGridInplaceList(wxWindow* parent, CXTPFillStylePropertyGridItem* item);

    // Placed below the item (screen coordinates), at the item's style.
    void Open(const wxRect& item, int dividerX);
    const FillStyleChoice& Choice() const { return m_choice; }
    // The chosen style goes to the item; nothing while no row is chosen.
    void Apply();
    void OnKey(int keyCode, bool shift);
    void ClickAt(const wxPoint& p);

private:
    void OnPaint(wxPaintEvent& event);

    CXTPFillStylePropertyGridItem* m_pItem;
    FillStyleChoice m_choice;
};

class CXTPFillStylePropertyGridItem : public wxEditorDialogProperty {
public:
    CXTPFillStylePropertyGridItem(const wxString& caption, int value, int* bound = nullptr);

    void SetEnum(int value);
    int GetEnum() const { return m_nValue; }
    using wxEditorDialogProperty::SetValue;
    // An unsigned number of an existing style, alone or before white space;
    // anything else changes nothing.
    void SetValue(const wxString& text);
    CXTPFillStylePropertyGridInplaceList* GetInplaceList() const { return m_list.get(); }

    wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
    bool StringToValue(wxVariant& variant, const wxString& text, int argFlags = 0) const override;
    const wxPGEditor* DoGetEditorClass() const override { return wxPGEditor_TextCtrlAndButton; }
    wxSize OnMeasureImage(int item = -1) const override { return wxSize(25, -1); }
    void OnCustomPaint(wxDC& dc, const wxRect& rect, wxPGPaintData& paintdata) override;
    void OnSetValue() override;

    // Opens the list below the item.
    bool OpenList(wxPropertyGrid* grid);

protected:
    bool DisplayEditorDialog(wxPropertyGrid* grid, wxVariant& value) override;

private:
    int m_nValue = 0;
    int* m_pBind;
    bool m_bSetting = false;
    wxWeakRef<CXTPFillStylePropertyGridInplaceList> m_list;
};

class CLinetypePropertyGridItem : public wxEnumProperty {
public:
    CLinetypePropertyGridItem(const wxString& caption, int value, int* bound = nullptr);

    void SetLinetypes(const SymbolTable* linetypes);

    wxSize OnMeasureImage(int item = -1) const override;
    void OnCustomPaint(wxDC& dc, const wxRect& rect, wxPGPaintData& paintdata) override;
    void OnSetValue() override;

private:
    const SymbolTable* m_pLinetypes = nullptr;
    int* m_pBind;
};

} // namespace Zeichna
