#include "program/collision/ui/ImpactWindows.h"

void InstallImpactWindows(wxWindow* frame)
{
    (void)frame;
}

void RemoveImpactWindows() {}
