#pragma once
// Long operations (simulation runs, optimisation, video export) keep the user
// interface alive by pumping pending window events through one hook: the
// window layer installs the toolkit's, tests a scripted one, and a program
// without windows has none. A guard keeps an event handler that runs inside a
// pump from pumping again.
#include <cstdint>
#include <deque>
#include <functional>

namespace fw {

struct PendingEvent {
    enum Kind { None, MouseDown, KeyDown, Other };
    Kind kind = None;
    // For MouseDown the button (VK_LBUTTON, VK_RBUTTON, VK_MBUTTON); for KeyDown the virtual key.
    int32_t key = 0;
};

class EventPump {
public:
    virtual ~EventPump() = default;
    // The next pending event, left in the queue; kind None when there is none.
    virtual PendingEvent Peek() = 0;
    // Removes the next pending event and dispatches it; false when there was none.
    virtual bool DispatchOne() = 0;
};

// A program without windows: nothing is ever pending.
class NoEventPump : public EventPump {
public:
    PendingEvent Peek() override { return {}; }
    bool DispatchOne() override { return false; }
};

// A queue the test fills; each dispatched event runs onDispatch, which may
// try to pump again (to show the guard).
class ScriptedEventPump : public EventPump {
public:
    PendingEvent Peek() override;
    bool DispatchOne() override;

    std::deque<PendingEvent> queue;
    std::function<void(const PendingEvent&)> onDispatch;
    int dispatched = 0;
};

EventPump& Events();
// Installs a pump (not owned); null restores the one with nothing pending.
void SetEventPump(EventPump* pump);

// What callers use. Both do nothing (None, false) while an event is being
// dispatched by one of them further up the stack.
PendingEvent PeekEvent();
bool DispatchEvent();
// Dispatches whatever is pending now; the number dispatched.
int DispatchPendingEvents();
// True while an event dispatched through the hook is running.
bool IsDispatchingEvent();

class ScopedEventPump {
public:
    ScopedEventPump();
    ~ScopedEventPump();
    ScopedEventPump(const ScopedEventPump&) = delete;
    ScopedEventPump& operator=(const ScopedEventPump&) = delete;
    ScriptedEventPump pump;

private:
    EventPump* m_previous;
};

} // namespace fw
