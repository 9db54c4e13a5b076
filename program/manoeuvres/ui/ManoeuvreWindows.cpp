#include "program/manoeuvres/ui/ManoeuvreWindows.h"

PhaseDialogOpeners& ThePhaseDialogOpeners()
{
    static PhaseDialogOpeners openers;
    return openers;
}

void InstallManoeuvreWindows(wxWindow* frame)
{
    (void)frame;
}

void RemoveManoeuvreWindows()
{
    ThePhaseDialogOpeners() = PhaseDialogOpeners{};
}
