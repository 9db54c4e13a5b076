/*
 * Lets the plan view open the friction polygon editor through a link slot that points at one
 * static object. Installing stores the parent frame before the object is published; removing
 * empties the slot only while it still holds that object.
 */
#include "program/terrain/ui/TerrainWindows.h"

#include "program/planview/PlanViewLinks.h"
#include "program/terrain/ui/ReibPolyDlg.h"

namespace {

class PolygonDialogs : public PlanViewTerrainLink {
public:
    void EditFrictionPolygon(SlopePolygon* polygon) override { ::EditFrictionPolygon(polygon, m_pFrame); }
    wxWindow* m_pFrame = nullptr;
};

PolygonDialogs s_polygonDialogs;

} // namespace

void InstallTerrainWindows(wxWindow* frame)
{
    s_polygonDialogs.m_pFrame = frame;
    PlanViewLinkSlot<PlanViewTerrainLink>::Set(&s_polygonDialogs);
}

void RemoveTerrainWindows()
{
    if (PlanViewLinkSlot<PlanViewTerrainLink>::Installed() == &s_polygonDialogs)
        PlanViewLinkSlot<PlanViewTerrainLink>::Set(nullptr);
    s_polygonDialogs.m_pFrame = nullptr;
}
