// The plan view's help, manual, image catalogue and the word processor's
// exchange file.
#include "program/windows/planview/HelpCommands.h"

#include "kzvlib/KZVHelp.h"
#include "kzvlib/KZVWinApp.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Process.h"
#include "platform/fw/Profile.h"
#include "platform/fw/TempFolder.h"
#include "program/app/ColvexApp.h"
#include "program/core/AppHelpers.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/OutsidePrograms.h"
#include "program/windows/planview/ViewKeyLink.h"
#include "program/project/ProjectFileOp.h"
#include "program/model/vehicle/Car.h"
#include "zeichna/document/FileHelpers.h"

#include <charconv>
#include <filesystem>
#include <initializer_list>
#include <system_error>

namespace {

constexpr uint32_t kStrHelpMissing = 33090;
// ShowHelpContents uses just the stem, so this leads to the folder help/WINHELP.
constexpr const wchar_t* kHelpOnHelp = L"WINHELP.HLP";

// Compares exactly, so the caller has to pass the name already in upper case.
bool OneOf(const std::wstring& upper, std::initializer_list<const wchar_t*> names)
{
    for (const wchar_t* name : names)
        if (upper == name) return true;
    return false;
}

// Without an application object the name is empty, and the file choosers below then fall through
// to their defaults.
std::wstring LanguageLibrary()
{
    const CColvexApp* app = AppIfAny();
    return app ? app->GetLangFile() : std::wstring();
}

std::wstring ProgramFolder()
{
    if (CColvexApp* app = AppIfAny()) return app->GetProgramDirectory();
    return g_strModulePath.empty() ? KZVLib::CKZVWinApp::GetModulePath() : g_strModulePath;
}

std::filesystem::path HelpFolder()
{
    return std::filesystem::path(fw::ToUtf8(ProgramFolder())) / "help";
}

// Hands the file to the desktop's own viewer; a failed start is shown to the user with its cause.
void StartViewer(const std::filesystem::path& file)
{
    const fw::StartResult started = fw::StartProgram("xdg-open", {fw::FromUtf8(file.string())});
    if (!started.Started())
        fw::ShowMessage(fw::FromUtf8("xdg-open: " + fw::DescribeStart(started)), fw::MB_OK | fw::MB_ICONEXCLAMATION);
}

// to_chars ignores the locale, so 1234.5 becomes "1234.50" with a point in every language. A value
// too long for the buffer, such as 1e70, gives "0.00".
std::string Mass(double kg)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, kg, std::chars_format::fixed, 2);
    return result.ec == std::errc() ? std::string(text, result.ptr) : std::string("0.00");
}

void OpenCatalogue()
{
    const auto& window = TheHelpCommandHooks().catalogueWindow;
    if (!window) return;
    // The feed is passed on even when the address was refused; it then carries the reason in place
    // of the address.
    window(CatalogueFeedFor(fw::AppProfile().GetString(L"PROGRAMS", L"CATALOGURL", L"")));
}

ViewCommandRow Row(
    int32_t id, std::function<void(CColvexView&)> run, std::function<bool()> enabled = [] { return true; })
{
    ViewCommandRow row;
    row.first = row.last = id;
    row.run = [run = std::move(run)](CColvexView& view, int32_t) { run(view); };
    row.update = [enabled = std::move(enabled)](CColvexView&, int32_t, ViewCmdUI& ui) { ui.enabled = enabled(); };
    return row;
}

} // namespace

// Case does not matter, as the name is put in upper case first. An empty or unlisted library gets
// the last file.
std::wstring HelpContentsFile(const std::wstring& languageLibrary)
{
    const std::wstring lib = Zeichna::AsciiUpper(languageLibrary);
    if (lib == L"GER64.DLL") return L"Colvex.chm";
    if (OneOf(lib, {L"SLO64.DLL", L"CZE64.DLL"})) return L"ColvexS.chm";
    if (lib == L"HUN64.DLL") return L"ColvexU.chm";
    if (lib == L"FRE64.DLL") return L"ColvexF.chm";
    if (lib == L"ITA64.DLL") return L"ColvexI.chm";
    if (lib == L"JAP64.DLL") return L"ColvexJ.chm";
    return L"ColvexE.chm";
}

// The grouping differs from HelpContentsFile: HUN64.DLL has its own help but shares a manual with
// GER64.DLL, while ROM64.DLL has its own manual and the default help. A new language needs an
// entry in both.
std::wstring ManualFile(const std::wstring& languageLibrary)
{
    const std::wstring lib = Zeichna::AsciiUpper(languageLibrary);
    if (OneOf(lib, {L"GER64.DLL", L"LANG64.DLL", L"HUN64.DLL"})) return L"Colvex100.pdf";
    if (OneOf(lib, {L"SLO64.DLL", L"CZE64.DLL"})) return L"Colvex100S.pdf";
    if (lib == L"ROM64.DLL") return L"Colvex100Rom.pdf";
    return L"Colvex100E.pdf";
}

