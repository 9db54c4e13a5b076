// The plan view's commands that change how the scene looks and is edited:
// grid spacing, the default body style, the edit modes of follow paths and
// terrain polygons, editing the project drawing with the menu kept in step,
// the picture commands and the choice between GDI and Direct3D drawing.
#include "program/windows/planview/ColvexView.h"

#include "platform/fw/Profile.h"
#include "program/core/AppFrameLink.h"
#include "program/app/ColvexApp.h"
#include "program/app/No3DDevice.h"
#include "program/core/AppHelpers.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/core/RasterImages.h"
#include "program/core/RefreshParams.h"
#include "program/core/SceneDrawing.h"
#include "program/windows/planview/DisplayLinks.h"
#include "program/windows/planview/SceneLinks.h"
#include "program/project/UndoRedo.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDrawingUtils.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/tools/DrawHandler.h"

#include <algorithm>
#include <cmath>

namespace {

enum : int32_t {
    kCmdGridWider = 32772,
    kCmdGridNarrower = 32771,
    kCmdBodyStyleOne = 420,
    kCmdBodyStyleZero = 421,
    kCmdFollowPathMode = 333,
    kCmdFrictionPolyMode = 395,
    kCmdSlopePolyMode = 32850,
    kCmdEditProjectDrawing = 1458,
    kCmdZoomSelection = 7224,
    kCmdRotatePlus = 465,
    kCmdRotateMinus = 466,
    kCmdGray = 392,
    kCmdInvert = 393,
    kCmdDeletePictures = 462,
    kCmdContrastUp = 7101,
    kCmdContrastDown = 7102,
    kCmdBrighter = 7103,
    kCmdDarker = 7104,
    kCmdMoreTransparent = 7105,
    kCmdLessTransparent = 7106,
    kCmdMirror = 7107,
    kCmdToFront = 7099,
    kCmdToBack = 7100,
    kCmdDefaultSettings = 7149,
    // This id has no command in the table, only an update rule, so its row has an empty run
    // function.
    kItemWithoutCommand = 311,
};

constexpr uint32_t kShowDrawingBit = 0x10;
constexpr uint32_t kStrVehicleMenu = 5110;

bool CarDrawingEdited()
{
    return SceneLink::Get().EditedCarDrawing() != nullptr;
}

// The bit is ORed in, so the other display bits stay as they are: mode 0x3 with bit 0x10 gives
// 0x13. Without refresh parameters nothing happens.
void SetDisplayBitOn(uint32_t bit)
{
    if (g_pRefreshParams) g_pRefreshParams->SetRefreshMode(g_pRefreshParams->m_RefreshMode | bit);
}

// Hands the app the drawing that is already active, so the choice of drawing stays the same and
// only the setter's own work is repeated. Without an app it does nothing.
void ActivateEditedDrawing()
{
    if (CColvexApp* app = AppIfAny()) app->SetActiveDxf(app->GetActiveDxf());
}

// Whole display units between 1 and 10, metres or feet as the user works.
void StepGrid(CColvexView& view, bool wider)
{
    if (!g_pRefreshParams) return;
    // One display unit expressed in metres, the unit in which the grid size is stored. All limits
    // below are multiples of it.
    const double u = g_Ft2m;
    double g = g_pRefreshParams->m_dGridSize;
    // Only a size already within range is stepped; one outside is just brought to the nearest
    // limit below. With a unit of 1, a size of 0.5 becomes 1 and a size of 15 becomes 10,
    // whichever command was chosen.
    if (g >= u && 10 * u >= std::trunc(g)) g = wider ? g + u : g - u;
    // The step itself can leave the range, so the limits come after it: narrowing from 1 gives 0
    // and returns to 1, widening from 10 gives 11 and returns to 10.
    g = std::max(g, u);
    g = std::min(g, 10 * u);
    g_pRefreshParams->m_bShowGrid = 1;
    // Rounds to whole display units and converts back to metres. With both factors 1, a grid of
    // 2.5 widened to 3.5 is stored as trunc(4.0) = 4.
    g_pRefreshParams->m_dGridSize = std::trunc(g * g_m2Ft + 0.5) * u;
    view.Invalidate(false);
}

// The new default is stored before the cars are updated, so that the update can already see it,
// and the repaint comes last.
void SetBodyStyle(CColvexView& view, int16_t style)
{
    g_bDefaultBodyStyle = style;
    UpdateAllNormalCars();
    view.Invalidate(false);
}

// What differs between the edit modes that ToggleEditMode switches. The flag points at the mode's
// global variable, which the row's tick reads as well, so it must outlive the command table.
struct EditMode {
    int32_t* flag;
    int32_t undoAction;
    bool reactivate;
    int32_t drawAction;
    uint32_t displayBit;
    int toolBar;
};

// Ending the pending picks switches every mode off, so the mode is set
// from its value before.
void ToggleEditMode(CColvexView& view, const EditMode& mode)
{
    g_UndoRedo.SaveUndoStep(0, mode.undoAction);
    const int32_t old = *mode.flag;
    ResetPickStates();
    *mode.flag = old ? 0 : 1;
    // From here on the steps are the same whether the mode was switched on or off; only the flag
    // tells the two apart.
    if (mode.reactivate) ActivateEditedDrawing();
    view.GetViewport().GetDrawHandler().SetCurrDrawAction(mode.drawAction);
    SetDisplayBitOn(mode.displayBit);
    FrameLink().ShowToolbarResource(mode.toolBar, true);
    view.Invalidate(false);
}

// Makes the drawing to be edited the app's active one. While a car's body drawing is being edited
// that one is taken, otherwise the project's own drawing.
void EditProjectDrawing(CColvexView& view)
{
    g_UndoRedo.SaveUndoStep(0, 27);
    g_bModified = 1;
    SetDisplayBitOn(kShowDrawingBit);
    ResetPickStates();
    if (CColvexApp* app = AppIfAny()) {
        Zeichna::CDxfDraw* body = SceneLink::Get().EditedCarDrawing();
        app->SetActiveDxf(body ? body : &g_DxfDraw);
    }
    view.Invalidate(false);
}

// Places in the main menu (menu 102): the top-level menus by position, and
// the current vehicle's pop-up by its place among the vehicle menu's entries.
enum MainMenu : int {
    kFileMenu = 0,
    kEditMenu = 1,
    kVehicleMenu = 4,
    kSimulationMenu = 5,
    kImpactMenu = 6,
    kCurrentVehiclePopup = 2,
};

// The vehicle menu names the current vehicle; the menus that need vehicles
// follow the vehicle count, and the bar is drawn anew only when the count or
// the body-drawing editing changed.
void UpdateMenus(CColvexView& view, ViewCmdUI& ui)
{
    ui.enabled = true;
    AppFrameLink& frame = FrameLink();
    // Everything below works on the menu, so without one only the enabled state is set.
    if (!frame.HasMenu()) return;
    const bool edited = CarDrawingEdited();
    std::wstring text = LoadAppString(kStrVehicleMenu);
    const int car = frame.ComboCarIndex();
    // The combo's index may name no car, so it is checked before g_Cars is read; the entry then
    // keeps the plain text from the resources.
    if (IsCarIndex(car)) text += L' ' + g_Cars[car].GetBoxName();
    frame.SetMenuItemText(kVehicleMenu, kCurrentVehiclePopup, text);
    frame.EnableMenu(kFileMenu, !edited);
    frame.EnableMenu(kEditMenu, !edited);
    // While a car's body drawing is being edited these menus stay disabled however many vehicles
    // there are.
    const bool withCars = g_nCars > 0 && !edited;
    frame.EnableMenu(kSimulationMenu, withCars);
    frame.EnableMenu(kImpactMenu, withCars);
    // The text and the enabled states above are refreshed on every call, the rest only after a
    // change. Choosing another car among the same three changes the entry's text but does not
    // redraw the bar; adding a fourth does.
    if (view.m_nMenuCarCount == g_nCars && (view.m_bMenuCarDrawingEdited != 0) == edited) return;
    // Both values are remembered together, since the comparison above needs both to match before
    // it skips the redraw.
    view.m_nMenuCarCount = g_nCars;
    view.m_bMenuCarDrawingEdited = edited ? 1 : 0;
    if (!frame.HasMainFrame()) return;
    frame.EnableMenu(kVehicleMenu, !edited);
    frame.DrawMenuBar();
}

// The display bit is set and pending picks are ended before the dialog opens, and the repaint
// follows when the call returns.
void ZoomSelection(CColvexView& view)
{
    g_UndoRedo.SaveUndoStep(0, 18);
    SetDisplayBitOn(kShowDrawingBit);
    ResetPickStates();
    ActivateEditedDrawing();
    view.GetViewport().GetDrawHandler().ZoomSelDlg(FrameLink().Window());
    view.Invalidate(false);
}

// A picture command: the undo step first where it has one; a repaint only
// when a picture changed.
void RunOnPictures(CColvexView& view, int32_t undoAction, const std::function<bool(RasterImageList&)>& apply)
{
    // Without a picture list there is nothing to do, and no undo step is saved either.
    if (!g_pRasterImages) return;
    // The step has to come before apply, which changes the pictures. It therefore exists even when
    // apply then reports that nothing changed.
    if (undoAction) g_UndoRedo.SaveUndoStep(0, undoAction);
    if (apply(*g_pRasterImages)) view.Invalidate(false);
}

// The choice applies also when the dialog was cancelled; a new render
// rectangle makes the device objects again at the client size.
void DefaultSettings(CColvexView& view)
{
    // The dialog works on a copy, so the view's own value still holds the old choice for the
    // comparison below.
    int32_t directX = view.m_bDirectX;
    PlanViewLinkSlot<PlanViewSettingsLink>::Get().DefaultSettingsDialog(directX);
    // The profile entry and the device are touched only when the choice really changed; the
    // repaint at the end happens in either case.
    if (directX != view.m_bDirectX) {
        view.m_bDirectX = directX;
        fw::AppProfile().WriteInt(L"REFRESH", L"USEDIRECTX", directX);
        PlanViewRenderLink& render = PlanViewLinkSlot<PlanViewRenderLink>::Get();
        render.SetRenderRect(RECT{});
        // Without a window the size is 0 by 0, and the second rectangle is then empty like the
        // first.
        const POINT size = view.Window() ? view.Window()->ClientSize() : POINT{};
        render.SetRenderRect(RECT{0, 0, size.x, size.y});
        // Chosen without the device, the plan stays drawn without it.
        if (directX && !view.UsesDirect3D()) TellNoSceneDevice();
    }
    view.Invalidate(false);
}

void Always(CColvexView&, int32_t, ViewCmdUI& ui)
{
    ui.enabled = true;
}

// The list pointer is tested before the count is asked for, so the rule also works before a
// picture list exists. While a car's body drawing is edited the picture commands are disabled.
void PictureSelected(CColvexView&, int32_t, ViewCmdUI& ui)
{
    ui.enabled = !CarDrawingEdited() && g_pRasterImages && g_pRasterImages->CountSelected() > 0;
}

ViewCommandRow Row(int32_t id, std::function<void(CColvexView&)> run,
                   std::function<void(CColvexView&, int32_t, ViewCmdUI&)> update = Always)
{
    // The wrapper is never empty, even around an empty run. A row that is meant to have no command
    // must therefore be written out directly with nullptr, as the one for kItemWithoutCommand is.
    return {id, id, [run = std::move(run)](CColvexView& v, int32_t) { run(v); }, std::move(update)};
}

// The two body style rows behave like radio buttons: each compares the shared default with its own
// style, so choosing one clears the other's tick at the next update.
ViewCommandRow BodyStyleRow(int32_t id, int16_t style)
{
    return Row(
        id, [style](CColvexView& v) { SetBodyStyle(v, style); },
        [style](CColvexView&, int32_t, ViewCmdUI& ui) {
            ui.enabled = true;
            ui.checked = g_bDefaultBodyStyle == style;
        });
}

// The mode is copied into the command, while the tick needs only the flag's pointer and reads the
// current value at each update.
ViewCommandRow EditModeRow(int32_t id, EditMode mode)
{
    return Row(
        id, [mode](CColvexView& v) { ToggleEditMode(v, mode); },
        [flag = mode.flag](CColvexView&, int32_t, ViewCmdUI& ui) {
            ui.enabled = true;
            ui.checked = *flag != 0;
        });
}

// The apply function returns whether a picture changed, and RunOnPictures repaints only then. An
// undoAction of 0, the default, runs the command without an undo step.
ViewCommandRow PictureRow(int32_t id, std::function<bool(RasterImageList&)> apply, int32_t undoAction = 0)
{
    return Row(
        id, [apply = std::move(apply), undoAction](CColvexView& v) { RunOnPictures(v, undoAction, apply); },
        PictureSelected);
}

} // namespace

