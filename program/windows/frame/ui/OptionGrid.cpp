/*
 * Builds property grid items that are tied to variables of the caller. Most item methods add a
 * property and store a function in m_store that writes an edited value through the caller's
 * pointer; OnChanged looks the property up there and runs it. Number, folder and file items
 * receive the pointer themselves and have no entry in the map. The pointers are kept, so the
 * variables must stay valid until Clear or the end of the grid.
 */
#include "program/windows/frame/ui/OptionGrid.h"

#include "program/core/AppHelpers.h"

#include <wx/propgrid/advprops.h>

#include <algorithm>

OptionGrid::OptionGrid(wxWindow* parent, const wxSize& size)
    : m_grid(new KZVLib::CKZVPropertyGrid(parent, kGridId, wxDefaultPosition, size,
                                          wxPG_DEFAULT_STYLE | wxPG_BOLD_MODIFIED | wxPG_TOOLBAR))
{
    m_grid->SetExtraStyle(wxPG_EX_HELP_AS_TOOLTIPS);
    // The grid window belongs to its parent, while the handler is bound to this object, which must
    // therefore stay at its address as long as the grid sends events.
    m_grid->Bind(wxEVT_PG_CHANGED, &OptionGrid::OnChanged, this);
}

void OptionGrid::Clear()
{
    // The map is keyed by property pointers, which become invalid when the grid is cleared; a
    // leftover key could match a new property at the same address.
    m_store.clear();
    m_grid->Clear();
}

wxPGProperty* OptionGrid::Add(wxPGProperty* parent, wxPGProperty* item)
{
    return parent ? m_grid->AppendIn(parent, item) : m_grid->Append(item);
}

wxPGProperty* OptionGrid::Category(wxPGProperty* parent, const wxString& label)
{
    wxPGProperty* item = Add(parent, new wxPropertyCategory(label, Name()));
    item->SetExpanded(true);
    return item;
}

wxPGProperty* OptionGrid::Check(wxPGProperty* parent, const wxString& label, int32_t* value)
{
    wxPGProperty* item = Add(parent, new wxBoolProperty(label, Name(), *value != 0));
    item->SetAttribute(wxPG_BOOL_USE_CHECKBOX, true);
    // An edit always stores 0 or 1. A starting value of 5 shows as ticked and remains 5 until the
    // box is changed.
    m_store[item] = [value](const wxVariant& v) { *value = v.GetBool() ? 1 : 0; };
    return item;
}

wxPGProperty* OptionGrid::Bit(wxPGProperty* parent, const wxString& label, uint32_t* bits, uint32_t bit, bool inverted)
{
    const bool set = (*bits & bit) != 0;
    // The comparison flips the tick for inverted items, and the store function flips it back. With
    // bits 0x6, bit 0x4 and inverted set, the box starts unticked; ticking it clears the bit and
    // leaves 0x2.
    wxPGProperty* item = Add(parent, new wxBoolProperty(label, Name(), set != inverted));
    item->SetAttribute(wxPG_BOOL_USE_CHECKBOX, true);
    m_store[item] = [bits, bit, inverted](const wxVariant& v) {
        if (v.GetBool() != inverted)
            *bits |= bit;
        else
            *bits &= ~bit;
    };
    return item;
}

wxColour ToWx(uint32_t c)
{
    // Red is the low byte: 0x804020 gives red 0x20, green 0x40 and blue 0x80. The top byte is
    // ignored.
    return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

uint32_t FromWx(const wxColour& c)
{
    return uint32_t(c.Red()) | uint32_t(c.Green()) << 8 | uint32_t(c.Blue()) << 16;
}

wxPGProperty* OptionGrid::Colour(wxPGProperty* parent, const wxString& label, uint32_t* colour)
{
    wxPGProperty* item = Add(parent, new wxColourProperty(label, Name(), ToWx(*colour & 0xFFFFFF)));
    m_store[item] = [colour](const wxVariant& v) {
        wxColour c;
        // The value can arrive as the colour property's own type or as a plain wxColour, and each
        // is unpacked differently.
        if (v.GetType() == "wxColourPropertyValue") {
            wxColourPropertyValue value;
            value << v;
            c = value.m_colour;
        } else {
            c << v;
        }
        // An invalid colour changes nothing. Otherwise the top byte stays: 0xFF0000FF changed to
        // pure green becomes 0xFF00FF00.
        if (c.IsOk()) *colour = (*colour & 0xFF000000u) | FromWx(c);
    };
    return item;
}

wxPGProperty* OptionGrid::Choice(wxPGProperty* parent, const wxString& label, const std::vector<std::wstring>& texts,
                                 const std::vector<int>& values, int32_t* value)
{
    wxPGChoices choices;
    // Pairs are made up to the end of the shorter list.
    for (size_t i = 0; i < texts.size() && i < values.size(); ++i) choices.Add(texts[i], values[i]);
    auto* enumItem = new wxEnumProperty(label, Name(), choices);
    wxPGProperty* item = Add(parent, enumItem);
    if (std::find(values.begin(), values.end(), *value) != values.end())
        item->SetValue(wxVariant(static_cast<long>(*value)));
    else
        item->SetValueToUnspecified();
    m_store[item] = [value](const wxVariant& v) { *value = static_cast<int32_t>(v.GetLong()); };
    return item;
}

wxPGProperty* OptionGrid::Number(wxPGProperty* parent, const wxString& label, double* value, const wxString& format)
{
    auto* item = new KZVLib::CKZVXTPPropertyGridItemDouble(label, *value, format, value);
    // The unique name is set before the item is added, as labels may repeat within a grid.
    item->SetName(Name());
    return Add(parent, item);
}

wxPGProperty* OptionGrid::Integer(wxPGProperty* parent, const wxString& label, int32_t* value)
{
    wxPGProperty* item = Add(parent, new wxIntProperty(label, Name(), *value));
    m_store[item] = [value](const wxVariant& v) { *value = static_cast<int32_t>(v.GetLong()); };
    return item;
}

wxPGProperty* OptionGrid::Text(wxPGProperty* parent, const wxString& label, std::wstring* value)
{
    wxPGProperty* item = Add(parent, new wxStringProperty(label, Name(), *value));
    m_store[item] = [value](const wxVariant& v) { *value = v.GetString().ToStdWstring(); };
    return item;
}

wxPGProperty* OptionGrid::Folder(wxPGProperty* parent, const wxString& label, std::wstring* value)
{
    auto* item = new KZVLib::CKZVXTPPropertyGridItemDirectoryBox(label, *value, value);
    item->SetName(Name());
    return Add(parent, item);
}

wxPGProperty* OptionGrid::File(wxPGProperty* parent, const wxString& label, std::wstring* value,
                               const std::wstring& filter)
{
    auto* item = new KZVLib::CKZVXTPPropertyGridItemFileBox(label, *value, value);
    item->SetFilter(filter);
    item->SetName(Name());
    return Add(parent, item);
}

void OptionGrid::OnChanged(wxPropertyGridEvent& event)
{
    wxPGProperty* item = event.GetProperty();
    // The variable is written before the callback runs, so onChanged already reads the new value.
    // Items without an entry still reach the callback.
    if (auto it = m_store.find(item); it != m_store.end()) it->second(item->GetValue());
    if (onChanged) onChanged(item);
    event.Skip();
}

wxString GridLabel(uint32_t n)
{
    return LoadAppString(n);
}
