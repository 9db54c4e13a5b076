/*
 * Keeps progress dialogs under numeric handles, each with a cancel flag and an OperationScope that
 * lasts as long as its entry. An operation calls Create, reports through SetPosition, polls
 * IsCancelled and finishes with Destroy. IsCancelled is the one method here that pumps events, so
 * an operation that never polls it does not notice the user's Cancel.
 */
#include "platform/ui/ProgressWindows.h"

#include "platform/fw/EventPump.h"
#include "platform/ui/Operation.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/sizer.h>

#include <algorithm>

namespace ui {

namespace {

// Pending events are pumped at most this often while an operation asks for Cancel.
constexpr std::chrono::milliseconds kPumpInterval(200);

} // namespace

struct WxProgressService::Shown {
    wxWeakRef<wxDialog> window;
    // Shared with the dialog's handlers, which may outlive this entry because the toolkit deletes
    // a destroyed dialog later.
    std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
    // Closes and document-destroying commands wait while the window pumps.
    std::unique_ptr<OperationScope> operation;
};

WxProgressService::WxProgressService() = default;

WxProgressService::~WxProgressService()
{
    for (auto& [handle, shown] : m_windows)
        if (shown->window) shown->window->Destroy();
}

fw::ProgressHandle WxProgressService::Create(const std::wstring& caption, int controlId)
{
    // Without a focused window the dialog has no owner.
    wxWindow* focus = wxWindow::FindFocus();
    wxWindow* owner = focus ? wxGetTopLevelParent(focus) : nullptr;
    auto* dialog = new wxDialog(owner, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxCAPTION);
    auto* gauge = new wxGauge(dialog, controlId, 100, wxDefaultPosition, wxSize(220, 16));
    gauge->SetValue(0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(gauge, 0, wxALL | wxEXPAND, 10);
    dialog->SetSizerAndFit(sizer);
    auto shown = std::make_unique<Shown>();
    shown->window = dialog;
    // The window stays until its operation ends; Cancel and closing only mark it.
    dialog->Bind(wxEVT_CLOSE_WINDOW, [flag = shown->cancelled](wxCloseEvent& event) {
        *flag = true;
        if (event.CanVeto()) event.Veto();
    });
    dialog->CentreOnParent();
    dialog->Show();
    // Paints now, since the operation may not return to the event loop for a while.
    dialog->Update();
    // Needs the finished dialog: as the scope's own window its close reaches the handler above
    // instead of being held back.
    shown->operation = std::make_unique<OperationScope>(dialog);
    const fw::ProgressHandle handle = m_next++;
    m_windows[handle] = std::move(shown);
    return handle;
}

// Null for an unknown handle as well as for a dialog that is already gone.
wxDialog* WxProgressService::Window(fw::ProgressHandle window) const
{
    const auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : it->second->window.get();
}

bool WxProgressService::Exists(fw::ProgressHandle window) const
{
    return Window(window) != nullptr;
}

void WxProgressService::SetCaption(fw::ProgressHandle window, const std::wstring& caption)
{
    if (wxDialog* dialog = Window(window)) {
        dialog->SetTitle(caption);
        dialog->Update();
    }
}

// controlId must be the one given to Create, otherwise nothing happens. Values outside the range
// are clamped: 130 shows as 100, -5 as 0.
void WxProgressService::SetPosition(fw::ProgressHandle window, int controlId, int percent)
{
    wxDialog* dialog = Window(window);
    auto* gauge = dialog ? dynamic_cast<wxGauge*>(dialog->FindWindow(controlId)) : nullptr;
    if (!gauge) return;
    gauge->SetRange(100);
    const int value = std::clamp(percent, 0, 100);
    // Callers set it once a row; only a new value costs a repaint.
    if (gauge->GetValue() == value) return;
    gauge->SetValue(value);
    gauge->Refresh();
    gauge->Update();
}

// Answers the flag, which stays set once raised; an unknown or vanished window counts as not
// cancelled. Calls between two pumps are cheap and repeat the last known state.
bool WxProgressService::IsCancelled(fw::ProgressHandle window)
{
    const auto it = m_windows.find(window);
    if (it == m_windows.end() || !it->second->window) return false;
    // Only an operation that asks for it gets a Cancel button.
    wxDialog* dialog = it->second->window.get();
    // The button is added by the first call and found by later ones.
    if (!dialog->FindWindow(wxID_CANCEL)) {
        auto* cancel = new wxButton(dialog, wxID_CANCEL, L"Cancel");
        cancel->Bind(wxEVT_BUTTON, [flag = it->second->cancelled](wxCommandEvent&) { *flag = true; });
        dialog->GetSizer()->Add(cancel, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxALIGN_CENTER_HORIZONTAL, 10);
        dialog->Fit();
        dialog->Update();
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastPump >= kPumpInterval) {
        // Stored before pumping, so a handler that polls again does not start a nested pump within
        // the interval. The time is shared by all windows: after a pump at 1000 ms, a call at 1150
        // skips and one at 1200 pumps.
        m_lastPump = now;
        fw::DispatchPendingEvents();
    }
    // The pump may have run anything, this window's end included.
    const auto again = m_windows.find(window);
    return again != m_windows.end() && *again->second->cancelled;
}

void WxProgressService::Destroy(fw::ProgressHandle window)
{
    const auto it = m_windows.find(window);
    if (it == m_windows.end()) return;
    if (it->second->window) it->second->window->Destroy();
    // Erasing the entry ends its OperationScope; if it was the last one, held closes and commands
    // are now carried out. A second call with the same handle finds nothing and returns.
    m_windows.erase(it);
}

} // namespace ui
