#pragma once
// What the road sheets share: a new road is built on OK, an opened one is
// rebuilt in place once every changed page has been applied. Each build
// gives the road a new group; the sheet keeps following it.
#include "platform/tensa/Vector2.h"
#include "platform/ui/PropertySheet.h"

#include <cstdint>
#include <string>

namespace Zeichna {

class CDxfDraw;

class CRoadSheet : public ui::PropertySheet {
public:
    CRoadSheet(CDxfDraw& draw, uint16_t group, const std::wstring& title, wxWindow* parent, int firstPage);

    int DoModal();
    void OnPageModified(int index, bool changed) override;
    bool OnCommand(int code, int id, wxWindow* control) override;

    uint16_t GetGroup() const { return m_nGroup; }
    bool IsApplied() const { return m_bApplied; }
    uint32_t GetModifiedPages() const { return m_nModifiedPages; }

protected:
    // Takes the pages' values into the drawing under a new group.
    virtual void ApplyRoad() = 0;

    CDxfDraw& m_draw;
    uint16_t m_nGroup;
    Tensa::Vector2f m_location{0.0f, 0.0f};
    float m_fAngle = 0.0f;
    bool m_bApplied = false;

private:
    void BuildRoad();

    uint32_t m_nModifiedPages = 0; // bit i: page i holds changes not applied
};

} // namespace Zeichna
