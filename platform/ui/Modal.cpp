/*
 * Sends a dialog to the toolkit or to the innermost ScopedModalAnswer. Nested scopes are chained
 * through m_previous and must end in reverse order.
 */
#include "platform/ui/Modal.h"

#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>

namespace ui {

namespace {
// Borrowed, not owned; null means dialogs really open.
ScopedModalAnswer* g_answer = nullptr;
}

int RunModal(wxDialog& dialog)
{
    if (!g_answer) return dialog.ShowModal();
    ++g_answer->m_count;
    return g_answer->m_answer(dialog);
}

std::wstring ChosenPath(wxDialog& dialog)
{
    // A path set by Choose wins before the dialog's type is looked at.
    if (g_answer && g_answer->m_chosen) return *g_answer->m_chosen;
    if (auto* file = dynamic_cast<wxFileDialog*>(&dialog)) return file->GetPath().ToStdWstring();
    if (auto* folder = dynamic_cast<wxDirDialog*>(&dialog)) return folder->GetPath().ToStdWstring();
    return std::wstring();
}

ScopedModalAnswer::ScopedModalAnswer(std::function<int(wxDialog&)> answer)
    : m_answer(std::move(answer)), m_previous(g_answer)
{
    g_answer = this;
}

ScopedModalAnswer::~ScopedModalAnswer()
{
    g_answer = m_previous;
}

} // namespace ui
