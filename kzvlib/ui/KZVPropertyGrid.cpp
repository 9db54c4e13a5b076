/*
 * Looks up grid items by a number kept as an attribute on each item, and implements the library's
 * number and path items. Text typed into an item passes through StringToValue, which accepts or
 * refuses it; ValueToString makes the shown text; OnSetValue then copies the accepted value to the
 * bound variable. Items hold that variable by plain pointer, so it must live as long as the item.
 */
#include "kzvlib/ui/KZVPropertyGrid.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/ui/KZVDialog.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Notify.h"

#include <wx/dirdlg.h>
#include <wx/propgrid/propgridpagestate.h>

#include <cctype>
#include <cstring>

namespace KZVLib {

namespace {

const char* const kItemIdAttribute = "KZVItemID";

// A format that takes exactly one double ("%g", "%.3f", "%8.2lf", with %%
// anywhere); anything else would read arguments that are not there.
bool IsDoubleFormat(const std::string& format)
{
    // "%8.2lf" passes as one conversion: width 8, precision 2, the l, then f. "%d" fails at the d,
    // "%*f" at the star, "100%%" has no conversion and "%g %g" has two, so all four are refused.
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (++i < format.size() && format[i] == '%') continue;
        while (i < format.size() && std::strchr("-+ #0", format[i])) ++i;
        while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) ++i;
        if (i < format.size() && format[i] == '.') {
            ++i;
            while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) ++i;
        }
        if (i < format.size() && format[i] == 'l') ++i;
        // Also catches a format that ends in the middle of a conversion, such as a lone "%".
        if (i >= format.size() || !std::strchr("eEfFgG", format[i])) return false;
        ++conversions;
    }
    return conversions == 1;
}

} // namespace

void SetItemID(wxPGProperty* item, int id)
{
    if (item) item->SetAttribute(kItemIdAttribute, wxVariant(static_cast<long>(id)));
}

int GetItemID(const wxPGProperty* item)
{
    if (!item) return 0;
    const wxVariant v = item->GetAttribute(kItemIdAttribute);
    // 0 stands for both a null item and an item without a number, so 0 is no use as an item's own
    // number.
    return v.IsNull() ? 0 : static_cast<int>(v.GetLong());
}

wxIMPLEMENT_DYNAMIC_CLASS(CKZVPropertyGrid, wxPropertyGrid);

