/*
 * Turns a help request into a page on disk and opens it with xdg-open. WinHelp has HelpFileFor
 * choose a help file name from the language library and the kind of command, makes a manual folder
 * out of that name, and looks there for the page of the context number. When no page is found, a
 * context request tries the language's general guide before a message names the missing folder.
 */
#include "program/app/ColvexApp.h"

#include "kzvlib/KZVHelp.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Process.h"
#include "program/core/AppHelpers.h"
#include "zeichna/document/FileHelpers.h"

#include <filesystem>

namespace {

constexpr uint32_t kStrHelpPageMissing = 33090;

bool IsContextCommand(uint32_t command)
{
    return command == KZVLib::HELP_CONTEXT || command == KZVLib::HELP_CONTEXTPOPUP;
}

bool OneOf(const std::wstring& name, std::initializer_list<const wchar_t*> names)
{
    for (const wchar_t* n : names)
        if (name == n) return true;
    return false;
}

} // namespace

// The same language can lead to different files: hun64.dll gives Colvex100.chm for a context
// command and ColvexU.hlp otherwise. A library not listed falls back to the E file of its group,
// as FRE64.DLL does for context commands.
CColvexApp::HelpFile CColvexApp::HelpFileFor(const std::wstring& languageLibrary, uint32_t command)
{
    const std::wstring lib = Zeichna::AsciiUpper(languageLibrary);
    if (IsContextCommand(command)) {
        if (OneOf(lib, {L"GER64.DLL", L"LANG64.DLL", L"HUN64.DLL"})) return {L"Colvex100.chm", false};
        if (OneOf(lib, {L"SLO64.DLL", L"CZE64.DLL"})) return {L"Colvex100s.hlp", true};
        if (lib == L"ROM64.DLL") return {L"Colvex100Rom.chm", false};
        return {L"Colvex100E.chm", false};
    }
    if (lib == L"GER64.DLL") return {L"Colvex.hlp", false};
    if (OneOf(lib, {L"SLO64.DLL", L"CZE64.DLL"})) return {L"ColvexS.hlp", true};
    if (lib == L"HUN64.DLL") return {L"ColvexU.hlp", true};
    if (lib == L"FRE64.DLL") return {L"ColvexF.hlp", true};
    return {L"ColvexE.hlp", false};
}

std::wstring CColvexApp::HelpManualFolder(const std::wstring& helpFile)
{
    const std::filesystem::path file(fw::ToUtf8(helpFile));
    // Only the stem of the file name counts, so Colvex100s.hlp becomes help/Colvex100s/ below the
    // program directory.
    return GetProgramDirectory() + L"help/" + fw::FromUtf8(file.stem().string()) + L"/";
}

void CColvexApp::WinHelp(uint32_t data, uint32_t command)
{
    const HelpFile file = HelpFileFor(GetLangFile(), command);
    // Stays 0 for commands that are not context commands; their data is not used.
    uint32_t context = 0;
    if (IsContextCommand(command)) {
        // The context help belongs to a window of the main frame.
        if (!HasMainFrame()) return;
        // Only files marked winHelp have their number translated by ContextHelpId; for the others
        // it is taken as it comes.
        context = file.winHelp ? ContextHelpId(data) : data;
    }
    const std::wstring manual = HelpManualFolder(file.name);
    std::filesystem::path page = KZVLib::HelpPageFor(fw::ToUtf8(manual), context);
    // Without a context help of its own the language's guide answers: it
    // holds the pages of the windows too.
    if (page.empty() && IsContextCommand(command))
        page = KZVLib::HelpPageFor(fw::ToUtf8(HelpManualFolder(HelpFileFor(GetLangFile(), 0).name)), context);
    if (page.empty()) {
        std::wstring text = AppMyLoadString(kStrHelpPageMissing, 0);
        // Stands in when the loaded language has no such text, so the message box is never empty.
        if (text.empty()) text = L"The help %1 was not found.";
        // A text without the placeholder is shown unchanged; replacing at npos would throw
        // std::out_of_range.
        if (const size_t at = text.find(L"%1"); at != std::wstring::npos) text.replace(at, 2, manual);
        fw::ShowMessage(text, fw::MB_OK | fw::MB_ICONEXCLAMATION);
        return;
    }
    const fw::StartResult started = fw::StartProgram("xdg-open", {fw::FromUtf8(page.string())});
    // Reports only that xdg-open could not be started.
    if (!started.Started())
        fw::ShowMessage(fw::FromUtf8("xdg-open: " + fw::DescribeStart(started)), fw::MB_OK | fw::MB_ICONEXCLAMATION);
}
