#pragma once
// The road sheet's fourth page: the dash pattern of broken lines and two
// build switches. The applied dash length and gap become the defaults of
// new roads.
#include "tavlin/DDXButtons.h"
#include "tavlin/DDXEdit.h"
#include "tavlin/ui/DDXDialogBase.h"

#include <cstdint>

class CRoadParams;

class CRoadPageOptions : public Tavlin::DDXDialogBase<ui::PropertyPage> {
public:
    static constexpr int kTemplateId = 243;
    static constexpr uint32_t kTitle = 40378;
    enum : int {
        IDC_DASH_LENGTH = 1056,
        IDC_DASH_GAP = 1055,
        IDC_FILL_AREAS = 1010,
        IDC_BSPLINE_SURFACE = 1011,
        IDC_LENGTH_UNIT = 2001,
        IDC_GAP_UNIT = 2002,
    };

    explicit CRoadPageOptions(wxWindow* parent);
    ~CRoadPageOptions() override;

    int OnInitDialog() override;
    void OnSetActive() override;
    bool OnApply() override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;

    // Set by the sheet.
    CRoadParams* m_pRoad = nullptr;

    Tavlin::DDXFloat m_dashLength{IDC_DASH_LENGTH, Tavlin::DDXControl::Manual};
    Tavlin::DDXFloat m_dashGap{IDC_DASH_GAP, Tavlin::DDXControl::Manual};
    Tavlin::DDXCheck m_fillAreas{IDC_FILL_AREAS, Tavlin::DDXControl::Manual};
    Tavlin::DDXCheck m_bsplineSurface{IDC_BSPLINE_SURFACE, Tavlin::DDXControl::Manual};

protected:
    void PreTranslateData(ui::DataExchange* pDX) override;
    void PostTranslateData(ui::DataExchange* pDX) override;
};
