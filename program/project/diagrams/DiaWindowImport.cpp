/*
 * Replaces the curves of the diagram with ones read from files the user picks. Both imports set
 * the command and diagram type, fill the curve lists, mark the window as imported, build the
 * filtered copies and refresh the view. The mark must be set before PrepareFilteredCurves, which
 * may otherwise return without filtering.
 */
#include "platform/fw/Profile.h"
#include "program/core/FileDialog.h"
#include "program/project/diagrams/DiaWindow.h"
#include "zeichna/document/FileHelpers.h"

namespace {

// Sizing, hide read-only, overwrite prompt; the second with several files.
constexpr uint32_t kTimeHistoryDialogFlags = 0x800006;
constexpr uint32_t kTrackerDialogFlags = 0x800206;

} // namespace

void CDiaWindow::ImportTimeHistory()
{
    FileDialogSetup setup;
    setup.open = true;
    setup.defaultExtension = L"lac";
    setup.flags = kTimeHistoryDialogFlags;
    setup.initialFolder = fw::AppProfile().GetString(L"MADYMO", L"THISTPATH", L"");
    setup.filters = TimeHistoryFileFilters();
    std::wstring chosen;
    // A cancelled dialog leaves the present diagram untouched, as nothing has been changed so far.
    if (!ShowFileDialog(nullptr, setup, chosen)) return;

    SetCommand(7010);
    m_nType = kDiaTimeHistory;
    m_nCurves = m_TimeHistory.ReadMadymoTimeHistoryFile(chosen, m_XCurves, m_YCurves, m_strTitle);
    m_bImported = 1;
    PrepareFilteredCurves();
    fw::AppProfile().WriteString(L"MADYMO", L"THISTPATH", DxfGetDrivePath(chosen));
    if (m_pView) m_pView->Repaint(true);
}

void CDiaWindow::ImportFEResults()
{
    FileDialogSetup setup;
    setup.open = true;
    setup.flags = kTrackerDialogFlags;
    setup.multiple = true;
    setup.initialFolder = fw::AppProfile().GetString(L"FECALC", L"THISTPATH", L"");
    setup.filters = TrackerFileFilters();
    std::vector<std::wstring> chosen;
    if (!ShowFileDialogMany(nullptr, setup, chosen) || chosen.empty()) return;

    SetCommand(7174);
    m_nType = kDiaTrackerFiles;
    // Reset once before the loop, because the curves of several files are collected in the same
    // lists and their counts added up.
    m_nCurves = 0;
    m_XCurves.clear();
    m_YCurves.clear();
    for (const std::wstring& path : chosen) m_nCurves += ReadFETrackerFile(path, m_XCurves, m_YCurves, m_strTitle);
    m_bImported = 1;
    DiaXAxis() = 0;
    PrepareFilteredCurves();
    fw::AppProfile().WriteString(L"FECALC", L"THISTPATH", DxfGetDrivePath(chosen.front()));
    FitRange();
}
