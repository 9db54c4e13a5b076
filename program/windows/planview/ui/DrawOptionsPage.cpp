/*
 * A property page for two selection settings of the draw handler and four colours of the drawing
 * library. The constructor reads the current settings, OnInitDialog shows the colours, any change
 * marks the page modified, and OnApply writes everything back. The colour table drives all of
 * this: its rows give each picker's id, label, getter and setter, and run parallel to m_colors.
 * The handler is held by reference and must outlive the page.
 */
#include "program/windows/planview/ui/DrawOptionsPage.h"

#include "kzvlib/ui/ContextHelp.h"
#include "kzvlib/KZVResourceHandler.h"
#include "platform/ui/ControlLookup.h"
#include "program/windows/planview/DrawOptionsPages.h"
#include "zeichna/tools/DrawHandler.h"

#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace {

// The four pickers in the order they are applied.
struct ColorSlot {
    int id;
    const char* label;
    Zeichna::COLORREF (*get)();
    void (*set)(Zeichna::COLORREF);
};
// Row i belongs to m_colors[i]. A further colour needs a control id, a row here and a higher
// kColorCount; a count without its row would leave null function pointers that the constructor
// calls.
const ColorSlot kColorSlots[CDrawOptionsPage::kColorCount] = {
    {CDrawOptionsPage::IDC_COLOR_UNSELGRIP, "ColUnselGrip", &Zeichna::GetUnselectedGripColor,
     &Zeichna::SetUnselectedGripColor},
    {CDrawOptionsPage::IDC_COLOR_SELGRIP, "ColSelGrip", &Zeichna::GetSelectedGripColor, &Zeichna::SetSelectedGripColor},
    {CDrawOptionsPage::IDC_COLOR_HIGHLIGHT, "ColHighlight", &Zeichna::GetHighlightColor, &Zeichna::SetHighlightColor},
    {CDrawOptionsPage::IDC_COLOR_OSNAPMARKER, "ColOSnapMarker", &Zeichna::GetObjectSnapMarkerColor,
     &Zeichna::SetObjectSnapMarkerColor},
};

// Red sits in the lowest byte: 0x00204080 gives red 0x80, green 0x40 and blue 0x20. Anything above
// the 24 colour bits is ignored.
wxColour ToColour(Zeichna::COLORREF c)
{
    return wxColour(static_cast<unsigned char>(c & 0xff), static_cast<unsigned char>((c >> 8) & 0xff),
                    static_cast<unsigned char>((c >> 16) & 0xff));
}

// Reverse of ToColour; the top byte of the result is 0.
Zeichna::COLORREF FromColour(const wxColour& c)
{
    return Zeichna::COLORREF(c.Red()) | (Zeichna::COLORREF(c.Green()) << 8) | (Zeichna::COLORREF(c.Blue()) << 16);
}

} // namespace

std::wstring DrawOptionsText(uint32_t number)
{
    if (const auto* handler = KZVLib::KZVResourceHandler::pKZVResourceHandler) return handler->LoadStringW(number);
    return {};
}

CDrawOptionsPage::CDrawOptionsPage(wxWindow* parent, Zeichna::DrawHandler& handler)
    : DDXDialogBase<ui::PropertyPage>(parent, DrawOptionsText(kDrawOptionsPageTitles[kDrawingOptionsPage])),
      m_handler(handler)
{
    for (int i = 0; i < kColorCount; ++i) m_colors[i] = kColorSlots[i].get();
    // The check box means the opposite of the handler's flag: pick-add on shows as unticked.
    // OnApply inverts it back in the same way.
    m_shiftPickAdd.m_value = handler.GetPickAdd() ? 0 : 1;
    m_highlight.m_value = handler.GetHighlight() ? 1 : 0;
    AddControl(&m_shiftPickAdd);
    AddControl(&m_highlight);

    auto* selection = new wxStaticBoxSizer(wxVERTICAL, this, "Selection");
    selection->Add(new wxCheckBox(selection->GetStaticBox(), IDC_SHIFT_PICKADD, "Use shift to add selection"), 0, wxALL,
                   4);
    selection->Add(new wxCheckBox(selection->GetStaticBox(), IDC_HIGHLIGHT, "Object selection highlighting"), 0, wxALL,
                   4);
    auto* colors = new wxStaticBoxSizer(wxVERTICAL, this, "Colors");
    auto* grid = new wxFlexGridSizer(2, 4, 12);
    for (const ColorSlot& slot : kColorSlots) {
        grid->Add(new wxStaticText(colors->GetStaticBox(), wxID_ANY, slot.label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxColourPickerCtrl(colors->GetStaticBox(), slot.id), 0);
    }
    colors->Add(grid, 0, wxALL, 4);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(selection, 0, wxEXPAND | wxALL, 6);
    column->Add(colors, 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(column);

    Bind(wxEVT_COLOURPICKER_CHANGED, &CDrawOptionsPage::OnColorChanged, this);
    KZVLib::BindContextHelp(this);
}

int CDrawOptionsPage::OnInitDialog()
{
    // Shows the values held in m_colors, so that OnApply can tell by comparison which pickers the
    // user changed.
    for (int i = 0; i < kColorCount; ++i)
        if (auto* picker = ui::FindControlAs<wxColourPickerCtrl>(this, kColorSlots[i].id))
            picker->SetColour(ToColour(m_colors[i]));
    return DDXDialogBase<ui::PropertyPage>::OnInitDialog();
}

void CDrawOptionsPage::ControlNotify(Tavlin::ControlEvent&, bool)
{
    SetModified(true);
}

void CDrawOptionsPage::OnColorChanged(wxColourPickerEvent&)
{
    SetModified(true);
}

bool CDrawOptionsPage::OnApply()
{
    // Both selection settings are written on each apply, changed or not, and do not cause a redraw
    // by themselves.
    m_handler.SetPickAdd(m_shiftPickAdd.m_value == 0);
    m_handler.SetHighlight(m_highlight.m_value != 0);
    bool changed = false;
    for (int i = 0; i < kColorCount; ++i) {
        const auto* picker = ui::FindControlAs<wxColourPickerCtrl>(this, kColorSlots[i].id);
        if (!picker) continue;
        const Zeichna::COLORREF colour = FromColour(picker->GetColour());
        // The picker's colour has only 24 bits, so the stored one is masked to match. A stored
        // 0x020000ff against a picked 0x000000ff counts as unchanged, and the library keeps its
        // full value.
        if (colour == (m_colors[i] & 0xffffff)) continue;
        // Remembered as the new reference, so a second apply without further changes neither sets
        // the colour nor redraws.
        m_colors[i] = colour;
        kColorSlots[i].set(colour);
        changed = true;
    }
    // One redraw covers all changed colours; it is left out when the handler has no drawing.
    if (changed)
        if (Zeichna::CDxfDraw* drawing = m_handler.GetDxfPointer()) drawing->Redraw(false);
    return true;
}
