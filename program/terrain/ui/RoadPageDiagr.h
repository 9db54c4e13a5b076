#pragma once
// The road sheet's second page: one profile of the road as a diagram over
// the distance, with its curves edited on the page's own viewport.
#include "tavlin/ui/DDXDialogBase.h"

class CRoadParams;

class CRoadPageDiagr : public Tavlin::DDXDialogBase<ui::PropertyPage> {
public:
    static constexpr int kTemplateId = 235;

    explicit CRoadPageDiagr(wxWindow* parent);
    ~CRoadPageDiagr() override;

    // Set by the sheet before the page is shown.
    CRoadParams* m_pRoad = nullptr;
};
