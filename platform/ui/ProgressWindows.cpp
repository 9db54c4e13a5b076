#include "platform/ui/ProgressWindows.h"

#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/sizer.h>

#include <algorithm>

namespace ui {

WxProgressService::~WxProgressService()
{
    for (auto& [handle, window] : m_windows)
        if (window) window->Destroy();
}

fw::ProgressHandle WxProgressService::Create(const std::wstring& caption, int controlId)
{
    wxWindow* focus = wxWindow::FindFocus();
    wxWindow* owner = focus ? wxGetTopLevelParent(focus) : nullptr;
    auto* dialog = new wxDialog(owner, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxCAPTION);
    auto* gauge = new wxGauge(dialog, controlId, 100, wxDefaultPosition, wxSize(220, 16));
    gauge->SetValue(0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(gauge, 0, wxALL | wxEXPAND, 10);
    dialog->SetSizerAndFit(sizer);
    dialog->CentreOnParent();
    dialog->Show();
    dialog->Update();
    const fw::ProgressHandle handle = m_next++;
    m_windows[handle] = dialog;
    return handle;
}

wxDialog* WxProgressService::Window(fw::ProgressHandle window) const
{
    const auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : it->second.get();
}

bool WxProgressService::Exists(fw::ProgressHandle window) const { return Window(window) != nullptr; }

void WxProgressService::SetCaption(fw::ProgressHandle window, const std::wstring& caption)
{
    if (wxDialog* dialog = Window(window)) {
        dialog->SetTitle(caption);
        dialog->Update();
    }
}

void WxProgressService::SetPosition(fw::ProgressHandle window, int controlId, int percent)
{
    wxDialog* dialog = Window(window);
    auto* gauge = dialog ? dynamic_cast<wxGauge*>(dialog->FindWindow(controlId)) : nullptr;
    if (!gauge) return;
    gauge->SetRange(100);
    gauge->SetValue(std::clamp(percent, 0, 100));
    gauge->Refresh();
    gauge->Update();
}

void WxProgressService::Destroy(fw::ProgressHandle window)
{
    const auto it = m_windows.find(window);
    if (it == m_windows.end()) return;
    if (it->second) it->second->Destroy();
    m_windows.erase(it);
}

} // namespace ui
