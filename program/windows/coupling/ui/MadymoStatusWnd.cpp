/*
 * Shows a run's progress in a dialog that is built on Show and destroyed on Close. The dialog
 * pointer tells whether there is a window: while it is null the setters do nothing and the
 * progress reads 0. Cancel just sets a flag, which the run has to look at through Cancelled, with
 * Pump called in between so that waiting events are handled.
 */
#include "program/windows/coupling/ui/MadymoStatusWnd.h"

#include "platform/ui/UiApp.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

void CMadymoStatus::Show()
{
    // A second Show starts afresh: the old window is destroyed before its pointer is overwritten,
    // and an earlier cancel is forgotten.
    Close();
    m_bCancelled = false;
    m_pDialog = new wxDialog(m_pParent, wxID_ANY, L"Madymo", wxDefaultPosition, wxDefaultSize, wxCAPTION);
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_pFirst = new wxStaticText(m_pDialog, wxID_ANY, wxString(), wxDefaultPosition, wxSize(260, -1));
    m_pSecond = new wxStaticText(m_pDialog, wxID_ANY, wxString(), wxDefaultPosition, wxSize(260, -1));
    m_pProgress = new wxGauge(m_pDialog, wxID_ANY, 100);
    auto* cancel = new wxButton(m_pDialog, wxID_CANCEL);
    // The run sees the cancel at its next look; the window stays until it ends.
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_bCancelled = true; });
    column->Add(m_pFirst, 0, wxEXPAND | wxALL, 4);
    column->Add(m_pSecond, 0, wxEXPAND | wxALL, 4);
    column->Add(m_pProgress, 0, wxEXPAND | wxALL, 4);
    column->Add(cancel, 0, wxALIGN_CENTER | wxALL, 4);
    m_pDialog->SetSizerAndFit(column);
    m_pDialog->SetEscapeId(wxID_NONE);
    m_pDialog->Centre();
    m_pDialog->Show(true);
    m_pDialog->Update();
}

void CMadymoStatus::SetTexts(const std::wstring& first, const std::wstring& second)
{
    if (!m_pDialog) return;
    m_pFirst->SetLabel(first);
    m_pSecond->SetLabel(second);
    m_pDialog->Update();
}

void CMadymoStatus::SetProgress(int percent)
{
    if (!m_pDialog) return;
    // The gauge runs from 0 to 100, so 130 is shown as 100 and -5 as 0.
    m_pProgress->SetValue(std::clamp(percent, 0, 100));
    m_pDialog->Update();
}

int CMadymoStatus::GetProgress() const
{
    return m_pProgress ? m_pProgress->GetValue() : 0;
}

void CMadymoStatus::Close()
{
    if (!m_pDialog) return;
    // The texts and the gauge go with the dialog, so their pointers are cleared as well.
    m_pDialog->Destroy();
    m_pDialog = nullptr;
    m_pFirst = m_pSecond = nullptr;
    m_pProgress = nullptr;
}

void CMadymoStatus::Pump()
{
    ui::RunPendingEvents();
}
