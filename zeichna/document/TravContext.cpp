/*
 * Fills a traversal's context for drawing or for picking; members a constructor doesn't name keep
 * the defaults from the class.
 */
#include "zeichna/document/TravContext.h"

namespace Zeichna {

TravContext::TravContext(CDxfDraw* draw, uint32_t flags, const uint32_t* overrideColor, util::PodVector<Grip>* grips)
    : m_pDraw(draw), m_nFlags(flags), m_pGrips(grips)
{
    if (overrideColor) {
        m_crColor = m_crFillColor = *overrideColor;
        m_bColorSet = m_bFillColorSet = true;
    }
}

// The best distance starts huge so that the first candidate can lower it.
TravContext::TravContext(CDxfDraw* draw, util::PodVector<char>* picks, const Tensa::Vector2f* pickPoint,
                         int32_t pickMode)
    : m_pDraw(draw), m_nPickMode(pickMode), m_pPicks(picks), m_pPickPoint(pickPoint), m_fBestDist(1e29f)
{}

} // namespace Zeichna
