/*
 * Joins the manoeuvre dialogs to the sequence editor through one shared table of openers that
 * installation fills and removal empties.
 */
#include "program/windows/manoeuvres/ManoeuvreWindows.h"

#include "program/windows/manoeuvres/BrakeForcesDlg.h"
#include "program/windows/manoeuvres/SequenzDlg.h"
#include "program/windows/manoeuvres/FurtherPhaseDialogs.h"

PhaseDialogOpeners& ThePhaseDialogOpeners()
{
    // Built on first use, so it exists whichever installer asks first.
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
    ThePhaseDialogOpeners() = PhaseDialogOpeners{};
}
