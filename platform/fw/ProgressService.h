#pragma once
// Small modeless progress windows of long library operations: one gauge, a
// caption, a position and Cancel. The libraries pump no messages, so the
// window form repaints itself when told and takes the user's Cancel when
// asked for it; tests install a recording form.
#include <cstdint>
#include <string>
#include <vector>

namespace fw {

// Names one progress window; it stays a valid name after the window went,
// and the service then ignores it.
using ProgressHandle = uintptr_t;

class ProgressService {
public:
    virtual ~ProgressService() = default;
    // A new window with the caption and one gauge under the control id,
    // at position 0 of 0 to 100; 0 when none can be made.
    virtual ProgressHandle Create(const std::wstring& caption, int controlId) = 0;
    // Each does nothing for a window that is gone or never was, or a control
    // id the window does not have.
    virtual void SetCaption(ProgressHandle window, const std::wstring& caption) = 0;
    virtual void SetPosition(ProgressHandle window, int controlId, int percent) = 0;
    virtual void Destroy(ProgressHandle window) = 0;
    virtual bool Exists(ProgressHandle window) const = 0;
    // True once the user pressed the window's Cancel; the window stays and
    // its operation decides how to stop. Cheap enough to ask at every step.
    virtual bool IsCancelled(ProgressHandle window) = 0;
};

// Keeps every window it made and every call that reached a live one.
class RecordingProgressService : public ProgressService {
public:
    ProgressHandle Create(const std::wstring& caption, int controlId) override;
    void SetCaption(ProgressHandle window, const std::wstring& caption) override;
    void SetPosition(ProgressHandle window, int controlId, int percent) override;
    void Destroy(ProgressHandle window) override;
    bool Exists(ProgressHandle window) const override;
    bool IsCancelled(ProgressHandle window) override;

    // A window whose position reached this is cancelled, as if the user
    // pressed Cancel then; -1: never.
    int cancelAt = -1;

    struct Window {
        ProgressHandle handle = 0;
        int controlId = 0;
        std::vector<std::wstring> captions; // the first is the one it was made with
        std::vector<int> positions;
        bool destroyed = false;
        bool cancelled = false;
    };
    std::vector<Window> windows;

private:
    Window* Find(ProgressHandle window);
};

// Without an installed form nothing is shown, and every handle is 0.
ProgressService& Progress();
// Installs a service (not owned); null restores the one that shows nothing.
void SetProgressService(ProgressService* service);

// Installs a recording service for the life of a scope (tests).
class ScopedRecordingProgress {
public:
    ScopedRecordingProgress();
    ~ScopedRecordingProgress();
    ScopedRecordingProgress(const ScopedRecordingProgress&) = delete;
    ScopedRecordingProgress& operator=(const ScopedRecordingProgress&) = delete;
    RecordingProgressService service;

private:
    ProgressService* m_previous;
};

} // namespace fw
