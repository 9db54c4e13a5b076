#pragma once
// The vehicle dialogs and the options sheet that the plan view's commands
// open. Each belongs to another part of the program, which installs its
// opener; without one nothing opens, and the command's own bookkeeping (undo
// step, repaint) still runs. Tests script them.
#include <functional>

class PlanViewWindow;

// The options sheet's pages that the commands ask for, by their place in
// the sheet; Remembered opens the page shown last.
enum class OptionsPage : int {
    Remembered = -1,
    Directories = 0,
    Colours = 1,
    Simulation = 2,
    Refresh = 3,
};

struct DialogCommandHooks {
    // Toggles: an open dialog goes, else a new one is made over the view.
    std::function<void(PlanViewWindow* view)> carShapeDialog;   // 383
    std::function<void(PlanViewWindow* view)> baseValuesDialog; // 150
    // An open editor is asked to close; a new one gives every vehicle
    // without a start phase one.
    std::function<void(PlanViewWindow* view)> sequenceEditor; // 347
    // Modal dialogs over the view.
    std::function<void(PlanViewWindow* view)> traceSelection; // 339
    std::function<void(PlanViewWindow* view)> vehicleAdmin;   // 7142
    std::function<void(PlanViewWindow* view)> tyreModels;     // 32847
    // The options sheet, modal, over the main window or over none, on the
    // page given, which it also opens on next time. True after OK, when the
    // settings have been saved; Cancel saves nothing.
    std::function<bool(OptionsPage page, bool overMainWindow)> optionsSheet;
};

DialogCommandHooks& TheDialogCommandHooks();
