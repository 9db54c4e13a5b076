#pragma once
// The object-properties grid's settings: the decimals of lengths and angles.
#include "kzvlib/ui/KZVDialog.h"
#include "tavlin/DDXButtons.h"
#include "tavlin/ui/DDXDialogBase.h"

namespace Zeichna {

class CPropGridSettingsDlg : public Tavlin::DDXDialogBase<KZVLib::CKZVDialog> {
public:
    static constexpr int kTemplateId = 131;
    enum : int { IDC_LINEAR = 1202, IDC_ANGULAR = 1203 };

    explicit CPropGridSettingsDlg(wxWindow* parent);

    int OnInitDialog() override;

    // 0 to 4 decimals: the entry's index.
    Tavlin::DDXCBIndex m_nLinearPrecision{IDC_LINEAR, Tavlin::DDXControl::Manual};
    Tavlin::DDXCBIndex m_nAngularPrecision{IDC_ANGULAR, Tavlin::DDXControl::Manual};
};

} // namespace Zeichna
