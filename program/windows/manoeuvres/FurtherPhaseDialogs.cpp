/*
 * Links the sequence editor to the friction and wheel-geometry dialogs by filling three entries of
 * the opener table, and installs the driver-model dialog's hook.
 */
#include "program/windows/manoeuvres/FurtherPhaseDialogs.h"

#include "program/model/manoeuvres/DriverModelEdit.h"
#include "program/windows/manoeuvres/DriverModDlg.h"
#include "program/windows/manoeuvres/FrictionDlgs.h"
#include "program/windows/manoeuvres/GeomChangeDlg.h"
#include "program/windows/manoeuvres/ManoeuvreWindows.h"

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
    // The three openers stay filled here; RemoveManoeuvreWindows calls this function and then
    // replaces the whole opener table with an empty one.
    SetDriverModelDialog(nullptr);
}
