/*
 * Edits one row of the contact matrix between the bodies of the working copy. The combo and the
 * check list are both filled in the system's body order, so a position in either is also the body
 * index. DoDataExchange moves the ticks between the list and the row of m_nSelected. The ticks
 * must therefore be stored before m_nSelected changes, and the lists must be filled before a row
 * is loaded.
 */
#include "program/windows/multibody/MBSysContacts.h"

#include "kzvlib/KZVResourceHandler.h"
#include "platform/ui/ControlLookup.h"
#include "program/core/AppHelpers.h"
#include "program/model/multibody/MBSystem.h"

#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cstdio>

namespace {

// The number shown is one-based and padded to two digits: index 0 gives "01 - " and then the name,
// index 11 gives "12 - ". The buffer holds even the longest int with the separator.
wxString BodyEntry(const CMBSystem& system, size_t i)
{
    char number[16];
    std::snprintf(number, sizeof number, "%02d - ", static_cast<int>(i + 1));
    return wxString(number) + wxString(system.Body(i).m_strName);
}

} // namespace

CPMBSysContacts::CPMBSysContacts(wxWindow* parent) : ui::PropertyPage(parent, wxString(LoadAppString(kTitle)))
{
    m_pCombo = new wxChoice(this, ui::ToWindowId(IDC_MB_BODY));
    m_pList = new wxCheckListBox(this, ui::ToWindowId(IDC_MB_CONTACTLIST), wxDefaultPosition, wxSize(480, 300));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_pCombo, 0, wxALL, 6);
    column->Add(m_pList, 1, wxEXPAND | wxALL, 6);
    SetSizerAndFit(column);
    // Only a user's click sends this event. Check called from code sends none, so loading a row
    // does not mark the page as changed, and SetAllChecks has to mark it itself.
    m_pList->Bind(wxEVT_CHECKLISTBOX, [this](wxCommandEvent&) { SetModified(true); });
    Bind(wxEVT_CONTEXT_MENU, &CPMBSysContacts::OnContextMenu, this);
    // Menu choices go through OnCommand under the program's own ids; what it does not handle is
    // skipped on to other handlers.
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
        if (!OnCommand(0, ui::FromWindowId(e.GetId()), nullptr)) e.Skip();
    });
}

int CPMBSysContacts::OnInitDialog()
{
    // Starting from -1 lets FillCombo choose the first body. The filling comes before the base
    // set-up because that loads the page, which needs a selected body and rows to tick.
    m_nSelected = -1;
    FillCombo();
    EnableList();
    FillList();
    return ui::PropertyPage::OnInitDialog();
}

void CPMBSysContacts::OnSetActive()
{
    // The first activation follows the set-up, which loaded the page.
    if (!m_bActivated) {
        m_bActivated = true;
        return;
    }
    // Another page may have added, removed or renamed bodies. Refilling the list drops its ticks,
    // so loading the row has to come last.
    FillCombo();
    EnableList();
    FillList();
    UpdateData(false);
}

void CPMBSysContacts::FillCombo()
{
    m_pCombo->Clear();
    const size_t n = m_pSystem ? m_pSystem->BodyCount() : 0;
    for (size_t i = 0; i < n; ++i) m_pCombo->Append(BodyEntry(*m_pSystem, i));
    // No selection becomes the first body, but an index past the end becomes none: with index 4
    // and 3 bodies left, the combo shows nothing and m_nSelected is -1. The next fill then takes
    // body 0.
    if (m_nSelected == -1 && n > 0) m_nSelected = 0;
    if (m_nSelected >= 0 && static_cast<size_t>(m_nSelected) < n) {
        m_pCombo->SetSelection(m_nSelected);
    } else {
        m_pCombo->SetSelection(wxNOT_FOUND);
        m_nSelected = -1;
    }
}

void CPMBSysContacts::FillList()
{
    m_pList->Clear();
    const size_t n = m_pSystem ? m_pSystem->BodyCount() : 0;
    for (size_t i = 0; i < n; ++i) m_pList->Append(BodyEntry(*m_pSystem, i));
    if (n > 0) m_pList->SetSelection(0);
}

void CPMBSysContacts::EnableList()
{
    // A contact needs two bodies, so a system with fewer leaves nothing to choose.
    m_pList->Enable(m_pSystem && m_pSystem->BodyCount() >= 2);
}

void CPMBSysContacts::DoDataExchange(ui::DataExchange* pDX)
{
    // Without a chosen body there is no row of the matrix to show or store.
    if (!m_pSystem || m_nSelected < 0 || static_cast<size_t>(m_nSelected) >= m_pSystem->BodyCount()) return;
    // The smaller count keeps both the list rows and the body indices in range should the list be
    // out of step with the system.
    const unsigned n = std::min<unsigned>(m_pList->GetCount(), static_cast<unsigned>(m_pSystem->BodyCount()));
    for (unsigned i = 0; i < n; ++i) {
        if (pDX->m_bSaveAndValidate)
            m_pSystem->SetContact(m_nSelected, static_cast<int>(i), m_pList->IsChecked(i));
        else
            m_pList->Check(i, m_pSystem->IsContactEnabled(m_nSelected, static_cast<int>(i)));
    }
}

bool CPMBSysContacts::OnApply()
{
    // Nothing is stored here; the ticks reach the working copy through DoDataExchange.
    SetModified(false);
    return true;
}

void CPMBSysContacts::OnBodyChange()
{
    // m_nSelected still names the previous body here, so the ticks are stored in that body's row.
    // If storing is refused, the combo goes back to that body; otherwise the new row is loaded.
    if (!UpdateData(true)) {
        m_pCombo->SetSelection(m_nSelected);
        return;
    }
    m_nSelected = m_pCombo->GetSelection();
    UpdateData(false);
}

const std::vector<int>& CPMBSysContacts::HandledCommands()
{
    static const std::vector<int> ids = {ID_MB_CHECKALL, ID_MB_UNCHECKALL};
    return ids;
}

bool CPMBSysContacts::OnCommand(int code, int id, wxWindow* control)
{
    if (id == IDC_MB_BODY && code == ui::CBN_SELCHANGE) {
        OnBodyChange();
        return true;
    }
    switch (id) {
    case ID_MB_CHECKALL: OnCheckAll(); return true;
    case ID_MB_UNCHECKALL: OnUncheckAll(); return true;
    default: return ui::PropertyPage::OnCommand(code, id, control);
    }
}

void CPMBSysContacts::SetAllChecks(bool check)
{
    for (unsigned i = 0; i < m_pList->GetCount(); ++i) m_pList->Check(i, check);
    SetModified(true);
}

void CPMBSysContacts::OnCheckAll()
{
    SetAllChecks(true);
}

void CPMBSysContacts::OnUncheckAll()
{
    SetAllChecks(false);
}

void CPMBSysContacts::OnContextMenu(wxContextMenuEvent& event)
{
    wxMenu menu;
    if (!KZVLib::KZVResourceHandler::GetSingleton().LoadMenuW(kContextMenu, menu)) return;
    if (menu.GetMenuItemCount() == 0) return;
    // The popup is the submenu of the loaded menu's first entry and stays owned by it, so the
    // local menu has to live until PopupMenu returns.
    wxMenu* popup = menu.FindItemByPosition(0)->GetSubMenu();
    if (!popup) return;
    // From the keyboard the menu opens near the page's corner.
    const wxPoint at = event.GetPosition() == wxDefaultPosition ? GetClientAreaOrigin() + wxPoint(5, 5)
                                                                : ScreenToClient(event.GetPosition());
    PopupMenu(popup, at);
}
