#include "program/manoeuvres/ui/ManoeuvreWindows.h"

#include "program/manoeuvres/ui/BrakeForcesDlg.h"
#include "program/manoeuvres/ui/SequenzDlg.h"

PhaseDialogOpeners& ThePhaseDialogOpeners()
{
    static PhaseDialogOpeners openers;
    return openers;
}

void InstallManoeuvreWindows(wxWindow* frame)
{
    InstallBrakeForcesDialogs(frame);
    InstallSequenceEditorLinks();
}

void RemoveManoeuvreWindows()
{
    RemoveSequenceEditorLinks();
    ThePhaseDialogOpeners() = PhaseDialogOpeners{};
}
