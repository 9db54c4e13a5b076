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

// What becomes of an exception that left an event handler.
enum class HandlerException { GoOn, EndProgram };
// Called while the exception is being handled (a bare `throw;` raises it
// again) with the window id and the event type of the event whose handler
// threw; both 0 when it left toolkit code outside a handler (a posted call).
// EndProgram ends the main loop, and RunMainLoop then answers EXIT_FAILURE.
using ExceptionHook = std::function<HandlerException(int windowId, int eventType)>;
// Installs the program's hook; null restores the toolkit's own handling.
void SetExceptionHook(ExceptionHook hook);
// True once a hook chose EndProgram (until the next RunMainLoop).
bool EndedByException();

} // namespace ui
