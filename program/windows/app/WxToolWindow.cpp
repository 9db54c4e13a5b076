/*
 * Lets the tool-window table drive a wx window: the constructor enters the object under its slot,
 * the destructor takes it out, and the calls between act on the window directly.
 */
#include "program/windows/app/WxToolWindow.h"

#include "kzvlib/KZVResourceHandler.h"

#include <wx/toplevel.h>
#include <wx/window.h>

wxString ToolWindowCaption(const wchar_t* caption)
{
    // Without a resource handler, or when it returns false, the caption is returned unchanged.
    std::wstring out;
    if (KZVLib::KZVResourceHandler::pKZVResourceHandler &&
        KZVLib::KZVResourceHandler::pKZVResourceHandler->ReplaceLanguage(nullptr, caption, out))
        return wxString(out);
    return wxString(caption);
}

WxToolWindow::WxToolWindow(ToolSlot slot, wxWindow& window) : m_window(window), m_slot(slot)
{
    ToolWindows().Add(slot, this);
}

WxToolWindow::~WxToolWindow()
{
    ToolWindows().Remove(m_slot, this);
}

bool WxToolWindow::IsVisible() const
{
    return m_window.IsShown();
}

// Returns the visibility from before the call. Minimizing and maximizing affect only a top-level
// window.
int32_t WxToolWindow::Show(int32_t showCode)
{
    const bool was = m_window.IsShown();
    m_window.Show(showCode != kShowHide);
    if (auto* frame = dynamic_cast<wxTopLevelWindow*>(&m_window)) {
        if (showCode == kShowMinimized) frame->Iconize(true);
        if (showCode == kShowMaximized) frame->Maximize(true);
    }
    return was ? 1 : 0;
}

bool WxToolWindow::Enable(bool enable)
{
    const bool was = m_window.IsEnabled();
    m_window.Enable(enable);
    return was;
}

void WxToolWindow::Close()
{
    m_window.Close();
}

// A child window is deleted at once, so this object may be gone on return.
void WxToolWindow::Destroy()
{
    m_window.Destroy();
}