void ShowHelpContents(const std::wstring& helpFile)
{
    // The extension is dropped and the stem names a folder: "Colvex.chm" leads to help/Colvex,
    // where HelpPageFor looks for the page.
    const std::filesystem::path manual = HelpFolder() / std::filesystem::path(fw::ToUtf8(helpFile)).stem();
    const std::filesystem::path page = KZVLib::HelpPageFor(manual, 0);
    if (page.empty()) {
        // The built-in sentence steps in when the language library has no such text. A translation
        // without %1 is shown as it is.
        std::wstring text = LoadAppString(kStrHelpMissing);
        if (text.empty()) text = L"The help was not found in %1.";
        if (const size_t at = text.find(L"%1"); at != std::wstring::npos)
            text.replace(at, 2, fw::FromUtf8(manual.string()) + L"/");
        fw::ShowMessage(text, fw::MB_OK | fw::MB_ICONEXCLAMATION);
        return;
    }
    StartViewer(page);
}

bool OpenManual(const std::wstring& file)
{
    const std::filesystem::path path = HelpFolder() / fw::ToUtf8(file);
    std::error_code error;
    // The error_code form makes an unreadable path count as absent instead of throwing.
    if (!std::filesystem::is_regular_file(path, error)) return false;
    StartViewer(path);
    return true;
}

NewsFeed CatalogueFeedFor(const std::wstring& url)
{
    static constexpr std::wstring_view kScheme = L"https://";
    if (url.empty()) return {{}, L"PROGRAMS/CATALOGURL is not set"};
    // The scheme may be in either case, but something must follow it: the comparison by size
    // refuses a bare scheme.
    bool plain = url.size() > kScheme.size() && Zeichna::AsciiUpper(url.substr(0, kScheme.size())) == L"HTTPS://";
    // One blank, control character or DEL anywhere refuses the whole address; nothing is trimmed
    // or repaired.
    for (const wchar_t c : url) plain = plain && c > L' ' && c != 0x7F;
    if (!plain) return {{}, L"PROGRAMS/CATALOGURL is no https address: " + url};
    return {url, {}};
}

// An empty result means that there is no recovery folder, and WriteWordExchangeFile then writes
// nothing.
std::wstring WordExchangeFilePath()
{
    const std::wstring folder = RecoveryFolder();
    return folder.empty() ? std::wstring() : folder + L"00exch.txt";
}

std::string WordExchangeText()
{
    // What the word processor's macros read: 8-bit text and CRLF, as ever.
    std::string text = "V42WinwordExchangefile\r\n";
    // The format has room for two vehicles. With three in the project the first two are written;
    // with none the text is just the heading line.
    for (int i = 0; i < 2 && i < g_nCars; ++i) {
        const std::string n = std::to_string(i + 1);
        text += "FZ" + n + "\r\n";
        // The name is the one part that can hold characters beyond ASCII, so it alone is converted
        // to the 8-bit code page.
        text += fw::EncodeCodePage(g_Cars[i].m_strName, fw::GetAnsiCodePage()) + "\r\n";
        text += "m" + n + "\r\n";
        text += Mass(g_Cars[i].m_dMass) + "\r\n";
    }
    return text;
}

// A fixed name in a shared place would let another user plant a link or
// read the vehicles: the file lives in the user's private folder and is
// replaced whole.
void CColvexView::WriteWordExchangeFile()
{
    const std::wstring path = WordExchangeFilePath();
    if (path.empty()) return;
    // The command goes out only after the file has been replaced, so the macro finds the new text;
    // after a failed write it is not sent.
    if (!fw::ReplaceFileContents(std::filesystem::path(fw::ToUtf8(path)), WordExchangeText())) return;
    SendWordProcessorCommand(L"[SetupFields]");
}

void PlanViewKeyLink::OpenHelp()
{
    ShowHelpContents(HelpContentsFile(LanguageLibrary()));
}

// The set is created on the first call and shared from then on. OpenCatalogue tests its hook for
// being empty before using it.
HelpCommandHooks& TheHelpCommandHooks()
{
    static HelpCommandHooks hooks;
    return hooks;
}

ViewCommandRows HelpCommandRows()
{
    return {
        Row(57666, [](CColvexView&) { ShowHelpContents(HelpContentsFile(LanguageLibrary())); }),
        Row(57668, [](CColvexView&) { ShowHelpContents(kHelpOnHelp); }),
        Row(7089, [](CColvexView&) { OpenManual(ManualFile(LanguageLibrary())); }),
        Row(7218, [](CColvexView&) { OpenCatalogue(); }),
    };
}
