/*
 * Sends progress calls through one process-wide pointer that is never null: it starts at a service
 * that shows nothing, and installing null puts that one back. The recording form marks a destroyed
 * window instead of erasing it, so its history stays readable.
 */
#include "platform/fw/ProgressService.h"

namespace fw {

namespace {

class NoProgress : public ProgressService {
public:
    ProgressHandle Create(const std::wstring&, int) override { return 0; }
    void SetCaption(ProgressHandle, const std::wstring&) override {}
    void SetPosition(ProgressHandle, int, int) override {}
    void Destroy(ProgressHandle) override {}
    bool Exists(ProgressHandle) const override { return false; }
    bool IsCancelled(ProgressHandle) override { return false; }
};

NoProgress g_none;
ProgressService* g_progress = &g_none;

} // namespace

// The result points into the vector, so it holds only until the next Create, which may move the
// elements.
RecordingProgressService::Window* RecordingProgressService::Find(ProgressHandle window)
{
    for (Window& w : windows)
        if (w.handle == window && !w.destroyed) return &w;
    return nullptr;
}

ProgressHandle RecordingProgressService::Create(const std::wstring& caption, int controlId)
{
    Window w;
    // Handles count from 1, since 0 means no window.
    w.handle = windows.size() + 1;
    w.controlId = controlId;
    w.captions.push_back(caption);
    w.positions.push_back(0);
    windows.push_back(w);
    return w.handle;
}

void RecordingProgressService::SetCaption(ProgressHandle window, const std::wstring& caption)
{
    if (Window* w = Find(window)) w->captions.push_back(caption);
}

void RecordingProgressService::SetPosition(ProgressHandle window, int controlId, int percent)
{
    Window* w = Find(window);
    if (!w || w->controlId != controlId) return;
    w->positions.push_back(percent);
    // With cancelAt 50, positions 20 and 50 cancel at the second; a later, lower position does not
    // clear the flag.
    if (cancelAt >= 0 && percent >= cancelAt) w->cancelled = true;
}

bool RecordingProgressService::IsCancelled(ProgressHandle window)
{
    const Window* w = Find(window);
    return w && w->cancelled;
}

void RecordingProgressService::Destroy(ProgressHandle window)
{
    if (Window* w = Find(window)) w->destroyed = true;
}

bool RecordingProgressService::Exists(ProgressHandle window) const
{
    for (const Window& w : windows)
        if (w.handle == window && !w.destroyed) return true;
    return false;
}

ProgressService& Progress()
{
    return *g_progress;
}

void SetProgressService(ProgressService* service)
{
    g_progress = service ? service : &g_none;
}

ScopedRecordingProgress::ScopedRecordingProgress() : m_previous(g_progress)
{
    g_progress = &service;
}

ScopedRecordingProgress::~ScopedRecordingProgress()
{
    // Nested scopes must end in reverse order, for each puts back the service it found, not the
    // default.
    g_progress = m_previous;
}

} // namespace fw
