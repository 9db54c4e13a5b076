/*
 * Runs the application object: settings are read at the start and written back at exit, the
 * language is switched and the outside updater is launched. The constructor makes the object the
 * current one and registers the update command, provided the routing was set before. InitInstance
 * may start a thread that waits out a delay and then launches the updater; ExitInstance and the
 * destructor both end it through StopUpdaterThread. That thread and its owner share the cancel
 * flag, guarded by a mutex.
 */
#include "kzvlib/KZVWinApp.h"

#include "kzvlib/AppObject.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/StringNumbers.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Process.h"
#include "platform/fw/Profile.h"

#include <omp.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <cwchar>

namespace KZVLib {

namespace {

constexpr auto kUpdaterDelay = std::chrono::milliseconds(60000);
// The updater is an outside program: its path is a setting, relative paths
// count from the program folder.
constexpr const wchar_t* kUpdaterKey = L"UPDATER";
constexpr const wchar_t* kUpdaterDefaultName = L"updater";

// Only A to Z change, whatever the locale; an accented capital stays as it is.
wchar_t AsciiLower(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') ? c - L'A' + L'a' : c;
}

std::wstring AsciiLowerString(std::wstring s)
{
    for (auto& c : s) c = AsciiLower(c);
    return s;
}

bool IsCSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

// With %lf six digits follow the point: 1.5 becomes 1.500000, and 0.0000004 becomes 0.000000.
std::wstring FormatDouble(double value)
{
    return fw::FromUtf8(FormatC("%lf", value));
}

// An empty setting stays empty, which StartUpdater takes as no updater. With the program in
// /opt/app/, tools/upd becomes /opt/app/tools/upd, while /usr/bin/upd is used as it is.
std::wstring UpdaterProgram()
{
    const std::wstring set =
        fw::AppProfile().GetString(L"PARAMETERS", kUpdaterKey, CKZVWinApp::GetModulePath() + kUpdaterDefaultName);
    if (set.empty() || set.front() == L'/') return set;
    return CKZVWinApp::GetModulePath() + set;
}

} // namespace

namespace {

// A local static is built at the first call, so the routing can be set while libraries are still
// loading, whatever the order of their globals.
AppCommandRouting& CommandRouting()
{
    static AppCommandRouting routing;
    return routing;
}

} // namespace

// The constructor of the application object looks at the routing once, so an object made before
// this call does not get its command registered.
void SetAppCommandRouting(AppCommandRouting routing)
{
    CommandRouting() = std::move(routing);
}

// Like the framework's application object, the one made last is the one the
// library's windows and the program's helpers reach.
CKZVWinApp::CKZVWinApp(const wchar_t*)
{
    m_ResourceHandler.SetLangDir(GetModulePath());
    SetKZVApp(this);
    // Registered first, so that any window's own handler of the command
    // comes before the application's.
    if (CommandRouting().add)
        CommandRouting().add(
            kCmdCheckForUpdates, [this](int) { CheckForUpdatesMenu(); }, this);
}

CKZVWinApp::~CKZVWinApp()
{
    // The handler holds this, so it is taken out before the object comes apart.
    if (CommandRouting().remove) CommandRouting().remove(this);
    StopUpdaterThread();
    // An object made later may have taken the place and must keep it.
    if (GetKZVApp() == this) SetKZVApp(nullptr);
}

std::wstring CKZVWinApp::GetModulePath()
{
    char buf[PATH_MAX];
    // readlink writes no terminator, so the text is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return L"./";
    const std::filesystem::path exe(std::string(buf, static_cast<size_t>(n)));
    std::wstring dir = fw::FromUtf8(exe.parent_path().string());
    if (dir.empty() || dir.back() != L'/') dir += L'/';
    return dir;
}

int CKZVWinApp::InitInstance()
{
    fw::Profile& profile = fw::AppProfile();
    m_nAngVelUnit = profile.GetInt(L"PARAMETERS", L"ANGVELUNIT", 1);

    PrinterDefaults printer;
    printer.orientation = static_cast<int16_t>(profile.GetInt(L"PRINTING", L"ORIENTATION", 1));
    printer.paperSize = static_cast<int16_t>(profile.GetInt(L"PRINTING", L"PAPERSIZE", 9));
    m_printerDefaults = printer;

    omp_set_num_threads(omp_get_num_procs());

    // The joinable test keeps a second call from assigning over a thread not yet joined, which
    // would end the program.
    if (profile.GetInt(L"PARAMETERS", L"AUTOCHECKFORUPDATES", 1) != 0 && !m_updaterThread.joinable()) {
        // The path is read here, on the GUI thread: the profile is not shared
        // with the updater thread.
        const std::wstring program = UpdaterProgram();
        m_updaterCancelled = false;
        m_updaterThread = std::thread([this, program] {
            std::unique_lock lock(m_updaterMutex);
            // The result is true when cancelled and false when the delay has run out, so only an
            // undisturbed wait reaches the updater.
            if (m_updaterWake.wait_for(lock, kUpdaterDelay, [this] { return m_updaterCancelled; })) return;
            // The start may take a while; without the lock StopUpdaterThread can at least set the
            // flag meanwhile, though its join still waits.
            lock.unlock();
            StartUpdater(program, 1);
        });
    }
    return 1;
}

// Must run before the thread member is destroyed, since destroying a joinable thread ends the
// program. After the join a second call returns at once, so ExitInstance and the destructor can
// both call it.
void CKZVWinApp::StopUpdaterThread()
{
    if (!m_updaterThread.joinable()) return;
    {
        // Setting the flag under the mutex keeps the wake-up from falling between the thread's
        // test of the flag and its sleep.
        std::lock_guard lock(m_updaterMutex);
        m_updaterCancelled = true;
    }
    m_updaterWake.notify_all();
    m_updaterThread.join();
}

int CKZVWinApp::ExitInstance()
{
    StopUpdaterThread();
    fw::Profile& profile = fw::AppProfile();
    profile.WriteString(L"PARAMETERS", L"LANGUAGE", GetLangFile());
    // Without InitInstance there may be no printer settings, and the stored ones are then left
    // alone.
    if (m_printerDefaults) {
        profile.WriteInt(L"PRINTING", L"ORIENTATION", m_printerDefaults->orientation);
        profile.WriteInt(L"PRINTING", L"PAPERSIZE", m_printerDefaults->paperSize);
    }
    return 0;
}

void CKZVWinApp::StartUpdater(const std::wstring& program, int silent)
{
    if (program.empty()) return;
    std::vector<std::wstring> args;
    if (silent) args = {L"-mode", L"silent"};
    fw::StartOptions options;
    options.workingDir = fw::ToUtf8(GetModulePath());
    // A missing updater is not reported.
    fw::StartProgram(fw::ToUtf8(program), args, options);
}

// Reads the updater's path from the profile at each call, so it belongs on the GUI thread.
void CKZVWinApp::CheckForUpdates(int silent)
{
    StartUpdater(UpdaterProgram(), silent);
}

void CKZVWinApp::CheckForUpdatesMenu()
{
    CheckForUpdates(0);
}

int CKZVWinApp::ChangeLanguage(const std::wstring& file, int silent)
{
    if (file == GetLangFile()) return 1;
    if (!m_ResourceHandler.SetLangFile(file)) {
        if (!silent) {
            std::wstring text;
            // The failed load leaves the previous language in use, so the message comes from that
            // one; the English text is the fallback.
            if (!m_ResourceHandler.LoadStringW(kStrLanguageLoadFailed, text))
                text = L"Attempt to load library file %1 failed";
            // Only the first %1 is filled in, and the inserted file name is not searched again.
            const size_t at = text.find(L"%1");
            if (at != std::wstring::npos) text.replace(at, 2, file);
            fw::ShowMessage(text, fw::MB_OK);
        }
        return 0;
    }
    ChangeLanguageCodeJock(file);
    const std::wstring lower = AsciiLowerString(file);
    if (lower == L"cze64.dll" || lower == L"slo64.dll") fw::SetAnsiCodePage(fw::kCodePage1250);
    return 1;
}

// Looks the file up without regard to ASCII case; an unknown one gets the English resources.
// GER64.DLL leads to Translations/ToolkitPro.ResourceDe.dll in the program folder.
void CKZVWinApp::ChangeLanguageCodeJock(std::wstring file)
{
    static constexpr struct {
        const wchar_t* library;
        const wchar_t* toolkit;
    } kTable[] = {
        {L"ger64.dll", L"ResourceDe.dll"}, {L"lang64.dll", L"ResourceDe.dll"},  {L"eng64.dll", L"ResourceEn.dll"},
        {L"fre64.dll", L"ResourceFr.dll"}, {L"slo64.dll", L"ResourceSk.dll"},   {L"dut64.dll", L"ResourceNl.dll"},
        {L"ita64.dll", L"ResourceIt.dll"}, {L"nor64.dll", L"ResourceNo.dll"},   {L"pol64.dll", L"ResourcePl.dll"},
        {L"hun64.dll", L"ResourceHu.dll"}, {L"ara64.dll", L"ResourceArSa.dll"}, {L"chi64.dll", L"ResourceZhCn.dll"},
        {L"rus64.dll", L"ResourceRu.dll"}, {L"esp64.dll", L"ResourceEs.dll"},   {L"cze64.dll", L"ResourceCs.dll"},
        {L"kor64.dll", L"ResourceKo.dll"}, {L"lit64.dll", L"ResourceLt.dll"},   {L"jap64.dll", L"ResourceJa.dll"},
        {L"cro64.dll", L"ResourceHr.dll"}, {L"lat64.dll", L"ResourceLv.dll"},   {L"gre64.dll", L"ResourceEl.dll"},
        {L"dan64.dll", L"ResourceDa.dll"}, {L"rom64.dll", L"ResourceRo.dll"},   {L"por64.dll", L"ResourcePt.dll"},
    };
    file = AsciiLowerString(std::move(file));
    const wchar_t* toolkit = L"ResourceEn.dll";
    for (const auto& row : kTable) {
        if (file == row.library) {
            toolkit = row.toolkit;
            break;
        }
    }
    SetToolkitResourceFile(GetModulePath() + L"Translations/ToolkitPro." + toolkit);
}

// The returned length is counted after the colon is removed.
int CKZVWinApp::AppMyLoadString(uint32_t number, std::wstring& text, int removeColon) const
{
    m_ResourceHandler.LoadStringW(number, text);
    if (removeColon) ElimColon(text);
    return static_cast<int>(text.size());
}

std::wstring CKZVWinApp::AppMyLoadString(uint32_t number, int removeColon) const
{
    std::wstring text;
    AppMyLoadString(number, text, removeColon);
    return text;
}

int CKZVWinApp::AppMyLoadString(uint32_t number, wchar_t* buffer, int size) const
{
    return m_ResourceHandler.LoadStringW(number, buffer, size);
}

int CKZVWinApp::AppMyLoadString(uint32_t number, char* buffer, int size) const
{
    return m_ResourceHandler.LoadStringA(number, buffer, size);
}

int CKZVWinApp::AppMyLoadString_woDP(uint32_t number, std::wstring& text) const
{
    return AppMyLoadString(number, text, 1);
}

// Trailing blanks go even without a colon, and at most one colon is taken: "Width : " becomes
// "Width", "A::" becomes "A:".
void CKZVWinApp::ElimColon(std::wstring& text)
{
    auto trimRight = [&] {
        while (!text.empty() && IsCSpace(text.back())) text.pop_back();
    };
    trimRight();
    if (!text.empty() && text.back() == L':') {
        text.back() = L' ';
        trimRight();
    }
}

void CKZVWinApp::ElimColon(wchar_t* text)
{
    if (!text) return;
    std::wstring s(text);
    ElimColon(s);
    // Only ever shorter: the buffer holds it.
    std::wmemcpy(text, s.c_str(), s.size() + 1);
}

// The default takes the way through text as well, so it comes back rounded to six decimals:
// 0.1234567 is read as 0.123457.
double CKZVWinApp::GetProfileDouble(const std::wstring& section, const std::wstring& key, double def)
{
    return LeadingDouble(fw::AppProfile().GetString(section, key, FormatDouble(def)));
}

int CKZVWinApp::WriteProfileDouble(const std::wstring& section, const std::wstring& key, double value)
{
    return fw::AppProfile().WriteString(section, key, FormatDouble(value)) ? 1 : 0;
}

} // namespace KZVLib
