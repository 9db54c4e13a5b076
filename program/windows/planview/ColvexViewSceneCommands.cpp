// The plan view's commands that bring files into the scene and change what
// it shows: load a drawing or a picture, the
// zoom and grid commands, the display switches and the selection of the
// drawing being edited.
#include "program/windows/planview/ColvexView.h"

#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "program/app/AppDocuments.h"
#include "program/app/ColvexApp.h"
#include "program/core/AppHelpers.h"
#include "program/core/FileDialog.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/core/SceneDrawing.h"
#include "program/windows/planview/DrawActionCodes.h"
#include "program/windows/planview/PlanViewLinks.h"
#include "program/windows/planview/PlanViewHooks.h"
#include "program/windows/planview/SceneLinks.h"
#include "program/project/FileIO.h"
#include "program/project/ProjectFileOp.h"
#include "program/project/UndoRedo.h"
#include "program/core/RasterImages.h"
#include "program/model/vehicle/Car.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/FileHelpers.h"
#include "zeichna/tools/DrawAction.h"
#include "zeichna/tools/DrawHandler.h"

namespace {

// Each id has exactly one row in SceneCommandRows, and Row makes it both ends of that row's id
// range. An id added here does nothing until it gets a row there.
enum : int32_t {
    kCmdLoadDxf = 328,
    kCmdLoadPicture = 388,
    kCmdZoomIn = 303,
    kCmdZoomOut = 304,
    kCmdZoomExtents = 6901,
    kCmdZoomGrid = 302,
    kCmdCamera = 531,
    kCmdGrid = 305,
    kCmdShowPictures = 7460,
    kCmdShowDrawing = 7461,
    kCmdShowTimeDrawings = 7464,
    kCmdRepaint = 308,
    kCmdSelectAll = 7200,
    kCmdDelete = 7300,
    kCmdDrawOptions = 7328,
    kCmdObjectSnap = 7401,
};

constexpr uint32_t kStrDxfTitle = 1186;
constexpr uint32_t kStrDxfFilter = 1188;
constexpr uint32_t kStrPictureTitle = 5117;
constexpr uint32_t kStrPictureFilter = 5160;
constexpr uint32_t kStrRemovePictures = 293;

constexpr uint32_t kOpenSceneFileFlags = 0x800006;
// The picture file dialog with its preview (its template number).
constexpr int kPictureDialog = 174;
// The library tool whose own Delete key removes points.
constexpr int32_t kCodeDeleteTakesKey = 74;
// The Windows virtual key code of the Delete key (VK_DELETE), passed to a tool as if the key had
// been pressed.
constexpr unsigned kDeleteKey = 46;

// Single bits of the refresh mode word. They are switched on with OR and toggled with XOR, so
// every value must stay a distinct power of two or one switch would disturb another.
constexpr uint32_t kShowTimeDrawingsBit = 0x8;
constexpr uint32_t kShowDrawingBit = 0x10;
constexpr uint32_t kShowPicturesBit = 0x20;
constexpr uint32_t kDrawingExtrasBit = 0x40;

// While a vehicle's own drawing is being edited, the update functions below use this to disable
// loading files and placing the camera.
bool CarDrawingEdited()
{
    return SceneLink::Get().EditedCarDrawing() != nullptr;
}

// Reads as 0 while there are no refresh parameters. SetDisplayBits ignores the write in that case,
// so reading, changing and writing back needs no null check in the callers.
uint32_t DisplayBits()
{
    return g_pRefreshParams ? g_pRefreshParams->m_RefreshMode : 0;
}

// Replaces the whole mode word, not just the given bits. Callers therefore start from
// DisplayBits(); passing a lone bit would switch off everything else that is shown.
void SetDisplayBits(uint32_t bits)
{
    if (g_pRefreshParams) g_pRefreshParams->SetRefreshMode(bits);
}

// The folder of a chosen file goes back to the profile while its switch is on.
void RememberFolder(const wchar_t* key, const wchar_t* autoKey, const std::wstring& path)
{
    fw::Profile& profile = fw::AppProfile();
    // The default of 1 means a profile without the switch entry still remembers folders; only a
    // stored 0 stops it.
    if (profile.GetInt(L"DIRECTORIES", autoKey, 1) != 0)
        profile.WriteString(L"DIRECTORIES", key, DxfGetDrivePath(path));
}

// A file chosen in the open dialog; empty when cancelled.
std::wstring ChooseFile(const wchar_t* folderKey, const wchar_t* extension, uint32_t filter, uint32_t title,
                        uint32_t flags, int dialogTemplate = 0)
{
    FileDialogSetup setup;
    setup.dialogTemplate = dialogTemplate;
    setup.open = true;
    setup.defaultExtension = extension;
    setup.filters = SplitFileFilter(LoadAppString(filter));
    setup.title = LoadAppString(title);
    setup.flags = flags;
    // The same key that RememberFolder writes, so the next dialog starts in the folder of the last
    // file chosen while remembering was on.
    setup.initialFolder = fw::AppProfile().GetString(L"DIRECTORIES", folderKey, L"");
    std::wstring path;
    if (!ShowFileDialog(g_hwndView, setup, path)) return {};
    return path;
}

// Passes the application its own active drawing again. The pointer stays the same, so only the
// other effects of SetActiveDxf count here; without an application nothing happens.
void ActivateEditedDrawing()
{
    if (CColvexApp* app = AppIfAny()) app->SetActiveDxf(app->GetActiveDxf());
}

// With an application this is its active drawing, which may be null, so callers check the result.
// Without one it is the global drawing.
Zeichna::CDxfDraw* EditedDrawing()
{
    CColvexApp* app = AppIfAny();
    return app ? app->GetActiveDxf() : &g_DxfDraw;
}

void LoadDxfDrawing(CColvexView& view)
{
    const std::wstring path = ChooseFile(L"DXFDRAWPATH", L"dxf", kStrDxfFilter, kStrDxfTitle, kOpenSceneFileFlags);
    if (path.empty()) return;
    // Saved after the file is chosen and before anything in the scene changes: a cancelled dialog
    // leaves no undo step, and the step holds the state from before the load.
    g_UndoRedo.SaveUndoStep(0, 29);
    // The other bits are kept: a mode of 0x08 becomes 0x08 | 0x10 | 0x40 = 0x58.
    SetDisplayBits(DisplayBits() | kShowDrawingBit | kDrawingExtrasBit);
    RememberFolder(L"DXFDRAWPATH", L"AUTOUPDATE_DXFPATH", path);
    // The file is read into the global drawing whichever drawing was active, which is why that one
    // is made the active drawing below.
    TheFileOpeners().DxfFileIO(kDxfRead, &g_DxfDraw, path, kPlainDrawing, -1, false);
    ResetPickStates();
    if (CColvexApp* app = AppIfAny()) app->SetActiveDxf(&g_DxfDraw);
    view.Invalidate(false);
}

void LoadPicture(CColvexView& view)
{
    const std::wstring path =
        ChooseFile(L"BMPPATH", L".bmp", kStrPictureFilter, kStrPictureTitle, kOpenSceneFileFlags, kPictureDialog);
    if (path.empty()) return;
    g_UndoRedo.SaveUndoStep(0, 36);
    SetDisplayBits(DisplayBits() | kShowPicturesBit);
    RememberFolder(L"BMPPATH", L"AUTOUPDATE_BMPPATH", path);
    // The question appears only when there are pictures to remove. Any answer but yes keeps them,
    // and the new picture joins them. The undo step must come before this line because RemoveAll
    // empties the list.
    if (g_pRasterImages->GetCount() > 0 && QuestionBox(kStrRemovePictures) == fw::IDYES) g_pRasterImages->RemoveAll();
    TheFileOpeners().AddBackgroundPicture(path);
    view.Invalidate(false);
}

void ToggleDisplayBit(CColvexView& view, uint32_t bit)
{
    // XOR flips this one bit and leaves the rest: 0x30 with bit 0x10 becomes 0x20, and a second
    // call gives 0x30 again.
    SetDisplayBits(DisplayBits() ^ bit);
    view.Invalidate(false);
}

// Camera placing: the command switches it on, or off again.
void ToggleCamera(CColvexView& view)
{
    Zeichna::DrawHandler& handler = view.GetViewport().GetDrawHandler();
    // The handler's current action is itself the on/off state; no separate flag is kept. The menu
    // row tests the same code for its check mark, so both must change together.
    if (handler.GetCurrDrawAction() == kCodeCamera) {
        handler.SetCurrDrawAction(kCodeSelectCars);
        return;
    }
    ResetPickStates();
    handler.SetCurrDrawAction(kCodeCamera);
    PlanViewLinkSlot<PlanViewCameraLink>::Get().DrawCameraMarker();
    view.Invalidate(false);
}

void SelectAllOfDrawing(CColvexView& view)
{
    // Switches the drawing on first, so that a selection is never made in a drawing that is
    // hidden.
    SetDisplayBits(DisplayBits() | kShowDrawingBit);
    ResetPickStates();
    ActivateEditedDrawing();
    Zeichna::CDxfDraw* drawing = EditedDrawing();
    view.GetViewport().GetDrawHandler().SetCurrDrawAction(0);
    // Nothing newly selected, nothing to draw again.
    if (drawing && drawing->SelectAll(0, 4)) {
        drawing->Redraw(false);
        view.Invalidate(false);
    }
}

void DeleteSelection(CColvexView& view)
{
    Zeichna::DrawHandler& handler = view.GetViewport().GetDrawHandler();
    // A running tool keeps the command to itself. Only the tool that takes the key receives it;
    // for the others nothing happens, and in both cases the drawing's selection stays untouched.
    if (Zeichna::DrawAction* tool = handler.GetAction()) {
        if (handler.GetCurrDrawAction() == kCodeDeleteTakesKey) tool->KeyPressed(kDeleteKey, 0);
        return;
    }
    Zeichna::CDxfDraw* drawing = EditedDrawing();
    // Tested before the undo step is saved, so deleting with nothing selected adds no empty step.
    if (!drawing || !drawing->HasSelection()) return;
    g_UndoRedo.SaveUndoStep(0, 7);
    SetDisplayBits(DisplayBits() | kShowDrawingBit);
    if (drawing->DeleteSelectedObjects()) drawing->Update();
    view.Invalidate(false);
}

// With running snaps the command switches them off and on; without any it
// opens the drawing options on the object-snap page to choose some.
void ObjectSnap(CColvexView& view)
{
    Zeichna::DrawHandler& handler = view.GetViewport().GetDrawHandler();
    // Only the enabled state is flipped here. The chosen modes stay as they are, so switching
    // snapping on again brings back the same set.
    if (handler.GetRunningObjectSnapModes() != 0) {
        view.GetViewport().ShowObjectSnap(false);
        handler.EnableSnapObjects(!handler.IsSnapObjectsEnabled());
        return;
    }
    view.OnDrawOptions(true);
}

// The default update function of Row, for commands that stay available in every state.
void Always(CColvexView&, int32_t, ViewCmdUI& ui)
{
    ui.enabled = true;
}

void NoCarDrawingEdited(CColvexView&, int32_t, ViewCmdUI& ui)
{
    ui.enabled = !CarDrawingEdited();
}

// Builds a row for a single id. The wrapper drops the id argument, which lets commands that need
// only the view be passed as plain functions.
ViewCommandRow Row(int32_t id, std::function<void(CColvexView&)> run,
                   std::function<void(CColvexView&, int32_t, ViewCmdUI&)> update = Always)
{
    return {id, id, [run = std::move(run)](CColvexView& v, int32_t) { run(v); }, std::move(update)};
}

// A row that toggles one display bit. Its check mark is read from the mode word at each update, so
// it also follows bits set elsewhere: after LoadPicture sets 0x20, the pictures row shows as
// checked.
ViewCommandRow DisplayRow(int32_t id, uint32_t bit)
{
    return Row(
        id, [bit](CColvexView& v) { ToggleDisplayBit(v, bit); },
        [bit](CColvexView&, int32_t, ViewCmdUI& ui) {
            ui.enabled = true;
            ui.checked = (DisplayBits() & bit) != 0;
        });
}

} // namespace

