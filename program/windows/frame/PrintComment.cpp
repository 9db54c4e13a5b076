/*
 * Carries the print-frame window's values between the print globals, the profile and template
 * files. LoadPrintCommentValues fills a working copy and ApplyPrintCommentValues writes it back,
 * so edits to the copy's texts and counts reach the globals only through the latter. Template
 * loading and saving work on the same copy but can update the profile path straight away.
 * PlanViewState is a separate snapshot: take it with Current and put it back with Restore.
 */
#include "program/windows/frame/PrintComment.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "program/app/PrintFrame.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/windows/frame/PrintLayout.h"
#include "zeichna/document/LibraryEntryPoints.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <cwctype>
#include <locale.h>

namespace {

// Gives the extension with its dot, "plan.dxf" as ".DXF", and nothing when the last dot belongs to
// a folder name. Only a to z are raised, so the result does not depend on the locale.
std::wstring UpperExtension(const std::wstring& file)
{
    const size_t dot = file.find_last_of(L'.');
    const size_t slash = file.find_last_of(L"/\\");
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return {};
    std::wstring ext = file.substr(dot);
    for (wchar_t& c : ext)
        if (c >= L'a' && c <= L'z') c = wchar_t(c - L'a' + L'A');
    return ext;
}

} // namespace

// Leaves editDrawing as the caller set it, since no global holds it.
void LoadPrintCommentValues(PrintCommentValues& values)
{
    values.frame = g_PrintFrameDraw;
    values.path = fw::AppProfile().GetString(L"PARAMETERS", L"PRINTFRAME", L"");
    values.standard = g_bStdPrintFrame;
    values.pagesX = g_nPrintPagesX;
    values.pagesY = g_nPrintPagesY;
    values.date = g_strPrintDate.empty() ? TodayShortDate() : g_strPrintDate;
    values.title = g_strPrintTitle;
    values.comment[0] = g_strPrintComment1;
    values.comment[1] = g_strPrintComment2;
    values.comment[2] = g_strPrintComment3;
    values.comment[3] = g_strPrintComment4;
    // Texts from a project file may be of any length; the window holds 79 characters.
    for (std::wstring* text :
         {&values.date, &values.title, &values.comment[0], &values.comment[1], &values.comment[2], &values.comment[3]})
        if (text->size() > kPrintTextMax) text->resize(kPrintTextMax);
}

void ApplyPrintCommentValues(const PrintCommentValues& values)
{
    g_strPrintTitle = values.title;
    g_strPrintComment1 = values.comment[0];
    g_strPrintComment2 = values.comment[1];
    g_strPrintComment3 = values.comment[2];
    g_strPrintComment4 = values.comment[3];
    // An empty date stored here makes the next load fill in today's.
    g_strPrintDate = values.date;
    g_PrintFrameDraw = values.frame;
    fw::AppProfile().WriteString(L"PARAMETERS", L"PRINTFRAME", values.path);
    g_bStdPrintFrame = values.standard;
    g_nPrintPagesX = values.pagesX;
    g_nPrintPagesY = values.pagesY;
}

std::wstring TodayShortDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[64] = {};
    // The user's format through a locale of this call only; the program's stays C.
    const locale_t user = newlocale(LC_TIME_MASK, "", nullptr);
    // newlocale gives null when the environment names a locale that is not installed; the
    // program's own locale then formats the date.
    if (user) {
        strftime_l(buffer, sizeof buffer, "%x", &local, user);
        freelocale(user);
    } else {
        std::strftime(buffer, sizeof buffer, "%x", &local);
    }
    return fw::FromUtf8(buffer);
}

std::wstring PrintScaleLabel(const std::wstring& label, double scaleNumber)
{
    std::wstring text = label;
    while (!text.empty() && std::iswspace(text.back())) text.pop_back();
    // The colon is added only if the label lacks one: "M 1" and "M 1: " both become "M 1:200" for
    // 200.
    if (text.empty() || text.back() != L':') text += L':';
    char number[64];
    std::snprintf(number, sizeof number, "%.0f", scaleNumber);
    return text + fw::FromUtf8(number);
}

// The extension alone picks the reader: .DXF in any letter case goes to ReadDXF, everything else,
// even a name without extension, to ReadIDF. Both report failure as 0.
bool LoadPrintTemplate(const std::wstring& file, PrintCommentValues& values)
{
    // A file that cannot be read leaves the copy, the path and the profile as they were.
    Zeichna::CDxfDraw read;
    const bool dxf = UpperExtension(file) == L".DXF";
    if ((dxf ? ReadDXF(file, &read, 0) : ReadIDF(file, &read, false)) == 0) return false;
    values.frame = read;
    if (dxf) return true;
    // The profile follows the choice at once, as the start-up's template does.
    values.path = file;
    fw::AppProfile().WriteString(L"PARAMETERS", L"PRINTFRAME", file);
    return true;
}

bool SavePrintTemplate(const std::wstring& file, PrintCommentValues& values)
{
    if (UpperExtension(file) == L".DXF") return WriteDXFNew(file, &values.frame, 0) != 0;
    // The path and the profile change only after a successful write, so they do not point to a
    // file that could not be saved.
    if (WriteIDF(file, &values.frame) == 0) return false;
    values.path = file;
    fw::AppProfile().WriteString(L"PARAMETERS", L"PRINTFRAME", file);
    return true;
}

PlanViewState PlanViewState::Current()
{
    PlanViewState s;
    s.zoom = g_ViewParams.zoom;
    s.centre = g_ViewParams.centre;
    // Without refresh parameters the mode is kept as 0, and Restore skips it if they are still
    // absent.
    s.refreshMode = g_pRefreshParams ? g_pRefreshParams->m_RefreshMode : 0;
    return s;
}

void PlanViewState::Restore() const
{
    // A stored zoom below the view's minimum is raised, so Restore need not give back exactly what
    // Current read.
    g_ViewParams.zoom = std::max(zoom, CViewParams::kMinZoom);
    g_ViewParams.centre = centre;
    if (g_pRefreshParams) g_pRefreshParams->SetRefreshMode(refreshMode);
}
