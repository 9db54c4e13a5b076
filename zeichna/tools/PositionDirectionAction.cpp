/*
 * Collects a position and then a direction; m_nStage 1 stands for the direction, other stages for
 * the position. StartInput puts the matching field on the bar, FollowPointer keeps
 * m_directionPoint at the pointer, and PointerDirection turns it into an angle around m_position.
 * Setting m_position and advancing the stage are left to the derived tool.
 */
#include "zeichna/tools/PositionDirectionAction.h"

#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/ToolPointFields.h"
#include "platform/tensa/Units.h"

#include <cmath>
#include <numbers>

namespace Zeichna {

PositionDirectionAction::PositionDirectionAction(DrawHandler* handler)
    : DrawAction(handler), m_posField(CDrawControlEdit::kControlId, 2, 3, Tavlin::DDXControl::Manual),
      m_angleField(CDrawControlEdit::kControlId, Tavlin::DDXControl::Manual)
{
    SetUpLengthField(m_posField, kFirstPointStyle);
    // The range std::atan2 returns, so a pointer direction fits. The value is kept in radians and
    // shown in degrees: pi / 2 appears as 90.
    m_angleField.SetRange(-std::numbers::pi, std::numbers::pi);
    m_angleField.SetStyle(Tavlin::DDXEdit::Periodic);
    m_angleField.SetConvFactor(Tensa::kRadToDeg);
    m_angleField.m_value = 0;
}

bool PositionDirectionAction::SnapPoint(Tensa::Vector3f& point)
{
    // The direction follows the pointer as it is.
    if (m_nStage == 1) return false;
    return DrawAction::SnapPoint(point);
}

void PositionDirectionAction::MouseReleased(POINT, const Tensa::Vector3f&, uint32_t modifiers)
{
    if ((modifiers & ModButtons) != ModRightButton) return;
    // A right click ends the input of the direction; at other stages it acts as key 27, Escape.
    if (m_nStage == 1)
        m_pHandler->EndInput();
    else
        KeyPressed(27, ModFromBar);
}

void PositionDirectionAction::InitInput(CDrawControlEdit* bar)
{
    if (!bar) return;
    bar->AddControl(&m_posField);
    bar->AddControl(&m_angleField);
}

void PositionDirectionAction::DoneInput(CDrawControlEdit* bar)
{
    if (!bar) return;
    bar->RemoveControl(&m_posField);
    bar->RemoveControl(&m_angleField);
}

void PositionDirectionAction::StartInput(CDrawControlEdit* bar)
{
    if (!bar) return;
    if (m_nStage == 1) {
        bar->SetInput(&m_angleField, kDirectionPrompt, false);
    } else {
        m_posField.SetPoint(s_lastPoint);
        bar->SetInput(&m_posField, kPositionPrompt, false);
    }
}

void PositionDirectionAction::FollowPointer(const Tensa::Vector3f& pos, uint32_t modifiers)
{
    m_directionPoint = pos;
    if (modifiers & ModShift) Restrict(m_position.x, m_position.y, m_directionPoint.x, m_directionPoint.y);
}

double PositionDirectionAction::PointerDirection() const
{
    // From (2, 1) to (2, 4) this is atan2(3, 0) = pi / 2; coinciding points give 0.
    return std::atan2(double(m_directionPoint.y) - m_position.y, double(m_directionPoint.x) - m_position.x);
}

} // namespace Zeichna
