#pragma once
// The street sheet: builds a new street section on OK, or rebuilds an
// opened one in place once every changed page has been applied. Each build
// gives the section a new group; the sheet keeps following it.
#include "platform/tensa/Vector2.h"
#include "platform/ui/PropertySheet.h"

#include <cstdint>
#include <string>

namespace Zeichna {

class CDxfDraw;
class CRoadGenPage;
class CRoadMarkPage;
class CStreetPage;
class StreetProps;

class CStreetSheet : public ui::PropertySheet {
public:
    CStreetSheet(CDxfDraw& draw, uint16_t group, const std::wstring& title, wxWindow* parent, int firstPage = 0);

    // The pages show the road's values; the sheet counts as applied.
    void LoadProps(const StreetProps& props);
    int DoModal();
    void OnPageModified(int index, bool changed) override;
    bool OnCommand(int code, int id, wxWindow* control) override;

    uint16_t GetGroup() const { return m_nGroup; }
    bool IsApplied() const { return m_bApplied; }
    uint32_t GetModifiedPages() const { return m_nModifiedPages; }

    CStreetPage* m_pStreetPage;
    CRoadMarkPage* m_pMarkPage;
    CRoadGenPage* m_pGenPage;

private:
    void StoreProps(StreetProps& props) const;
    void BuildRoad();
    void ApplyRoad();

    CDxfDraw& m_draw;
    uint16_t m_nGroup;
    Tensa::Vector2f m_location{0.0f, 0.0f};
    float m_fAngle = 0.0f;
    bool m_bApplied = false;
    uint32_t m_nModifiedPages = 0; // bit i: page i holds changes not applied
};

} // namespace Zeichna
