/*
 * Runs a two-stage tool in which stage 0 waits for a position and stage 1 for a direction. Mouse
 * clicks and typed input take the same path through NextStage and Finish. m_light is the preview
 * during stage 1; Finish hands it to the handler and returns to stage 0, so lights can be placed
 * one after another.
 */
#include "zeichna/survey/DrawTrafficlightAction.h"

#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawHandler.h"

namespace Zeichna {

namespace {

// The variable exists to run the lambda during static initialisation, which registers the tool's
// factory.
[[maybe_unused]] const bool s_row = [] {
    DrawHandler::SetToolFactory(DrawTrafficlightAction::kCommand, &DrawTrafficlightAction::Create);
    return true;
}();

} // namespace

DrawAction* DrawTrafficlightAction::Create(DrawHandler& handler)
{
    return new DrawTrafficlightAction(&handler);
}

DrawTrafficlightAction::DrawTrafficlightAction(DrawHandler* handler) : PositionDirectionAction(handler) {}

void DrawTrafficlightAction::MousePressed(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    // The left button must be the only one held; another button makes the masked value differ.
    if ((modifiers & ModButtons) != ModLeftButton) return;
    Hide();
    if (m_nStage == 0) {
        m_position = pos;
        NextStage();
    } else if (m_nStage == 1) {
        FollowPointer(pos, modifiers);
        // Finish takes the direction from the angle field, so a clicked direction is stored there
        // just like a typed one.
        m_angleField.m_value = PointerDirection();
        Finish();
    }
}

void DrawTrafficlightAction::MouseMoved(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if (m_nStage != 1 || !m_light) return;
    // Hiding comes before the turn, so the old preview is erased at the angle it was drawn with.
    Hide();
    FollowPointer(pos, modifiers);
    m_light->SetDirection(float(PointerDirection()));
    Show();
}

void DrawTrafficlightAction::NextInput(CDrawControlEdit*)
{
    if (m_nStage == 0) {
        Hide();
        m_posField.GetPoint(m_position, s_lastPoint, 0.0f);
        NextStage();
    } else if (m_nStage == 1) {
        Hide();
        Finish();
    }
}

void DrawTrafficlightAction::NextStage()
{
    if (m_nStage == 0) {
        m_directionPoint = m_position;
        m_light = util::ref_ptr<CDxfTrafficLight>(new CDxfTrafficLight(m_position, kPointSize));
        m_light->SetDirection(float(m_angleField.m_value));
        Show();
        s_lastPoint = m_position;
        m_nStage = 1;
        m_pHandler->NextInput(kDirectionPrompt);
    } else {
        m_nStage = 0;
        m_posField.SetPoint(s_lastPoint);
        m_pHandler->NextInput(kPositionPrompt);
    }
}

void DrawTrafficlightAction::Finish()
{
    if (!m_light) return;
    // The local reference keeps the light alive once m_light is cleared, and with m_light null
    // DrawFeedback draws nothing.
    const util::ref_ptr<CDxfTrafficLight> light = m_light;
    m_light = nullptr;
    light->SetDirection(float(m_angleField.m_value));
    m_pHandler->AddObjectImpl(light.get());
    light->SetFilled(1);
    light->SetFillColor(kFillColor);
    light->SetDefaultPhasePlan();
    NextStage();
}

void DrawTrafficlightAction::DrawFeedback(DrawContext& dc)
{
    if (!m_light) return;
    // Erasing runs in the reverse order of drawing.
    if (!m_bVisible) {
        dc.DrawLine(m_position, m_directionPoint);
        DrawObject(dc, m_light.get(), 0);
    } else {
        DrawObject(dc, m_light.get(), 0);
        dc.DrawLine(m_position, m_directionPoint);
    }
}

} // namespace Zeichna
