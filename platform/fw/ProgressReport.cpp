/*
 * Opens a progress window once a task has run for kShowAfter, then at most once per kUpdateEvery
 * moves the gauge and asks whether the user cancelled; once Step has returned true it keeps doing
 * so.
 */
#include "platform/fw/ProgressReport.h"

#include "platform/fw/Clock.h"

#include <algorithm>
#include <utility>

namespace fw {

ProgressReport::ProgressReport(std::wstring caption)
    : m_caption(std::move(caption)), m_start(Clock().TickCount()), m_last(m_start)
{}

ProgressReport::~ProgressReport()
{
    if (m_window) Progress().Destroy(m_window);
}

bool ProgressReport::Step(uint64_t done, uint64_t total)
{
    if (m_cancelled) return true;
    const uint32_t now = Clock().TickCount();
    // Unsigned differences stay right across the tick count's wrap.
    if (!m_window) {
        if (now - m_start < kShowAfter) return false;
        m_window = Progress().Create(m_caption, kGaugeId);
        if (!m_window) {
            // Nothing shows progress: look again only after another while.
            m_start = now;
            return false;
        }
    } else if (now - m_last < kUpdateEvery) {
        return false;
    }
    m_last = now;
    // Capped, so 5 done of 3 shows 100; an unknown total of 0 shows 0 instead of dividing by it.
    const int percent = total ? int(std::min<uint64_t>(done, total) * 100 / total) : 0;
    Progress().SetPosition(m_window, kGaugeId, percent);
    m_cancelled = Progress().IsCancelled(m_window);
    return m_cancelled;
}

} // namespace fw
