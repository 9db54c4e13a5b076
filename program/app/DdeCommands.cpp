/*
 * Runs the text commands that arrive over DDE. OnDDECommand cuts the text into words with Split,
 * then walks the table from Rows in order and runs the rows whose word occurs in the upper-case
 * copy, until a row that does not continue ends the search. The handlers take their arguments from
 * the split words, through FieldReader or from a bracketed path, and act on the DDE host, the
 * optimizer, the vehicles and global state. Solution values and the BUSY flag are left in
 * g_ServerCardata.
 */
#include "program/app/ColvexApp.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "program/core/AppHelpers.h"
#include "program/core/AutomationLinks.h"
#include "program/core/ProgramState.h"
#include "program/core/ServerCardata.h"
#include "program/model/vehicle/Car.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr size_t kMaxText = 255;
constexpr size_t kMaxField = 254;

// Clears the flag that SETBUSY sets to "1". The handlers call this last, so "0" appears after
// their results are stored.
void SetBusyDone()
{
    g_ServerCardata.SetValue("BUSY", "0");
}

// Changes a to z only and keeps the length, so a position found in the upper-case copy is also
// valid in the text as received. Split and BracketPath depend on this.
std::wstring AsciiUpper(std::wstring s)
{
    for (wchar_t& c : s) {
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return s;
}

// The limit counts bytes after encoding, not characters of the wide text.
std::string Ansi(std::wstring_view text, size_t limit)
{
    std::string s = fw::EncodeCodePage(text);
    if (s.size() > limit) s.resize(limit);
    return s;
}

bool FileExists(const std::wstring& path)
{
    // With the error code a failed lookup gives false instead of an exception; a folder also gives
    // false.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(fw::ToUtf8(path), ec);
}

struct Command {
    std::wstring text;  // as received, at most 255 characters
    std::wstring upper; // the upper-case copy
    std::wstring words[3];
    std::wstring wordSpans[3]; // the same words from the text as received
    std::wstring argument;     // after the first word and a blank, as received
};

// Takes up to three words separated by blanks; words that are missing stay empty. For
// "[CalcCrash0] DeltaV 30" words holds "[CALCCRASH0]", "DELTAV" and "30", and wordSpans[1] keeps
// "DeltaV".
Command Split(const std::wstring& received)
{
    Command c;
    c.text = received.substr(0, kMaxText);
    c.upper = AsciiUpper(c.text);
    size_t pos = 0;
    for (int w = 0; w < 3; ++w) {
        pos = c.upper.find_first_not_of(L' ', pos);
        if (pos == std::wstring::npos) break;
        // For the last word find gives npos, and the minimum turns that into the end of the text.
        const size_t end = std::min(c.upper.find(L' ', pos), c.upper.size());
        const size_t n = std::min(end - pos, kMaxText);
        c.words[w] = c.upper.substr(pos, n);
        c.wordSpans[w] = c.text.substr(pos, n);
        pos = end;
    }
    const size_t first = c.text.find_first_not_of(L' ');
    if (first != std::wstring::npos) {
        // The argument runs to the end of the text and keeps its inner blanks, so "[OPENPRO] C:\my
        // files\a.prj" gives the whole path. Without a blank after the first word it stays empty.
        const size_t blank = c.text.find(L' ', first);
        if (blank != std::wstring::npos) c.argument = c.text.substr(blank + 1);
    }
    return c;
}

// The colon and pipe forms: the text behind the separator's first occurrence
// in the upper-case copy, up to the terminator. Nothing when either is missing.
class FieldReader {
public:
    explicit FieldReader(std::wstring upper) : m_rest(std::move(upper)) {}
    // Consumes the text up to and including the separator, but leaves the terminator in place so
    // that the next call can use it as its separator. With "[CARDATA|KEY:3,1.5]" the calls for |
    // and :, then : and a comma, then a comma and ] return "KEY", "3" and "1.5".
    std::optional<std::string> Next(wchar_t separator, wchar_t terminator)
    {
        const size_t at = m_rest.find(separator);
        if (at == std::wstring::npos) return std::nullopt;
        m_rest.erase(0, at + 1);
        m_rest.erase(0, std::min(m_rest.find_first_not_of(L' '), m_rest.size()));
        const size_t end = m_rest.find(terminator);
        if (end == std::wstring::npos) return std::nullopt;
        return Ansi(std::wstring_view(m_rest).substr(0, end), kMaxField);
    }

private:
    std::wstring m_rest;
};

// A vehicle index of the table's vehicle slots, or nothing.
std::optional<int> CarIndex(const std::optional<std::string>& field)
{
    if (!field) return std::nullopt;
    const int i = KZVLib::LeadingInt(fw::DecodeCodePage(*field));
    // The handlers use the result as a vehicle index, so anything outside 0 to kMaxCars - 1 must
    // be turned away here.
    if (i < 0 || i >= kMaxCars) return std::nullopt;
    return i;
}

// The path in brackets after the command: from the first "[" found from the
// second character on to the next "]", taken from the text as received.
std::optional<std::wstring> BracketPath(const Command& c)
{
    if (c.upper.size() < 2) return std::nullopt;
    // Starting at 1 passes over the command's own bracket at position 0: "[OPENPRO1][C:\a.prj]"
    // gives C:\a.prj.
    const size_t open = c.upper.find(L'[', 1);
    if (open == std::wstring::npos) return std::nullopt;
    const size_t close = c.upper.find(L']', open + 1);
    if (close == std::wstring::npos) return std::nullopt;
    return c.text.substr(open + 1, close - open - 1);
}

void SetDdeProjectPath(std::wstring_view path)
{
    // One byte is kept back for the terminator, which the copy below includes; longer paths are
    // cut.
    const std::string ansi = Ansi(path, sizeof(g_szDdeProjectPath) - 1);
    std::memcpy(g_szDdeProjectPath, ansi.c_str(), ansi.size() + 1);
}

void OpenProjectFile(const std::wstring& path)
{
    g_strProjectFileName = path;
    Dde().OpenProject(path);
    Dde().FocusMainFrame();
}

uint32_t DdeDelay()
{
    // A negative profile entry counts as 0, since the cast would otherwise turn it into a huge
    // delay.
    return static_cast<uint32_t>(std::max(0, fw::AppProfile().GetInt(L"PARAMETERS", L"DDETIMEDELAY", 250)));
}

// One command of the table. The word must be written in upper case because it is searched for in
// the upper-case copy, and it may occur anywhere in the text.
struct Row {
    const wchar_t* word;
    // When true, the search goes on with the later rows after this one has run, so one text can
    // carry several commands.
    bool continues;
    std::function<void(CColvexApp&, const Command&)> run;
};

using Target = DdeHost::Target;

const std::vector<Row>& Rows()
{
    // Commands run in the order of this table, not in their order within the text. The closing
    // bracket keeps similar words apart: "[STARTPOS]" does not match "[STARTPOSNEWSIM]".
    static const std::vector<Row> rows = {
        {L"RESETUNDO", false, [](CColvexApp&, const Command&) { g_bUndoOn = 0; }},
        {L"GOTOCOLL", false, [](CColvexApp&, const Command&) { Optimizer().ResetToStart(1); }},
        {L"SETBUSY", false, [](CColvexApp&, const Command&) { g_ServerCardata.SetValue("BUSY", "1"); }},
        {L"[CALCULATESOLUTION]", false, [](CColvexApp&, const Command&) { Dde().PostMessage(kMsgCalculateSolution); }},
        {L"[EVALUATESOLUTION]", false,
         [](CColvexApp&, const Command&) {
             g_ServerCardata.SetValue("SOLUTION", KZVLib::FormatC("%lf", Optimizer().EvaluateSolution()));
             SetBusyDone();
         }},
        {L"[EVALUATESOLUTION_FULLROT]", false,
         [](CColvexApp&, const Command&) {
             g_ServerCardata.SetValue("SOLUTION", KZVLib::FormatC("%lf", Optimizer().EvaluateSolutionFullRotation()));
             SetBusyDone();
         }},
        {L"[STARTPOSNEWSIM]", false,
         [](CColvexApp&, const Command&) { Dde().PostCommand(Target::MainFrame, kCmdResetSimulation); }},
        {L"[SAVE2DANIMFRAME]", true, [](CColvexApp&, const Command&) { Dde().Save2DAnimFrame(); }},
        {L"[REDRAWSCREEN]", true, [](CColvexApp&, const Command&) { Dde().RedrawPlanView(); }},
        {L"[SIMFORWARD]", false,
         [](CColvexApp&, const Command&) { Dde().PostCommand(Target::MainFrame, kCmdRunForward); }},
        {L"[SIMFORWARD_1]", false,
         [](CColvexApp&, const Command&) { Dde().PostCommand(Target::MainFrame, kCmdSimulateForward); }},
        {L"[STARTPOS]", false,
         [](CColvexApp&, const Command&) { Dde().PostCommand(Target::PlanView, kCmdPlanViewStartPos); }},
        {L"[NEWSIM]", false,
         [](CColvexApp&, const Command&) { Dde().PostCommand(Target::PlanView, kCmdPlanViewNewSim); }},
        {L"[SETNEWPARAMS:", false,
         [](CColvexApp&, const Command& c) {
             FieldReader f(c.upper);
             // A missing or invalid index changes no vehicle, yet BUSY is still cleared below, so
             // a client waiting for it is not left hanging.
             if (const auto car = CarIndex(f.Next(L':', L']'))) Optimizer().SetCarNewStart(*car);
             SetBusyDone();
         }},
        {L"[GOTOPOS:", false,
         [](CColvexApp&, const Command& c) {
             std::wstring text = c.upper;
             // Accepts a decimal comma: "[GOTOPOS:1,25]" is read as 1.25.
             std::replace(text.begin(), text.end(), L',', L'.');
             FieldReader f(text);
             if (const auto field = f.Next(L':', L']')) {
                 const double t = KZVLib::LeadingDouble(*field);
                 // g_nCars is capped at kMaxCars so that the loop stays within the vehicle slots;
                 // vehicles whose data could not be read for this time keep their sequence
                 // pointer.
                 for (int i = 0; i < std::min<int>(g_nCars, kMaxCars); ++i) {
                     if (g_Cars[i].ReadCarDataForTime(t)) g_Cars[i].UpdateSeqPtr();
                 }
             }
             SetBusyDone();
         }},
        {L"[CARDATAREFRESH:", false,
         [](CColvexApp& app, const Command& c) {
             FieldReader f(c.upper);
             if (const auto car = CarIndex(f.Next(L':', L']'))) app.GetCarParam(*car);
             SetBusyDone();
         }},
        {L"[CARDATA|", false,
         [](CColvexApp& app, const Command& c) {
             FieldReader f(c.upper);
             const auto key = f.Next(L'|', L':');
             // The fields are read strictly from left to right, and a missing one skips the rest,
             // so SetCarParam runs only with key, index and value all present.
             const auto car = key ? CarIndex(f.Next(L':', L',')) : std::nullopt;
             const auto value = car ? f.Next(L',', L']') : std::nullopt;
             if (value) app.SetCarParam(key->c_str(), *car, KZVLib::LeadingDouble(*value));
             SetBusyDone();
         }},
        {L"[OPENPRO1]", true,
         [](CColvexApp&, const Command& c) {
             const auto path = BracketPath(c);
             // The file is checked before any state changes, so a wrong path leaves the current
             // project names as they were.
             if (!path || !FileExists(*path)) return;
             SetDdeProjectPath(*path);
             OpenProjectFile(*path);
         }},
        {L"[SAVEPRO1]", true,
         [](CColvexApp&, const Command& c) {
             const auto path = BracketPath(c);
             if (!path) return;
             // The document path is set before the save is started, and the file need not exist
             // yet.
             g_strDocPath = *path;
             Dde().SaveProjectAs(*path);
         }},
        {L"[COPY2DWND]", true,
         [](CColvexApp&, const Command&) { Dde().SendCommand(Target::MainFrame, kCmdCopyPlanView); }},
        {L"[SAVECLIPBOARDEMF]", true,
         [](CColvexApp&, const Command& c) {
             if (const auto path = BracketPath(c)) Dde().SaveClipboardPicture(*path);
         }},
        {L"[SAVECLIPBOARDBMP]", true,
         [](CColvexApp&, const Command& c) {
             if (const auto path = BracketPath(c)) Dde().SaveClipboardBitmap(*path);
         }},
        {L"[OPENPRO]", false,
         [](CColvexApp&, const Command& c) {
             // Unlike in OPENPRO1, the path is stored before the file check, so it changes even
             // when the file is not found.
             SetDdeProjectPath(c.argument);
             if (!FileExists(c.argument)) return;
             OpenProjectFile(c.argument);
             if (fw::AppProfile().GetInt(L"PARAMETERS", L"SETUPCARCOLORS", 0) != 0) Dde().RecolourVehicles();
         }},
        {L"[UPDATE]", false,
         [](CColvexApp&, const Command&) {
             if (!Dde().HasBackgroundPicture()) return;
             Dde().ReplaceBackgroundFromClipboard(false);
             Dde().InvalidateMainFrame();
             g_bBitmapsChanged = 1;
             // The bit is added to the present mode, and the other refresh settings are kept.
             if (g_pRefreshParams) g_pRefreshParams->SetRefreshMode(g_pRefreshParams->m_RefreshMode | 0x20);
         }},
        {L"[PICTUREREADY]", false,
         [](CColvexApp&, const Command&) {
             // Nothing is marked as changed or redrawn unless the clipboard really supplied a
             // picture.
             if (!Dde().ReplaceBackgroundFromClipboard(true)) return;
             g_bBitmapsChanged = 1;
             Dde().InvalidateMainFrame();
             if (g_pRefreshParams) g_pRefreshParams->SetRefreshMode(g_pRefreshParams->m_RefreshMode | 0x20);
         }},
        {L"[CALCANIM]", false,
         [](CColvexApp&, const Command&) {
             if (g_pRefreshParams) g_pRefreshParams->m_bNoRedraw = 1;
             std::string file = Ansi(g_strProjectFileName, kMaxText);
             // Replaces the last three characters, which assumes a three-letter extension:
             // "crash.prj" becomes "crash.avi". A name of three characters or fewer gives
             // "00.avi".
             file = file.size() <= 3 ? std::string("00.avi") : file.substr(0, file.size() - 3) + "avi";
             if (g_nCars <= 0) return;
             const fw::Profile& profile = fw::AppProfile();
             g_AnimWidth = profile.GetInt(L"3DANIMAT", L"CXANIM", 320);
             g_AnimHeight = profile.GetInt(L"3DANIMAT", L"CYANIM", 200);
             g_AnimFps = profile.GetInt(L"3DANIMAT", L"FPSANIM", 5);
             if (g_pRefreshParams) {
                 // Clears bits 10, 13, 14 and 21 to 25 first; the next call then adds bits 3 to 6
                 // and 12 to the mode as it stands after this one.
                 g_pRefreshParams->SetRefreshMode(g_pRefreshParams->m_RefreshMode & 0xFC1F9BFFu);
                 g_pRefreshParams->SetRefreshMode(g_pRefreshParams->m_RefreshMode | 0x1078u);
             }
             const int driver = profile.GetInt(L"3DANIMAT", L"DRIVERSVIEW", 0);
             // The front setting is read only when the driver's view is on; otherwise 0 is passed.
             const int front = driver != 0 ? profile.GetInt(L"PARAMETERS", L"DRIVERSVIEWFRONT", 1) : 0;
             Dde().CreateVideo(file, driver, front);
         }},
        {L"[WRITESEQ]", false,
         [](CColvexApp&, const Command&) {
             if (g_pRefreshParams) g_pRefreshParams->m_bNoRedraw = 1;
         }},
        {L"BMPLADEN", false,
         [](CColvexApp&, const Command& c) {
             if (!Dde().HasBackgroundPicture()) return;
             // The file name is the third word, taken from the text as received so that its case
             // is kept. It cannot contain blanks.
             Dde().ReloadBackground(c.wordSpans[2]);
             Dde().InvalidatePlanView();
             g_bBitmapsChanged = 1;
         }},
        {L"BMPZOOMFAKTOR", false,
         [](CColvexApp&, const Command& c) {
             if (!Dde().HasBackgroundPicture()) return;
             Dde().SetBackgroundScale(KZVLib::LeadingDouble(c.words[2]));
             Dde().InvalidatePlanView();
         }},
        {L"[LOADCARS]", false,
         [](CColvexApp&, const Command&) {
             if (!Dde().HasMainFrame()) return;
             Dde().LoadCars();
             if (Dde().PlanViewActive()) {
                 // Messages are pumped for the configured delay before the exchange file is
                 // written; keep this order.
                 PumpMessages(DdeDelay());
                 Dde().WriteWordExchangeFile();
             }
         }},
        {L"[CALCCRASH0]", false,
         [](CColvexApp&, const Command& c) {
             if (!Dde().HasMainFrame()) return;
             // The first argument is true only when the second word is exactly DELTAV, in any
             // case; a missing third word is passed on empty.
             Dde().CalcCrash0(c.words[1] == L"DELTAV", c.words[2]);
             if (Dde().PlanViewActive()) PumpMessages(DdeDelay());
         }},
        {L"[SETUPV42]", false, [](CColvexApp&, const Command&) {}},
        {L"[ZOOMALL]", false, [](CColvexApp&, const Command&) { Dde().SendCommand(Target::MainFrame, kCmdZoomAll); }},
    };
    return rows;
}

} // namespace

// True means that a row that ends the search has run. Continuing rows do their work but do not
// make the result true by themselves.
bool CColvexApp::OnDDECommand(const std::wstring& command)
{
    const Command c = Split(command);
    for (const Row& row : Rows()) {
        if (c.upper.find(row.word) == std::wstring::npos) continue;
        row.run(*this, c);
        if (!row.continues) return true;
    }
    // Texts without a command of ours are not interpreted any further.
    return false;
}
