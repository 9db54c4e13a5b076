#include "program/manoeuvres/ui/ManoeuvreWindows.h"

#include "program/manoeuvres/ui/SequenzDlg.h"

PhaseDialogOpeners& ThePhaseDialogOpeners()
{
    static PhaseDialogOpeners openers;
    return openers;
}

void InstallManoeuvreWindows(wxWindow* frame)
{
    (void)frame;
    InstallSequenceEditorLinks();
}

void RemoveManoeuvreWindows()
{
    RemoveSequenceEditorLinks();
    ThePhaseDialogOpeners() = PhaseDialogOpeners{};
}
