/*
 * Registers a drawing tool for command 32 that works in two stages: stage 0 fixes a position,
 * stage 1 fixes the direction there and adds a COptTireMarkInfo to the drawing. Clicks and typed
 * entries end in the same SetPosition and Place, so both ways leave the same state behind. After
 * Place the tool is back at stage 0, with s_lastPoint proposed for the next mark.
 */
#include "zeichna/tools/DrawOptTireMarkAction.h"

#include "platform/util/RefBase.h"
#include "zeichna/entities/OptTireMarkInfo.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawHandler.h"

namespace Zeichna {

namespace {

constexpr int32_t kTireMarkCommand = 32;

[[maybe_unused]] const bool s_row = [] {
    DrawHandler::SetToolFactory(kTireMarkCommand, &DrawOptTireMarkAction::Create);
    return true;
}();

} // namespace

DrawAction* DrawOptTireMarkAction::Create(DrawHandler& handler)
{
    return new DrawOptTireMarkAction(&handler);
}

DrawOptTireMarkAction::DrawOptTireMarkAction(DrawHandler* handler) : PositionDirectionAction(handler) {}

void DrawOptTireMarkAction::MousePressed(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    // Bit 12 must be set and the bits above it clear, while the low twelve are free: 0x1004
    // passes, 0x3000 does not.
    if (modifiers < 0x1000 || modifiers > 0x1FFF) return;
    if (m_nStage == 0) {
        SetPosition(pos);
    } else if (m_nStage == 1) {
        Hide();
        FollowPointer(pos, modifiers);
        Place(PointerDirection());
    }
}

void DrawOptTireMarkAction::MouseMoved(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if (m_nStage != 1) return;
    Hide();
    FollowPointer(pos, modifiers);
    Show();
}

void DrawOptTireMarkAction::NextInput(CDrawControlEdit*)
{
    if (m_nStage == 0) {
        Tensa::Vector3f p;
        m_posField.GetPoint(p, s_lastPoint, 0.0f);
        SetPosition(p);
    } else if (m_nStage == 1) {
        Place(m_angleField.m_value);
    }
}

void DrawOptTireMarkAction::NextStage()
{
    m_nStage = m_nStage == 0 ? 1 : 0;
}

void DrawOptTireMarkAction::SetPosition(const Tensa::Vector3f& p)
{
    // Both ends start at one point, so the feedback line has no length until the pointer moves.
    m_position = m_directionPoint = p;
    s_lastPoint = p;
    NextStage();
    m_pHandler->NextInput(kDirectionPrompt);
    Show();
}

void DrawOptTireMarkAction::Place(double direction)
{
    // DrawFeedback draws in stage 1 alone, so the line is hidden before NextStage goes back to 0.
    Hide();
    m_angleField.m_value = direction;
    const util::ref_ptr<COptTireMarkInfo> target(new COptTireMarkInfo(m_position));
    target->SetDirection(direction);
    m_pHandler->AddObjectImpl(target.get());
    NextStage();
    m_posField.SetPoint(s_lastPoint);
    m_pHandler->NextInput(kPositionPrompt);
}

void DrawOptTireMarkAction::DrawFeedback(DrawContext& dc)
{
    if (m_nStage == 1) dc.DrawLine(m_position, m_directionPoint);
}

} // namespace Zeichna
