/*
 * Lets the user pick face, style and script of a font from three lists. The constructor fills the
 * lists, OnInitDialog selects the entries matching m_font, and OnOK writes the selections back
 * into it. m_nUnchosen goes the same way: on entry its bits name the lists to leave empty, on OK
 * it is rebuilt from the lists without a selection. Style and script depend on list positions, so
 * the order of the entries must match StyleOf and kScripts.
 */
#include "zeichna/propui/ui/FontChoiceDlg.h"

#include "zeichna/document/LanguageStrings.h"
#include "zeichna/propui/PropertiesDlgModel.h"

#include <algorithm>
#include <tuple>

#include <wx/fontenum.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace Zeichna {

namespace {

// Script names are strings 42800 on, style names 42763 on.
constexpr uint8_t kScripts[] = {0, 2, 161, 162, 186, 204, 238};
constexpr unsigned kStyles = 4;

wxString Str(unsigned id)
{
    std::wstring text;
    LoadLanguageString(id, text);
    return text;
}

// Entry number of the style list: 2 for bold plus 1 for italic. Weight 700 with italic gives 3,
// weight 600 upright gives 0.
int StyleOf(const gdi::LOGFONTW& font)
{
    return (font.lfWeight >= 700 ? 2 : 0) + (font.lfItalic ? 1 : 0);
}

} // namespace

CFontChoiceDlg::CFontChoiceDlg(wxWindow* parent, const gdi::LOGFONTW& font, uint32_t unchosen)
    : KZVLib::CKZVDialog(kTemplateId, parent), m_font(font), m_nUnchosen(unchosen)
{
    SetTitle("ID_603");
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* lists = new wxBoxSizer(wxHORIZONTAL);
    wxArrayString faces = wxFontEnumerator::GetFacenames();
    faces.Sort();
    wxArrayString styles, scripts;
    for (unsigned i = 0; i < kStyles; ++i) styles.Add(Str(42763 + i));
    for (unsigned i = 0; i < std::size(kScripts); ++i) scripts.Add(Str(42800 + i));
    for (auto [id, entries, width] : {std::tuple<int, wxArrayString*, int>{IDC_FACES, &faces, 200},
                                      {IDC_STYLES, &styles, 110},
                                      {IDC_SCRIPTS, &scripts, 140}})
        lists->Add(new wxListBox(this, id, wxDefaultPosition, wxSize(width, 180), *entries, wxLB_SINGLE), 0,
                   wxALL | wxEXPAND, 4);
    column->Add(lists, 1, wxEXPAND | wxALL, 4);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);
}

wxListBox* CFontChoiceDlg::GetList(int id) const
{
    return dynamic_cast<wxListBox*>(FindWindow(id));
}

int CFontChoiceDlg::OnInitDialog()
{
    KZVLib::CKZVDialog::OnInitDialog();
    // Parts the texts do not share open with no entry chosen.
    const std::wstring face(m_font.lfFaceName,
                            std::find(std::begin(m_font.lfFaceName), std::end(m_font.lfFaceName), L'\0'));
    for (int id : {IDC_FACES, IDC_STYLES, IDC_SCRIPTS}) GetList(id)->SetSelection(wxNOT_FOUND);
    // A focused list would choose its first entry by itself.
    if (wxWindow* ok = FindWindow(1)) ok->SetFocus();
    // A face that is not in the list leaves it without a selection, and OnOK then reports the face
    // as unchosen.
    if (!(m_nUnchosen & PropertiesDlgModel::kFontFace)) GetList(IDC_FACES)->SetStringSelection(face);
    if (!(m_nUnchosen & PropertiesDlgModel::kFontStyle)) GetList(IDC_STYLES)->SetSelection(StyleOf(m_font));
    // A character set missing from kScripts likewise selects nothing.
    if (!(m_nUnchosen & PropertiesDlgModel::kFontScript))
        for (size_t i = 0; i < std::size(kScripts); ++i)
            if (kScripts[i] == m_font.lfCharSet) GetList(IDC_SCRIPTS)->SetSelection(int(i));
    return 1;
}

void CFontChoiceDlg::OnOK()
{
    m_nUnchosen = 0;
    const int face = GetList(IDC_FACES)->GetSelection();
    if (face == wxNOT_FOUND) {
        m_nUnchosen |= PropertiesDlgModel::kFontFace;
    } else {
        const std::wstring name = GetList(IDC_FACES)->GetString(unsigned(face)).ToStdWstring();
        // Clearing the whole array removes the tail of a longer old name; the copy below stops one
        // short of the end, so a terminator remains.
        std::fill(std::begin(m_font.lfFaceName), std::end(m_font.lfFaceName), L'\0');
        std::copy_n(name.begin(), std::min(name.size(), std::size(m_font.lfFaceName) - 1), m_font.lfFaceName);
    }
    const int style = GetList(IDC_STYLES)->GetSelection();
    if (style == wxNOT_FOUND) {
        m_nUnchosen |= PropertiesDlgModel::kFontStyle;
    } else {
        // Reverses StyleOf: entry 3 gives weight 700 and italic 1. Other weights are not kept, so
        // 900 comes back as 700.
        m_font.lfWeight = style >= 2 ? 700 : 400;
        m_font.lfItalic = style % 2;
    }
    const int script = GetList(IDC_SCRIPTS)->GetSelection();
    if (script == wxNOT_FOUND)
        m_nUnchosen |= PropertiesDlgModel::kFontScript;
    else
        m_font.lfCharSet = kScripts[script];
    // The base call comes last, when m_font and m_nUnchosen already hold the result.
    KZVLib::CKZVDialog::OnOK();
}

} // namespace Zeichna
