#include "zeichna/survey/DrawTrafficlightAction.h"

#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/ToolPointFields.h"

#include <cmath>
#include <numbers>

namespace Zeichna {

namespace {

constexpr unsigned kPositionPrompt = 45003;
constexpr unsigned kDirectionPrompt = 40193;

[[maybe_unused]] const bool s_row = [] {
    DrawHandler::SetToolFactory(DrawTrafficlightAction::kCommand, &DrawTrafficlightAction::Create);
    return true;
}();

} // namespace

DrawAction* DrawTrafficlightAction::Create(DrawHandler& handler) { return new DrawTrafficlightAction(&handler); }

DrawTrafficlightAction::DrawTrafficlightAction(DrawHandler* handler)
    : DrawAction(handler),
      m_posField(CDrawControlEdit::kControlId, 2, 3, Tavlin::DDXControl::Manual),
      m_angleField(CDrawControlEdit::kControlId, Tavlin::DDXControl::Manual)
{
    SetUpLengthField(m_posField, kFirstPointStyle);
    m_angleField.SetRange(-std::numbers::pi, std::numbers::pi);
    m_angleField.SetStyle(Tavlin::DDXEdit::Periodic);
    m_angleField.SetConvFactor(57.29577951308232);
    m_angleField.m_value = 0;
}

bool DrawTrafficlightAction::SnapPoint(Tensa::Vector3f& point)
{
    // The direction follows the pointer as it is.
    if (m_nStage != 0) return false;
    return DrawAction::SnapPoint(point);
}

void DrawTrafficlightAction::MousePressed(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if ((modifiers & ModButtons) != ModLeftButton) return;
    Hide();
    if (m_nStage == 0) {
        m_position = pos;
        NextStage();
    } else if (m_nStage == 1) {
        FollowPointer(pos, modifiers);
        m_angleField.m_value =
            std::atan2(double(m_directionPoint.y) - m_position.y, double(m_directionPoint.x) - m_position.x);
        Finish();
    }
}

void DrawTrafficlightAction::MouseMoved(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if (m_nStage != 1 || !m_light) return;
    Hide();
    FollowPointer(pos, modifiers);
    m_light->SetDirection(
        float(std::atan2(double(m_directionPoint.y) - m_position.y, double(m_directionPoint.x) - m_position.x)));
    Show();
}

void DrawTrafficlightAction::MouseReleased(POINT, const Tensa::Vector3f&, uint32_t modifiers)
{
    if ((modifiers & ModButtons) != ModRightButton) return;
    if (m_nStage == 1) m_pHandler->EndInput();
    else KeyPressed(27, ModFromBar);
}

void DrawTrafficlightAction::InitInput(CDrawControlEdit* bar)
{
    if (!bar) return;
    bar->AddControl(&m_posField);
    bar->AddControl(&m_angleField);
}

void DrawTrafficlightAction::DoneInput(CDrawControlEdit* bar)
{
    if (!bar) return;
    bar->RemoveControl(&m_posField);
    bar->RemoveControl(&m_angleField);
}

void DrawTrafficlightAction::StartInput(CDrawControlEdit* bar)
{
    if (!bar) return;
    if (m_nStage == 1) {
        bar->SetInput(&m_angleField, kDirectionPrompt, false);
    } else {
        m_posField.SetPoint(s_lastPoint);
        bar->SetInput(&m_posField, kPositionPrompt, false);
    }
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

void DrawTrafficlightAction::FollowPointer(const Tensa::Vector3f& pos, uint32_t modifiers)
{
    m_directionPoint = pos;
    if (modifiers & ModShift) Restrict(m_position.x, m_position.y, m_directionPoint.x, m_directionPoint.y);
}

void DrawTrafficlightAction::Finish()
{
    if (!m_light) return;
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
