#pragma once
// A toolkit window in its slot of the tool-window table for as long as this
// object lives; the window owns the object (a member) so both go together.
#include "program/app/ToolWindows.h"

#include <wx/string.h>

class wxWindow;

// A tool window's caption with its "ID_n" keys put in from the language file.
wxString ToolWindowCaption(const wchar_t* caption);

class WxToolWindow : public ToolWindow {
public:
    WxToolWindow(ToolSlot slot, wxWindow& window);
    ~WxToolWindow() override;
    WxToolWindow(const WxToolWindow&) = delete;
    WxToolWindow& operator=(const WxToolWindow&) = delete;

    bool IsOpen() const override { return true; }
    bool IsVisible() const override;
    int32_t Show(int32_t showCode) override;
    bool Enable(bool enable) override;
    // Asks the window to close, as its close box would.
    void Close() override;
    void Destroy() override;
    void* NativeWindow() const override { return &m_window; }

protected:
    wxWindow& m_window;

private:
    ToolSlot m_slot;
};
