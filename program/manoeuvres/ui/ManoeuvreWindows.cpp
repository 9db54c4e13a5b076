/*
 * Installs and removes the manoeuvre dialogs as one set, around a single shared table of openers.
 */
#include "program/manoeuvres/ui/ManoeuvreWindows.h"

#include "program/manoeuvres/ui/BrakeForcesDlg.h"
#include "program/manoeuvres/ui/SequenzDlg.h"
#include "program/manoeuvres/ui/FurtherPhaseDialogs.h"

PhaseDialogOpeners& ThePhaseDialogOpeners()
{
    static PhaseDialogOpeners openers;
    return openers;
}

void InstallManoeuvreWindows(wxWindow* frame)
{
    InstallBrakeForcesDialogs(frame);
    InstallSequenceEditorLinks();
    InstallFurtherPhaseDialogs(frame);
}

void RemoveManoeuvreWindows()
{
    RemoveSequenceEditorLinks();
    RemoveFurtherPhaseDialogs();
    // Assigning a fresh table drops the openers that still hold the old frame pointer.
    ThePhaseDialogOpeners() = PhaseDialogOpeners{};
}
