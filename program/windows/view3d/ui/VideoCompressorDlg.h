#pragma once
// The choice of the video compression the writer offers: uncompressed
// frames, or MJPEG with a quality; key frames and a data rate kept for the
// stored options.
#include "program/windows/view3d/VideoExport.h"

#include <wx/dialog.h>

class wxCheckBox;
class wxChoice;
class wxSpinCtrl;
class wxWindow;

namespace GUI {

class CVideoCompressorDlg : public wxDialog {
public:
    enum : int {
        IDC_COMPRESSOR = 1001,
        IDC_QUALITY = 1002,
        IDC_KEYFRAMES_ON = 1003,
        IDC_KEYFRAMES = 1004,
        IDC_DATARATE_ON = 1005,
        IDC_DATARATE = 1006,
    };
    // The entries of the compressor list.
    enum : int { kUncompressed = 0, kMjpeg = 1 };

    CVideoCompressorDlg(wxWindow* parent, const VideoCompressorChoice& preset);
    // The dialog's values over the preset it was opened with.
    VideoCompressorChoice GetChoice() const;

private:
    void UpdateControls();

    VideoCompressorChoice m_preset;
    wxChoice* m_pCompressor = nullptr;
    wxSpinCtrl* m_pQuality = nullptr;
    wxCheckBox* m_pKeyFramesOn = nullptr;
    wxSpinCtrl* m_pKeyFrames = nullptr;
    wxCheckBox* m_pDataRateOn = nullptr;
    wxSpinCtrl* m_pDataRate = nullptr;
};

} // namespace GUI

// Opens the chooser preset from g_VideoCompressOptions; on OK the options
// and the profile take the choice. 0 when the user cancels, else 1.
int ChooseVideoCompressor(wxWindow* parent);
