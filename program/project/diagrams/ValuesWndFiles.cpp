// The values window's file commands: a new text, opening a text or RTF file,
// saving, and choosing the report template.
#include "program/project/diagrams/ValuesWnd.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "platform/fw/TempFolder.h"
#include "program/core/AppHelpers.h"
#include "program/project/diagrams/RichTextRtf.h"
#include "zeichna/document/FileHelpers.h"

#include <cwctype>
#include <utility>

namespace {

enum : uint32_t {
    kStrTitle = 1102,
    kStrWriteFailed = 1115,
    kStrReadFailed = 1117,
    kStrTextFilter = 1201,
    kStrTemplateFilter = 1209,
};

bool IsRtfPath(const std::wstring& path)
{
    // The extension is compared with its dot and in capitals, so "a.Rtf" counts as RTF.
    std::wstring ext = DxfGetExt(path);
    for (wchar_t& c : ext) c = static_cast<wchar_t>(std::towupper(c));
    return ext == L".RTF";
}

} // namespace

void CValuesWnd::Lock(bool locked)
{
    m_bLocked = locked ? 1 : 0;
    if (m_pRefreshView) m_pRefreshView->LockMenus(locked);
}

bool CValuesWnd::PromptFileName(std::wstring& path, bool save)
{
    // With no window to ask, this ends like a cancelled dialog: false, with path untouched and no
    // folder stored.
    if (!m_pRefreshView) return false;
    fw::Profile& profile = fw::AppProfile();
    // The stored folder is joined to the pattern as it stands, so it has to end with its
    // separator.
    std::wstring chosen = profile.GetString(L"DIRECTORIES", L"VALUES", L"") + L"*.txt";
    if (!m_pRefreshView->AskFileName(chosen, save, LoadAppString(kStrTextFilter) + L"|", L".txt")) return false;
    profile.WriteString(L"DIRECTORIES", L"VALUES", DxfGetDrivePath(chosen));
    path = chosen;
    return true;
}

bool CValuesWnd::SaveToFile()
{
    // Only the extension of m_strFilePath picks the format, so saving under another extension can
    // change what is written.
    const std::string bytes = IsRtfPath(m_strFilePath) ? rich_text::WriteRtf(m_Text)
                                                       : rich_text::WritePlainText(m_Text, fw::GetAnsiCodePage());
    // A new file beside the old one, renamed over it only when whole: a full
    // disc must not cost the user the report he saved before.
    fw::FileReplacer file(fw::ToUtf8(m_strFilePath));
    return file.IsOpen() && file.Write(bytes) && file.Commit();
}

// Returns true for each id it handles, also after a cancelled dialog or a failed read or write;
// false means only that the id is not a file command.
bool CValuesWnd::OnFileCommand(int id)
{
    RefreshView* const view = m_pRefreshView;
    switch (id) {
    case 201:
        m_Text.Clear();
        if (view) {
            view->ShowText(true);
            view->SetCaption(LoadAppString(kStrTitle));
        }
        return true;
    case 202: {
        std::wstring path;
        if (!PromptFileName(path, false)) return true;
        // WriteTemplateReport takes its path from the member, so the new one must be in place
        // before the call; the old one is kept for a failed read.
        const std::wstring old = std::exchange(m_strFilePath, path);
        if (!WriteTemplateReport()) {
            // Nothing was shown, so Save keeps writing where it did.
            m_strFilePath = old;
            fw::ShowMessage(LoadAppString(kStrReadFailed) + L"\n" + path, fw::MB_OK | fw::MB_ICONEXCLAMATION);
            return true;
        }
        if (view) {
            view->ShowText(true);
            view->SetCaption(LoadAppString(kStrTitle) + L" " + DxfGetFNameExt(m_strFilePath));
        }
        return true;
    }
    case 203:
    case 204: {
        // Save asks for a name only while there is none; save as asks each time.
        if (id == 204 || m_strFilePath.empty()) {
            std::wstring path;
            if (!PromptFileName(path, true)) return true;
            m_strFilePath = path;
        }
        // The edits have to reach m_Text first, because SaveToFile writes from m_Text and not from
        // what the window shows.
        if (view) view->TakeEdits();
        if (!SaveToFile()) {
            fw::ShowMessage(LoadAppString(kStrWriteFailed) + L"\n" + m_strFilePath, fw::MB_OK | fw::MB_ICONEXCLAMATION);
            return true;
        }
        if (view) view->SetCaption(LoadAppString(kStrTitle) + L" " + m_strFilePath);
        return true;
    }
    default: return false;
    }
}

void CValuesWnd::OnTemplateCommand()
{
    m_bTemplateReport = !m_bTemplateReport;
    // The other modes are cleared on switching off as well, so leaving template mode leaves no
    // report mode set.
    m_bSectionReport = m_bManoeuvreReport = m_bCollisionReport = m_bPhaseReport = m_bTrajectoryReport = 0;
    if (m_bTemplateReport && m_pRefreshView) {
        fw::Profile& profile = fw::AppProfile();
        if (m_strTemplatePath.empty())
            m_strTemplatePath = profile.GetString(L"DIRECTORIES", L"VALUESTEMPLATE", L"") + L".rtf";
        // The dialog works on a copy: after a cancel, template mode stays on with the path held
        // before.
        std::wstring chosen = m_strTemplatePath;
        if (m_pRefreshView->AskFileName(chosen, false, LoadAppString(kStrTemplateFilter) + L"|", L".rtf")) {
            profile.WriteString(L"DIRECTORIES", L"VALUESTEMPLATE", DxfGetDrivePath(chosen));
            m_strTemplatePath = chosen;
        }
    }
    Refresh(0);
}
