/*
 * Takes the 3D window through a video export: it settles the file name, presets the export dialog
 * from the window and plays the result. The name travels in g_VideoFileName, which has to be set
 * before the dialog is built, because the dialog's constructor copies it into its status text.
 */
#include "platform/fw/MessageService.h"
#include "platform/fw/StoredPath.h"
#include "program/app/RecoverFile.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/project/ProjectSupport.h"
#include "program/windows/view3d/VideoSettings.h"
#include "program/windows/view3d/ui/3DWindow.h"
#include "program/windows/view3d/ui/AnimStatusDlg.h"
#include "program/windows/view3d/ui/VideoPlayerWnd.h"
#include "zeichna/document/FileHelpers.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {
constexpr uint32_t kStrEmptyTimeRange = 268;
}

void C3DWindow::CreateVideo(bool given, const std::wstring& path)
{
    double t0 = 0, t1 = 0;
    GetResultTimeRange(t0, t1);
    StopAnimation();
    // A range below a millisecond counts as empty and goes on only after a yes.
    if (std::fabs(t1 - t0) < 0.001 &&
        fw::ShowMessage(LoadAppString(kStrEmptyTimeRange), fw::MB_YESNO | fw::MB_ICONQUESTION) != fw::IDYES)
        return;
    if (given && !path.empty()) {
        g_VideoFileName = path;
    } else {
        std::wstring name;
        GetFNameExt(g_strDocPath, name, L".avi");
        if (!SelectAnimationFile(name, true, this, false)) return;
        g_VideoFileName = name;
    }
    // The project is safe on disk before the long export starts.
    WriteRecoverFile();

    GUI::CAnimStatusDlg dialog(this);
    if (m_Record.m_Options.m_bUse3DWndDimensions) {
        dialog.m_nWidth = m_RenderWindow.GetWidth();
        dialog.m_nHeight = m_RenderWindow.GetHeight();
    }
    // A speed of 0.25 gives 4, a speed of 2 gives 0, which matches no list entry and leaves 1:1
    // selected. The floor of 0.001 prevents a division by zero and caps the ratio at 1000.
    dialog.m_nSlowMotion = static_cast<int32_t>(1.0 / std::max(m_dSpeed, 0.001));
    dialog.DoModal();

    // A video asked for by automation is left for the caller.
    std::error_code error;
    if (!g_VideoFileName.empty() && !given && std::filesystem::exists(fw::ToLocalPath(g_VideoFileName), error))
        PlayVideoFile(g_VideoFileName);
}

void C3DWindow::OnCreateVideo()
{
    CreateVideo(false, std::wstring());
}
