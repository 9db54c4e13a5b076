// The plan view's commands that open the vehicle dialogs, show and hide the
// tool windows and open the options sheet.
#include "program/windows/planview/ColvexView.h"

#include "program/app/No3DDevice.h"
#include "program/app/ToolWindows.h"
#include "program/core/RefreshParams.h"
#include "program/windows/planview/DialogCommandHooks.h"
#include "program/windows/planview/SceneLinks.h"
#include "program/windows/planview/ViewWindowLinks.h"
#include "program/project/UndoRedo.h"
#include "program/model/vehicle/Car.h"

#include <utility>

namespace {

// The refresh page's save option that also asks for the side view and the
// 3D window to be drawn again.
constexpr int16_t kRedrawToolWindowsBit = 0x8;

bool HasCars()
{
    return g_nCars > 0;
}

// With no cars the loop never runs and the answer is true, so the row for 7142 asks HasCars as
// well.
bool AllCarsInStartPosition()
{
    for (int i = 0; i < g_nCars; ++i)
        if (!g_Cars[i].CarInStartPos()) return false;
    return true;
}

bool CarDrawingEdited()
{
    return SceneLink::Get().EditedCarDrawing() != nullptr;
}

using Opener = std::function<void(PlanViewWindow*)> DialogCommandHooks::*;

// The hook is named by a member pointer and looked up only when the command runs, so hooks may be
// set after the rows were built. An unset hook makes this call do nothing.
void Open(CColvexView& view, Opener opener)
{
    if (const auto& open = TheDialogCommandHooks().*opener) open(view.Window());
}

// Shows a hidden window and hides a shown one; an absent window stays absent.
void ToggleToolWindow(ToolSlot slot)
{
    ToolWindow* window = ToolWindows().Get(slot);
    // The program runs without its 3D window when it has no 3D device.
    if (!window && slot == ToolSlot::View3DWnd) TellNoSceneDevice();
    // A window object can exist without being open, so both are tested. Nothing here creates or
    // opens a window; the toggle only changes whether an open one is visible.
    if (!window || !window->IsOpen()) return;
    if (window->IsVisible()) {
        window->Show(kShowHide);
        return;
    }
    if (slot == ToolSlot::ValuesWnd) {
        // The values take the view's font, and their text is built once more
        // before they show.
        window->SetTextFont(g_ViewTextFont, true);
        window->Update();
    }
    window->Show(kShow);
}

bool ToolWindowShown(ToolSlot slot)
{
    return ToolWindows().IsShown(slot);
}

// The plan is repainted whatever the sheet returned, and an unset hook counts as a sheet that
// returned false. Only the Refresh page, and only when the sheet returned true, goes on to the
// tool windows.
void RunOptionsSheet(CColvexView& view, OptionsPage page, bool overMainWindow)
{
    const auto& sheet = TheDialogCommandHooks().optionsSheet;
    const bool ok = sheet && sheet(page, overMainWindow);
    view.Invalidate(false);
    if (!ok || page != OptionsPage::Refresh) return;
    // The option is read after the sheet has run, so a change made there already counts. A value
    // of 0xA contains bit 0x8 and redraws the windows, 0x6 does not.
    if (!g_pRefreshParams || !(g_pRefreshParams->m_nWhen2Save & kRedrawToolWindowsBit)) return;
    // Either window may be absent, so each is looked up and tested by itself.
    if (ToolWindow* side = ToolWindows().Get(ToolSlot::SideViewWnd)) side->Update();
    if (ToolWindow* view3d = ToolWindows().Get(ToolSlot::View3DWnd)) view3d->Update();
}

// Builds a row for a single command: first and last are the same id, and the wrappers drop the
// arguments that the short callbacks do not take. The callbacks are moved into the row, which
// therefore owns them.
ViewCommandRow Row(int32_t id, std::function<void(CColvexView&)> run, std::function<void(ViewCmdUI&)> update)
{
    ViewCommandRow row;
    row.first = row.last = id;
    row.run = [run = std::move(run)](CColvexView& view, int32_t) { run(view); };
    row.update = [update = std::move(update)](CColvexView&, int32_t, ViewCmdUI& ui) { update(ui); };
    return row;
}

void Always(ViewCmdUI& ui)
{
    ui.enabled = true;
}

// The slot is captured by value because the row outlives this call. One slot serves both
// callbacks, so the tick shows the same window that the command toggles.
ViewCommandRow ToolWindowRow(int32_t id, ToolSlot slot, bool ticked = true)
{
    return Row(
        id, [slot](CColvexView&) { ToggleToolWindow(slot); },
        [slot, ticked](ViewCmdUI& ui) {
            ui.enabled = true;
            // With ticked false the check state is left as the caller passed it in; the row for
            // 386 is built that way.
            if (ticked) ui.checked = ToolWindowShown(slot);
        });
}

// An undoAction of 0 stands for no undo step, as on the Refresh and Colours pages. Without an
// update of its own the row is always enabled.
ViewCommandRow OptionsRow(int32_t id, OptionsPage page, bool overMainWindow, int32_t undoAction,
                          std::function<void(ViewCmdUI&)> update = Always)
{
    return Row(
        id,
        [=](CColvexView& view) {
            // The step is saved before the sheet opens, and so before the sheet can change
            // anything.
            if (undoAction) g_UndoRedo.SaveUndoStep(0, undoAction);
            RunOptionsSheet(view, page, overMainWindow);
        },
        std::move(update));
}

} // namespace

