/*
 * Moves or rotates the selection while the left button is held. The press picks the stage: 3 drags
 * the selection, 4 drags the rotation centre itself. Mouse moves rebuild the preview from m_pivot
 * and m_current, and TransformEntity derives the change from these same two points. The mouse is
 * captured from press to release. After a rotation the tool returns to stage 0 for another drag,
 * whereas a finished move ends it.
 */
#include "zeichna/tools/DragAction.h"

#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/Entity.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/Viewport.h"

namespace Zeichna {

namespace {

// A press this near the rotation centre drags the centre [pixels].
constexpr int kCentreGrab = 16;

[[maybe_unused]] const bool s_rows = [] {
    DrawHandler::SetToolFactory(1, &DragAction::MakeRotate);
    DrawHandler::SetToolFactory(59, &DragAction::MakeMove);
    return true;
}();

} // namespace

// Pivot and current point start out equal, which TransformEntity treats as no change.
DragAction::DragAction(DrawHandler* handler, int32_t mode)
    : ModifyAction(handler, false), m_nMode(mode), m_pivot(handler->GetRotCenter()), m_current(m_pivot)
{
    GatherSelection();
    Show();
}

DragAction::~DragAction()
{
    // Whatever ended the tool, a capture it holds is given back.
    ReleaseCapture();
}

DrawAction* DragAction::MakeRotate(DrawHandler& handler)
{
    return new DragAction(&handler, ModeRotate);
}

DrawAction* DragAction::MakeMove(DrawHandler& handler)
{
    return new DragAction(&handler, ModeMove);
}

bool DragAction::SnapPoint(Tensa::Vector3f& point)
{
    if (!ModifyAction::SnapPoint(point)) return false;
    m_current = m_pivot;
    return true;
}

bool DragAction::GetStatusText(std::wstring& text) const
{
    if (Viewport* vp = m_pHandler->GetActiveViewport()) vp->GetDefaultStatusText(text, m_nStage == 3);
    return true;
}

void DragAction::MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if ((modifiers & ModButtons) != ModLeftButton) {
        ModifyAction::MousePressed(pixel, pos, modifiers);
        return;
    }
    const Tensa::Vector2f p(pos.x, pos.y);
    if (m_nMode == ModeMove) {
        // A move is measured from the press, not from the rotation centre: pressed at (10,5) with
        // the pointer now at (14,8), the entities shift by (4,3).
        m_pivot = m_current = p;
        m_nStage = 3;
        Hide();
        MakePreview();
        Capture();
        return;
    }
    m_current = p;
    Viewport* vp = m_pHandler->GetActiveViewport();
    if (!vp) return;
    POINT pivotPx, pressPx;
    if (!vp->GetDrawContext().MapPoint(p, pressPx)) return;
    const bool pivotMaps = vp->GetDrawContext().MapPoint(m_pivot, pivotPx);
    const int64_t dx = pressPx.x - pivotPx.x;
    const int64_t dy = pressPx.y - pivotPx.y;
    // Squared pixels are compared: 10 across and 12 down give 244, within 256, and grab the
    // centre; 12 and 12 give 288 and rotate. A centre that does not map counts as far away.
    if (!pivotMaps || dx * dx + dy * dy > int64_t(kCentreGrab) * kCentreGrab) {
        InitRotate(m_current);
        m_nStage = 3;
        Hide();
        MakePreview();
    } else {
        m_nStage = 4;
    }
    Capture();
}

void DragAction::MouseMoved(POINT, const Tensa::Vector3f& pos, uint32_t)
{
    const Tensa::Vector2f p(pos.x, pos.y);
    if (m_nStage == 3) {
        // The feedback is hidden before the points and preview behind it change, and shown again
        // after.
        Hide();
        ClearPreview();
        if (Viewport* vp = m_pHandler->GetActiveViewport())
            vp->SetBasePoint(Tensa::Vector3f(m_pivot.x, m_pivot.y, 0.0f));
        m_current = p;
        if (m_nMode == ModeMove) RestrictMove();
        MakePreview();
        Show();
    } else if (m_nStage == 4) {
        Hide();
        // Adding the step keeps the grab offset: a centre at (50,50) pressed at (52,51) and
        // dragged to (60,51) goes to (58,50), not under the pointer.
        m_pivot = m_pivot + (p - m_current);
        m_current = p;
        Show();
    }
}

