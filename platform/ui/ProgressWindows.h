#pragma once
// The wx form of the progress service: a small modeless window with one
// gauge, owned by the top-level window of the focus window, and Cancel once
// its operation asks for it. It repaints itself when its position is set,
// since the callers pump no messages, and pumps them itself a few times a
// second when asked whether the user cancelled.
#include "platform/fw/ProgressService.h"

#include <wx/weakref.h>

#include <chrono>
#include <map>
#include <memory>

class wxDialog;

namespace ui {

class WxProgressService : public fw::ProgressService {
public:
    WxProgressService();
    ~WxProgressService() override;
    fw::ProgressHandle Create(const std::wstring& caption, int controlId) override;
    void SetCaption(fw::ProgressHandle window, const std::wstring& caption) override;
    void SetPosition(fw::ProgressHandle window, int controlId, int percent) override;
    void Destroy(fw::ProgressHandle window) override;
    bool Exists(fw::ProgressHandle window) const override;
    bool IsCancelled(fw::ProgressHandle window) override;

    // The window behind a handle, while it lives (tests).
    wxDialog* Window(fw::ProgressHandle window) const;

private:
    struct Shown;
    std::map<fw::ProgressHandle, std::unique_ptr<Shown>> m_windows;
    fw::ProgressHandle m_next = 1;
    std::chrono::steady_clock::time_point m_lastPump;
};

} // namespace ui
