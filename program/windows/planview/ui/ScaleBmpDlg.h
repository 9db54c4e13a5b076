#pragma once
// The length the user states for the distance measured in a picture, in the
// user's length unit; the picture scaling tool divides by it.
#include "platform/ui/Dialog.h"

namespace KZVLib {
class CKZVNumEdit;
}

enum : int {
    IDD_SCALEBMP = 472,
    IDC_SCALEBMP_LENGTH = 1066,
    IDC_SCALEBMP_UNIT = 300,
};

class CScaleBmpDlg : public ui::Dialog {
public:
    explicit CScaleBmpDlg(wxWindow* parent);

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;

    double m_dLength = 0; // [m]
    int m_nDecimals = 2;

private:
    KZVLib::CKZVNumEdit* m_Edit = nullptr;
};

// Modal: true on OK with length [m] the entered value.
bool RunScaleBmpDialog(wxWindow* parent, double& length);