// The one set of hooks that all rows share, made on the first call. The reference is writable, so
// callers fill the hooks in through it.
DialogCommandHooks& TheDialogCommandHooks()
{
    static DialogCommandHooks hooks;
    return hooks;
}

ViewCommandRows DialogCommandRows()
{
    return {
        Row(
            383,
            [](CColvexView& view) {
                g_UndoRedo.SaveUndoStep(0, 46);
                Open(view, &DialogCommandHooks::carShapeDialog);
            },
            [](ViewCmdUI& ui) {
                ui.enabled = HasCars() && !GetViewWindow(ViewWindowKind::PrintComment).Exists();
                // This reads the enabled state set just above, so the order of the two lines
                // matters: a disabled item is not ticked here even while its dialog exists.
                ui.checked = ui.enabled && ToolWindows().Has(ToolSlot::CarShapeDlg);
            }),
        Row(
            150,
            [](CColvexView& view) {
                g_UndoRedo.SaveUndoStep(1, 37);
                Open(view, &DialogCommandHooks::baseValuesDialog);
            },
            [](ViewCmdUI& ui) {
                ui.enabled = HasCars();
                ui.checked = ToolWindows().Has(ToolSlot::BaseValuesDlg);
            }),
        Row(
            347,
            [](CColvexView& view) {
                g_UndoRedo.SaveUndoStep(1, 38);
                Open(view, &DialogCommandHooks::sequenceEditor);
            },
            [](ViewCmdUI& ui) {
                ui.enabled = HasCars();
                ui.checked = ToolWindows().Has(ToolSlot::SequenceEditor);
            }),
        Row(
            339,
            [](CColvexView& view) {
                g_UndoRedo.SaveUndoStep(0, 31);
                Open(view, &DialogCommandHooks::traceSelection);
            },
            Always),
        Row(
            7142,
            [](CColvexView& view) {
                Open(view, &DialogCommandHooks::vehicleAdmin);
                // The repaint is requested after the hook returns, so it follows whatever the
                // dialog did before returning.
                view.Invalidate(false);
            },
            [](ViewCmdUI& ui) { ui.enabled = HasCars() && AllCarsInStartPosition(); }),
        Row(
            32847,
            [](CColvexView& view) {
                g_UndoRedo.SaveUndoStep(1, 21);
                Open(view, &DialogCommandHooks::tyreModels);
                view.Invalidate(false);
            },
            [](ViewCmdUI& ui) { ui.enabled = HasCars(); }),

        ToolWindowRow(342, ToolSlot::ValuesWnd),
        ToolWindowRow(530, ToolSlot::View3DWnd),
        ToolWindowRow(7032, ToolSlot::SideViewWnd),
        ToolWindowRow(8111, ToolSlot::AxleLoadWnd),
        ToolWindowRow(7130, ToolSlot::FiniteElementWnd),
        ToolWindowRow(386, ToolSlot::RecorderWnd, false),

        OptionsRow(118, OptionsPage::Simulation, true, 32),
        OptionsRow(312, OptionsPage::Refresh, false, 0, [](ViewCmdUI& ui) { ui.enabled = !CarDrawingEdited(); }),
        OptionsRow(325, OptionsPage::Colours, false, 0),
        OptionsRow(121, OptionsPage::Remembered, true, 44),
    };
}
