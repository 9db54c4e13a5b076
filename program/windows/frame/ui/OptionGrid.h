#pragma once
// The property grids of the options pages and settings dialogs: items bound
// to the members of a page's or dialog's copy, so an edit in the grid lands
// in the copy at once. Labels are language strings by number.
#include "kzvlib/ui/KZVPropertyGrid.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class OptionGrid {
public:
    // Made over the rectangle of the hidden frame 1780, id 10001.
    static constexpr int kFrameId = 1780;
    static constexpr int kGridId = 10001;
    OptionGrid(wxWindow* parent, const wxSize& size = wxSize(360, 260));

    KZVLib::CKZVPropertyGrid* Grid() const { return m_grid; }
    // Empties the grid and forgets its bindings.
    void Clear();

    // A category at the top (parent null) or inside another; expanded.
    wxPGProperty* Category(wxPGProperty* parent, const wxString& label);
    // A check box bound to an int (0/1).
    wxPGProperty* Check(wxPGProperty* parent, const wxString& label, int32_t* value);
    // A check box of one bit; inverted: ticked while the bit is clear.
    wxPGProperty* Bit(wxPGProperty* parent, const wxString& label, uint32_t* bits, uint32_t bit, bool inverted = false);
    // A colour bound to a Windows colour value (red in the low byte); the top byte is kept.
    wxPGProperty* Colour(wxPGProperty* parent, const wxString& label, uint32_t* colour);
    // A choice list of (text, value); a stored value off the list shows no entry.
    wxPGProperty* Choice(wxPGProperty* parent, const wxString& label, const std::vector<std::wstring>& texts,
                         const std::vector<int>& values, int32_t* value);
    // A number shown with a printf format of one double.
    wxPGProperty* Number(wxPGProperty* parent, const wxString& label, double* value, const wxString& format);
    // A whole number.
    wxPGProperty* Integer(wxPGProperty* parent, const wxString& label, int32_t* value);
    wxPGProperty* Text(wxPGProperty* parent, const wxString& label, std::wstring* value);
    wxPGProperty* Folder(wxPGProperty* parent, const wxString& label, std::wstring* value);
    wxPGProperty* File(wxPGProperty* parent, const wxString& label, std::wstring* value, const std::wstring& filter);

    // Called after a bound value took an edit.
    std::function<void(wxPGProperty*)> onChanged;

private:
    wxPGProperty* Add(wxPGProperty* parent, wxPGProperty* item);
    void OnChanged(wxPropertyGridEvent& event);
    // Labels repeat (the axles' items); names do not.
    wxString Name() { return wxString::Format("i%d", ++m_count); }

    KZVLib::CKZVPropertyGrid* m_grid;
    std::map<wxPGProperty*, std::function<void(const wxVariant&)>> m_store;
    int m_count = 0;
};

// Windows colour value and wx colour.
wxColour ToWx(uint32_t colour);
uint32_t FromWx(const wxColour& colour);

// Language string n; a number of 40000 or more is the text of "ID_<n-40000>".
wxString GridLabel(uint32_t n);
