/*
 * Provides the options sheet, the common base of its pages and the call that runs it. A page
 * derived from COptionPage builds its controls with the Add helpers, which create a control, put
 * it into the given sizer with a margin of 3 and return it. Language texts are filled in when a
 * page is set up and again whenever it becomes active. COptionsSheet creates seven pages and opens
 * on the index held in s_nFirstPage, and RunOptionsSheet saves the parameters after OK.
 */
#include "program/windows/frame/ui/OptionsSheet.h"

#include "kzvlib/KZVHelp.h"
#include "kzvlib/KZVResourceHandler.h"
#include "kzvlib/WindowTexts.h"
#include "kzvlib/ui/ContextHelp.h"
#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/fw/NotifyCodes.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DialogPlacement.h"
#include "platform/ui/Notify.h"
#include "program/app/Parameters.h"
#include "program/core/AppHelpers.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

constexpr const wchar_t* kSheetTitle = L"ID_417";

wxString PlaceholderText(const wchar_t* placeholder)
{
    // Starts as the placeholder itself, which is what appears when there is no resource handler
    // yet.
    std::wstring out = placeholder;
    if (const auto* handler = KZVLib::KZVResourceHandler::pKZVResourceHandler)
        handler->ReplaceLanguage(nullptr, placeholder, out);
    return out;
}

} // namespace

std::wstring FormatCountText(uint32_t n, int number)
{
    // Only "%d" is filled in: a language text never supplies the format.
    std::wstring text = LoadAppString(n);
    // Only the first "%d" is replaced: "%d files" with 12 gives "12 files". A text without one is
    // returned unchanged.
    if (const size_t at = text.find(L"%d"); at != std::wstring::npos) text.replace(at, 2, std::to_wstring(number));
    return text;
}

// The caption is resolved before the base class is built, because the base takes it as its title.
COptionPage::COptionPage(wxWindow* parent, const wchar_t* caption) : ui::PropertyPage(parent, PlaceholderText(caption))
{
    KZVLib::BindContextHelp(this);
}

int COptionPage::OnInitDialog()
{
    const int result = ui::PropertyPage::OnInitDialog();
    // The sheet's Apply stays enabled once a page was set up.
    SetModified(true);
    KZVLib::SetupWindowTexts(this);
    return result;
}

void COptionPage::OnSetActive()
{
    // Repeated at each activation, so Apply is enabled and the texts are set again for controls
    // changed since the page was set up.
    SetModified(true);
    KZVLib::SetupWindowTexts(this);
}

wxWindow* COptionPage::AddCheck(wxSizer* sizer, int id, const wchar_t* text)
{
    auto* w = new wxCheckBox(this, ui::ToWindowId(id), text);
    sizer->Add(w, 0, wxALL, 3);
    return w;
}

// The button with first set opens a new group, and the ones created after it join that group until
// the next first. Create the buttons of a group one after another.
wxWindow* COptionPage::AddRadio(wxSizer* sizer, int id, const wchar_t* text, bool first)
{
    auto* w =
        new wxRadioButton(this, ui::ToWindowId(id), text, wxDefaultPosition, wxDefaultSize, first ? wxRB_GROUP : 0);
    sizer->Add(w, 0, wxALL, 3);
    return w;
}

wxWindow* COptionPage::AddChoice(wxSizer* sizer, int id, const std::vector<std::wstring>& items)
{
    auto* w = new wxChoice(this, ui::ToWindowId(id));
    for (const auto& item : items) w->Append(item);
    sizer->Add(w, 0, wxALL, 3);
    return w;
}

wxWindow* COptionPage::AddEdit(wxSizer* sizer, int id, int width)
{
    // A height of -1 leaves the height to the toolkit; only the width is fixed.
    auto* w = new wxTextCtrl(this, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(width, -1));
    sizer->Add(w, 0, wxALL, 3);
    return w;
}

