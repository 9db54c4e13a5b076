#pragma once
// The crossing sheet: the crossing's page and the general page.
#include "zeichna/survey/ui/RoadSheet.h"

namespace Zeichna {

class CRoadGenPage;
class CCrossPage;
class CrossProps;

class CCrossSheet : public CRoadSheet {
public:
    CCrossSheet(CDxfDraw& draw, uint16_t group, const std::wstring& title, wxWindow* parent, int firstPage = 0);

    // The pages show the road's values; the sheet counts as applied.
    void LoadProps(const CrossProps& props);

    CCrossPage* m_pCrossPage;
    CRoadGenPage* m_pGenPage;

private:
    void StoreProps(CrossProps& props) const;
    void ApplyRoad() override;
};

} // namespace Zeichna
