#include "zeichna/survey/ui/RoadSheet.h"

#include "zeichna/document/DxfDraw.h"

#include <wx/window.h>

namespace Zeichna {

namespace {
// The colour button's notice of a chosen colour.
constexpr int kColorChosen = 10028;
} // namespace

CRoadSheet::CRoadSheet(CDxfDraw& draw, uint16_t group, const std::wstring& title, wxWindow* parent, int firstPage)
    : ui::PropertySheet(wxString(title), parent, firstPage), m_draw(draw), m_nGroup(group)
{
    if (m_nGroup != 0) m_draw.GetLocation(m_nGroup, m_location, m_fAngle);
}

void CRoadSheet::BuildRoad()
{
    ApplyRoad();
    m_bApplied = true;
}

int CRoadSheet::DoModal()
{
    const int result = ui::PropertySheet::DoModal();
    // The general page has written its colours by now, so the new road
    // shows them.
    if (result == ui::IDOK && !m_bApplied) BuildRoad();
    return result;
}

bool CRoadSheet::OnCommand(int code, int id, wxWindow* control)
{
    // A colour button tells the sheet; the page it sits on keeps the colour.
    if (code == kColorChosen && control)
        for (int i = 0; i < GetPageCount(); ++i)
            if (control->GetParent() == GetPage(i)) return GetPage(i)->OnCommand(code, id, control);
    return ui::PropertySheet::OnCommand(code, id, control);
}

void CRoadSheet::OnPageModified(int index, bool changed)
{
    if (index < 0 || index >= 32) return;
    const uint32_t bit = 1u << index;
    if (changed) {
        m_nModifiedPages |= bit;
        return;
    }
    if (m_nModifiedPages == 0) return;
    m_nModifiedPages &= ~bit;
    if (m_nModifiedPages == 0) BuildRoad();
}

} // namespace Zeichna
