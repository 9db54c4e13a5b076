#include "program/app/ProgramLinks.h"

#include "program/scene/RenderQueue.h"

void ApplicationResetLinks::ClearRenderQueue()
{
    if (g_pRenderQueue) g_pRenderQueue->Clear(0);
}

ApplicationResetLinks& ProgramLinks()
{
    static ApplicationResetLinks links;
    return links;
}
