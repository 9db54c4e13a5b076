/*
 * Puts one shared link object into the plan view's key-link slot and opens the table window
 * through the command hook, doing nothing while that hook is empty.
 */
#include "program/app/ui/AppKeyLink.h"

#include "program/planview/ModelCommandHooks.h"

namespace {

AppKeyLink g_keyLink;

} // namespace

void AppKeyLink::OpenTableDialog(CColvexView& view)
{
    (void)view;
    if (const auto& open = TheModelCommandHooks().openTableWindow) open(0);
}

void InstallAppKeyLink()
{
    if (!PlanViewLinkSlot<PlanViewKeyLink>::Installed()) PlanViewLinkSlot<PlanViewKeyLink>::Set(&g_keyLink);
}

void RemoveAppKeyLink()
{
    // Clears the slot only while it still holds this link, so another one stays.
    if (PlanViewLinkSlot<PlanViewKeyLink>::Installed() == &g_keyLink) PlanViewLinkSlot<PlanViewKeyLink>::Set(nullptr);
}
