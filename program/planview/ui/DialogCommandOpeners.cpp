/*
 * Connects the plan view's dialog commands to the dialogs themselves by filling the shared hooks
 * with functions that open them. Each hook keeps the frame pointer by value, so the hooks must be
 * removed before the frame is destroyed.
 */
#include "program/planview/ui/DialogCommandOpeners.h"

#include "program/frame/ui/OptionsSheet.h"
#include "program/frame/ui/SpurAuswahl.h"
#include "program/manoeuvres/ui/SequenzDlg.h"
#include "program/planview/DialogCommandHooks.h"
#include "program/planview/PlanViewWindow.h"
#include "program/vehicledata/ui/BaseValuesDlg.h"
#include "program/view3d/ui/CarDxfDlg.h"
#include "program/vehicledata/ui/TyremodelSheet.h"
#include "program/vehicledata/ui/VehicleAdminDlg.h"

#include <wx/window.h>

namespace {

// The view's window, else the frame.
wxWindow* Over(PlanViewWindow* view, wxWindow* frame)
{
    // The view window's interface need not belong to a wxWidgets window. The cast gives null for
    // one that does not, and for a null view, and the frame then serves as parent.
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
    // The result is true only when the sheet was closed with OK; without overMainWindow it gets no
    // parent.
    hooks.optionsSheet = [frame](OptionsPage page, bool overMainWindow) {
        return RunOptionsSheet(overMainWindow ? frame : nullptr, static_cast<int>(page)) == ui::IDOK;
    };
}

void RemoveDialogCommandOpeners()
{
    DialogCommandHooks& hooks = TheDialogCommandHooks();
    // Emptied hooks hold no frame pointer any more; calling one without a check would throw
    // std::bad_function_call.
    hooks.carShapeDialog = hooks.baseValuesDialog = hooks.sequenceEditor = hooks.traceSelection = nullptr;
    hooks.vehicleAdmin = hooks.tyreModels = nullptr;
    hooks.optionsSheet = nullptr;
}
