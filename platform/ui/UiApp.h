#pragma once
// The toolkit's application in this process: the program starts it once, and
// so does each window test program. Starting it installs the wx forms of the
// message, key-state and event-pump services.
#include <functional>

namespace ui {

// Starts wx once (later calls do nothing); false when there is no display.
bool StartApp(int argc = 0, char** argv = nullptr);
bool IsAppStarted();
// Runs the main loop until the last top-level window closes; its exit code.
int RunMainLoop();
// Ends wx; the services fall back to their headless forms.
void StopApp();

// Dispatches what is pending now: toolkit events, posted calls, idle work.
void RunPendingEvents();

// Runs fn on the GUI thread after the current event (a posted message).
void Post(std::function<void()> fn);

} // namespace ui
