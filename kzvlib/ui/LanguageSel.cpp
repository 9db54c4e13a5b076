/*
 * Offers a choice among language libraries and translates between a library's file name and the
 * numbers the controls use. One constant table feeds both controls: the dialog finds its rows by
 * dialogIndex, the combo box by itemData, and outside them a language goes by its file name. In
 * the dialog TransferDataToWindow turns the application's language into m_nLanguage and a radio
 * button, TransferDataFromWindow reads the button back, and GetSelLanguage then gives the file
 * name. The combo box needs AddLanguages before SelectLanguage or ChangeAppLanguage can have an
 * effect.
 */
#include "kzvlib/ui/LanguageSel.h"

#include "kzvlib/AppObject.h"
#include "kzvlib/ui/KZVDialog.h"
#include "kzvlib/KZVWinApp.h"
#include "platform/ui/ControlLookup.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cwctype>

namespace KZVLib {

namespace {

// itemData runs from 0 to 23 like the position in the table, which the range check in
// ChangeAppLanguage relies on. dialogIndex is unique over the same range. Library names must stay
// in lower case, because ByLibrary lowers only the name it is given.
const LanguageEntry kLanguages[] = {
    {L"German", L"ger64.dll", 0, 7, 1626, 354},        {L"English", L"eng64.dll", 1, 5, 1627, 360},
    {L"French", L"fre64.dll", 2, 6, 1628, 356},        {L"Slowak", L"slo64.dll", 3, 18, 1629, 375},
    {L"Dutch", L"dut64.dll", 4, 4, 1630, 369},         {L"Italian", L"ita64.dll", 5, 10, 1631, 363},
    {L"Norwegian", L"nor64.dll", 6, 15, 1632, 370},    {L"Polish", L"pol64.dll", 7, 16, 1633, 371},
    {L"Hungarian", L"hun64.dll", 8, 9, 1634, 362},     {L"Arabic", L"ara64.dll", 9, 0, 1635, 0},
    {L"Chinese", L"chi64.dll", 10, 1, 1636, 357},      {L"Russian", L"rus64.dll", 11, 17, 1637, 373},
    {L"Spanish", L"esp64.dll", 12, 19, 1638, 376},     {L"Czech", L"cze64.dll", 13, 3, 1639, 358},
    {L"Korean", L"kor64.dll", 14, 12, 1640, 365},      {L"Lituanian", L"lit64.dll", 15, 14, 1641, 367},
    {L"Japanese", L"jap64.dll", 16, 11, 1643, 364},    {L"Croatian", L"cro64.dll", 17, 2, 1644, 361},
    {L"Latvian", L"lat64.dll", 18, 13, 1642, 368},     {L"Greek", L"gre64.dll", 19, 8, 1645, 355},
    {L"Danish", L"dan64.dll", 20, 20, 1646, 359},      {L"Romanian", L"rom64.dll", 21, 21, 1647, 372},
    {L"Portuguese", L"por64.dll", 22, 22, 1648, 2009}, {L"Georgian", L"geo64.dll", 23, 23, 0, 0},
};
constexpr size_t kLanguageCount = sizeof kLanguages / sizeof kLanguages[0];

// Only A to Z change, so the result does not depend on the locale.
std::wstring Lower(std::wstring s)
{
    for (wchar_t& c : s)
        if (c >= L'A' && c <= L'Z') c = c - L'A' + L'a';
    return s;
}

const LanguageEntry* ByDialogIndex(int index)
{
    for (const LanguageEntry& e : kLanguages)
        if (e.dialogIndex == index) return &e;
    return nullptr;
}

const LanguageEntry* ByLibrary(const std::wstring& library)
{
    // LANG64.DLL is lowered first, then becomes ger64.dll and finds the German row. An empty or
    // unknown name matches no row and gives null.
    std::wstring name = Lower(library);
    // The fallback file stands for German.
    if (name == L"lang64.dll") name = L"ger64.dll";
    for (const LanguageEntry& e : kLanguages)
        if (name == e.library) return &e;
    return nullptr;
}

} // namespace

const LanguageEntry* Languages(size_t* count)
{
    if (count) *count = kLanguageCount;
    return kLanguages;
}

CLanguageSelDlg::CLanguageSelDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Language Selection")
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY, "Please select the language in which you want \nto operate Colvex:"),
                0, wxALL, 8);
    // Buttons in the order of the dialog index, the first one starting the
    // group, each with its flag to the left in a frame of 17 by 9 dialog units
    // (empty for a language without a flag), rows 12 dialog units apart.
    const wxSize frame = ConvertDialogToPixels(wxSize(17, 9));
    const int rowHeight = ConvertDialogToPixels(wxSize(0, 12)).y;
    // Index 23, the row without a control number, is left out by the bound. Each index from 0 to
    // 22 has a row, so e needs no null test; a gap in the table would break that.
    for (int index = 0; index <= 22; ++index) {
        const LanguageEntry* e = ByDialogIndex(index);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->SetMinSize(wxSize(-1, rowHeight));
        const wxBitmap flag = e->flagBitmap ? LoadLibraryBitmap(e->flagBitmap) : wxNullBitmap;
        if (flag.IsOk()) {
            auto* picture = new wxStaticBitmap(this, wxID_ANY, flag, wxDefaultPosition, frame);
            picture->SetMinSize(frame);
            // The parent window owns the picture; the map only keeps a pointer for GetFlagControl.
            m_flags[e->controlId] = picture;
            row->Add(picture, 0, wxALIGN_CENTER_VERTICAL);
        } else {
            // A spacer of the same size keeps the radio buttons in one column.
            row->Add(frame.x, frame.y);
        }
        row->AddSpacer(4);
        row->Add(new wxRadioButton(this, e->controlId, e->name, wxDefaultPosition, wxDefaultSize,
                                   index == 0 ? wxRB_GROUP : 0),
                 0, wxALIGN_CENTER_VERTICAL);
        column->Add(row, 0, wxLEFT | wxRIGHT, 12);
    }
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 4);
    column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);
}

