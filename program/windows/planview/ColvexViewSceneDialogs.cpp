// The plan view's commands that open other parts' dialogs over the scene,
// change a picture's colours, turn selected lines into slope polygons and
// place a survey mesh.
#include "program/windows/planview/ColvexView.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/Cursor.h"
#include "platform/fw/MessageService.h"
#include "platform/util/RefBase.h"
#include "program/app/ColvexApp.h"
#include "program/app/FrameGlobals.h"
#include "program/app/Parameters.h"
#include "program/app/ToolWindows.h"
#include "program/model/collision/RurovForwards.h"
#include "program/core/AppHelpers.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/core/RasterImages.h"
#include "program/core/RefreshParams.h"
#include "program/core/SceneDrawing.h"
#include "program/model/manoeuvres/SeqHelper.h"
#include "program/windows/planview/LinesToSlopePolygons.h"
#include "program/windows/planview/SceneCommandHooks.h"
#include "program/windows/planview/SceneLinks.h"
#include "program/windows/planview/SurveyObjects.h"
#include "program/windows/planview/ViewWindowLinks.h"
#include "program/model/vehicledata/LoadSecuring.h"
#include "program/model/vehicledata/SightLines.h"
#include "program/project/UndoRedo.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/Car.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/tools/DrawHandler.h"

#include <filesystem>
#include <system_error>

