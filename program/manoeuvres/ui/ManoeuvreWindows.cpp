#include "program/manoeuvres/ui/ManoeuvreWindows.h"

#include "program/manoeuvres/ui/FurtherPhaseDialogs.h"

PhaseDialogOpeners& ThePhaseDialogOpeners()
{
    static PhaseDialogOpeners openers;
    return openers;
}

void InstallManoeuvreWindows(wxWindow* frame)
{
    InstallFurtherPhaseDialogs(frame);
}

void RemoveManoeuvreWindows()
{
    RemoveFurtherPhaseDialogs();
    ThePhaseDialogOpeners() = PhaseDialogOpeners{};
}