void DragAction::MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if (m_nStage == 2 || (modifiers & ModButtons) != ModLeftButton) {
        // A right click ends the tool: nothing of it may be touched afterwards.
        DrawAction::MouseReleased(pixel, pos, modifiers);
        return;
    }
    ReleaseCapture();
    const Tensa::Vector2f p(pos.x, pos.y);
    if (m_nStage == 3) {
        Hide();
        m_current = p;
        // The same restriction as in the preview, so the entities land where they were shown.
        if (m_nMode == ModeMove) RestrictMove();
        ApplyModification(modifiers);
        if (m_nMode == ModeRotate) {
            m_nStage = 0;
            Show();
            return;
        }
        if (CDxfDraw* draw = m_pHandler->GetDxfPointer()) {
            // A road dragged onto a junction snaps into it.
            if (const uint16_t group = draw->IsSelectedHighGroup()) {
                Tensa::Vector2f centre;
                float angle = 0, dx = 0, dy = 0, dz = 0;
                if (draw->GetJunctionParas(group, centre, angle, dx, dy, dz)) {
                    // The order matters: the turn is about centre, so shifting after it would
                    // leave the road elsewhere.
                    draw->ShiftSelected(Tensa::Vector2f(0.0f, 0.0f), Tensa::Vector2f(dx, dy), dz);
                    draw->RotateSelected(angle, centre);
                }
            }
        }
        // One drag moves the selection once; this ends the tool.
        m_pHandler->SetAction(nullptr, 0);
    } else if (m_nStage == 4) {
        Hide();
        m_pivot = m_pivot + (p - m_current);
        m_current = p;
        // The handler learns the new centre only here; until the release just m_pivot moves. The
        // next tool starts from this value.
        m_pHandler->SetRotCenter(m_pivot);
        m_nStage = 0;
        Show();
    }
}

void DragAction::DrawFeedback(DrawContext& dc)
{
    if (m_nStage == 3)
        ModifyAction::DrawFeedback(dc);
    else
        LineFeedback(dc);
}

void DragAction::LineFeedback(DrawContext& dc)
{
    if (m_nMode == ModeRotate && m_nStage != 3) DrawBasePoint(dc, m_pivot);
}

void DragAction::TransformEntity(Entity* entity, size_t)
{
    // Equal points mean no move, and give no direction to take an angle from.
    if (m_pivot == m_current) return;
    if (m_nMode == ModeRotate)
        entity->Rotate_(RotateAngle(m_pivot, m_current, false), m_pivot);
    else
        entity->Translate(Tensa::Vector3f(m_current.x - m_pivot.x, m_current.y - m_pivot.y, 0.0f));
}

void DragAction::RestrictMove()
{
    // x stays free only with bit 0x01 set and 0x08 clear, y only with 0x02 set and 0x10 clear.
    // Mode 0x03 frees both; 0x0B holds x and frees y.
    const uint16_t m = m_pHandler->GetLineModifyMode();
    if ((m & 0x09) != 0x01) m_current.x = m_pivot.x;
    if ((m & 0x12) != 0x02) m_current.y = m_pivot.y;
}

void DragAction::Capture()
{
    Viewport* vp = m_pHandler->GetActiveViewport();
    // A capture already held is kept, so m_pCaptured names the one window to give back.
    if (!vp || !vp->GetHWnd() || m_pCaptured) return;
    m_pCaptured = vp->GetHWnd();
    m_pCaptured->SetCapture();
}

void DragAction::ReleaseCapture()
{
    // Cleared before anything else, so the destructor's call after a normal release does nothing.
    gdi::WindowSurface* window = m_pCaptured;
    m_pCaptured = nullptr;
    if (!window) return;
    // Only a window still shown by a viewport, and only while it holds the
    // mouse: a lost capture counts as released already.
    for (ViewportIterator it = m_pHandler->GetViewports(); !it.IsDone(); it.Next())
        if (it.CurrentItem()->GetHWnd() == window) {
            if (window->HasCapture()) window->ReleaseCapture();
            return;
        }
}

} // namespace Zeichna
