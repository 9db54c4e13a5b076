#pragma once
// The window texts of wx windows for the placeholder replacement.
#include "kzvlib/KZVResourceHandler.h"

class wxWindow;

namespace KZVLib {

class WxTextWindow : public TextWindow {
public:
    explicit WxTextWindow(wxWindow* window) : m_window(window) {}
    std::wstring GetText() const override;
    void SetText(const std::wstring& text) override;
    // Panels and static boxes only group controls: their controls count as
    // children of the window, as in a dialog template.
    void ForEachChild(const std::function<void(TextWindow&)>& visit) override;
    void* NativeHandle() const override { return m_window; }

private:
    wxWindow* m_window;
};

// Replaces the placeholders of the window and its controls through the one
// resource handler; nothing without one.
void SetupWindowTexts(wxWindow* window);

} // namespace KZVLib
