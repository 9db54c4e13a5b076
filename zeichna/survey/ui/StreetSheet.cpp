/*
 * Joins the three pages into one sheet and passes a street's properties to and from them.
 * LoadProps fills the pages of an opened road; ApplyRoad gathers all pages into a fresh
 * StreetProps and has the road built from it.
 */
#include "zeichna/survey/ui/StreetSheet.h"

#include "platform/util/RefBase.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/survey/RoadBuild.h"
#include "zeichna/survey/StreetProps.h"
#include "zeichna/survey/ui/RoadPages.h"

namespace Zeichna {

CStreetSheet::CStreetSheet(CDxfDraw& draw, uint16_t group, const std::wstring& title, wxWindow* parent, int firstPage)
    : CRoadSheet(draw, group, title, parent, firstPage), m_pStreetPage(new CStreetPage(GetBookCtrl())),
      m_pMarkPage(new CRoadMarkPage(GetBookCtrl())), m_pGenPage(new CRoadGenPage(GetBookCtrl()))
{
    AddPage(m_pStreetPage);
    AddPage(m_pMarkPage);
    AddPage(m_pGenPage);
    Fit();
}

void CStreetSheet::LoadProps(const StreetProps& props)
{
    m_pStreetPage->LoadProps(props);
    m_pMarkPage->LoadProps(props);
    m_pGenPage->LoadProps(props);
    m_bApplied = true;
}

void CStreetSheet::StoreProps(StreetProps& props) const
{
    m_pStreetPage->StoreProps(props);
    m_pMarkPage->StoreProps(props);
    m_pGenPage->StoreProps(props);
}

void CStreetSheet::ApplyRoad()
{
    // The drawing holds the properties under the new group; the sheet's
    // reference goes when it is done.
    util::ref_ptr<StreetProps> props(new StreetProps);
    StoreProps(*props);
    // The returned group replaces the old one, so the next apply acts on the road just built. The
    // qualified name avoids the member function.
    m_nGroup = Zeichna::ApplyRoad(m_draw, m_nGroup, *props, m_location, m_fAngle);
}

} // namespace Zeichna
