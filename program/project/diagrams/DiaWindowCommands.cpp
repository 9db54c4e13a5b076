/*
 * Holds the hooks the window layer installs and carries out a diagram window's menu commands. A
 * command number becomes a type, the type's curves are built or fetched, and the window, if there
 * is one, is asked to repaint. Imports, export, clipboard and options branch off before that. The
 * options dialog edits a copy, which is written back on OK to the window, to the settings shared
 * by the diagrams and to the profile.
 */
#include "kzvlib/KZVWinApp.h"
#include "platform/fw/Cursor.h"
#include "platform/fw/Profile.h"
#include "program/core/RefreshParams.h"
#include "program/project/diagrams/DiaWindow.h"
#include "program/project/diagrams/DiaWindowList.h"

#include <clocale>
#include <cstdio>

namespace {

DiaWindowFactory g_DiaWindowFactory;
DiaSensorDialog g_DiaSensorDialog;
DiaOptionsDialog g_DiaOptionsDialog;

// The quick types build without the wait cursor.
bool ShowsWaitCursor(int32_t command)
{
    switch (command) {
    case 341:
    case 340:
    case 7064:
    case 7017:
    case 7018:
    case 7026:
    case 7027:
    case 7028: return false;
    default: return true;
    }
}

// "%lf" in the C locale, as the profile has always held it.
std::wstring FormatStepWidth(double value)
{
    char buffer[64];
    // uselocale switches the calling thread alone, and the old locale is back in place before the
    // new one is freed. 0.5 gives "0.500000" whatever the user's decimal sign.
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", nullptr);
    const locale_t old = uselocale(c);
    std::snprintf(buffer, sizeof buffer, "%lf", value);
    uselocale(old);
    freelocale(c);
    return std::wstring(buffer, buffer + std::char_traits<char>::length(buffer));
}

} // namespace

void SetDiaWindowFactory(DiaWindowFactory factory)
{
    g_DiaWindowFactory = std::move(factory);
}
const DiaWindowFactory& GetDiaWindowFactory()
{
    return g_DiaWindowFactory;
}
void SetDiaSensorDialog(DiaSensorDialog dialog)
{
    g_DiaSensorDialog = std::move(dialog);
}
void SetDiaOptionsDialog(DiaOptionsDialog dialog)
{
    g_DiaOptionsDialog = std::move(dialog);
}

void CDiaWindow::Init()
{
    m_bAutoX = m_bAutoY = 1;
    SetCommand(341);
    // The curves are built for the type in m_nType, so it must be set before BuildCurves.
    m_nType = kDiaSpeed;
    BuildCurves();
    if (m_pView) m_pView->Repaint(false);
}

void CDiaWindow::SetType(int32_t command)
{
    SetCommand(command == 0 ? 341 : command);
    BuildCurves();
    AutoRange();
}

std::vector<int32_t> CDiaWindow::HandledCommands()
{
    std::vector<int32_t> ids = DiaTypeCommands();
    // These five are the branches OnCommand tests by number; a new branch there needs its entry
    // here.
    ids.insert(ids.end(), {350, 7010, 7174, 7005, 32806});
    return ids;
}

bool CDiaWindow::OnCommand(int32_t command)
{
    if (command == 350) {
        OnOptions();
        return true;
    }
    if (command == 7010) {
        ImportTimeHistory();
        return true;
    }
    if (command == 7174) {
        ImportFEResults();
        return true;
    }
    if (command == 7005) {
        OnExport();
        return true;
    }
    if (command == 32806) {
        CopyToClipboard();
        return true;
    }
    const int32_t type = DiaTypeOfCommand(command);
    if (type < 0) return false;
    if (type >= kDiaFirstMultibody && type <= kDiaLastMultibody) {
        // The source numbers its kinds from 1, so type 23 asks for kind 3. These curves come
        // ready-made and bypass BuildCurves.
        m_nCurves = AskMultibodyCurves(type - 20);
        m_bMultibody = 1;
        PrepareFilteredCurves();
        SetCommand(command);
        m_nType = type;
        AutoRange();
        if (m_pView) m_pView->Repaint(true);
        return true;
    }
    // Comes before the build because AddVehicleValues reads the sensor point. The dialog reports
    // no result, so the curves are built after a cancel too.
    if (type == kDiaSensorPoint && g_DiaSensorDialog) g_DiaSensorDialog();
    {
        std::unique_ptr<fw::ScopedWaitCursor> wait;
        if (ShowsWaitCursor(command)) wait = std::make_unique<fw::ScopedWaitCursor>();
        SetCommand(command);
        m_nType = type;
        BuildCurves();
    }
    if (m_pView) m_pView->Repaint(false);
    return true;
}

void CDiaWindow::OnOptions()
{
    if (!g_DiaOptionsDialog) return;
    // Bound before the filter class can change below, so visibility goes back to the array it was
    // copied from.
    CDiaCurveArray& edited = m_nCFCClass != 0 ? m_FilteredCurves : m_YCurves;
    DiaOptions o;
    o.xAxis = DiaXAxis();
    if (g_pRefreshParams) {
        o.seqLines = g_pRefreshParams->m_bDrawSeqLines;
        o.fontSize = g_pRefreshParams->m_nDiaFontSize;
    }
    o.curves = edited;
    o.nCurves = m_nCurves;
    o.imported = m_bImported;
    o.multibody = m_bMultibody;
    o.stepWidth = KZVLib::CKZVWinApp::GetProfileDouble(L"DIAGRAMS", L"DIAEXPORTSTEPWIDTH", 0.5);
    o.autoX = m_bAutoX;
    o.autoY = m_bAutoY;
    o.range = m_Range;
    o.cfcClass = m_nCFCClass;
    if (!g_DiaOptionsDialog(o)) return;

    fw::AppProfile().WriteString(L"DIAGRAMS", L"DIAEXPORTSTEPWIDTH", FormatStepWidth(o.stepWidth));
    DiaXAxis() = o.xAxis;
    if (g_pRefreshParams) {
        g_pRefreshParams->m_bDrawSeqLines = o.seqLines;
        g_pRefreshParams->m_nDiaFontSize = o.fontSize;
    }
    m_bAutoX = o.autoX;
    m_bAutoY = o.autoY;
    m_Range = o.range;
    for (size_t i = 0; i < edited.size() && i < o.curves.size(); ++i) edited[i].m_bVisible = o.curves[i].m_bVisible;
    // Without filtering m_YCurves is drawn, so the choice must be stored there too to outlast the
    // filter.
    if (m_nCFCClass != 0)
        for (size_t i = 0; i < m_FilteredCurves.size() && i < m_YCurves.size(); ++i)
            m_YCurves[i].m_bVisible = m_FilteredCurves[i].m_bVisible;
    g_DiaWindows.UpdateAll();
    if (o.cfcClass != m_nCFCClass) {
        m_nCFCClass = o.cfcClass;
        PrepareFilteredCurves();
    }
    g_DiaWindows.InvalidateAll(1);
    // Takes the value in force, not o.xAxis, because AddEvaluationCurves can set the axis back to
    // 0.
    fw::AppProfile().WriteInt(L"DIAGRAMS", L"XAXIS", DiaXAxis());
}
