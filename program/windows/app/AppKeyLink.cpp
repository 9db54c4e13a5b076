/*
 * Passes two plan-view keys on, each only when its target exists. The one static link enters the
 * slot only if it is empty and leaves it only if still there, so another link stays undisturbed.
 */
#include "program/windows/app/AppKeyLink.h"

#include "program/model/coupling/FEData.h"
#include "program/windows/planview/ModelCommandHooks.h"

namespace {

AppKeyLink g_keyLink;

} // namespace

void AppKeyLink::OpenTableDialog(CColvexView& view)
{
    (void)view;
    if (const auto& open = TheModelCommandHooks().openTableWindow) open(0);
}

void AppKeyLink::RunFiniteElementsToEnd()
{
    if (g_pFEData) g_pFEData->RunToEnd();
}

void InstallAppKeyLink()
{
    if (!PlanViewLinkSlot<PlanViewKeyLink>::Installed()) PlanViewLinkSlot<PlanViewKeyLink>::Set(&g_keyLink);
}

void RemoveAppKeyLink()
{
    if (PlanViewLinkSlot<PlanViewKeyLink>::Installed() == &g_keyLink) PlanViewLinkSlot<PlanViewKeyLink>::Set(nullptr);
}
