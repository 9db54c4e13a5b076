#pragma once
// Age, height and weight of a human model, for the model shown or for all
// models of its kind.
#include "kzvlib/ui/KZVDialog.h"
#include "tavlin/DDXButtons.h"
#include "tavlin/DDXEdit.h"
#include "tavlin/ui/DDXDialogBase.h"

class CPMBPedestrianData : public Tavlin::DDXDialogBase<KZVLib::CKZVDialog> {
public:
    enum : int {
        IDD = 284,
        IDC_SCOPE_SHOWN = 1539,
        IDC_SCOPE_KIND = 1540,
        IDC_AGE = 1457,
        IDC_HEIGHT = 1456,
        IDC_WEIGHT = 1458,
        IDC_LENGTH_UNIT = 3001,
        IDC_MASS_UNIT = 3101,
    };

    explicit CPMBPedestrianData(wxWindow* parent = nullptr);

    int OnInitDialog() override;

    Tavlin::DDXRadio m_scope{IDC_SCOPE_SHOWN, IDC_SCOPE_KIND, Tavlin::DDXControl::Manual}; // 0 shown, 1 its kind
    Tavlin::DDXInt m_age{IDC_AGE, Tavlin::DDXControl::Manual};                             // [years]
    Tavlin::DDXDouble m_height{IDC_HEIGHT, Tavlin::DDXControl::Manual};                    // body height [m]
    Tavlin::DDXDouble m_weight{IDC_WEIGHT, Tavlin::DDXControl::Manual};                    // [kg]
};
