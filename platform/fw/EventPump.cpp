/*
 * Gives access to the installed event pump and keeps handlers from pumping recursively. The free
 * functions test one plain global flag, held set during a dispatch; calls made directly on
 * Events() bypass it.
 */
#include "platform/fw/EventPump.h"

namespace fw {

namespace {

EventPump* g_pump = nullptr;
bool g_dispatching = false;

class DispatchGuard {
public:
    DispatchGuard() { g_dispatching = true; }
    // Also runs when a handler throws. It clears the flag outright, so a guard may only be made
    // after the flag was found clear.
    ~DispatchGuard() { g_dispatching = false; }
    DispatchGuard(const DispatchGuard&) = delete;
    DispatchGuard& operator=(const DispatchGuard&) = delete;
};

} // namespace

PendingEvent ScriptedEventPump::Peek()
{
    return queue.empty() ? PendingEvent{} : queue.front();
}

bool ScriptedEventPump::DispatchOne()
{
    if (queue.empty()) return false;
    const PendingEvent e = queue.front();
    // Removed before the handler runs, so the handler can change the queue freely.
    queue.pop_front();
    ++dispatched;
    if (onDispatch) onDispatch(e);
    return true;
}

EventPump& Events()
{
    static NoEventPump none;
    return g_pump ? *g_pump : none;
}

void SetEventPump(EventPump* pump)
{
    g_pump = pump;
}

PendingEvent PeekEvent()
{
    if (g_dispatching) return {};
    return Events().Peek();
}

bool DispatchEvent()
{
    if (g_dispatching) return false;
    DispatchGuard guard;
    return Events().DispatchOne();
}

int DispatchPendingEvents()
{
    if (g_dispatching) return 0;
    // One guard covers the whole batch.
    DispatchGuard guard;
    int n = 0;
    // Bounded, so that a handler that keeps posting events cannot hold the loop forever.
    while (n < 10000 && Events().DispatchOne()) ++n;
    return n;
}

bool IsDispatchingEvent()
{
    return g_dispatching;
}

ScopedEventPump::ScopedEventPump() : m_previous(g_pump)
{
    SetEventPump(&pump);
}

ScopedEventPump::~ScopedEventPump()
{
    SetEventPump(m_previous);
}

} // namespace fw