namespace {

// Each id has exactly one row in SceneDialogCommandRows, which pairs it with its command and,
// where needed, a condition for being enabled.
enum : int32_t {
    kCmdVehicleDatabase = 375,
    kCmdHlsColor = 390,
    kCmdConBriColor = 391,
    kCmdSunPosition = 7067,
    kCmdSightLines = 7120,
    kCmdLoadSecuring = 7124,
    kCmdTriangulateToSlopes = 7208,
    kCmdPointCloudToSlopes = 7334,
    kCmdSurveyMesh = 7210,
};

// Questions: turn the selected lines into slope polygons; remove the old
// ones first. Each with its slot of the remembered answers.
constexpr uint32_t kStrConvertLines = 203;
constexpr uint32_t kStrRemoveSlopePolygons = 332;
constexpr int kAnswerConvertLines = 8;
constexpr int kAnswerRemoveSlopePolygons = 9;
// The point-cloud selection that leaves the chosen points' triangles selected.
constexpr int kPointCloudTriangles = 75;

// Bits of the same refresh mode word that the scene commands change, so the value for the drawing
// must agree with theirs.
constexpr uint32_t kShowDrawingBit = 0x10;
constexpr uint32_t kShowSlopePolygonsBit = 0x800000;

bool CarDrawingEdited()
{
    return SceneLink::Get().EditedCarDrawing() != nullptr;
}

// Only adds bits: 0x10 with 0x800000 gives 0x800010. Without refresh parameters it does nothing.
void SwitchOnDisplayBits(uint32_t bits)
{
    if (g_pRefreshParams) g_pRefreshParams->SetRefreshMode(g_pRefreshParams->m_RefreshMode | bits);
}

// With several pictures selected, the colour commands work on the first one only. Null means no
// picture list or no selection.
RasterImage* SelectedPicture()
{
    return g_pRasterImages ? g_pRasterImages->GetFirstSelected() : nullptr;
}

void OpenVehicleDatabase(CColvexView& view)
{
    g_UndoRedo.SaveUndoStep(1, 42);
    // The tool windows are closed after the undo step is saved and before the dialog opens.
    CloseToolWindows();
    if (const auto& dialog = TheSceneCommandHooks().vehicleDatabase) dialog();
    // Vehicles new from the database start with a start phase in the open editor.
    if (g_SeqHelper.pSequenzDlg && g_SeqHelper.windows) g_SeqHelper.windows->AddStartSeqToAll();
    view.Invalidate(false);
    // The refresh runs whether or not the dialog changed anything, since the hook's result is not
    // used. The vehicle list is refilled only when there is a main frame.
    if (CColvexApp* app = AppIfAny()) {
        app->RedrawAll();
        app->UpdateValuesWnd();
        if (g_pMainFrame) app->FillCarCombo();
    }
}

void AdjustHueLightnessSaturation(CColvexView& view)
{
    RasterImage* picture = SelectedPicture();
    if (!picture) return;
    // Saved before the dialog opens, because the dialog is given the picture's own texture and not
    // a copy.
    g_UndoRedo.SaveUndoStep(0, 24);
    // The 3D window shares the picture's texture: it must not draw meanwhile.
    ToolWindow* window3d = ToolWindows().Get(ToolSlot::View3DWnd);
    // Must be matched by the Enable(true) at the end. There is no return in between; an early exit
    // added there would leave the 3D window disabled.
    if (window3d) window3d->Enable(false);
    const auto& dialog = TheSceneCommandHooks().hlsColor;
    if (dialog && dialog(picture->GetTexture()) == 1) {
        view.Invalidate(false);
        g_bRasterImagesChanged = 1;
    }
    if (window3d) window3d->Enable(true);
}

void AdjustContrastBrightness()
{
    const SceneCommandHooks& hooks = TheSceneCommandHooks();
    // If the dialog is already open, the command ends before the undo step, so calling it
    // repeatedly does not pile up steps.
    if (hooks.conBriColorOpen && hooks.conBriColorOpen()) return;
    RasterImage* picture = SelectedPicture();
    if (!picture) return;
    g_UndoRedo.SaveUndoStep(0, 25);
    if (hooks.conBriColor) hooks.conBriColor(picture->GetTexture());
}

void EditSightLines(CColvexView& view)
{
    const auto& dialog = TheSceneCommandHooks().sightLines;
    // The dialog edits a copy. Only a confirmed result is moved back, so cancelling leaves the
    // sight lines as they were.
    CSightLineVector copy = g_SightLines;
    if (!dialog || !dialog(copy)) return;
    g_SightLines = std::move(copy);
    view.Invalidate(false);
}

void EditLoadSecuring()
{
    // Created on first use and kept even if the dialog is then cancelled, so after this command
    // the pointer is no longer null.
    if (!g_pLoadSecuring) g_pLoadSecuring = std::make_unique<CLoadSecuring>();
    const auto& dialog = TheSceneCommandHooks().loadSecuring;
    CLoadSecuring copy = *g_pLoadSecuring;
    if (dialog && dialog(copy)) *g_pLoadSecuring = copy;
}

// The step after a triangulation or a point-cloud selection.
void SelectedLinesToSlopePolygons(CColvexView& view)
{
    // Any answer but yes stops here, leaving the lines selected in the drawing and the slope
    // polygons unchanged.
    if (ConfirmTaskDialog(g_hwndView, LoadAppString(kStrConvertLines), fw::MB_YESNO, kAnswerConvertLines) != fw::IDYES)
        return;
    if (ConfirmTaskDialog(g_hwndView, LoadAppString(kStrRemoveSlopePolygons), fw::MB_YESNO,
                          kAnswerRemoveSlopePolygons) == fw::IDYES)
        g_SlopePolygons.RemoveAll();
    // The polygons must be built before the next line deletes the selected lines, since the
    // selection is their source. If the old polygons were kept, the new ones are added to them.
    AddSlopePolygonsFromSelectedLines(g_DxfDraw, g_SlopePolygons);
    if (g_DxfDraw.DeleteSelectedObjects()) g_DxfDraw.Update();
    SwitchOnDisplayBits(kShowSlopePolygonsBit);
    view.Invalidate(false);
}

// Never null: without an application, or without an active drawing, it falls back to the global
// drawing.
Zeichna::CDxfDraw& EditedDrawing()
{
    CColvexApp* app = AppIfAny();
    Zeichna::CDxfDraw* drawing = app ? app->GetActiveDxf() : nullptr;
    return drawing ? *drawing : g_DxfDraw;
}

void TriangulateToSlopePolygons(CColvexView& view)
{
    {
        // The inner block ends the wait cursor before the questions are asked; without it, the
        // cursor would still show waiting while the user has to answer.
        fw::ScopedWaitCursor wait;
        ResetPickStates();
        EditedDrawing().TriangulateSelected();
        view.Invalidate(false);
    }
    SelectedLinesToSlopePolygons(view);
}

void PointCloudToSlopePolygons(CColvexView& view)
{
    // Leaves the triangles selected, and that selection is what the next call converts.
    view.GetViewport().PointCloudSelect(kPointCloudTriangles);
    SelectedLinesToSlopePolygons(view);
}

void PlaceSurveyMesh(CColvexView& view)
{
    ResetPickStates();
    SwitchOnDisplayBits(kShowDrawingBit);
    Zeichna::DrawHandler& handler = view.GetViewport().GetDrawHandler();
    // The mesh goes into the global drawing. With an application the switch goes through
    // SetActiveDxf; without one the handler is pointed at the drawing directly. Either must happen
    // before the object is added.
    if (CColvexApp* app = AppIfAny())
        app->SetActiveDxf(&g_DxfDraw);
    else
        handler.SetDxfPointer(&g_DxfDraw);
    // If no object could be made, the add is skipped. The reference keeps the mesh alive during
    // the call, which receives only the raw pointer.
    if (const util::ref_ptr<Zeichna::Entity> mesh(MakeSurveyObject("CMesh4Object")); mesh)
        handler.AddObjectImpl(mesh.get());
    handler.SetCurrDrawAction(0);
}

// The databases' folder must exist; a plain file of that name does not count. The
// setting is kept in capitals, so the folder is looked up without regard to case.
bool VehicleDatabaseFolderExists()
{
    return !g_strVehicleDBDir.empty() && ResolveVehicleDBDir().has_value();
}

bool VehicleDatabaseAvailable()
{
    // The folder is checked last, so the search on disk is skipped whenever one of the other
    // conditions already rules the command out.
    return !CarDrawingEdited() && !IsRurovForwardsDlgVisible() &&
           !GetViewWindow(ViewWindowKind::BackwardImpact).Exists() && VehicleDatabaseFolderExists();
}

// Without a condition the row's update function is left unset, unlike the Row of the scene
// commands, which fills in one that always enables.
ViewCommandRow Row(int32_t id, std::function<void(CColvexView&)> run, std::function<bool()> enabled = nullptr)
{
    ViewCommandRow row;
    row.first = row.last = id;
    row.run = [run = std::move(run)](CColvexView& view, int32_t) { run(view); };
    if (enabled)
        row.update = [enabled = std::move(enabled)](CColvexView&, int32_t, ViewCmdUI& ui) { ui.enabled = enabled(); };
    return row;
}

} // namespace