wxWindow* COptionPage::AddNumEdit(wxSizer* sizer, int id)
{
    auto* w = new KZVLib::CKZVNumEdit(this, id, wxString(), wxDefaultPosition, wxSize(80, -1));
    sizer->Add(w, 0, wxALL, 3);
    return w;
}

wxWindow* COptionPage::AddLabel(wxSizer* sizer, const wchar_t* text, int id)
{
    // Any negative id makes an anonymous label, which cannot be found by id later.
    auto* w = new wxStaticText(this, id < 0 ? wxID_ANY : ui::ToWindowId(id), text);
    // A column takes no vertical alignment.
    const auto* box = dynamic_cast<wxBoxSizer*>(sizer);
    // A sizer that is not a box, such as a grid, makes the cast null and gets the centred form.
    sizer->Add(w, 0, box && box->GetOrientation() == wxVERTICAL ? wxALL : wxALL | wxALIGN_CENTER_VERTICAL, 3);
    return w;
}

wxWindow* COptionPage::AddButton(wxSizer* sizer, int id, const wchar_t* text)
{
    auto* w = new wxButton(this, ui::ToWindowId(id), text);
    sizer->Add(w, 0, wxALL, 3);
    return w;
}

void COptionPage::Enable(int id, bool on)
{
    // An id without a control is ignored, so callers need not check whether the page has it.
    if (wxWindow* w = ui::FindControl(this, id)) w->Enable(on);
}

void COptionPage::ShowControl(int id, bool on)
{
    if (wxWindow* w = ui::FindControl(this, id)) w->Show(on);
}

// Shared by all sheets and kept while the program runs, so the next sheet opens on the page last
// set through SetActivePageRemember.
int COptionsSheet::s_nFirstPage = 0;

COptionsSheet::COptionsSheet(wxWindow* parent)
    : ui::PropertySheet(PlaceholderText(kSheetTitle), parent, s_nFirstPage),
      m_pPageDirectories(new CPageDirectories(GetBookCtrl())), m_pPageColors(new CPageColors(GetBookCtrl())),
      m_pPageSimulation(new CPageSimulation(GetBookCtrl())), m_pPageRefresh(new CPageRefresh(GetBookCtrl())),
      m_pPageDefaults(new CPageDefaults(GetBookCtrl())), m_pPageSave(new CPageSave(GetBookCtrl())),
      m_pPageMaba(new CPageMaba(GetBookCtrl()))
{
    SetExtraStyle(GetExtraStyle() | wxDIALOG_EX_CONTEXTHELP);
    // The order here gives each page its index, from 0 for directories to 6 for the last.
    // RunOptionsSheet's page argument and s_nFirstPage count in this order, so moving a page
    // changes what those numbers open.
    for (ui::PropertyPage* page :
         std::initializer_list<ui::PropertyPage*>{m_pPageDirectories, m_pPageColors, m_pPageSimulation, m_pPageRefresh,
                                                  m_pPageDefaults, m_pPageSave, m_pPageMaba})
        AddPage(page);
    // Done after the pages are added, so that the size takes them into account.
    Fit();
    ui::KeepPlacement(this, "COptionsSheet");
}

COptionsSheet::~COptionsSheet() = default;

int COptionsSheet::OnInitDialog()
{
    KZVLib::SetupWindowTexts(this);
    return ui::PropertySheet::OnInitDialog();
}

bool COptionsSheet::SetActivePageRemember(ui::PropertyPage* page)
{
    const int index = IndexOf(page);
    // A page that is not in this sheet leaves both the active page and the remembered index
    // unchanged.
    if (index < 0) return false;
    s_nFirstPage = index;
    return SetActivePage(index);
}

int RunOptionsSheet(wxWindow* parent, int page)
{
    COptionsSheet sheet(parent);
    // A negative page keeps the remembered one; any other also becomes the start page for later
    // sheets, even if this one is cancelled.
    if (page >= 0) sheet.SetActivePageRemember(sheet.GetPage(page));
    const int result = sheet.DoModal();
    if (result == ui::IDOK) SaveParameters();
    return result;
}
