/*
 * Gives wx windows the TextWindow interface, so that the resource handler can read and replace
 * their texts; a window and each control visited are wrapped in short-lived adapters.
 */
#include "kzvlib/WindowTexts.h"

#include <wx/panel.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

namespace KZVLib {

std::wstring WxTextWindow::GetText() const
{
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(m_window)) return top->GetTitle().ToStdWstring();
    if (auto* edit = dynamic_cast<wxTextCtrl*>(m_window)) return edit->GetValue().ToStdWstring();
    return m_window->GetLabel().ToStdWstring();
}

void WxTextWindow::SetText(const std::wstring& text)
{
    // ChangeValue, unlike SetValue, sends no text event, so replacing a text does not look like
    // typing.
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(m_window)) top->SetTitle(text);
    else if (auto* edit = dynamic_cast<wxTextCtrl*>(m_window)) edit->ChangeValue(text);
    else m_window->SetLabel(text);
}

void WxTextWindow::ForEachChild(const std::function<void(TextWindow&)>& visit)
{
    std::function<void(wxWindow*)> walk = [&](wxWindow* parent) {
        for (wxWindow* child : parent->GetChildren()) {
            if (child->IsTopLevel()) continue;
            // The wrapper lives only for this visit, so the visitor must not keep the reference.
            WxTextWindow w(child);
            visit(w);
            // Checked after the visit, so a panel's label counts as the visitor left it; a panel
            // with a label is not entered.
            if (dynamic_cast<wxStaticBox*>(child) ||
                (dynamic_cast<wxPanel*>(child) && child->GetLabel().empty()))
                walk(child);
        }
    };
    walk(m_window);
}

void SetupWindowTexts(wxWindow* window)
{
    if (!window || !KZVResourceHandler::pKZVResourceHandler) return;
    WxTextWindow w(window);
    KZVResourceHandler::pKZVResourceHandler->SetupWindowTexts(w);
}

} // namespace KZVLib
