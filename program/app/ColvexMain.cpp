#include "program/app/ColvexMain.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "program/app/ColvexApp.h"
#include "program/app/ui/AppWindowServices.h"

#include <iostream>

int ColvexStart(std::ostream& out)
{
    CColvexApp app;
    if (!app.InitInstance()) return 1;
    // The window forms of the services, once the toolkit runs.
    InstallAppWindowServices();

    const wchar_t* units = app.m_nUnitWay == 0 ? L"metric" : app.m_nUnitWay == 1 ? L"imperial" : L"other";
    const std::wstring line = L"Colvex " + KZVLib::CKZVWinApp::GetModulePath() + L"colvex100: language " +
                              app.GetLangFile() + L" (" + app.LanguageFilePath() + L"), profile " +
                              fw::FromUtf8(fw::AppProfile().File().string()) + L", units " + units;
    out << fw::ToUtf8(line) << '\n';
    out.flush();
    RemoveAppWindowServices();
    app.ExitInstance();
    return 0;
}

int ColvexMain(int, char**) { return ColvexStart(std::cout); }
