#include "zeichna/survey/ui/CrossSheet.h"

#include "platform/util/RefBase.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/survey/RoadBuild.h"
#include "zeichna/survey/CrossProps.h"
#include "zeichna/survey/ui/RoadPages.h"
#include "zeichna/survey/ui/CrossPage.h"

#include <wx/window.h>

namespace Zeichna {

namespace {
// The colour button's notice of a chosen colour.
constexpr int kColorChosen = 10028;
} // namespace

CCrossSheet::CCrossSheet(CDxfDraw& draw, uint16_t group, const std::wstring& title, wxWindow* parent,
                         int firstPage)
    : ui::PropertySheet(wxString(title), parent, firstPage), m_pCrossPage(new CCrossPage(GetBookCtrl())),
      m_pGenPage(new CRoadGenPage(GetBookCtrl())), m_draw(draw), m_nGroup(group)
{
    AddPage(m_pCrossPage);
    AddPage(m_pGenPage);
    if (m_nGroup != 0) m_draw.GetLocation(m_nGroup, m_location, m_fAngle);
    Fit();
}

void CCrossSheet::LoadProps(const CrossProps& props)
{
    m_pCrossPage->LoadProps(props);
    m_pGenPage->LoadProps(props);
    m_bApplied = true;
}

void CCrossSheet::StoreProps(CrossProps& props) const
{
    m_pCrossPage->StoreProps(props);
    m_pGenPage->StoreProps(props);
}

void CCrossSheet::BuildCrossing()
{
    ApplyCrossing();
    m_bApplied = true;
}

void CCrossSheet::ApplyCrossing()
{
    // The drawing holds the properties under the new group; the sheet's
    // reference goes when it is done.
    util::ref_ptr<CrossProps> props(new CrossProps);
    StoreProps(*props);
    m_nGroup = Zeichna::ApplyRoad(m_draw, m_nGroup, *props, m_location, m_fAngle);
}

int CCrossSheet::DoModal()
{
    const int result = ui::PropertySheet::DoModal();
    // The general page has written its colours by now, so the new crossing
    // shows them.
    if (result == ui::IDOK && !m_bApplied) BuildCrossing();
    return result;
}

bool CCrossSheet::OnCommand(int code, int id, wxWindow* control)
{
    // A colour button tells the sheet; the page it sits on keeps the colour.
    if (code == kColorChosen && control)
        for (int i = 0; i < GetPageCount(); ++i)
            if (control->GetParent() == GetPage(i)) return GetPage(i)->OnCommand(code, id, control);
    return ui::PropertySheet::OnCommand(code, id, control);
}

void CCrossSheet::OnPageModified(int index, bool changed)
{
    if (index < 0 || index >= 32) return;
    const uint32_t bit = 1u << index;
    if (changed) {
        m_nModifiedPages |= bit;
        return;
    }
    if (m_nModifiedPages == 0) return;
    m_nModifiedPages &= ~bit;
    if (m_nModifiedPages == 0) BuildCrossing();
}

} // namespace Zeichna
