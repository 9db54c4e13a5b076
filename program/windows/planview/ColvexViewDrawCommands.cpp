// The plan view's drawing commands: choosing the drawing library's tools,
// the edits and dialogs on the drawing being edited, object snaps, point
// edits on the viewport, survey objects and the line colour controls.
#include "program/windows/planview/DrawToolCommands.h"

#include "program/core/AppFrameLink.h"
#include "program/app/ColvexApp.h"
#include "program/core/FileDialog.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/core/SceneDrawing.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/DrawActionCodes.h"
#include "program/windows/planview/SceneLinks.h"
#include "program/windows/planview/SurveyObjects.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/FileHelpers.h"
#include "zeichna/document/Layer.h"
#include "zeichna/render/fRect.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/DrawHandlerDialogs.h"

#include <utility>

namespace {

using Update = std::function<void(CColvexView&, int32_t, ViewCmdUI&)>;

// Only ever switched on here, by ShowDrawing, so that a tool does not work on a drawing that is
// hidden.
constexpr uint32_t kShowDrawingBit = 0x10;
// The colours "by layer" and "by block".
constexpr uint32_t kColourByLayer = uint32_t(-2);
constexpr uint32_t kColourByBlock = uint32_t(-1);
// Open, "dxf", hide read-only, path must exist, no change of folder, overwrite prompt, resizable.
constexpr uint32_t kBlockFileFlags = 0x800846;
constexpr int kDrawingFileDialog = 173;
// The snap set's "no snap" bit, which suppresses all others.
constexpr int kNoSnap = 11;

Zeichna::DrawHandler& Handler(CColvexView& view)
{
    return view.GetViewport().GetDrawHandler();
}
// The code of the tool running now, asked from the handler each time. Ticks and toggles are all
// derived from it, so no second copy has to be kept in step.
int32_t Code(CColvexView& view)
{
    return Handler(view).GetCurrDrawAction();
}

// True while at least one of the three edit modes is on. The ticks of some tools need this,
// because an edit mode sets a draw action as well.
bool EditModeOn()
{
    return g_bEditFollowPath || g_bFrictionPolyMode || g_bSlopePolyMode;
}
bool CarDrawingEdited()
{
    return SceneLink::Get().EditedCarDrawing() != nullptr;
}

// The drawing the tools work on.
Zeichna::CDxfDraw* EditedDrawing()
{
    CColvexApp* app = AppIfAny();
    // Without an app the scene drawing takes its place. With an app the result is whatever the app
    // has active, and callers here test it for null before they use its members.
    return app ? app->GetActiveDxf() : &g_DxfDraw;
}

// Makes d the tools' drawing; true when it was already.
bool MakeCurrent(Zeichna::CDxfDraw* d)
{
    CColvexApp* app = AppIfAny();
    // Both setters return the drawing that was set before, so the comparison tells whether d was
    // already in place. The switch itself happens in every case.
    return (app ? app->SetActiveDxf(d) : g_DrawHandler.SetDxfPointer(d)) == d;
}

void ShowDrawing()
{
    if (g_pRefreshParams) g_pRefreshParams->SetRefreshMode(g_pRefreshParams->m_RefreshMode | kShowDrawingBit);
}

void* Frame()
{
    return FrameLink().Window();
}

// Choosing the running tool again switches it off.
void SelectTool(CColvexView& view, int32_t code)
{
    ResetPickStates();
    ShowDrawing();
    // MakeCurrent stands first because it must run in any case. If the drawing was only now
    // switched, the tool starts even when its code is the running one. On the same drawing,
    // choosing code 3 while 3 runs gives 0.
    if (MakeCurrent(EditedDrawing()) && Code(view) == code) code = 0;
    Handler(view).SetCurrDrawAction(code);
}

// A missing drawing counts as empty, so update rules can pass on the result of EditedDrawing
// unchecked.
bool HasEntities(const Zeichna::CDxfDraw* d)
{
    return d && !d->IsEmpty();
}
// False without a drawing, as with HasEntities.
bool HasSelection(const Zeichna::CDxfDraw* d)
{
    return d && d->HasSelection();
}

// The id is dropped because the row covers one command only. As the wrapper is never empty, a row
// without a command is written out with nullptr instead, as for 7208.
ViewCommandRow Row(int32_t id, std::function<void(CColvexView&)> run, Update update)
{
    return {id, id, [run = std::move(run)](CColvexView& v, int32_t) { run(v); }, std::move(update)};
}

void Always(CColvexView&, int32_t, ViewCmdUI& ui)
{
    ui.enabled = true;
}

// Makes a rule that is always enabled and ticks while the running code lies between first and
// last, both included. A single tool passes the same code twice; a group passes its whole range,
// so 50 to 58 ticks the group's item for code 53.
Update TickedAt(int32_t first, int32_t last, bool clearedInEditModes = false)
{
    return [=](CColvexView& v, int32_t, ViewCmdUI& ui) {
        const int32_t code = Code(v);
        ui.enabled = true;
        // The friction and slope modes set draw action 0, the very code that ticks 7240. Clearing
        // the tick in edit modes keeps the menu from showing plain selection and an edit mode
        // together.
        ui.checked = code >= first && code <= last && !(clearedInEditModes && EditModeOn());
    };
}

// Enabled on a drawing with something in it; ticked at code while enabled.
Update OnEntities(int32_t code)
{
    return [code](CColvexView& v, int32_t, ViewCmdUI& ui) {
        ui.enabled = HasEntities(EditedDrawing());
        // Depends on the enabled state set in the line above, so the order must stay.
        ui.checked = ui.enabled && Code(v) == code;
    };
}

void WithSelection(CColvexView&, int32_t, ViewCmdUI& ui)
{
    ui.enabled = HasSelection(EditedDrawing());
}

// The same code goes to the command and to the tick, so the item shows the tool it starts and a
// second choice ends it.
ViewCommandRow ToolRow(int32_t id, int32_t code, bool clearedInEditModes = false)
{
    return Row(
        id, [code](CColvexView& v) { SelectTool(v, code); }, TickedAt(code, code, clearedInEditModes));
}

// A tool of the arc, circle or ellipse group: chosen directly, it is the
// group's remembered one.
ViewCommandRow GroupMemberRow(int32_t id, int group, int32_t code)
{
    return Row(
        id,
        [group, code](CColvexView& v) {
            // Stored before the tool is selected, and also when that choice switches the running
            // tool off, so the group's item offers this tool next.
            v.m_nRememberedTools[group] = code;
            SelectTool(v, code);
        },
        TickedAt(code, code));
}

// Starts the group's remembered tool, read when the command runs. After 7280 has stored 51 for
// group 0, 7253 switches a running 51 off and, chosen again, starts it once more. The remembered
// code should lie between first and last, or the group's item shows no tick for it.
ViewCommandRow GroupRow(int32_t id, int group, int32_t first, int32_t last)
{
    return Row(
        id, [group](CColvexView& v) { SelectTool(v, v.m_nRememberedTools[group]); }, TickedAt(first, last));
}

// 7240: between the library's selection and the view's own mouse handling.
void SelectionMode(CColvexView& view)
{
    ResetPickStates();
    const bool wasCurrent = MakeCurrent(EditedDrawing());
    // Only code 0 on the drawing that was already current leads to the view's own handling;
    // another tool or a drawing just switched leads to 0. Starting from code 5, the first choice
    // gives 0 and the next kCodeSelectCars.
    Handler(view).SetCurrDrawAction(!wasCurrent || Code(view) != 0 ? 0 : kCodeSelectCars);
}

// 7241: rotating by dragging about the centre of the selection.
void RotateByDragging(CColvexView& view)
{
    ResetPickStates();
    Zeichna::CDxfDraw* d = EditedDrawing();
    Zeichna::DrawHandler& handler = Handler(view);
    // Rotation is already running on this drawing, so choosing it again ends it and returns to the
    // view's own mouse handling.
    if (MakeCurrent(d) && Code(view) == 1) {
        handler.SetCurrDrawAction(kCodeSelectCars);
        return;
    }
    // Without a selection there is no centre to rotate about, so the library's selection is
    // started instead and the user can select something first.
    if (!HasSelection(d)) {
        handler.SetCurrDrawAction(0);
        return;
    }
    Zeichna::fRect r;
    d->GetSelEnclosingRect(&r);
    // The centre is set before the action starts, so the first drag already turns about it. It is
    // the middle of the rectangle around the selection: x from 2 to 6 and y from 0 to 2 give (4,
    // 1).
    handler.SetRotCenter(Tensa::Vector2f(r.CenterX(), r.CenterY()));
    handler.SetCurrDrawAction(1);
}

void DeleteSelected(CColvexView& view)
{
    // Nothing is deleted while the handler has an action under way. The update rule of 7264 tests
    // the same, but the command does not rely on it.
    if (Handler(view).GetAction()) return;
    Zeichna::CDxfDraw* d = EditedDrawing();
    // The drawing is updated only when something was really deleted.
    if (d && d->DeleteSelectedObjects()) d->Update();
}

// Commands of the drawing being edited: reset ends the picks first, current
// makes it the tools' drawing.
enum Prepare : int { kPlain = 0, kReset = 1, kCurrent = 2 };

// Runs the wanted preparations in a fixed order and then hands over the handler and the drawing.
// The drawing may be null, so callbacks that dereference it test it first.
ViewCommandRow DrawingRow(int32_t id, int prepare, std::function<void(Zeichna::DrawHandler&, Zeichna::CDxfDraw*)> run,
                          Update update)
{
    return Row(
        id,
        [prepare, run = std::move(run)](CColvexView& v) {
            if (prepare & kReset) ResetPickStates();
            // Taken after the picks have ended, and the same pointer is then made current and
            // passed to run, so both work on one drawing.
            Zeichna::CDxfDraw* d = EditedDrawing();
            if (prepare & kCurrent) MakeCurrent(d);
            run(Handler(v), d);
        },
        std::move(update));
}

// The block insertion's file chooser: the drawing file dialog with its preview.
int ChooseBlockFile(void* parent, std::wstring& path)
{
    // Reports 1 with the path filled in, or 0 on cancel or failure, in which case the caller's
    // path is left untouched.
    FileDialogSetup setup;
    setup.open = true;
    setup.defaultExtension = L"dxf";
    setup.flags = kBlockFileFlags;
    setup.dialogTemplate = kDrawingFileDialog;
    std::wstring chosen;
    if (!ShowFileDialog(parent, setup, chosen)) return 0;
    path = chosen;
    return 1;
}

// Survey objects go into the scene drawing, whichever drawing was being edited.
void InsertSurveyObject(CColvexView& view, const char* className)
{
    ResetPickStates();
    ShowDrawing();
    // Must come before AddObjectImpl, because the handler adds to the drawing that is set at that
    // moment.
    MakeCurrent(&g_DxfDraw);
    Zeichna::DrawHandler& handler = Handler(view);
    // An object that could not be made is skipped; the running tool is ended all the same.
    if (Zeichna::Entity* object = MakeSurveyObject(className)) handler.AddObjectImpl(object);
    handler.SetCurrDrawAction(0);
}

// The edit is a member pointer that is applied to the viewport of the view that receives the
// command, so the row is not tied to one view.
ViewCommandRow ViewportRow(int32_t id, void (Zeichna::Viewport::*edit)())
{
    return Row(
        id, [edit](CColvexView& v) { (v.GetViewport().*edit)(); }, Always);
}

ViewCommandRow PointCloudRow(int32_t id, int code)
{
    return Row(
        id, [code](CColvexView& v) { v.GetViewport().PointCloudSelect(code); }, Always);
}

} // namespace

