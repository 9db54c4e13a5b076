/*
 * Turns the ticks of a list into the sheet's page mask and back. Row i stands for
 * kWizardOptionItems[i] in both directions, so the rows must keep the table's order. Each change
 * applies the whole mask anew, not just the page that was ticked.
 */
#include "program/windows/collision/E2UCollPOptions.h"

#include "platform/fw/NotifyCodes.h"
#include "program/model/collision/WizardPages.h"

#include <wx/checklst.h>
#include <wx/sizer.h>

#include <array>

CE2UCollPOptions::CE2UCollPOptions(wxWindow* parent, WizardSheet& sheet)
    : WizardPage(parent, sheet, kDialogId, 40726), m_pList(new wxCheckListBox(this, ui::ToWindowId(IDC_WIZARD_PAGES)))
{
    for (const WizardOptionItem& item : kWizardOptionItems) m_pList->Append(L" " + WizardText(item.text));
    m_pList->Bind(wxEVT_CHECKLISTBOX, [this](wxCommandEvent&) { PagesChanged(); });
    auto* controls = new wxBoxSizer(wxVERTICAL);
    controls->Add(m_pList, 1, wxEXPAND);
    FinishLayout(WizardText(40727), controls);
}

int CE2UCollPOptions::OnInitDialog()
{
    const int32_t mask = GetSheet().GetPageMask();
    // Check() sends no wxEVT_CHECKLISTBOX, so setting the ticks here does not start a rebuild.
    for (size_t i = 0; i < kWizardOptionItems.size(); ++i)
        m_pList->Check(static_cast<unsigned>(i), (mask & kWizardOptionItems[i].bit) != 0);
    return WizardPage::OnInitDialog();
}

bool CE2UCollPOptions::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::LBN_SELCHANGE && id == IDC_WIZARD_PAGES) {
        PagesChanged();
        return true;
    }
    return WizardPage::OnCommand(code, id, control);
}

void CE2UCollPOptions::PagesChanged()
{
    std::array<bool, kWizardOptionItems.size()> ticked{};
    for (size_t i = 0; i < ticked.size(); ++i) ticked[i] = m_pList->IsChecked(static_cast<unsigned>(i));
    // kWizardOptions is added whatever the ticks say, because this page has to be in the sheet to
    // be activated again below.
    const int32_t mask = WizardMaskFromTicks(ticked) | kWizardOptions;
    // Remembered before the rebuild and restored at the end, so that the list does not jump.
    const int top = m_pList->GetTopItem();
    // Emptied first, the sheet adds the pages in their fixed order.
    WizardSheet& sheet = GetSheet();
    sheet.SetPageMask(0);
    sheet.UpdatePages();
    sheet.SetPageMask(mask);
    sheet.UpdatePages();
    g_nWizardPages = mask;
    sheet.SetActivePage(this);
    if (top >= 0 && top < static_cast<int>(m_pList->GetCount())) m_pList->SetFirstItem(top);
}

void CE2UCollPOptions::OnSetActive()
{
    UpdateWizardButtons(this);
}
