/*
 * Two progress windows for work that runs on the GUI thread: one assembles its own dialog, the
 * other drives the toolkit's. Both keep the window by weak reference and test it before use, so
 * the object outlives a closed window. An OperationScope taken on the window during construction
 * lasts until teardown. The caller pushes texts and positions between work steps and polls for a
 * cancel, which is merely recorded; stopping the work is left to the caller.
 */
#include "kzvlib/ui/KZVProgressDlg.h"

#include "platform/fw/EventPump.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/progdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <climits>

namespace KZVLib {

namespace {
enum { kStatusId = 1140, kFileNameId = 1002, kTimeId = 1089, kBarId = 1090 };
}

CKZVProgressDlg::CKZVProgressDlg(wxWindow* parent)
{
    auto* dialog = new wxDialog(parent, wxID_ANY, "Fortschritt");
    auto* column = new wxBoxSizer(wxVERTICAL);
    // UpdateFields finds the labels again by these ids. Without wxST_NO_AUTORESIZE each new text
    // would resize its label and lose the centring in the fixed width.
    for (int id : {kStatusId, kFileNameId, kTimeId})
        column->Add(new wxStaticText(dialog, id, wxEmptyString, wxDefaultPosition, wxSize(320, -1),
                                     wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE),
                    0, wxALL | wxEXPAND, 4);
    m_ctrlProgress = new wxGauge(dialog, kBarId, 100, wxDefaultPosition, wxSize(260, 16));
    column->Add(m_ctrlProgress, 0, wxALL | wxALIGN_CENTRE_HORIZONTAL, 6);
    column->Add(new wxButton(dialog, wxID_CANCEL, "Abbrechen"), 0, wxALL | wxALIGN_CENTRE_HORIZONTAL, 6);
    dialog->SetSizerAndFit(column);
    // Cancel, Esc and the close box only record the wish; the dialog stays.
    dialog->Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
    dialog->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        if (e.CanVeto()) {
            e.Veto();
            OnCancel();
        } else {
            // A close that cannot be vetoed goes on to the toolkit's default handling.
            e.Skip();
        }
    });
    m_window = dialog;
    m_operation = std::make_unique<ui::OperationScope>(dialog);
    dialog->Centre();
    dialog->Show();
    UpdateFields();
    // Paints at once, since the caller goes straight on with its work and may not reach the event
    // loop for a while.
    dialog->Update();
}

CKZVProgressDlg::~CKZVProgressDlg()
{
    DestroyWindow();
}

void CKZVProgressDlg::SetProgress(float fraction)
{
    m_fProgress = fraction;
    UpdateFields();
}

void CKZVProgressDlg::UpdateFields()
{
    wxDialog* dialog = m_window.get();
    if (!dialog) return;
    dialog->FindWindow(kStatusId)->SetLabel(m_strStatus);
    dialog->FindWindow(kFileNameId)->SetLabel(m_strFileName);
    dialog->FindWindow(kTimeId)->SetLabel(m_strTime);
    // A fraction of 0 / 0 is not a number and shows as an empty bar.
    const double percent = static_cast<double>(m_fProgress) * 100.0;
    // 0.256 gives 25.6 and shows as 25; 1.5 gives 150 and is held at 100. The NaN test must come
    // first: clamp would pass NaN through, and converting it to int is undefined.
    m_ctrlProgress->SetValue(std::isnan(percent) ? 0 : static_cast<int>(std::clamp(percent, 0.0, 100.0)));
}

int CKZVProgressDlg::GetBarPosition() const
{
    // The gauge is a child of the dialog and dies with it, so the raw pointer is good only while
    // m_window is set.
    return m_window ? m_ctrlProgress->GetValue() : 0;
}

int CKZVProgressDlg::GetCancelState()
{
    // Pumping comes before the flag is read, so a click on Cancel that queued up during the last
    // work step already counts in this call.
    fw::DispatchPendingEvents();
    return m_bCancel;
}

void CKZVProgressDlg::DestroyWindow()
{
    // May run twice, by hand and from the destructor: the cleared reference makes the second call
    // do nothing.
    if (wxDialog* dialog = m_window.get()) dialog->Destroy();
    m_window = nullptr;
    m_operation.reset();
}

CKZVIProgressDlg::CKZVIProgressDlg(wxWindow* owner, std::wstring title, std::wstring line1)
{
    m_lines[0] = std::move(line1);
    m_dialog = new wxProgressDialog(title, m_lines[0], 100, owner,
                                    wxPD_CAN_ABORT | wxPD_REMAINING_TIME | wxPD_ELAPSED_TIME | wxPD_AUTO_HIDE);
    m_operation = std::make_unique<ui::OperationScope>(m_dialog.get());
}

CKZVIProgressDlg::~CKZVIProgressDlg()
{
    if (wxProgressDialog* dialog = m_dialog.get()) dialog->Destroy();
    m_operation.reset();
}

int CKZVIProgressDlg::ShowWindow(int show)
{
    wxProgressDialog* dialog = m_dialog.get();
    return dialog ? dialog->Show(show != 0) : 0;
}

void CKZVIProgressDlg::SetLine(int line, const std::wstring& text)
{
    if (!m_dialog || line < 1 || line > 3) return;
    m_lines[line - 1] = text;
    // Repeats the last position and the current range, so a new text leaves the bar where it was.
    Show(m_shown, m_dialog->GetRange() > 0 ? static_cast<uint32_t>(m_dialog->GetRange()) : m_nUpper);
}

void CKZVIProgressDlg::Show(uint32_t position, uint32_t total)
{
    wxProgressDialog* dialog = m_dialog.get();
    if (!dialog) return;
    // The toolkit's bar counts in ints.
    const int range = static_cast<int>(std::min<uint32_t>(total, INT_MAX));
    const int value = static_cast<int>(std::min<uint32_t>(position, INT_MAX));
    // A total of 0 keeps the previous range.
    if (range > 0 && dialog->GetRange() != range) dialog->SetRange(range);
    std::wstring message = m_lines[0];
    for (int i = 1; i < 3; ++i)
        if (!m_lines[i].empty()) message += L"\n" + m_lines[i];
    // The value is capped at the range because the toolkit does not accept a larger one. Update
    // returns false after a cancel, and m_cancelled then stays set.
    if (!dialog->Update(std::min(value, dialog->GetRange()), message)) m_cancelled = true;
    m_shown = position;
}

int CKZVIProgressDlg::SetProgress(uint32_t completed, uint32_t total)
{
    if (!m_dialog) return 0;
    Show(completed, total);
    return m_cancelled ? 1 : 0;
}

int CKZVIProgressDlg::SetPos(uint32_t position)
{
    Show(position, m_nUpper);
    return 0;
}

void CKZVIProgressDlg::IncProgress()
{
    // With bounds 0 to 100 and step 30 the positions are 30, 60, 90, 100. With a lower bound of
    // 50, a first step from 0 lands on 50.
    m_nPos += m_nStep;
    if (m_nPos < m_nLower) m_nPos = m_nLower;
    if (m_nPos > m_nUpper) m_nPos = m_nUpper;
    SetPos(m_nPos);
}

} // namespace KZVLib
