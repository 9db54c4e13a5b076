#pragma once
// For the window tests: lets the toolkit run its events until a condition
// holds, looking again every few milliseconds, instead of sleeping a fixed
// time in the hope that the display server has caught up.
#include "platform/ui/UiApp.h"

#include <wx/utils.h>

#include <chrono>

namespace test_support {

// True as soon as done() holds; false when it still does not after timeoutMs.
template <class Done>
bool PollUntil(Done done, int timeoutMs = 2000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        ui::RunPendingEvents();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        wxMilliSleep(2);
    }
}

// Runs the events already queued and those they queue in turn, with no
// condition to wait for.
inline void Drain()
{
    for (int i = 0; i < 3; ++i) ui::RunPendingEvents();
}

} // namespace test_support
