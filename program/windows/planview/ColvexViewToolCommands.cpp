// The plan view's commands that start its own mouse tools: the tape
// measure, the zoom window, the pan, moving, turning and scaling pictures
// and moving the drawing. Each switches its tool off again when chosen while
// it runs.
#include "program/windows/planview/ColvexView.h"

#include "program/core/MessageBoxes.h"
#include "program/core/RasterImages.h"
#include "program/core/SceneDrawing.h"
#include "program/windows/planview/DrawActionCodes.h"
#include "program/windows/planview/MassbandAction.h"
#include "program/windows/planview/PanAction.h"
#include "program/windows/planview/PictureTools.h"
#include "program/windows/planview/SceneLinks.h"
#include "program/windows/planview/ZoomWindowAction.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/tools/DrawHandler.h"

#include <memory>

namespace {

// ToolCommandRows binds each of these ids to one mouse tool. They are menu ids and differ from the
// draw-action codes, the kCode values, by which a running tool is recognised.
enum : int32_t {
    kCmdTapeMeasure = 309,
    kCmdZoomWindow = 6900,
    kCmdPan = 32773,
    kCmdMovePictures = 460,
    kCmdRotatePictures = 464,
    kCmdScalePictures = 128,
    kCmdMoveDrawing = 459,
};

Zeichna::DrawHandler& Handler(CColvexView& view)
{
    return view.GetViewport().GetDrawHandler();
}

int32_t CurrentCode(CColvexView& view)
{
    return Handler(view).GetCurrDrawAction();
}

bool CarDrawingEdited()
{
    return SceneLink::Get().EditedCarDrawing() != nullptr;
}

// A missing picture list counts as no selection.
bool HasSelectedPicture()
{
    return g_pRasterImages && g_pRasterImages->CountSelected() > 0;
}

// Toggles the tape measure. Choosing it while it runs returns to selecting cars.
void ToggleTapeMeasure(CColvexView& view)
{
    Zeichna::DrawHandler& handler = Handler(view);
    if (handler.GetCurrDrawAction() == MassbandAction::kCode) {
        handler.SetCurrDrawAction(kCodeSelectCars);
        return;
    }
    // Installed only with its window; otherwise nothing changes.
    auto tool = std::make_unique<MassbandAction>(&handler);
    // Until the release below the unique_ptr owns the tool, so a dialog that fails to open
    // destroys it here and the previous action goes on undisturbed.
    if (!tool->ShowDialog(view.Window())) return;
    handler.SetAction(tool.release(), MassbandAction::kCode);
}

// Pushed tools: the command pops its own tool again.
template <class Tool, class... Args>
void TogglePushed(CColvexView& view, int32_t code, Args... args)
{
    Zeichna::DrawHandler& handler = Handler(view);
    // The code alone is not enough: there must also be an action object to pop. If the code
    // matches but no object exists, a new tool is pushed.
    if (handler.GetCurrDrawAction() == code && handler.GetAction()) {
        handler.PopAction();
        return;
    }
    // The arguments are taken by value, so the callers pass pointers to the view or its parameters
    // and nothing is copied by accident. The handler receives the raw pointer.
    handler.PushAction(new Tool(&handler, args...), code);
}

// Replacing tools: the command goes back to the view's own mouse handling.
template <class Tool>
void ToggleReplacing(CColvexView& view)
{
    Zeichna::DrawHandler& handler = Handler(view);
    if (handler.GetCurrDrawAction() == Tool::kCode) {
        handler.SetCurrDrawAction(kCodeSelectCars);
        return;
    }
    // Pick states are reset only on the way in, before the new tool takes over, because a
    // position-edit mode left active would claim the mouse for the vehicles.
    ResetPickStates();
    handler.SetAction(new Tool(&handler), Tool::kCode);
}

using Update = std::function<void(CColvexView&, int32_t, ViewCmdUI&)>;

// Adapts a function that needs only the view to the row's signature by dropping the id. First and
// last id are equal, so the row answers to one command.
ViewCommandRow Row(int32_t id, std::function<void(CColvexView&)> run, Update update)
{
    return {id, id, [run = std::move(run)](CColvexView& v, int32_t) { run(v); }, std::move(update)};
}

// Always enabled, ticked while the code is current.
Update TickedAt(int32_t code)
{
    // The code is captured by value, because the rule is called long after this function has
    // returned.
    return [code](CColvexView& v, int32_t, ViewCmdUI& ui) {
        ui.enabled = true;
        ui.checked = CurrentCode(v) == code;
    };
}

// For the tools that act on selected pictures: at least one must be selected and no car drawing
// may be under edit. The tick does not depend on that, so a running tool stays ticked even while
// its command is disabled.
Update PictureToolRule(int32_t code)
{
    return [code](CColvexView& v, int32_t, ViewCmdUI& ui) {
        ui.enabled = !CarDrawingEdited() && HasSelectedPicture();
        ui.checked = CurrentCode(v) == code;
    };
}

} // namespace

// Tape measure, zoom window and pan are available at any time. The picture tools need a selection,
// and moving the drawing needs a drawing that is not empty. Zoom window and pan are pushed, so the
// action beneath them returns when they are popped; the others replace the current one.
ViewCommandRows ToolCommandRows()
{
    return {
        Row(kCmdTapeMeasure, ToggleTapeMeasure, TickedAt(MassbandAction::kCode)),
        Row(
            kCmdZoomWindow, [](CColvexView& v) { TogglePushed<ZoomWindowAction>(v, ZoomWindowAction::kCode, &v); },
            TickedAt(ZoomWindowAction::kCode)),
        Row(
            kCmdPan, [](CColvexView& v) { TogglePushed<PanAction>(v, PanAction::kCode, &v.Params()); },
            TickedAt(PanAction::kCode)),
        Row(kCmdMovePictures, ToggleReplacing<MoveBitmapAction>, PictureToolRule(MoveBitmapAction::kCode)),
        Row(kCmdRotatePictures, ToggleReplacing<RotateBitmapAction>, PictureToolRule(RotateBitmapAction::kCode)),
        Row(kCmdScalePictures, ToggleReplacing<ScaleBitmapAction>, PictureToolRule(ScaleBitmapAction::kCode)),
        Row(kCmdMoveDrawing, ToggleReplacing<MoveDxfAction>,
            [](CColvexView& v, int32_t, ViewCmdUI& ui) {
                ui.enabled = !CarDrawingEdited() && !g_DxfDraw.IsEmpty();
                ui.checked = CurrentCode(v) == MoveDxfAction::kCode;
            }),
    };
}
