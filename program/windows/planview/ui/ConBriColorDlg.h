#pragma once
// The colour adjustment dialog of a picture window: contrast, brightness
// and an adaptive brightness with its reference colour, applied to the
// picture's pixels on preview; Cancel puts the picture back as it was.
#include "kzvlib/ui/KZVDialog.h"
#include "program/windows/planview/PictureAdjustment.h"
#include "tavlin/DDXEdit.h"
#include "tavlin/ui/DDXDialogBase.h"

class wxScrollEvent;

class CConBriColorDlg : public Tavlin::DDXDialogBase<KZVLib::CKZVDialog> {
public:
    enum : int {
        IDC_CONTRAST = 1091,
        IDC_BRIGHTNESS = 1092,
        IDC_ADAPTIVE = 1093,
        IDC_CONTRAST_TEXT = 1098,
        IDC_BRIGHTNESS_TEXT = 1099,
        IDC_ADAPTIVE_TEXT = 1107,
        IDC_RED = 1104,
        IDC_GREEN = 1105,
        IDC_BLUE = 1106,
        IDC_PREVIEW = 1108,
    };

    CConBriColorDlg(Zeichna::CTextureEntry* entry, wxWindow* parent);

    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;
    void OnOK() override;
    void OnCancel() override;

    // A scroll request on one of the bars (the platform's codes; 8 ends a scroll).
    void OnScrollRequest(int barId, uint32_t code, int thumb);
    void ApplySettings();

    int GetContrast() const { return m_nContrast; }
    HDIB GetBackup() const { return m_adjust.GetBackup(); }

private:
    void TransferBars(ui::DataExchange* pDX);
    void OnScroll(wxScrollEvent& event);
    void ShowValues();

    PictureAdjustment m_adjust;
    int m_nContrast = 100;
    int m_nBrightness = 100;
    int m_nAdaptive = 100;
    Tavlin::DDXInt m_red{IDC_RED, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXInt m_green{IDC_GREEN, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXInt m_blue{IDC_BLUE, Tavlin::DDXControl::OnKillFocus};
};
