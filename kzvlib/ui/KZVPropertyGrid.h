#pragma once
// The property grid of the property sheets with typed lookups of items by
// number, and the grid's item kinds of the library: numbers typed with a
// decimal comma, and paths chosen in a file or folder dialog.
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include <string>

namespace KZVLib {

// The number by which the grid's lookups find an item; 0 when it has none.
void SetItemID(wxPGProperty* item, int id);
int GetItemID(const wxPGProperty* item);

class CKZVPropertyGrid : public wxPropertyGrid {
    wxDECLARE_DYNAMIC_CLASS(CKZVPropertyGrid);

public:
    CKZVPropertyGrid() = default;
    CKZVPropertyGrid(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = wxPG_DEFAULT_STYLE);

    // The item with that number anywhere in the grid; null when none.
    wxPGProperty* FindItem(int id) const;

    // The caller passes the number of an item of the matching kind.
    int GetItemEnum(int id, int& out) const;
    std::wstring GetItemString(int id) const;
    int GetItemBool(int id) const;
    int GetItemDouble(int id, float& out) const;
    int GetItemDouble(int id, double& out) const;
    int SetItemDouble(int id, double value);
};

class CKZVXTPPropertyGridItemDouble : public wxFloatProperty {
    wxDECLARE_DYNAMIC_CLASS(CKZVXTPPropertyGridItemDouble);

public:
    // An empty format shows the value with "%g"; a bound double follows the
    // item's value.
    explicit CKZVXTPPropertyGridItemDouble(const wxString& caption = wxPG_LABEL, double value = 0.0,
                                           const wxString& format = wxString(), double* bound = nullptr);

    void SetFormatStr(const wxString& format);
    const wxString& GetFormatStr() const { return m_format; }

    using wxFloatProperty::SetValue;
    // Every comma becomes a point, then the text is judged as typed text.
    void SetValue(wxString text);

    wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
    bool StringToValue(wxVariant& variant, const wxString& text, int argFlags = 0) const override;
    void OnSetValue() override;
    // The grid's number filter would refuse the comma.
    wxValidator* DoGetValidator() const override { return nullptr; }

private:
    wxString m_format;
    double* m_bound;
};

// The text value and the bound string the two path items share.
class PathGridItem : public wxEditorDialogProperty {
public:
    wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
    bool StringToValue(wxVariant& variant, const wxString& text, int argFlags = 0) const override;
    void OnSetValue() override;
    // An edit box with a button.
    const wxPGEditor* DoGetEditorClass() const override { return wxPGEditor_TextCtrlAndButton; }

protected:
    PathGridItem(const wxString& caption, const wxString& value, std::wstring* bound);
    // Takes the path chosen in a dialog as the changed value.
    static bool TakeChosen(const wxString& chosen, wxVariant& value);

private:
    std::wstring* m_bound;
};

class CKZVXTPPropertyGridItemFileBox : public PathGridItem {
    wxDECLARE_DYNAMIC_CLASS(CKZVXTPPropertyGridItemFileBox);

public:
    explicit CKZVXTPPropertyGridItemFileBox(wxString caption = wxPG_LABEL, const wxString& value = wxString(),
                                            std::wstring* bound = nullptr);
    // The filter in the form "Text (*.txt)|*.txt|All (*.*)|*.*||".
    void SetFilter(std::wstring filter) { m_filter = std::move(filter); }
    const std::wstring& GetFilter() const { return m_filter; }

protected:
    // The item's button: a file dialog; OK takes the chosen path.
    virtual bool OnInplaceButtonDown(wxPropertyGrid* grid, wxVariant& value);
    bool DisplayEditorDialog(wxPropertyGrid* grid, wxVariant& value) override
    {
        return OnInplaceButtonDown(grid, value);
    }

private:
    std::wstring m_filter;
};

class CKZVXTPPropertyGridItemDirectoryBox : public PathGridItem {
    wxDECLARE_DYNAMIC_CLASS(CKZVXTPPropertyGridItemDirectoryBox);

public:
    explicit CKZVXTPPropertyGridItemDirectoryBox(wxString caption = wxPG_LABEL, const wxString& value = wxString(),
                                                 std::wstring* bound = nullptr);

protected:
    virtual bool OnInplaceButtonDown(wxPropertyGrid* grid, wxVariant& value);
    bool DisplayEditorDialog(wxPropertyGrid* grid, wxVariant& value) override
    {
        return OnInplaceButtonDown(grid, value);
    }
};

} // namespace KZVLib
