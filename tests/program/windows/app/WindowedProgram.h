#pragma once
// Runs the windowed program with a profile of the test's and the command-line
// arguments given: atStart runs once the main frame is shown, and the frame is
// closed after it.
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "platform/ui/Notify.h"
#include "platform/ui/UiApp.h"
#include "program/app/ColvexMain.h"
#include "program/windows/app/AppWindowStart.h"
#include "program/app/FrameGlobals.h"
#include "program/windows/frame/ui/MainFrame.h"
#include "tests/support/TempFolder.h"

#include <wx/event.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

// The program's exit code.
inline int RunWindowedProgram(fw::Profile& profile, const std::function<void()>& atStart,
                              std::vector<std::string> args = {})
{
    test_support::TempFolder program;
    fw::SetAppProfile(&profile);
    bool ended = false;
    std::function<void()> closeWhenShown = [&] {
        if (ended) return;
        if (!g_pMainFrame) {
            ui::Post(closeWhenShown);
            return;
        }
        if (atStart) atStart();
        // atStart may have ended the program itself.
        if (g_pMainFrame) g_pMainFrame->Close();
    };
    ui::Post(closeWhenShown);
    ColvexWindowHooks hooks = WindowedStartHooks();
    hooks.programFolder = fw::FromUtf8(program.Path().string());
    args.insert(args.begin(), "colvex100");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::ostringstream out, err;
    const int code = ColvexMain(static_cast<int>(args.size()), argv.data(), out, err, hooks);
    ended = true;
    fw::SetAppProfile(nullptr);
    // A start that failed leaves the posted close behind: it must find nothing.
    ui::RunPendingEvents();
    return code;
}

// Only what keeps the start from asking: no update check, no language choice.
inline void KeepStartQuiet(fw::Profile& profile)
{
    profile.WriteInt(L"PARAMETERS", L"AUTOCHECKFORUPDATES", 0);
    profile.WriteInt(L"PARAMETERS", L"DOLANGUAGESEL", 0);
}

// A main-menu command as the menu sends it, with what it posts let run.
inline void ChooseMainMenu(int id)
{
    wxCommandEvent event(wxEVT_MENU, ui::ToWindowId(id));
    event.SetEventObject(g_pMainFrame);
    g_pMainFrame->GetEventHandler()->ProcessEvent(event);
    for (int i = 0; i < 5; ++i) ui::RunPendingEvents();
}
