/*
 * Joins the crossing's page and the general page in one sheet and applies their values to the
 * drawing. LoadProps fills both pages, and ApplyRoad collects from both into a new CrossProps.
 */
#include "zeichna/survey/ui/CrossSheet.h"

#include "platform/util/RefBase.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/survey/RoadBuild.h"
#include "zeichna/survey/CrossProps.h"
#include "zeichna/survey/ui/RoadPages.h"
#include "zeichna/survey/ui/CrossPage.h"

namespace Zeichna {

CCrossSheet::CCrossSheet(CDxfDraw& draw, uint16_t group, const std::wstring& title, wxWindow* parent, int firstPage)
    : CRoadSheet(draw, group, title, parent, firstPage), m_pCrossPage(new CCrossPage(GetBookCtrl())),
      m_pGenPage(new CRoadGenPage(GetBookCtrl()))
{
    AddPage(m_pCrossPage);
    AddPage(m_pGenPage);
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

void CCrossSheet::ApplyRoad()
{
    // The drawing holds the properties under the new group; the sheet's
    // reference goes when it is done.
    util::ref_ptr<CrossProps> props(new CrossProps);
    StoreProps(*props);
    // The returned group is kept, so that the next apply starts from it. The namespace is needed
    // because the plain name would find this method instead of the function.
    m_nGroup = Zeichna::ApplyRoad(m_draw, m_nGroup, *props, m_location, m_fAngle);
}

} // namespace Zeichna
