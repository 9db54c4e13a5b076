#include "program/app/ColvexMain.h"

#include "kzvlib/FileVersionInfo.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "program/app/ColvexApp.h"

#include <ostream>
#include <string_view>

std::string ColvexVersionLine()
{
    KZVLib::CFileVersionInfo info;
    info.CreateForProgram();
    std::string line = "Colvex ";
    for (int part = 3; part >= 0; --part) {
        line += std::to_string(info.GetProductVersion(part));
        if (part > 0) line += '.';
    }
    return line;
}

int ColvexStart(std::ostream& out, const ColvexWindowHooks& hooks)
{
    CColvexApp app;
    if (!app.InitInstance()) return 1;
    if (hooks.install) hooks.install();

    const wchar_t* units = app.m_nUnitWay == 0 ? L"metric" : app.m_nUnitWay == 1 ? L"imperial" : L"other";
    const std::wstring line = L"Colvex " + KZVLib::CKZVWinApp::GetModulePath() + L"colvex100: language " +
                              app.GetLangFile() + L" (" + app.LanguageFilePath() + L"), profile " +
                              fw::FromUtf8(fw::AppProfile().File().string()) + L", units " + units;
    out << fw::ToUtf8(line) << '\n';
    out.flush();
    if (hooks.remove) hooks.remove();
    app.ExitInstance();
    return 0;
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
                   "  --version  print the version and exit\n"
                   "  --help     print this help and exit\n";
            return 0;
        }
        if (arg.size() > 1 && arg[0] == '-') {
            err << "colvex100: unknown option '" << arg << "' (try --help)\n";
            return 2;
        }
    }
    return ColvexStart(out, hooks);
}
