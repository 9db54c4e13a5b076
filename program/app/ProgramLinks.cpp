#include "program/app/ProgramLinks.h"

#include "program/diagrams/DiaWindowList.h"
#include "program/diagrams/RecorderWnd.h"
#include "program/scene/RenderQueue.h"

void ApplicationResetLinks::ClearRenderQueue()
{
    if (g_pRenderQueue) g_pRenderQueue->Clear(0);
}

void ApplicationResetLinks::ResetSideView(double lengthFactor)
{
    if (sideViewReset) sideViewReset(lengthFactor);
}

void ApplicationResetLinks::InvalidateDiagramWindows()
{
    g_DiaWindows.InvalidateAll(1);
}

void ApplicationResetLinks::ResetRecorderWindow(int)
{
    if (CUDSWndCore* window = RecorderWindow()) window->Reset();
}

ApplicationResetLinks& ProgramLinks()
{
    static ApplicationResetLinks links;
    return links;
}
