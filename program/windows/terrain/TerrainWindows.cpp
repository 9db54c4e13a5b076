/*
 * Connects the plan view and the application to the friction polygon dialog and the road sheet,
 * using one frame as parent for both.
 */
#include "program/windows/terrain/TerrainWindows.h"

#include "program/app/ColvexApp.h"
#include "program/windows/planview/PlanViewLinks.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/windows/terrain/ReibPolyDlg.h"
#include "program/windows/terrain/RoadSheet.h"

namespace {

class PolygonDialogs : public PlanViewTerrainLink {
public:
    // The leading :: selects the free function; the plain name would find this method.
    void EditFrictionPolygon(SlopePolygon* polygon) override { ::EditFrictionPolygon(polygon, m_pFrame); }
    wxWindow* m_pFrame = nullptr;
};

PolygonDialogs s_polygonDialogs;

} // namespace

void InstallTerrainWindows(wxWindow* frame)
{
    s_polygonDialogs.m_pFrame = frame;
    // The frame is held by plain pointer here and in the lambda, so RemoveTerrainWindows must run
    // before the frame goes.
    PlanViewLinkSlot<PlanViewTerrainLink>::Set(&s_polygonDialogs);
    // The new-road and edit-road commands run the road sheet.
    CColvexApp::SetRoadSheet(
        [frame](CRoadParams& road, SlopePolygonList& polygons) { RunRoadSheet(road, polygons, frame); });
}

void RemoveTerrainWindows()
{
    // Clears the slot only while it still holds this object.
    if (PlanViewLinkSlot<PlanViewTerrainLink>::Installed() == &s_polygonDialogs)
        PlanViewLinkSlot<PlanViewTerrainLink>::Set(nullptr);
    s_polygonDialogs.m_pFrame = nullptr;
    CColvexApp::SetRoadSheet(nullptr);
}
