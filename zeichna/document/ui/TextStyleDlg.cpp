/*
 * Shows the text-style dialog as a shell around TextStyleHookProc. Toolkit events are translated
 * into Win32-style messages for the hook, which can work back on the controls through the
 * TextStyleWindow methods implemented here. The font is handled here instead: it is shown from the
 * caller's LOGFONTW and written back on OK before the hook is told. m_layers runs parallel to the
 * combo box entries, so a selection index leads straight to a layer pointer.
 */
#include "zeichna/document/ui/TextStyleDlg.h"

#include "kzvlib/KZVHelp.h"
#include "kzvlib/ui/KZVNumEdit.h"
#include "kzvlib/WindowTexts.h"
#include "platform/ui/Modal.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"

#include <wx/combobox.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cwchar>

namespace Zeichna {

namespace {

// The sign of lfHeight is dropped and 0 falls back to 12: -16 and 16 both give a 16 pixel font. An
// empty face name selects Liberation Sans.
wxFont FontOf(const gdi::LOGFONTW& lf)
{
    wxFont font(wxFontInfo(wxSize(0, lf.lfHeight < 0 ? -lf.lfHeight : (lf.lfHeight > 0 ? lf.lfHeight : 12)))
                    .FaceName(lf.lfFaceName[0] ? wxString(lf.lfFaceName) : wxString("Liberation Sans"))
                    .Italic(lf.lfItalic != 0)
                    .Underlined(lf.lfUnderline != 0)
                    .Strikethrough(lf.lfStrikeOut != 0));
    // A weight of 0 means "don't care" in a LOGFONT, so it becomes the normal weight.
    font.SetNumericWeight(lf.lfWeight > 0 ? lf.lfWeight : gdi::FW_NORMAL);
    return font;
}

void TakeFont(const wxFont& font, gdi::LOGFONTW& lf)
{
    // An invalid font leaves the record untouched.
    if (!font.IsOk()) return;
    const int pixels = font.GetPixelSize().y;
    // A negative height means character height in a LOGFONT. FontOf reads it back to the same
    // size: 16 pixels are stored as -16 and shown as 16 again.
    if (pixels > 0) lf.lfHeight = -pixels;
    lf.lfWeight = font.GetNumericWeight();
    // A slanted style counts as italic too, since the record has only this one flag.
    lf.lfItalic = font.GetStyle() != wxFONTSTYLE_NORMAL;
    lf.lfUnderline = font.GetUnderlined();
    lf.lfStrikeOut = font.GetStrikethrough();
    const std::wstring face = font.GetFaceName().ToStdWstring();
    // wcsncpy writes no terminator when the name has 31 or more characters, so the last of the 32
    // places is set by hand.
    std::wcsncpy(lf.lfFaceName, face.c_str(), 31);
    lf.lfFaceName[31] = 0;
}

} // namespace

CTextStyleDlg::CTextStyleDlg(DrawHandler* handler, gdi::LOGFONTW* font, wxWindow* parent)
    : KZVLib::CKZVDialog(IDD_TEXTSTYLE, parent), m_pHandler(handler), m_pFont(font)
{
    SetTitle("ID_1302 Text");
    m_pFontPicker = new wxFontPickerCtrl(this, IDC_TEXTSTYLE_FONT, font ? FontOf(*font) : *wxNORMAL_FONT);
    m_pUnit = new wxStaticText(this, IDC_TEXTSTYLE_UNIT, "[cm]");
    m_pHeight = new KZVLib::CKZVNumEdit(this, IDC_TEXTSTYLE_HEIGHT);
    m_pScroll = new wxScrollBar(this, IDC_TEXTSTYLE_SCROLL, wxDefaultPosition, wxSize(-1, 64), wxSB_VERTICAL);
    m_pText = new wxTextCtrl(this, IDC_TEXTSTYLE_TEXT);
    m_pLayers = new wxComboBox(this, IDC_TEXTSTYLE_LAYER, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                               wxCB_READONLY);

    auto* height = new wxBoxSizer(wxHORIZONTAL);
    height->Add(m_pHeight, 1, wxALIGN_CENTER_VERTICAL);
    height->Add(m_pScroll, 0, wxLEFT, 2);
    height->Add(m_pUnit, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_pFontPicker, 0, wxEXPAND | wxALL, 6);
    column->Add(height, 0, wxEXPAND | wxALL, 6);
    column->Add(m_pText, 0, wxEXPAND | wxALL, 6);
    column->Add(m_pLayers, 0, wxEXPAND | wxALL, 6);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 6);
    SetSizerAndFit(column);

