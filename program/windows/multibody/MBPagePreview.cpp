/*
 * Forwards a page's view extents, drawing and picking to its working copy, limited to the filtered
 * subsystem, with fixed fallback results while the page has no system.
 */
#include "program/windows/multibody/MBPage.h"

#include "program/model/multibody/MBSystem.h"

void CMBPageBase::ViewExtents(int body, float extents[4], Tensa::Vector3d* corners, Tensa::Vector3d* point) const
{
    Tensa::Vector3d unused[8];
    // Without a system only the extents are set, to a unit square; corners and point stay as the
    // caller left them.
    if (!m_pSystem) {
        extents[0] = 0;
        extents[1] = 1;
        extents[2] = 1;
        extents[3] = 0;
        return;
    }
    m_pSystem->GetViewExtents(m_nFilter, body, ViewRotation(), extents, corners ? corners : unused, point);
}

void CMBPageBase::DrawShownBodies(Zeichna::DrawContext& dc) const
{
    if (m_pSystem) m_pSystem->Draw(m_nFilter, dc, 0.0, true);
}

int CMBPageBase::PickBodyAt(Zeichna::DrawContext& dc, int start) const
{
    return m_pSystem ? m_pSystem->PickBody(dc, m_nFilter, start) : -1;
}
