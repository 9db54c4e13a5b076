#pragma once
// The video export's dialog: the frame size and rate, the time range and the
// slow-motion ratio are set here, the export runs inside Start with its
// progress, time and preview shown, and Cancel stops it after the current
// frame. Its context menu makes a video from numbered camera frames instead.
#include "kzvlib/ui/KZVDialog.h"
#include "program/windows/view3d/VideoExport.h"

#include <cstdint>
#include <string>

class wxChoice;

namespace GUI {

class CAnimStatusDlg : public KZVLib::CKZVDialog, public VideoExportProgress {
public:
    enum : int {
        IDD = 386,
        IDC_START = 1002,
        IDC_WIDTH = 1003,
        IDC_HEIGHT = 1004,
        IDC_TSTART = 1005,
        IDC_TEND = 1006,
        IDC_FPS = 1007,
        IDC_STATUS = 1009,
        IDC_PREVIEW = 1021,
        IDC_PROGRESS = 1087,
        IDC_COMPRESSION = 1125,
        IDC_SLOWMOTION = 1748,
        IDC_CAMERA = 1749,
        IDC_PREVIEW_AREA = 12346,
        // The window menu's frame-sequence video.
        ID_SEQUENCE_VIDEO = 100,
    };

    explicit CAnimStatusDlg(wxWindow* parent);

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    // Stops a running export after its frame, then closes.
    void OnCancel() override;
    void OnCompression();
    void OnCamera();
    void OnStart();
    // The window menu's commands; false for those it leaves to the default.
    bool OnSysCommand(int id);
    void OnSequenceVideo();
    // Runs the dialog modally.
    int DoModal();

    // What the export shows while it runs.
    void SetStatusText(const std::wstring& text) override;
    void SetProgress(int percent) override;
    bool IsPreviewOn() override;
    // Fitted into the preview area, its aspect kept.
    void ShowPreview(HDIB frame) override;
    void Close() override { PostCancel(); }

    double m_tStart = 0, m_tEnd = 0;     // [s]
    int32_t m_nWidth = 0, m_nHeight = 0; // [pixels]
    int32_t m_nFps = 0;
    int m_bPreview = 1;
    int32_t m_nSlowMotion = 1; // the ratio n:1 the caller may preset
    std::wstring m_strStatus;

private:
    wxChoice* SlowMotionCombo() const;
    // The size and rate take effect and are stored (section 3DANIMAT).
    void StoreFrameSettings();
    void DisableControls();
    // IDCANCEL as a posted command: the dialog closes once the export returned.
    void PostCancel();
};

} // namespace GUI
