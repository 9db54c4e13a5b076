/*
 * Lets the resource handler read and replace the texts of wx windows through the TextWindow
 * interface. SetupWindowTexts wraps a window and passes it to the global handler; without a window
 * or a handler it does nothing.
 */
#include "kzvlib/WindowTexts.h"

#include <wx/panel.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <typeinfo>

namespace KZVLib {

std::wstring WxTextWindow::GetText() const
{
    // The text is kept in different places: a title for top-level windows, a value for text
    // controls, a label for the rest.
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(m_window)) return top->GetTitle().ToStdWstring();
    if (auto* edit = dynamic_cast<wxTextCtrl*>(m_window)) return edit->GetValue().ToStdWstring();
    return m_window->GetLabel().ToStdWstring();
}

void WxTextWindow::SetText(const std::wstring& text)
{
    // ChangeValue, unlike SetValue, sends no text event, so handlers do not take the new text for
    // typing.
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(m_window))
        top->SetTitle(text);
    else if (auto* edit = dynamic_cast<wxTextCtrl*>(m_window))
        edit->ChangeValue(text);
    else
        m_window->SetLabel(text);
}

void WxTextWindow::ForEachChild(const std::function<void(TextWindow&)>& visit)
{
    std::function<void(wxWindow*)> walk = [&](wxWindow* parent) {
        for (wxWindow* child : parent->GetChildren()) {
            if (child->IsTopLevel()) continue;
            // The wrapper lasts for this one visit, so the callback must not keep a reference to
            // it.
            WxTextWindow w(child);
            visit(w);
            // A window class derived from a panel is a window of its own (a
            // child dialog, a page): its controls wait for its own set-up.
            if (dynamic_cast<wxStaticBox*>(child) || (typeid(*child) == typeid(wxPanel) && child->GetLabel().empty()))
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
