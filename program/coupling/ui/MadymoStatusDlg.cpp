/*
 * Drives the progress dialog of a solver run. Show replaces an earlier dialog and clears the
 * cancel flag; the text and progress calls do nothing while no dialog exists. Pump latches the
 * dialog's cancel state, so a cancel once seen outlasts Close and holds until the next Show.
 */
#include "program/coupling/ui/MadymoStatusDlg.h"

#include <wx/dialog.h>

void CMadymoStatus::Show()
{
    Close();
    m_bCancel = false;
    m_pDlg = std::make_unique<KZVLib::CKZVProgressDlg>(nullptr);
    if (wxDialog* window = m_pDlg->GetWindow()) {
        window->Centre();
        window->Update();
    }
}

void CMadymoStatus::SetTexts(const std::wstring& first, const std::wstring& second)
{
    if (!m_pDlg) return;
    m_pDlg->m_strStatus = first;
    m_pDlg->m_strTime = second;
    m_pDlg->UpdateFields();
    if (wxDialog* window = m_pDlg->GetWindow()) window->Update();
}

void CMadymoStatus::SetProgress(int percent)
{
    if (!m_pDlg) return;
    m_pDlg->SetProgress(float(percent) / 100.0f);
    if (wxDialog* window = m_pDlg->GetWindow()) window->Update();
}

void CMadymoStatus::Close()
{
    if (m_pDlg) m_pDlg->DestroyWindow();
    m_pDlg.reset();
}

void CMadymoStatus::Pump()
{
    if (m_pDlg && m_pDlg->GetCancelState()) m_bCancel = true;
}

bool CMadymoStatus::Cancelled()
{
    Pump();
    return m_bCancel;
}
