/*
 * Takes the program from its command line to its exit code. ColvexMain checks the arguments from
 * left to right, answers the version and help options itself, and starts the toolkit before
 * handing over to ColvexStart. There the application object gets its arguments and window hooks,
 * is initialised, writes one status line and runs the event loop. Hooks may be empty, so each is
 * tested before its call. Exit code 2 means bad usage, 1 a failed start or loop.
 */
#include "program/app/ColvexMain.h"

#include "kzvlib/FileVersionInfo.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "program/app/ColvexApp.h"

#include <ostream>
#include <string_view>
#include <vector>

std::string ColvexVersionLine()
{
    KZVLib::CFileVersionInfo info;
    info.CreateForProgram();
    std::string line = "Colvex ";
    // Part 3 is printed first and part 0 last, with a dot between parts but none at the end.
    for (int part = 3; part >= 0; --part) {
        line += std::to_string(info.GetProductVersion(part));
        if (part > 0) line += '.';
    }
    return line;
}

namespace {

// The program's own switches that start it for automation ("-" or "/", any case).
bool IsStartSwitch(std::string_view arg)
{
    if (arg.size() < 2 || (arg[0] != '-' && arg[0] != '/')) return false;
    std::string name(arg.substr(1));
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name == "automation" || name == "embedding";
}

} // namespace

int ColvexStart(std::ostream& out, const ColvexWindowHooks& hooks, int argc, char** argv)
{
    CColvexApp app;
    std::vector<std::wstring> args;
    std::string socketPath;
    for (int i = 1; i < argc; ++i) {
        // The socket's path is no project to open.
        if (std::string_view(argv[i]) == kAutomationSocketOption && i + 1 < argc) {
            // Consumes the path too, so neither word reaches the application's arguments; a
            // repeated option replaces the earlier path.
            socketPath = argv[++i];
            continue;
        }
        args.push_back(fw::FromUtf8(argv[i]));
    }
    app.SetCommandLine(std::move(args));
    if (!hooks.programFolder.empty()) app.SetProgramFolder(hooks.programFolder);
    // The window forms of the services are in place before start-up may ask anything.
    if (hooks.install) hooks.install();
    if (hooks.createWindows) app.SetWindowMaker(hooks.createWindows);
    // The opener keeps a reference to hooks, which must outlive app, but its own copy of the path,
    // empty when no option gave one.
    if (hooks.openAutomation)
        app.SetAutomationOpener(
            [&hooks, socketPath](CColvexApp& started) { hooks.openAutomation(started, socketPath); });
    if (!app.InitInstance()) {
        if (hooks.closeAutomation) hooks.closeAutomation();
        if (hooks.discardWindows) hooks.discardWindows();
        if (hooks.remove) hooks.remove();
        return 1;
    }

    const wchar_t* units = app.m_nUnitWay == 0 ? L"metric" : app.m_nUnitWay == 1 ? L"imperial" : L"other";
    const std::wstring line = L"Colvex " + g_strModulePath + L"colvex100: language " + app.GetLangFile() + L" (" +
                              app.LanguageFilePath() + L"), profile " + fw::FromUtf8(fw::AppProfile().File().string()) +
                              L", units " + units;
    out << fw::ToUtf8(line) << '\n';
    // Flushed now, since the loop below may run for long.
    out.flush();

    int code = 0;
    // Without window hooks the loop is skipped and the result is 0.
    if (hooks.createWindows && hooks.runLoop && hooks.runLoop() != 0) code = 1;
    if (hooks.closeAutomation) hooks.closeAutomation();
    if (hooks.remove) hooks.remove();
    app.ExitInstance();
    return code;
}

int ColvexMain(int argc, char** argv, std::ostream& out, std::ostream& err, const ColvexWindowHooks& hooks)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--version") {
            out << ColvexVersionLine() << '\n';
            return 0;
        }
        if (arg == "--help") {
            out << "Usage: colvex100 [OPTION] [PROJECT]\n"
                   "Rebuilds road-traffic accidents: scene, vehicles, simulation and impact analysis.\n"
                   "\n"
                   "  --version     print the version and exit\n"
                   "  --help        print this help and exit\n"
                   "  -Automation   start for automation: minimised, opening nothing\n"
                   "  --automation-socket PATH\n"
                   "                listen for automation clients on PATH instead of the\n"
                   "                program's own socket\n";
            return 0;
        }
        if (arg == kAutomationSocketOption) {
            // ColvexStart would take the option without a following argument for a project, so it
            // is stopped here.
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                err << "colvex100: option '" << arg << "' needs a path\n";
                return 2;
            }
            // Skips the path, which may itself begin with a dash.
            ++i;
            continue;
        }
        // A lone "-" and words beginning with "/" pass, as the latter can be absolute paths.
        if (arg.size() > 1 && arg[0] == '-' && !IsStartSwitch(arg)) {
            err << "colvex100: unknown option '" << arg << "' (try --help)\n";
            return 2;
        }
    }
    if (hooks.startToolkit && !hooks.startToolkit(argc, argv)) {
        err << "colvex100: cannot open a display; the workbench needs one (DISPLAY)\n";
        return 1;
    }
    return ColvexStart(out, hooks, argc, argv);
}
