#include "program/manoeuvres/ui/ManoeuvreWindows.h"

#include "program/manoeuvres/ui/BrakeForcesDlg.h"

PhaseDialogOpeners& ThePhaseDialogOpeners()
{
    static PhaseDialogOpeners openers;
    return openers;
}

void InstallManoeuvreWindows(wxWindow* frame)
{
    (void)frame;
    InstallBrakeForcesDialogs(frame);
}

void RemoveManoeuvreWindows()
{
    ThePhaseDialogOpeners() = PhaseDialogOpeners{};
}
