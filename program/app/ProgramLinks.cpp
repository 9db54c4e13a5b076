#include "program/app/ProgramLinks.h"

#include "program/diagrams/DiaWindowList.h"
#include "program/scene/RenderQueue.h"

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

void ApplicationResetLinks::InvalidateDiagramWindows()
{
    g_DiaWindows.InvalidateAll(1);
}

ApplicationResetLinks& ProgramLinks()
{
    static ApplicationResetLinks links;
    return links;
}