// The callbacks capture only values and pointers to globals, so the table stays valid after this
// function has returned. The menu upkeep in UpdateMenus hangs on the update of
// kCmdEditProjectDrawing and runs only when that row is updated.
ViewCommandRows DisplayCommandRows()
{
    // Half of pi, a quarter turn in radians; the two rotation rows use it with opposite signs, so
    // one undoes the other.
    constexpr double kQuarterTurn = 1.5707963267948966;
    return {
        Row(kCmdGridWider, [](CColvexView& v) { StepGrid(v, true); }),
        Row(kCmdGridNarrower, [](CColvexView& v) { StepGrid(v, false); }),
        BodyStyleRow(kCmdBodyStyleOne, 1),
        BodyStyleRow(kCmdBodyStyleZero, 0),
        EditModeRow(kCmdFollowPathMode, {&g_bEditFollowPath, 30, true, 12, 0x2000000, 353}),
        EditModeRow(kCmdFrictionPolyMode, {&g_bFrictionPolyMode, 39, true, 0, 0x200000, 351}),
        EditModeRow(kCmdSlopePolyMode, {&g_bSlopePolyMode, 11, false, 0, 0x800000, 352}),
        Row(kCmdEditProjectDrawing, EditProjectDrawing,
            [](CColvexView& v, int32_t, ViewCmdUI& ui) { UpdateMenus(v, ui); }),
        Row(kCmdZoomSelection, ZoomSelection),
        PictureRow(kCmdRotatePlus,
                   [](RasterImageList& l) {
                       return l.RotateSelected(kQuarterTurn, {0, 0});
                   }),
        PictureRow(kCmdRotateMinus,
                   [](RasterImageList& l) {
                       return l.RotateSelected(-kQuarterTurn, {0, 0});
                   }),
        PictureRow(
            kCmdGray,
            [](RasterImageList& l) {
                // Returning early leaves the changed flag alone and tells RunOnPictures to skip
                // the repaint.
                if (!l.GraySelected()) return false;
                g_bRasterImagesChanged = 1;
                return true;
            },
            49),
        PictureRow(
            kCmdInvert,
            [](RasterImageList& l) {
                if (!l.InvertSelected()) return false;
                g_bRasterImagesChanged = 1;
                return true;
            },
            50),
        PictureRow(
            kCmdDeletePictures,
            [](RasterImageList& l) {
                if (!l.DeleteSelected()) return false;
                g_bRasterImagesChanged = 0;
                return true;
            },
            26),
        PictureRow(kCmdContrastUp, [](RasterImageList& l) { return l.MulColorsSelected(1.05f); }),
        PictureRow(kCmdContrastDown, [](RasterImageList& l) { return l.MulColorsSelected(0.95238096f); }),
        PictureRow(kCmdBrighter, [](RasterImageList& l) { return l.AddColorsSelected(0.05f); }),
        PictureRow(kCmdDarker, [](RasterImageList& l) { return l.AddColorsSelected(-0.05f); }),
        PictureRow(kCmdMoreTransparent, [](RasterImageList& l) { return l.AddTransparencySelected(0.05f); }),
        PictureRow(kCmdLessTransparent, [](RasterImageList& l) { return l.AddTransparencySelected(-0.05f); }),
        PictureRow(kCmdMirror, [](RasterImageList& l) { return l.ToggleMirrorSelected(); }),
        PictureRow(kCmdToFront, [](RasterImageList& l) { return l.BringSelectedToFront(); }),
        PictureRow(kCmdToBack, [](RasterImageList& l) { return l.SendSelectedToBack(); }),
        Row(kCmdDefaultSettings, DefaultSettings),
        // A menu item without a command of its own: only its rule.
        {kItemWithoutCommand, kItemWithoutCommand, nullptr,
         [](CColvexView&, int32_t, ViewCmdUI& ui) { ui.enabled = !CarDrawingEdited(); }},
    };
}