wxStaticBitmap* CLanguageSelDlg::GetFlagControl(int controlId) const
{
    const auto it = m_flags.find(controlId);
    return it == m_flags.end() ? nullptr : it->second;
}

int CLanguageSelDlg::IndexOfLanguage(const std::wstring& library)
{
    const LanguageEntry* e = ByLibrary(library);
    return e ? e->dialogIndex : 7;
}

bool CLanguageSelDlg::TransferDataToWindow()
{
    // The dialog opens on the language in use, German when there is none.
    const CKZVWinApp* app = GetKZVApp();
    m_nLanguage = IndexOfLanguage(app ? app->GetLangFile() : std::wstring());
    const LanguageEntry* e = ByDialogIndex(m_nLanguage);
    // For geo64.dll the index is 23 and the control number 0, so no button is looked up.
    if (e && e->controlId)
        if (auto* radio = ui::FindControlAs<wxRadioButton>(this, e->controlId)) radio->SetValue(true);
    return true;
}

bool CLanguageSelDlg::TransferDataFromWindow()
{
    // m_nLanguage keeps its value when no button is on.
    for (const LanguageEntry& e : kLanguages)
        if (e.controlId)
            if (auto* radio = ui::FindControlAs<wxRadioButton>(this, e.controlId); radio && radio->GetValue())
                m_nLanguage = e.dialogIndex;
    return true;
}

std::wstring CLanguageSelDlg::GetSelLanguage() const
{
    const LanguageEntry* e = ByDialogIndex(m_nLanguage);
    return e ? e->library : L"eng64.dll";
}

CLanguageSelCombo::CLanguageSelCombo(wxWindow* parent, int id) : wxChoice(parent, id) {}

void CLanguageSelCombo::AddLanguages()
{
    Clear();
    // The pointer slot carries the number itself, not an address, so nothing has to be freed.
    for (const LanguageEntry& e : kLanguages)
        Append(e.name, reinterpret_cast<void*>(static_cast<intptr_t>(e.itemData)));
}

void CLanguageSelCombo::SelectLanguage(std::wstring library)
{
    const LanguageEntry* e = ByLibrary(library);
    if (!e) return;
    // The entry is found by its text, not by its position, so the order in the control does not
    // matter. Without a match the selection stays as it was.
    for (unsigned i = 0; i < GetCount(); ++i)
        if (GetString(i).StartsWith(e->name)) {
            SetSelection(static_cast<int>(i));
            return;
        }
}

void CLanguageSelCombo::ChangeAppLanguage()
{
    CKZVWinApp* app = GetKZVApp();
    if (!app) return;
    const int sel = GetSelection();
    if (sel == wxNOT_FOUND || !HasClientUntypedData()) return;
    const intptr_t data = reinterpret_cast<intptr_t>(GetClientData(static_cast<unsigned>(sel)));
    if (data < 0 || data >= static_cast<intptr_t>(kLanguageCount)) return;
    // itemData is unique, so at most one row matches: 16 leads to jap64.dll.
    for (const LanguageEntry& e : kLanguages)
        if (e.itemData == data) app->ChangeLanguage(e.library, 0);
}

} // namespace KZVLib
