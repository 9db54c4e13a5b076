/*
 * Lists the frame's command bars with a tick for each visible one and applies the ticks on OK.
 * Fill reads the bars into the list and into m_barIds in step, and Apply walks m_barIds to show or
 * hide each bar.
 */
#include "program/frame/ui/CustomizeBarsDlg.h"

#include "kzvlib/KZVResourceHandler.h"
#include "platform/ui/Modal.h"
#include "program/frame/ui/MainFrame.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/sizer.h>

CCustomizeBarsDlg::CCustomizeBarsDlg(CMainFrame* frame)
    : wxDialog(frame, wxID_ANY, L"Customize"), m_frame(frame)
{
    m_list = new wxCheckListBox(this, IDC_BARS, wxDefaultPosition, wxSize(260, 300));
    auto* restore = new wxButton(this, IDC_RESTORE, L"Reset");
    // Reset acts on the frame at the click, without waiting for OK; the list is then filled again
    // to match.
    restore->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        m_frame->RestoreCreationLayout();
        Fill();
    });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_list, 1, wxALL | wxEXPAND, 8);
    sizer->Add(restore, 0, wxLEFT | wxRIGHT, 8);
    sizer->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 8);
    SetSizerAndFit(sizer);
    Fill();
}

void CCustomizeBarsDlg::Fill()
{
    m_list->Clear();
    m_barIds.clear();
    for (const ui::CommandBar& bar : m_frame->GetCommandBars()->Bars()) {
        // The menu bar is not offered, so a row number is not a bar's position: with the menu bar
        // first, row 0 is the second bar. m_barIds keeps the bar id of each row.
        if (bar.barId == KZVLib::kMenuBarId) continue;
        m_list->Append(bar.title);
        m_list->Check(m_list->GetCount() - 1, bar.visible);
        m_barIds.push_back(bar.barId);
    }
}

void CCustomizeBarsDlg::Apply()
{
    for (size_t i = 0; i < m_barIds.size(); ++i)
        m_frame->ShowToolBar(m_barIds[i], m_list->IsChecked(static_cast<unsigned>(i)));
}

void RunCustomizeBars(CMainFrame* frame)
{
    // Fill uses the bars without a check, so the dialog must not be built without them.
    if (!frame || !frame->GetCommandBars()) return;
    CCustomizeBarsDlg dialog(frame);
    if (ui::RunModal(dialog) == wxID_OK) dialog.Apply();
}
