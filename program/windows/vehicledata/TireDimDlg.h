#pragma once
// The wheel diameter worked out from the tyre's size marking: width, aspect
// ratio and rim, as the tyre's side gives them.
#include "kzvlib/ui/KZVDialog.h"
#include "tavlin/DDXEdit.h"
#include "tavlin/ui/DDXDialogBase.h"

class CTireDimDlg : public Tavlin::DDXDialogBase<KZVLib::CKZVDialog> {
public:
    enum : int {
        IDD = 414,
        IDC_WIDTH = 1076,
        IDC_ASPECT = 1067,
        IDC_RIM = 1075,
        IDC_DIAMETER = 1070,
        IDC_PICTURE = 415,
    };

    explicit CTireDimDlg(wxWindow* parent);
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;

    Tavlin::DDXDouble m_width{IDC_WIDTH, Tavlin::DDXControl::OnKillFocus};   // [mm]
    Tavlin::DDXDouble m_aspect{IDC_ASPECT, Tavlin::DDXControl::OnKillFocus}; // [%]
    Tavlin::DDXDouble m_rim{IDC_RIM, Tavlin::DDXControl::OnKillFocus};       // [inch]
    Tavlin::DDXDouble m_diameter{IDC_DIAMETER, Tavlin::DDXControl::Manual};  // [mm]
};

// Runs the dialog; 1 with the wheel diameter, the tyre width and the rim
// diameter in metres, 0 (leaving them) on Cancel.
int AskTireDimensions(double* diameter, double* width, double* rim, wxWindow* parent = nullptr);