// Builds a new table on each call. The rows hold no view; it is passed in when a command runs or
// updates, so one table can serve any view.
ViewCommandRows SceneCommandRows()
{
    return {
        Row(kCmdLoadDxf, LoadDxfDrawing, NoCarDrawingEdited),
        Row(kCmdLoadPicture, LoadPicture, NoCarDrawingEdited),
        Row(kCmdZoomIn, [](CColvexView& v) { v.OnZoomIn(); }),
        Row(kCmdZoomOut, [](CColvexView& v) { v.OnZoomOut(); }),
        Row(kCmdZoomExtents, [](CColvexView& v) { v.OnZoomExtents(); }),
        // The scale and grid dialog comes with the window layer.
        Row(
            kCmdZoomGrid, [](CColvexView& v) { v.OnZoomGrid(); },
            [](CColvexView&, int32_t, ViewCmdUI& ui) { ui.enabled = ThePlanViewHooks().zoomGridDialog != nullptr; }),
        Row(kCmdCamera, ToggleCamera,
            [](CColvexView& v, int32_t, ViewCmdUI& ui) {
                ui.enabled = !CarDrawingEdited();
                ui.checked = v.GetViewport().GetDrawHandler().GetCurrDrawAction() == kCodeCamera;
            }),
        Row(
            kCmdGrid,
            [](CColvexView& v) {
                // The grid has its own field instead of a mode bit, so ToggleDisplayBit cannot
                // serve it. Any nonzero value becomes 0, and 0 becomes 1.
                if (g_pRefreshParams) g_pRefreshParams->m_bShowGrid = g_pRefreshParams->m_bShowGrid ? 0 : 1;
                v.Invalidate(false);
            },
            [](CColvexView&, int32_t, ViewCmdUI& ui) {
                ui.enabled = true;
                ui.checked = g_pRefreshParams && g_pRefreshParams->m_bShowGrid != 0;
            }),
        DisplayRow(kCmdShowPictures, kShowPicturesBit),
        DisplayRow(kCmdShowDrawing, kShowDrawingBit),
        DisplayRow(kCmdShowTimeDrawings, kShowTimeDrawingsBit),
        Row(kCmdRepaint, [](CColvexView& v) { v.Invalidate(false); }),
        Row(kCmdSelectAll, SelectAllOfDrawing),
        Row(kCmdDelete, DeleteSelection,
            [](CColvexView& v, int32_t, ViewCmdUI& ui) {
                const Zeichna::DrawHandler& handler = v.GetViewport().GetDrawHandler();
                // Matches the branches of DeleteSelection: enabled with no tool running or with
                // the one that takes the key. The selection is not tested here, so with nothing
                // selected the command is enabled but does nothing.
                ui.enabled = !handler.GetAction() || handler.GetCurrDrawAction() == kCodeDeleteTakesKey;
            }),
        Row(kCmdDrawOptions, [](CColvexView& v) { v.OnDrawOptions(false); }),
        Row(kCmdObjectSnap, ObjectSnap),
    };
}
