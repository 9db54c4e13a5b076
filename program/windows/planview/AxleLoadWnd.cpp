/*
 * Draws a side view and then the axle load arrows over it; the arrows reuse the draw context of
 * the side view, so that order matters.
 */
#include "program/windows/planview/AxleLoadWnd.h"

#include "program/model/vehicledata/AxleLoadArrows.h"

CAxleLoadWnd* g_pAxleLoadWnd = nullptr;

CAxleLoadWnd::CAxleLoadWnd() : CSideViewWnd(1)
{
    g_pAxleLoadWnd = this;
}

CAxleLoadWnd::~CAxleLoadWnd()
{
    // Another window may have registered itself since, and its pointer must survive.
    if (g_pAxleLoadWnd == this) g_pAxleLoadWnd = nullptr;
}

void CAxleLoadWnd::Render(CDC* dc, const RECT& area, const Zeichna::fRect& world)
{
    if (!dc) return;
    DrawSideView(dc, area, world);
    DrawArrows(dc);
}

void CAxleLoadWnd::DrawArrows(CDC* dc)
{
    if (!dc) return;
    DrawAxleLoadArrows(dc, GetDrawContext());
}