CKZVPropertyGrid::CKZVPropertyGrid(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
    : wxPropertyGrid(parent, ui::ToWindowId(id), pos, size, style)
{}

wxPGProperty* CKZVPropertyGrid::FindItem(int id) const
{
    // The first match wins when two items share a number. The const_cast is there because callers
    // such as SetItemDouble change the item they get from this const method.
    for (auto it = const_cast<CKZVPropertyGrid*>(this)->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
        if (GetItemID(*it) == id) return *it;
    return nullptr;
}

int CKZVPropertyGrid::GetItemEnum(int id, int& out) const
{
    const wxPGProperty* item = FindItem(id);
    // A missing item leaves out untouched, so a default set by the caller survives; GetItemDouble
    // instead writes 0.
    if (!item) return 0;
    out = static_cast<int>(item->GetValue().GetLong());
    return 1;
}

std::wstring CKZVPropertyGrid::GetItemString(int id) const
{
    const wxPGProperty* item = FindItem(id);
    return item ? item->GetValueAsString().ToStdWstring() : std::wstring();
}

int CKZVPropertyGrid::GetItemBool(int id) const
{
    const wxPGProperty* item = FindItem(id);
    return item && item->GetValue().GetBool() ? 1 : 0;
}

int CKZVPropertyGrid::GetItemDouble(int id, float& out) const
{
    double value = 0;
    // The double argument selects the overload below, which also supplies the 0 for a missing
    // item.
    const int found = GetItemDouble(id, value);
    out = static_cast<float>(value);
    return found;
}

int CKZVPropertyGrid::GetItemDouble(int id, double& out) const
{
    out = 0;
    const wxPGProperty* item = FindItem(id);
    if (!item) return 0;
    out = item->GetValue().GetDouble();
    return 1;
}

int CKZVPropertyGrid::SetItemDouble(int id, double value)
{
    wxPGProperty* item = FindItem(id);
    if (!item) return 0;
    // Setting the value runs the item's OnSetValue, so a bound double follows this change too.
    item->SetValue(wxVariant(value));
    return 1;
}

wxIMPLEMENT_DYNAMIC_CLASS(CKZVXTPPropertyGridItemDouble, wxFloatProperty);

CKZVXTPPropertyGridItemDouble::CKZVXTPPropertyGridItemDouble(const wxString& caption, double value,
                                                             const wxString& format, double* bound)
    : wxFloatProperty(caption, wxPG_LABEL, value), m_format(format), m_bound(bound)
{
    if (m_format.empty()) m_format = "%g";
    // The base constructor set the value while this class's override was not yet in force, so the
    // bound double has to be written here. It takes the item's start value, whatever it held
    // before.
    OnSetValue();
}

void CKZVXTPPropertyGridItemDouble::SetFormatStr(const wxString& format)
{
    // Stored unchecked; ValueToString falls back to "%g" for a format that does not take exactly
    // one double.
    m_format = format;
    if (GetGrid()) RefreshEditor();
}

void CKZVXTPPropertyGridItemDouble::SetValue(wxString text)
{
    text.Replace(",", ".");
    wxVariant value;
    // The variant starts null, so a refusal can only mean unreadable text, and the item then keeps
    // its old value.
    if (StringToValue(value, text, wxPG_FULL_VALUE)) wxFloatProperty::SetValue(value);
}

wxString CKZVXTPPropertyGridItemDouble::ValueToString(wxVariant& value, int) const
{
    if (value.IsNull()) return wxString();
    const std::string format = m_format.utf8_string();
    // With "%.2f" a value of 3.14159 shows as 3.14; the stored value keeps its full precision.
    return wxString::FromUTF8(FormatC(IsDoubleFormat(format) ? format.c_str() : "%g", value.GetDouble()));
}

bool CKZVXTPPropertyGridItemDouble::StringToValue(wxVariant& variant, const wxString& text, int argFlags) const
{
    wxString pointed = text;
    pointed.Replace(",", ".");
    pointed.Trim(true).Trim(false);
    double value = 0;
    // The whole text must be a number with a point, whatever the locale: " 2,5 " gives 2.5, while
    // "12abc", an empty text and "1,234.5" (by now "1.234.5") are refused.
    if (!pointed.ToCDouble(&value)) return false;
    // On entry the variant carries the current value. False here means no change: typing "2,50"
    // over 2.5 is not reported as an edit.
    if (!variant.IsNull() && variant.GetType() == "double" && variant.GetDouble() == value) return false;
    variant = value;
    return true;
}

void CKZVXTPPropertyGridItemDouble::OnSetValue()
{
    wxFloatProperty::OnSetValue();
    // An item without a value leaves the bound double as it was.
    if (m_bound && !GetValue().IsNull()) *m_bound = GetValue().GetDouble();
}

PathGridItem::PathGridItem(const wxString& caption, const wxString& value, std::wstring* bound)
    : wxEditorDialogProperty(caption, wxPG_LABEL), m_bound(bound)
{
    // Set in the body rather than through the base constructor, so that this class's OnSetValue
    // runs, with m_bound already in place, and fills the bound string.
    SetValue(wxVariant(value));
}

wxString PathGridItem::ValueToString(wxVariant& value, int) const
{
    return value.IsNull() ? wxString() : value.GetString();
}

bool PathGridItem::StringToValue(wxVariant& variant, const wxString& text, int) const
{
    // Equal text counts as no change; any other text is taken as it is, without asking whether
    // such a path exists.
    if (!variant.IsNull() && variant.GetString() == text) return false;
    variant = text;
    return true;
}

void PathGridItem::OnSetValue()
{
    if (m_bound && !GetValue().IsNull()) *m_bound = GetValue().GetString().ToStdWstring();
}

bool PathGridItem::TakeChosen(const wxString& chosen, wxVariant& value)
{
    // The path goes back to the grid through the variant and the true result, not by setting the
    // item here. Choosing the same path again is reported as a change as well.
    value = chosen;
    return true;
}

// PathGridItem declares no class info of its own, so the toolkit's type chain leads straight to
// wxEditorDialogProperty. Creation by class name needs a constructor callable without arguments,
// hence the defaults on all its parameters.
wxIMPLEMENT_DYNAMIC_CLASS(CKZVXTPPropertyGridItemFileBox, wxEditorDialogProperty);

CKZVXTPPropertyGridItemFileBox::CKZVXTPPropertyGridItemFileBox(wxString caption, const wxString& value,
                                                               std::wstring* bound)
    : PathGridItem(caption, value, bound)
{}

bool CKZVXTPPropertyGridItemFileBox::OnInplaceButtonDown(wxPropertyGrid* grid, wxVariant& value)
{
    CKZVFileDialog dialog(1, std::wstring(), GetValueAsString().ToStdWstring(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                          m_filter, grid);
    // Any result but OK leaves the variant alone and reports no change.
    if (ui::RunModal(dialog) != wxID_OK) return false;
    return TakeChosen(ui::ChosenPath(dialog), value);
}

wxIMPLEMENT_DYNAMIC_CLASS(CKZVXTPPropertyGridItemDirectoryBox, wxEditorDialogProperty);

CKZVXTPPropertyGridItemDirectoryBox::CKZVXTPPropertyGridItemDirectoryBox(wxString caption, const wxString& value,
                                                                         std::wstring* bound)
    : PathGridItem(caption, value, bound)
{}

bool CKZVXTPPropertyGridItemDirectoryBox::OnInplaceButtonDown(wxPropertyGrid* grid, wxVariant& value)
{
    // The dialog starts from the path the item holds now.
    wxDirDialog dialog(grid, wxDirSelectorPromptStr, GetValueAsString());
    if (ui::RunModal(dialog) != wxID_OK) return false;
    return TakeChosen(ui::ChosenPath(dialog), value);
}

} // namespace KZVLib
