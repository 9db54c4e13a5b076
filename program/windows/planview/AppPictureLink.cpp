/*
 * Converts a click from device to world coordinates with the plan view's transform and lets the
 * background picture list do the selecting.
 */
#include "program/windows/planview/AppPictureLink.h"

#include "program/core/RasterImages.h"
#include "program/windows/planview/ColvexView.h"

bool AppPictureLink::SelectAt(POINT pt, bool toggle, bool pickAdd)
{
    CColvexView* view = ThePlanView();
    if (!view || !g_pRasterImages) return false;
    Tensa::Vector2f world;
    view->GdiContext().GetWVT().DevToLog(pt, world);
    return g_pRasterImages->SelectAt(world, toggle, pickAdd);
}