// Turns the active colour into one that can be painted. The two special values are no colours
// themselves: by block gives 0, by layer gives the current layer's colour, or 0 when there is no
// drawing or no layer. Any other value is returned as it is.
uint32_t LineColourButtonColour(const Zeichna::DrawHandler& handler)
{
    const uint32_t colour = handler.GetActColor();
    if (colour == kColourByBlock) return 0;
    if (colour == kColourByLayer) {
        const Zeichna::CDxfDraw* d = handler.GetDxfPointer();
        const Zeichna::Layer* layer = d ? d->GetCurrentLayer() : nullptr;
        return layer ? layer->GetColor() : 0;
    }
    return colour;
}

bool OnColourSelectorNotify(Zeichna::DrawHandler& handler, int32_t code, uint32_t colour)
{
    // Other notifications are reported as not handled and change nothing.
    if (code != kColourSelectorChosen) return false;
    // Line and fill colour are set together, so one choice in the selector serves both.
    handler.SetActColor(colour);
    handler.SetActFillColor(colour);
    return true;
}

// Builds the whole table anew on each call. The loops capture ids and codes by value, since the
// loop variables are gone when a command runs.
ViewCommandRows DrawToolCommandRows()
{
    ViewCommandRows rows = {
        Row(7240, SelectionMode, TickedAt(0, 0, true)),
        Row(7241, RotateByDragging, TickedAt(1, 1, true)),
        ToolRow(7256, 2),
        ToolRow(7250, 3, true),
        ToolRow(7251, 4, true),
        ToolRow(7252, 5, true),
        GroupRow(7253, 0, 50, 58),
        GroupRow(7254, 1, 40, 43),
        GroupRow(7270, 2, 44, 46),
    };
    // Written out as pairs because the ids do not follow the order of the codes: 7281 is 50 but
    // 7280 is 51. The codes must stay within the 50 to 58 that the row for 7253 ticks.
    const std::pair<int32_t, int32_t> arcs[] = {{7281, 50}, {7280, 51}, {7286, 52}, {7285, 53}, {7282, 54},
                                                {7283, 55}, {7284, 56}, {7287, 57}, {7288, 58}};
    for (const auto& [id, code] : arcs) rows.push_back(GroupMemberRow(id, 0, code));
    // Ids and codes run in parallel here: 7290 to 7293 choose 40 to 43, the range of group 1.
    for (int32_t k = 0; k < 4; ++k) rows.push_back(GroupMemberRow(7290 + k, 1, 40 + k));
    // Likewise 7271 to 7273 choose 44 to 46, the range of group 2.
    for (int32_t k = 0; k < 3; ++k) rows.push_back(GroupMemberRow(7271 + k, 2, 44 + k));
    const std::pair<int32_t, int32_t> plain[] = {{7255, 6}, {7207, 9}, {7220, 31}, {7257, 66}, {7122, 60}, {7213, 32}};
    for (const auto& [id, code] : plain) rows.push_back(ToolRow(id, code));

    // Tools that change what is there: only on a drawing with something in it.
    const std::pair<int32_t, int32_t> modify[] = {{7304, 33}, {7301, 34}, {7302, 35}, {7305, 36},
                                                  {7306, 37}, {7303, 38}, {7309, 61}, {7310, 62}};
    for (const auto& [id, code] : modify)
        rows.push_back(Row(
            id, [code = code](CColvexView& v) { SelectTool(v, code); }, OnEntities(code)));
    // Chamfer, fillet and trim are chosen as they are: again keeps them.
    for (const auto& [id, code] : {std::pair<int32_t, int32_t>{7313, 63}, {7314, 64}, {7317, 65}})
        rows.push_back(Row(
            id, [code = code](CColvexView& v) { Handler(v).SetCurrDrawAction(code); }, OnEntities(code)));
    // Explode acts at once and is no tool to switch on, so it goes through DrawingRow, with the
    // picks ended and the drawing made current first.
    rows.push_back(DrawingRow(
        7327, kReset | kCurrent, [](Zeichna::DrawHandler& h, Zeichna::CDxfDraw*) { h.Explode(); }, OnEntities(67)));
    rows.push_back(DrawingRow(
        7324, kReset | kCurrent, [](Zeichna::DrawHandler& h, Zeichna::CDxfDraw*) { h.BMakeDlg(g_hwndView, 0); },
        OnEntities(68)));
    rows.push_back(DrawingRow(
        7325, kPlain, [](Zeichna::DrawHandler& h, Zeichna::CDxfDraw*) { h.BMakeDlg(g_hwndView, 1); }, Always));
    rows.push_back(DrawingRow(
        7326, kReset | kCurrent,
        [](Zeichna::DrawHandler& h, Zeichna::CDxfDraw*) { h.BInsertDlg(g_hwndView, ChooseBlockFile); },
        TickedAt(69, 69)));

    // Edits and dialogs on the drawing being edited.
    rows.push_back(DrawingRow(
        7265, kPlain, [](Zeichna::DrawHandler&, Zeichna::CDxfDraw* d) { DxfGroupDlg(d); }, WithSelection));
    rows.push_back(DrawingRow(
        7266, kPlain, [](Zeichna::DrawHandler&, Zeichna::CDxfDraw* d) { DxfUngroupDlg(d); }, WithSelection));
    rows.push_back(Row(7264, DeleteSelected, [](CColvexView& v, int32_t, ViewCmdUI& ui) {
        // The same two conditions that DeleteSelected depends on, so the item is enabled only when
        // the command can do something.
        ui.enabled = HasSelection(EditedDrawing()) && !Handler(v).GetAction();
    }));
    for (const int32_t id : {7258, 7259})
        rows.push_back(Row(
            id,
            [id](CColvexView& v) {
                Zeichna::CDxfDraw* d = EditedDrawing();
                // The update rule already asks for a selection, but the command checks the drawing
                // again before it uses it.
                if (!d) return;
                if (id == 7258)
                    d->DoFront();
                else
                    d->DoBack();
                // These two edits go straight to the drawing and not through the handler, so the
                // row asks for the repaint itself.
                v.Invalidate(false);
            },
            WithSelection));
    rows.push_back(DrawingRow(
        7380, kReset | kCurrent, [](Zeichna::DrawHandler& h, Zeichna::CDxfDraw*) { h.ZoomSelDlg(Frame()); },
        WithSelection));
    rows.push_back(DrawingRow(
        7204, kCurrent, [](Zeichna::DrawHandler& h, Zeichna::CDxfDraw*) { h.ScaleSel3DDlg(Frame()); }, WithSelection));
    rows.push_back(DrawingRow(
        7201, kCurrent, [](Zeichna::DrawHandler& h, Zeichna::CDxfDraw*) { h.MoveSel3DDlg(Frame()); }, WithSelection));
    rows.push_back(DrawingRow(
        7202, kCurrent, [](Zeichna::DrawHandler& h, Zeichna::CDxfDraw*) { h.RotSel3DDlg(Frame()); }, WithSelection));
    rows.push_back(DrawingRow(
        7181, kReset | kCurrent, [](Zeichna::DrawHandler& h, Zeichna::CDxfDraw*) { h.Extrude(); }, WithSelection));
    rows.push_back(DrawingRow(
        7268, kReset | kCurrent, [](Zeichna::DrawHandler& h, Zeichna::CDxfDraw*) { h.SetLineStyle(Frame(), 1, 1); },
        Always));
    rows.push_back(DrawingRow(
        7260, kReset | kCurrent, [](Zeichna::DrawHandler& h, Zeichna::CDxfDraw*) { h.SetTextStyle(Frame()); }, Always));
    rows.push_back(DrawingRow(
        7261, kReset,
        [](Zeichna::DrawHandler&, Zeichna::CDxfDraw* d) {
            // The dialog takes a reference, so it opens only when there is a drawing.
            if (d) Zeichna::DrawDialogs().LayersDlg(*d, Frame());
        },
        Always));
    rows.push_back(DrawingRow(
        7307, kPlain,
        [](Zeichna::DrawHandler&, Zeichna::CDxfDraw* d) {
            if (d) Zeichna::DrawDialogs().LtypesDlg(*d, Frame());
        },
        Always));
    rows.push_back(DrawingRow(
        7209, kCurrent, [](Zeichna::DrawHandler& h, Zeichna::CDxfDraw*) { h.PropertiesDlg(Frame()); },
        [](CColvexView&, int32_t, ViewCmdUI& ui) { ui.enabled = EditedDrawing() != nullptr; }));
    // The triangulation itself is a scene command; it works on the scene drawing's selection.
    rows.push_back({7208, 7208, nullptr, [](CColvexView&, int32_t, ViewCmdUI& ui) {
                        Zeichna::CDxfDraw* d = EditedDrawing();
                        // A selection in a car's body drawing does not enable the item; the edited
                        // drawing must be the scene drawing itself.
                        ui.enabled = d == &g_DxfDraw && HasSelection(d);
                    }});
    rows.push_back(DrawingRow(
        7262, kReset, [](Zeichna::DrawHandler& h, Zeichna::CDxfDraw*) { h.OptionsDlg(Frame()); }, Always));
    rows.push_back(DrawingRow(
        7203, kReset | kCurrent, [](Zeichna::DrawHandler& h, Zeichna::CDxfDraw*) { h.SaveDxfDlg(Frame()); }, Always));
    rows.push_back(ViewportRow(7357, &Zeichna::Viewport::Purge));
    for (const int32_t id : {7205, 7263})
        rows.push_back(Row(
            id,
            [id](CColvexView& v) {
                ResetPickStates();
                ShowDrawing();
                // The running tool is ended first, and only then is the scene drawing made current
                // for the road page.
                Handler(v).SetCurrDrawAction(0);
                MakeCurrent(&g_DxfDraw);
                // The two ids differ only in the second argument, 0 for 7205 and 1 for 7263.
                Handler(v).OpenRoadPage(Frame(), id == 7205 ? 0 : 1, 0);
            },
            Always));

    // Object snaps of the viewport's one-shot set; "no snap" hides the others' ticks.
    for (int mode = 0; mode <= 10; ++mode)
        rows.push_back(Row(
            7403 + mode, [mode](CColvexView& v) { v.GetViewport().ToggleObjectSnap(mode); },
            [mode](CColvexView& v, int32_t, ViewCmdUI& ui) {
                // One bit for each snap mode, bit 0 for 7403 up to bit 10 for 7413. With 0x5 the
                // items 7403 and 7405 are ticked; with 0x805 bit 11 is set too and neither is.
                const uint32_t modes = v.GetViewport().GetObjectSnapModes();
                ui.enabled = true;
                ui.checked = (modes >> mode & 1u) && !(modes >> kNoSnap & 1u);
            }));
    rows.push_back(Row(
        7414, [](CColvexView& v) { v.GetViewport().ToggleObjectSnap(kNoSnap); },
        [](CColvexView& v, int32_t, ViewCmdUI& ui) {
            ui.enabled = true;
            ui.checked = v.GetViewport().IsObjectSnapEnabled(kNoSnap);
        }));
    rows.push_back(Row(
        7402, [](CColvexView& v) { v.OnDrawOptions(true); }, Always));

    // Point and curve edits at the viewport's base point.
    const std::pair<int32_t, void (Zeichna::Viewport::*)()> edits[] = {
        {7035, &Zeichna::Viewport::AddPoint},        {7038, &Zeichna::Viewport::DeletePoint},
        {7319, &Zeichna::Viewport::AddControlPoint}, {7320, &Zeichna::Viewport::DeleteControlPoint},
        {7321, &Zeichna::Viewport::RefineSpline},    {7323, &Zeichna::Viewport::SplineTangents},
        {7322, &Zeichna::Viewport::PurgeFitData},    {7311, &Zeichna::Viewport::ChamferPoint},
        {7312, &Zeichna::Viewport::FilletPoint},     {7315, &Zeichna::Viewport::SplitPoint},
        {7316, &Zeichna::Viewport::JoinPoint},       {7114, &Zeichna::Viewport::LineSubdivide},
    };
    // The edits act at once and leave no tool running, so these rows have no tick.
    for (const auto& [id, edit] : edits) rows.push_back(ViewportRow(id, edit));
    rows.push_back(Row(
        7196, [](CColvexView& v) { v.GetViewport().SetDeformationLine(); },
        [](CColvexView& v, int32_t, ViewCmdUI& ui) {
            // A deformation line belongs to a car's body drawing, so outside that editing the item
            // is disabled and its tick cleared.
            ui.enabled = CarDrawingEdited();
            ui.checked = ui.enabled && v.GetViewport().IsDeformationLine();
        }));
    // Ids 7329 to 7333 pass the codes 70 to 74; 7231 stands apart with code 82.
    for (int32_t k = 0; k < 5; ++k) rows.push_back(PointCloudRow(7329 + k, 70 + k));
    rows.push_back(PointCloudRow(7231, 82));

    rows.push_back(Row(
        7225, [](CColvexView& v) { InsertSurveyObject(v, "CMesh3Object"); }, Always));
    rows.push_back(Row(
        7212, [](CColvexView& v) { InsertSurveyObject(v, "CLimitMethodObject"); }, Always));

    // The line colour button opens the colour selector, which the window layer gives.
    rows.push_back(Row(
        kCmdLineColour,
        [](CColvexView&) {
            // Looked up at each click, so the chooser may be set after this table was built. While
            // it is empty the button does nothing.
            if (const auto& choose = TheLineColourChooser()) choose();
        },
        Always));
    return rows;
}

// Holds the single chooser, empty until someone assigns it through the returned reference.
std::function<void()>& TheLineColourChooser()
{
    static std::function<void()> chooser;
    return chooser;
}
