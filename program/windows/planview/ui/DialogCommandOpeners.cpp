/*
 * Connects the plan view's dialog commands to the real windows by filling the shared table of
 * hooks with lambdas. Each vehicle hook receives the view it was called from and opens its dialog
 * over that view's window, or over the frame if there is none. The lambdas hold the frame as a
 * bare pointer, so the hooks have to be removed before the frame is destroyed.
 */
#include "program/windows/planview/ui/DialogCommandOpeners.h"

#include "program/windows/frame/ui/OptionsSheet.h"
#include "program/windows/frame/ui/SpurAuswahl.h"
#include "program/windows/manoeuvres/SequenzDlg.h"
#include "program/windows/planview/DialogCommandHooks.h"
#include "program/windows/planview/PlanViewWindow.h"
#include "program/windows/vehicledata/BaseValuesDlg.h"
#include "program/windows/view3d/ui/CarDxfDlg.h"
#include "program/windows/vehicledata/TyremodelSheet.h"
#include "program/windows/vehicledata/VehicleAdminDlg.h"

#include <wx/window.h>

namespace {

// The view's window, else the frame.
wxWindow* Over(PlanViewWindow* view, wxWindow* frame)
{
    // The cast gives null both for a null view and for a view that is not a wx window; the frame
    // steps in for either.
    auto* window = dynamic_cast<wxWindow*>(view);
    return window ? window : frame;
}

} // namespace

void InstallDialogCommandOpeners(wxWindow* frame)
{
    DialogCommandHooks& hooks = TheDialogCommandHooks();
    hooks.carShapeDialog = [frame](PlanViewWindow* view) { ToggleCarDxfDlg(Over(view, frame)); };
    hooks.baseValuesDialog = [frame](PlanViewWindow* view) { ToggleBaseValuesDlg(Over(view, frame)); };
    hooks.sequenceEditor = [frame](PlanViewWindow* view) { ToggleSequenzDlg(Over(view, frame)); };
    hooks.traceSelection = [frame](PlanViewWindow* view) { RunSpurAuswahl(Over(view, frame)); };
    hooks.vehicleAdmin = [frame](PlanViewWindow* view) { RunVehicleAdminDlg(Over(view, frame)); };
    hooks.tyreModels = [frame](PlanViewWindow* view) { RunTyremodelSheet(Over(view, frame)); };
    // This hook gets no view: its parent is the frame or none at all. It reports true only when
    // the sheet was closed with OK.
    hooks.optionsSheet = [frame](OptionsPage page, bool overMainWindow) {
        return RunOptionsSheet(overMainWindow ? frame : nullptr, static_cast<int>(page)) == ui::IDOK;
    };
}

void RemoveDialogCommandOpeners()
{
    DialogCommandHooks& hooks = TheDialogCommandHooks();
    hooks.carShapeDialog = hooks.baseValuesDialog = hooks.sequenceEditor = hooks.traceSelection = nullptr;
    hooks.vehicleAdmin = hooks.tyreModels = nullptr;
    hooks.optionsSheet = nullptr;
}
