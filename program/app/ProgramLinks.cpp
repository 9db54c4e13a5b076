/*
 * Carries the calls of a state reset to the subsystems concerned. InitProgramState reaches these
 * overrides through the ProgramResetLinks interface. Parts owned by windows are std::function
 * members, tested first because calling an empty one throws; the others act on globals directly.
 */
#include "program/app/ProgramLinks.h"

#include "program/project/diagrams/DiaWindowList.h"
#include "program/core/RasterImages.h"
#include "program/core/SceneDrawing.h"
#include "program/model/coupling/FEDataLinks.h"
#include "program/project/diagrams/RecorderWnd.h"
#include "program/scene/RenderQueue.h"
#include "program/model/vehicle/Car.h"
#include "zeichna/document/DxfDraw.h"

void ApplicationResetLinks::ClearRenderQueue()
{
    if (g_pRenderQueue) g_pRenderQueue->Clear(0);
}

void ApplicationResetLinks::ResetSideView(double lengthFactor)
{
    if (sideViewReset) sideViewReset(lengthFactor);
}

void ApplicationResetLinks::ResetView3D()
{
    if (view3DReset) view3DReset();
}

void ApplicationResetLinks::ResetCamera3D()
{
    if (camera3DReset) camera3DReset();
}

void ApplicationResetLinks::ClearFEModel()
{
    TheFEDataLink().ClearFEModel();
}

void ApplicationResetLinks::InvalidateDiagramWindows()
{
    g_DiaWindows.InvalidateAll(1);
}

void ApplicationResetLinks::ReleaseDeviceTextures3D()
{
    if (view3DTextures) view3DTextures();
    if (g_pRasterImages)
        for (int64_t i = 0; i < g_pRasterImages->GetCount(); ++i) g_pRasterImages->GetAt(i)->FreeDXTexture();
    g_DxfDraw.FreeDXTextures();
    // Runs over the whole slot array, not just the vehicles in use.
    for (CCar& car : g_Cars) car.m_DxfTime.FreeDXTextures();
}

// The vehicle number is ignored: each call resets whatever window RecorderWindow returns, or does
// nothing when there is none.
void ApplicationResetLinks::ResetRecorderWindow(int)
{
    if (CUDSWndCore* window = RecorderWindow()) window->Reset();
}

ApplicationResetLinks& ProgramLinks()
{
    static ApplicationResetLinks links;
    return links;
}
