/*
 * Connects the command for a forward impact to the window that serves it, for as long as a frame
 * is installed.
 */
#include "program/collision/ui/ImpactWindows.h"

#include "program/collision/ui/RurovForwardsWnd.h"
#include "program/planview/SimCommands.h"

namespace {

wxWindow* g_frame = nullptr;

} // namespace

void InstallImpactWindows(wxWindow* frame)
{
    g_frame = frame;
    TheSimCommandDialogs().createForwardImpact = [](CColvexView&) { CreateRurovForwardsWnd(g_frame); };
}

void RemoveImpactWindows()
{
    // The hook goes first, so closing the window cannot lead to a new one through it.
    TheSimCommandDialogs().createForwardImpact = nullptr;
    if (RurovForwardsWnd* forward = GetRurovForwardsWnd()) forward->Close();
    g_frame = nullptr;
}