// One shared set of hooks, created on the first call and returned by reference, so that other
// parts can fill in their dialogs. A hook may be empty, and the commands test it before calling.
SceneCommandHooks& TheSceneCommandHooks()
{
    static SceneCommandHooks hooks;
    return hooks;
}

ViewCommandRows SceneDialogCommandRows()
{
    // Used by both colour rows, so they are enabled under the same condition.
    const auto pictureCommand = [] { return !CarDrawingEdited() && SelectedPicture() != nullptr; };
    return {
        Row(kCmdVehicleDatabase, OpenVehicleDatabase, VehicleDatabaseAvailable),
        Row(kCmdHlsColor, AdjustHueLightnessSaturation, pictureCommand),
        Row(
            kCmdConBriColor, [](CColvexView&) { AdjustContrastBrightness(); }, pictureCommand),
        Row(kCmdSunPosition,
            [](CColvexView&) {
                if (const auto& dialog = TheSceneCommandHooks().sunPosition) dialog();
            }),
        Row(kCmdSightLines, EditSightLines, [] { return g_nCars >= 2; }),
        Row(
            kCmdLoadSecuring, [](CColvexView&) { EditLoadSecuring(); }, [] { return true; }),
        Row(kCmdTriangulateToSlopes, TriangulateToSlopePolygons),
        Row(kCmdPointCloudToSlopes, PointCloudToSlopePolygons),
        Row(kCmdSurveyMesh, PlaceSurveyMesh),
    };
}
