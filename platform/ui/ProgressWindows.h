#pragma once
// The wx form of the progress service: a small modeless window with one
// gauge, owned by the top-level window of the focus window. It repaints
// itself when its position is set, since the callers pump no messages.
#include "platform/fw/ProgressService.h"

#include <wx/weakref.h>

#include <map>

class wxDialog;

namespace ui {

class WxProgressService : public fw::ProgressService {
public:
    ~WxProgressService() override;
    fw::ProgressHandle Create(const std::wstring& caption, int controlId) override;
    void SetCaption(fw::ProgressHandle window, const std::wstring& caption) override;
    void SetPosition(fw::ProgressHandle window, int controlId, int percent) override;
    void Destroy(fw::ProgressHandle window) override;
    bool Exists(fw::ProgressHandle window) const override;

    // The window behind a handle, while it lives (tests).
    wxDialog* Window(fw::ProgressHandle window) const;

private:
    std::map<fw::ProgressHandle, wxWeakRef<wxDialog>> m_windows;
    fw::ProgressHandle m_next = 1;
};

} // namespace ui
