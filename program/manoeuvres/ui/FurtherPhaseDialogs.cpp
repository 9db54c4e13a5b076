/*
 * Connects the further phase dialogs to the shared openers, which the phase editor side calls
 * without knowing the dialogs. The frame is captured as a plain pointer, so it must outlive the
 * openers. Removal here detaches only the driver model dialog; RemoveManoeuvreWindows resets the
 * openers.
 */
#include "program/manoeuvres/ui/FurtherPhaseDialogs.h"

#include "program/manoeuvres/DriverModelEdit.h"
#include "program/manoeuvres/ui/DriverModDlg.h"
#include "program/manoeuvres/ui/FrictionDlgs.h"
#include "program/manoeuvres/ui/GeomChangeDlg.h"
#include "program/manoeuvres/ui/ManoeuvreWindows.h"

void InstallFurtherPhaseDialogs(wxWindow* frame)
{
    PhaseDialogOpeners& openers = ThePhaseDialogOpeners();
    openers.wheelFriction = [frame](wxWindow* editor, int car, CNewSeq50* phase) {
        ShowFrictionDlg(frame, editor, car, phase);
    };
    openers.wetFriction = [frame](wxWindow* editor, int car, CNewSeq50* phase) {
        ShowWetFrictionDlg(frame, editor, car, phase);
    };
    openers.geometryChange = [frame](wxWindow* editor, int car, CNewSeq50* phase) {
        ShowGeomChangeDlg(frame, editor, car, phase);
    };
    InstallDriverModelDialog(frame);
}

void RemoveFurtherPhaseDialogs()
{
    SetDriverModelDialog(nullptr);
}
