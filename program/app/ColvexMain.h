#pragma once
// The program's start: until the main window exists it brings up the
// application base, reads the profile, loads the language file, prints a
// one-line summary and ends. The options --version and --help answer
// without a display and without touching the profile.
#include <iosfwd>
#include <string>

// The window forms of the application's services. The executable hands them
// in; the headless start and the tests run without them.
struct ColvexWindowHooks {
    bool (*install)() = nullptr;
    void (*remove)() = nullptr;
};

// 0 on success, 1 when the start had to end, 2 for an unknown option.
int ColvexMain(int argc, char** argv, std::ostream& out, std::ostream& err, const ColvexWindowHooks& hooks = {});

// The start itself: the summary goes to out. 0 when the start succeeded,
// 1 when it had to end.
int ColvexStart(std::ostream& out, const ColvexWindowHooks& hooks = {});

// "Colvex a.b.c.d", the first line of --version.
std::string ColvexVersionLine();
