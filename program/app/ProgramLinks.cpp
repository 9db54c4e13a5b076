#include "program/app/ProgramLinks.h"

#include "program/scene/RenderQueue.h"

void ApplicationResetLinks::ClearRenderQueue()
{
    if (g_pRenderQueue) g_pRenderQueue->Clear(0);
}

void ApplicationResetLinks::ResetSideView(double lengthFactor)
{
    if (sideViewReset) sideViewReset(lengthFactor);
}

ApplicationResetLinks& ProgramLinks()
{
    static ApplicationResetLinks links;
    return links;
}