    // Leaving the height field is what reports a new height to the hook. Skip lets the toolkit's
    // own focus handling run as well.
    m_pHeight->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        Hook(TSH_COMMAND, MakeCommandParam(IDC_TEXTSTYLE_HEIGHT, TSH_EN_KILLFOCUS), 0);
        e.Skip();
    });
    m_pLayers->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
        Hook(TSH_COMMAND, MakeCommandParam(IDC_TEXTSTYLE_LAYER, TSH_CBN_SELCHANGE), 0);
    });
    // Each toolkit scroll event is paired with the code the hook expects; releasing the thumb maps
    // to TSH_SB_THUMBPOSITION, the end of a drag.
    const std::pair<wxEventTypeTag<wxScrollEvent>, int> scrolls[] = {{wxEVT_SCROLL_LINEUP, TSH_SB_LINEUP},
                                                                     {wxEVT_SCROLL_LINEDOWN, TSH_SB_LINEDOWN},
                                                                     {wxEVT_SCROLL_PAGEUP, TSH_SB_PAGEUP},
                                                                     {wxEVT_SCROLL_PAGEDOWN, TSH_SB_PAGEDOWN},
                                                                     {wxEVT_SCROLL_TOP, TSH_SB_TOP},
                                                                     {wxEVT_SCROLL_BOTTOM, TSH_SB_BOTTOM},
                                                                     {wxEVT_SCROLL_THUMBTRACK, TSH_SB_THUMBTRACK},
                                                                     {wxEVT_SCROLL_THUMBRELEASE, TSH_SB_THUMBPOSITION}};
    // The code is captured by value because the loop variable is gone when the event arrives.
    for (const auto& [type, code] : scrolls)
        m_pScroll->Bind(type, [this, code = code](wxScrollEvent&) { Hook(TSH_VSCROLL, uintptr_t(code), 0); });
}

int CTextStyleDlg::OnInitDialog()
{
    KZVLib::CKZVDialog::OnInitDialog();
    Hook(TSH_INITDIALOG, 0, 0);
    return 1;
}

void CTextStyleDlg::OnOK()
{
    // The font is stored first, so the record is up to date when the hook handles TSH_IDOK. The
    // base class's OnOK is not called; closing is left to the hook, which has EndDialog for it.
    if (m_pFont) TakeFont(m_pFontPicker->GetSelectedFont(), *m_pFont);
    Hook(TSH_COMMAND, MakeCommandParam(TSH_IDOK, 0), 0);
}

// Goes through the hook like OnOK, but leaves the font record alone.
void CTextStyleDlg::OnCancel()
{
    Hook(TSH_COMMAND, MakeCommandParam(TSH_IDCANCEL, 0), 0);
}

// Text controls give their content, other controls their label, and an unknown id gives an empty
// string.
std::wstring CTextStyleDlg::GetItemText(int id) const
{
    const wxWindow* w = GetDlgItem(id);
    if (const auto* text = dynamic_cast<const wxTextCtrl*>(w)) return text->GetValue().ToStdWstring();
    return w ? w->GetLabel().ToStdWstring() : std::wstring();
}

void CTextStyleDlg::SetItemText(int id, const std::wstring& text)
{
    wxWindow* w = GetDlgItem(id);
    // ChangeValue, unlike SetValue, sends no text event, so text set by the program does not look
    // like user input.
    if (auto* edit = dynamic_cast<wxTextCtrl*>(w))
        edit->ChangeValue(text);
    else if (w)
        w->SetLabel(text);
}

// With a thumb of 1 the highest position is high - low + 1. A range of 1 to 100 gives 101 units
// and so positions 0 to 100, which lets SetScrollPos pass such values on unshifted.
void CTextStyleDlg::SetScrollRange(int low, int high)
{
    // The toolkit's scroll bars count from 0.
    m_pScroll->SetScrollbar(0, 1, high - low + 2, 10);
}

void CTextStyleDlg::SetScrollPos(int pos)
{
    m_pScroll->SetThumbPosition(pos);
}

void CTextStyleDlg::ResetLayers(CDxfDraw* drawing)
{
    m_pLayers->Clear();
    m_layers.clear();
    if (!drawing) return;
    for (uint64_t i = 0; i < drawing->GetNumLayers(); ++i) {
        Layer* layer = drawing->GetLayer(static_cast<size_t>(i));
        // A null layer is left out of both lists; adding it to only one would shift every later
        // index.
        if (!layer) continue;
        m_layers.push_back(layer);
        m_pLayers->Append(wxString(layer->GetName()));
    }
}

// A layer that is not in the list leaves the selection as it is.
void CTextStyleDlg::SetCurLayer(Layer* layer)
{
    for (size_t i = 0; i < m_layers.size(); ++i)
        if (m_layers[i] == layer) m_pLayers->SetSelection(static_cast<int>(i));
}

Layer* CTextStyleDlg::GetCurLayer() const
{
    const int i = m_pLayers->GetSelection();
    // The selection is -1 when nothing is chosen, which gives a null layer.
    return i >= 0 && static_cast<size_t>(i) < m_layers.size() ? m_layers[static_cast<size_t>(i)] : nullptr;
}

void CTextStyleDlg::SetupWindowTexts()
{
    KZVLib::SetupWindowTexts(this);
}

void CTextStyleDlg::ShowContextHelp(int controlId)
{
    KZVLib::AppWinHelp(static_cast<uint32_t>(controlId), KZVLib::HELP_CONTEXTPOPUP);
}

int DoTextStyleDialog(DrawHandler* handler, gdi::LOGFONTW* font, wxWindow* parent)
{
    CTextStyleDlg dialog(handler, font, parent);
    // Every result other than wxID_OK counts as a cancel.
    return ui::RunModal(dialog) == wxID_OK ? TSH_IDOK : TSH_IDCANCEL;
}

} // namespace Zeichna
