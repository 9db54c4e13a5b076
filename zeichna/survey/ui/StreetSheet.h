#pragma once
// The street sheet: the street's page, the markings page and the general
// page.
#include "zeichna/survey/ui/RoadSheet.h"

namespace Zeichna {

class CRoadGenPage;
class CRoadMarkPage;
class CStreetPage;
class StreetProps;

class CStreetSheet : public CRoadSheet {
public:
    CStreetSheet(CDxfDraw& draw, uint16_t group, const std::wstring& title, wxWindow* parent, int firstPage = 0);

    // The pages show the road's values; the sheet counts as applied.
    void LoadProps(const StreetProps& props);

    CStreetPage* m_pStreetPage;
    CRoadMarkPage* m_pMarkPage;
    CRoadGenPage* m_pGenPage;

private:
    void StoreProps(StreetProps& props) const;
    void ApplyRoad() override;
};

} // namespace Zeichna
