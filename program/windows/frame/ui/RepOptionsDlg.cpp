/*
 * Lets the user tick the report's sections and keeps the choice as a bit mask in the profile. The
 * constructor reads the mask, OnInitDialog turns its bits into check marks, and OnOK builds a new
 * mask from the marks and stores it before the dialog ends.
 */
#include "program/windows/frame/ui/RepOptionsDlg.h"

#include "platform/fw/Profile.h"
#include "platform/ui/DialogPlacement.h"
#include "platform/ui/Modal.h"
#include "program/windows/app/TTCheckListBox.h"
#include "program/core/AppHelpers.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

// The label of each section, in list order; item i is bit 1 << i.
constexpr uint32_t kSectionLabels[CRepOptionsDlg::kSections] = {2057, 2058, 40087, 5138, 2059, 5145, 40216, 41011};
// 31 is 1 + 2 + 4 + 8 + 16: with no stored value the first five sections are ticked and the last
// three are not.
constexpr int32_t kDefaultSections = 31;

} // namespace

CRepOptionsDlg::CRepOptionsDlg(wxWindow* parent) : KZVLib::CKZVDialog(IDD, parent)
{
    SetTitle("ID_920 Protokolleinstellungen");
    SetWindowStyleFlag(GetWindowStyleFlag() | wxRESIZE_BORDER);
    m_nSections = fw::AppProfile().GetInt(L"PARAMETERS", L"PROTSETTINGS", kDefaultSections);
    m_List = new CTTCheckListBox(this, IDC_SECTIONS, wxDefaultPosition, wxSize(240, 150));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY, "ID_921 Ausdruck:"), 0, wxALL, 6);
    // The list follows every edge; the buttons stay at the middle of the bottom.
    column->Add(m_List, 1, wxEXPAND | wxLEFT | wxRIGHT, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, "ID_6 OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "ID_7 Cancel"), 0, wxALL, 4);
    column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 4);
    SetSizerAndFit(column);
}

int CRepOptionsDlg::OnInitDialog()
{
    KZVLib::CKZVDialog::OnInitDialog();
    m_List->InitToolTip();
    ui::KeepPlacement(this, "CRepOptionsDlg");
    // Emptied before filling, because an item's position is its bit number and leftover entries
    // would shift it.
    m_List->Clear();
    for (int i = 0; i < kSections; ++i) {
        m_List->Append(L" " + LoadAppString(kSectionLabels[i]));
        m_List->Check(static_cast<unsigned>(i), (m_nSections & (1 << i)) != 0);
    }
    return 1;
}

// The mask is built from zero, so stored bits beyond the listed sections are dropped. Ticking
// items 0, 2 and 7 gives 1 + 4 + 128 = 133. A failed UpdateData keeps the dialog open and the
// profile as it was.
void CRepOptionsDlg::OnOK()
{
    if (!UpdateData(true)) return;
    int32_t sections = 0;
    for (int i = 0; i < kSections && i < static_cast<int>(m_List->GetCount()); ++i)
        if (m_List->IsChecked(static_cast<unsigned>(i))) sections |= 1 << i;
    m_nSections = sections;
    fw::AppProfile().WriteInt(L"PARAMETERS", L"PROTSETTINGS", sections);
    EndDialog(wxID_OK);
}

bool RunReportOptions(wxWindow* parent)
{
    CRepOptionsDlg dialog(parent);
    return ui::RunModal(dialog) == wxID_OK;
}
