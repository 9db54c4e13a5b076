#pragma once
// The program's start: the options --version and --help answer without a
// display and without touching the profile; otherwise the window layer
// starts, the application object runs its start-up, the main window runs
// until it is closed, and the shut-down follows.
#include <iosfwd>
#include <string>

class CColvexApp;

// The window side of the start. The executable hands it in; the headless
// start and the tests run without it (start-up and shut-down only).
struct ColvexWindowHooks {
    // Starts the toolkit; false when there is no display.
    bool (*startToolkit)(int argc, char** argv) = nullptr;
    // The window forms of the application's services.
    bool (*install)() = nullptr;
    void (*remove)() = nullptr;
    // Creates the main frame and the plan view during start-up, with the
    // document; false when that failed.
    bool (*createWindows)(CColvexApp& app) = nullptr;
    // Closes what createWindows made when the start ends before the loop.
    void (*discardWindows)() = nullptr;
    // Runs the main loop until the main window closes; its exit code.
    int (*runLoop)() = nullptr;
    // Opens the automation socket during start-up, on the path given with
    // --automation-socket (empty: the program's own in the socket folder);
    // closeAutomation removes it when the program ends.
    void (*openAutomation)(CColvexApp& app, const std::string& socketPath) = nullptr;
    void (*closeAutomation)() = nullptr;
    // The folder of the program's own files; empty for the executable's.
    std::wstring programFolder;
};

// 0 on success, 1 when the start had to end, 2 for an unknown option.
int ColvexMain(int argc, char** argv, std::ostream& out, std::ostream& err, const ColvexWindowHooks& hooks = {});

// The start itself with the command line's files and switches; a one-line
// summary goes to out. 0 when the program ran and ended, 1 when the start
// had to end.
int ColvexStart(std::ostream& out, const ColvexWindowHooks& hooks = {}, int argc = 0, char** argv = nullptr);

// The option that names the automation socket; its path follows it.
inline constexpr const char* kAutomationSocketOption = "--automation-socket";

// "Colvex a.b.c.d", the first line of --version.
std::string ColvexVersionLine();
