#pragma once
// The settings of a video made from a numbered sequence of camera frames:
// two comment lines, the camera's frame rate, the frame range, where the
// comment goes, an optional list file for many sequences, and the gamma of
// raw frames. They live in the profile section RODLG.
#include "platform/ui/Dialog.h"

#include <cstdint>
#include <string>

class CRoAnimDlg : public ui::Dialog {
public:
    enum : int {
        IDD = 221,
        IDC_FPS = 1007,
        IDC_FIRST_FRAME = 1067,
        IDC_LAST_FRAME = 1068,
        IDC_GAMMA = 1069,
        IDC_COMMENT1 = 1284,
        IDC_COMMENT2 = 1285,
        IDC_TEXT_POSITION = 1286,
        IDC_LIST_FILE = 1287,
    };
    static constexpr int32_t kMaxFrame = 2048;

    // Reads the values from the profile.
    explicit CRoAnimDlg(wxWindow* parent);

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    // Stores the values in the profile and closes with OK.
    void OnOK() override;

    std::wstring m_strComment1;
    std::wstring m_strComment2;
    int32_t m_nFps = 1000; // [1/s] of the camera
    int32_t m_nStartFrame = 0;
    int32_t m_nEndFrame = 511;
    int32_t m_nTextPos = 0;      // 0 top left, 1 bottom left, 2 top right, 3 bottom right
    std::wstring m_strBatchFile; // the list file; empty for one sequence
    float m_fGamma = 1.8f;
};
