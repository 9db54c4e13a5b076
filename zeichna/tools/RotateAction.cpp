/*
 * Turns entities about a centre by m_angle - m_refAngle. Stage 2 takes the centre and stage 3 the
 * angle. The Reference option leads to stage 4 for a reference angle, typed or drawn by two points
 * (5 and 6), then to stage 7 for the new angle, which the Points option lets the user draw as well
 * (8 and 9). Clicks and typed input set the same members and call NextStage, which loads the next
 * field. The handler keeps the centre, because m_origin also serves as the first point of a
 * measured direction.
 */
#include "zeichna/tools/RotateAction.h"

#include "tavlin/NumberFormat.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/Entity.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/Viewport.h"
#include "platform/tensa/Units.h"

#include <cmath>
#include <numbers>

namespace Zeichna {

namespace {

constexpr int32_t kRotateCommand = 36;
constexpr unsigned kCentrePrompt = 5431;
constexpr unsigned kAnglePrompt = 40737;
constexpr unsigned kReferencePrompt = 5435;
constexpr unsigned kNewAnglePrompt = 5436;
constexpr unsigned kFirstPointPrompt = 5411;
constexpr unsigned kSecondPointPrompt = 5412;
using Tensa::kRadToDeg;

[[maybe_unused]] const bool s_row = [] {
    DrawHandler::SetToolFactory(kRotateCommand, &RotateAction::Create);
    return true;
}();

} // namespace

DrawAction* RotateAction::Create(DrawHandler& handler)
{
    return new RotateAction(&handler);
}

RotateAction::RotateAction(DrawHandler* handler)
    : ReferenceModifyAction(handler, 2), m_angleField(CDrawControlEdit::kControlId, Tavlin::DDXControl::Manual)
{
    m_baseField.SetPoint(handler->GetLastRotateBasePoint());
    m_angleField.SetStyle(Tavlin::DDXEdit::Periodic);
    m_angleField.SetRange(-std::numbers::pi, std::numbers::pi);
    m_angleField.SetConvFactor(kRadToDeg);
    m_angleField.SetFFormat(GetAngularPrecision(), 15);
    m_angleField.m_value = handler->GetRotateAngle();
    // AcceptsEntity is virtual; called from this constructor it resolves to the version
    // RotateAction has, not to one of a further derived class.
    GatherSelection();
}

RotateAction::~RotateAction() = default;

bool RotateAction::CanSnapLine(Tensa::Vector3f& basePoint) const
{
    // At stages 3, 6, 7 and 9 a direction is measured from m_origin, so the snap line starts
    // there. At stage 4 the first reference point is still free, and stage 8 falls to the base
    // class, which offers the centre left in m_pressPoint.
    switch (m_nStage) {
    case 3:
    case 6:
    case 7:
    case 9: basePoint = Tensa::Vector3f(m_origin.x, m_origin.y, 0.0f); return true;
    case 4: return false;
    default: return ModifyAction::CanSnapLine(basePoint);
    }
}

bool RotateAction::GetStatusText(std::wstring& text) const
{
    if (m_nStage == 3 || m_nStage == 7) {
        // This is the direction of the pointer line, not the net turn: at stage 7 the reference
        // angle is not subtracted. From (0, 0) to (1, 1) it reads 45°.
        const double deg = std::atan2(double(m_current.y - m_origin.y), double(m_current.x - m_origin.x)) * kRadToDeg;
        text = L"φ = " + Tavlin::NumberFormat::ValueOf(deg, 6, GetAngularPrecision(), 15) + L"°";
        return true;
    }
    if (m_nStage == 4 || m_nStage == 5 || m_nStage == 8) {
        if (Viewport* vp = m_pHandler->GetActiveViewport()) vp->GetDefaultStatusText(text, false);
        return true;
    }
    return ModifyAction::GetStatusText(text);
}

// Callers compute their angle from m_current afterwards, so the restriction by Shift has to be
// applied here first. It works around m_origin, which must already belong to the present stage.
void RotateAction::FollowPointer(const Tensa::Vector3f& pos, uint32_t modifiers)
{
    m_current = Tensa::Vector2f(pos.x, pos.y);
    if (modifiers & ModShift) Restrict(m_origin.x, m_origin.y, m_current.x, m_current.y);
}

void RotateAction::MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if (m_nStage < 2) {
        ModifyAction::MousePressed(pixel, pos, modifiers);
        return;
    }
    if ((modifiers & ModButtons) != ModLeftButton) return;
    switch (m_nStage) {
    case 2:
        // Stored first, because NextStage reads the centre back from the handler.
        m_pHandler->SetLastRotateBasePoint(Tensa::Vector2f(pos.x, pos.y));
        NextStage();
        break;
    case 3:
    case 7:
    case 9:
        // The line and copies on the screen belong to the old m_current, so they go before
        // FollowPointer changes it. The click's modifiers are passed on so that Ctrl adds copies.
        Hide();
        ClearPreview();
        FollowPointer(pos, modifiers);
        m_angle = std::atan2(double(m_current.y - m_origin.y), double(m_current.x - m_origin.x));
        ApplyModification(modifiers);
        NextStage();
        break;
    case 4:
        Hide();
        m_origin = Tensa::Vector2f(pos.x, pos.y);
        // A click instead of a typed reference angle gives the first of two points. Stage 5 exists
        // only for the NextStage call below: left at 4, it would take m_refAngle as settled and
        // skip the second point.
        m_nStage = 5;
        NextStage();
        break;
    case 6:
        Hide();
        FollowPointer(pos, modifiers);
        m_refAngle = std::atan2(double(m_current.y - m_origin.y), double(m_current.x - m_origin.x));
        NextStage();
        break;
    case 8:
        m_origin = Tensa::Vector2f(pos.x, pos.y);
        NextStage();
        break;
    default: break;
    }
}

void RotateAction::MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    switch (m_nStage) {
    case 3:
    case 7:
    case 9:
        Hide();
        // The inherited MakePreview appends copies of the sources and gives them the full turn, so
        // the old ones are dropped on each move.
        ClearPreview();
        FollowPointer(pos, modifiers);
        m_angle = std::atan2(double(m_current.y - m_origin.y), double(m_current.x - m_origin.x));
        MakePreview();
        Show();
        break;
    case 6:
        Hide();
        FollowPointer(pos, modifiers);
        Show();
        break;
    default: ModifyAction::MouseMoved(pixel, pos, modifiers); break;
    }
}

void RotateAction::MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    // Stages 3, 4 and 7 are those where the angle field is active; there a right click ends its
    // input. Other cases go to the base class.
    if (m_nStage >= 2 && (modifiers & ModButtons) == ModRightButton &&
        (m_nStage == 3 || m_nStage == 4 || m_nStage == 7)) {
        m_pHandler->EndInput();
        return;
    }
    ModifyAction::MouseReleased(pixel, pos, modifiers);
}

bool RotateAction::HandleOption(unsigned id, bool byLetter)
{
    // Each option is taken only at the stage that shows its button. The preview belongs to the
    // angle asked for so far and is removed before the question changes.
    if (id == kReferenceOption && m_nStage == 3) {
        Hide();
        ClearPreview();
        ShowOption(kReferenceOption, false);
        m_angleField.m_value = m_pHandler->GetRotateRefAngle();
        m_nStage = 4;
        m_pHandler->SetInput(&m_angleField, kReferencePrompt, false);
        return true;
    }
    if (id == kPointsOption && m_nStage == 7) {
        Hide();
        ClearPreview();
        ShowOption(kPointsOption, false);
        m_nStage = 8;
        m_pHandler->SetInput(&m_pointField, kFirstPointPrompt, true);
        return true;
    }
    return ReferenceModifyAction::HandleOption(id, byLetter);
}

// Sets the bar up for the present stage without advancing it. One angle field serves the turn, the
// reference and the new angle, so the value remembered for the stage is loaded first. Stage 5 has
// no case because NextStage leaves it at once.
void RotateAction::StartInput(CDrawControlEdit* bar)
{
    switch (m_nStage) {
    case 2:
        m_baseField.SetPoint(m_pHandler->GetLastRotateBasePoint());
        bar->SetInput(&m_baseField, kCentrePrompt, false);
        break;
    case 3:
        m_angleField.m_value = m_pHandler->GetRotateAngle();
        bar->SetInput(&m_angleField, kAnglePrompt, false);
        break;
    case 4:
        m_angleField.m_value = m_pHandler->GetRotateRefAngle();
        bar->SetInput(&m_angleField, kReferencePrompt, false);
        break;
    case 6:
        bar->SetStaticText(kReferencePrompt, false);
        bar->SetInput(&m_pointField, kSecondPointPrompt, true);
        break;
    case 7:
        m_angleField.m_value = m_pHandler->GetRotateNewAngle();
        bar->SetInput(&m_angleField, kNewAnglePrompt, false);
        break;
    case 8:
        bar->SetStaticText(kNewAnglePrompt, false);
        bar->SetInput(&m_pointField, kFirstPointPrompt, true);
        break;
    case 9:
        bar->SetStaticText(kNewAnglePrompt, false);
        bar->SetStaticText(kFirstPointPrompt, true);
        bar->SetInput(&m_pointField, kSecondPointPrompt, true);
        break;
    default: ShowSelectionPrompt(bar); break;
    }
}

void RotateAction::NextInput(CDrawControlEdit*)
{
    // At stages 6 and 9 this is the first point of the measured direction, which NextStage has
    // stored in s_lastPoint.
    const Tensa::Vector2f last(s_lastPoint.x, s_lastPoint.y);
    switch (m_nStage) {
    case 2: {
        Tensa::Vector2f centre;
        m_baseField.GetPoint(centre, last);
        m_pHandler->SetLastRotateBasePoint(centre);
        NextStage();
        break;
    }
    case 3:
    case 7:
        // The field already holds radians, so the value needs no conversion.
        m_angle = m_angleField.m_value;
        ApplyModification(0);
        NextStage();
        break;
    case 4:
        m_refAngle = m_angleField.m_value;
        NextStage();
        break;
    case 6:
        m_pointField.GetPoint(m_current, last);
        m_refAngle = std::atan2(double(m_current.y - m_origin.y), double(m_current.x - m_origin.x));
        NextStage();
        break;
    case 8:
        m_pointField.GetPoint(m_origin, last);
        NextStage();
        break;
    case 9:
        m_pointField.GetPoint(m_current, last);
        m_angle = std::atan2(double(m_current.y - m_origin.y), double(m_current.x - m_origin.x));
        ApplyModification(0);
        NextStage();
        break;
    default: break;
    }
}

// The sources stay gathered and the same centre is proposed, so another turn can follow without
// picking again.
void RotateAction::BackToCentre()
{
    m_baseField.SetPoint(m_pHandler->GetLastRotateBasePoint());
    m_nStage = 2;
    m_pHandler->SetInput(&m_baseField, kCentrePrompt, false);
}

// Expects the results of the finished stage to be set already: the centre in the handler at 2,
// m_refAngle at 4 and 6, m_angle at 3, 7 and 9, m_origin at 5 and 8.
void RotateAction::NextStage()
{
    switch (m_nStage) {
    case 2: {
        const Tensa::Vector2f centre = m_pHandler->GetLastRotateBasePoint();
        m_origin = m_current = centre;
        s_lastPoint = Tensa::Vector3f(centre.x, centre.y, 0.0f);
        m_pressPoint = s_lastPoint;
        // Both angles start over, or a reference from the previous turn would still be subtracted
        // from a plain angle at stage 3.
        m_angle = 0.0;
        m_refAngle = 0.0;
        m_nStage = 3;
        ShowOption(kReferenceOption, true);
        m_angleField.m_value = m_pHandler->GetRotateAngle();
        m_pHandler->SetInput(&m_angleField, kAnglePrompt, false);
        break;
    }
    case 3:
        ShowOption(kReferenceOption, false);
        m_pHandler->SetRotateAngle(m_angle);
        BackToCentre();
        break;
    case 5:
        // The line to the second point starts with no length, until the pointer moves its free
        // end.
        m_current = m_origin;
        s_lastPoint = Tensa::Vector3f(m_origin.x, m_origin.y, 0.0f);
        m_nStage = 6;
        m_pHandler->SetInput(&m_pointField, kSecondPointPrompt, true);
        break;
    case 4:
    case 6:
        // Hidden while the stage is still the old one, since LineFeedback decides by m_nStage
        // whether there is a line to erase.
        Hide();
        m_nStage = 7;
        ShowOption(kPointsOption, true);
        m_pHandler->SetRotateRefAngle(m_refAngle);
        m_angleField.m_value = m_pHandler->GetRotateNewAngle();
        m_pHandler->SetInput(&m_angleField, kNewAnglePrompt, false);
        break;
    case 7:
    case 9:
        // On the way to stage 9 HandleOption has already hidden the button.
        if (m_nStage == 7) ShowOption(kPointsOption, false);
        m_pHandler->SetRotateNewAngle(m_angle);
        // The net turn becomes the next proposal at stage 3: a reference of 30° and a new angle of
        // 90° leave 60°.
        m_pHandler->SetRotateAngle(m_angle - m_refAngle);
        BackToCentre();
        break;
    case 8:
        m_current = m_origin;
        s_lastPoint = Tensa::Vector3f(m_origin.x, m_origin.y, 0.0f);
        m_nStage = 9;
        m_pHandler->SetInput(&m_pointField, kSecondPointPrompt, true);
        break;
    default: break;
    }
}

void RotateAction::LineFeedback(DrawContext& dc)
{
    // m_origin is fixed at these stages and m_current is the free end.
    if (m_nStage == 3 || m_nStage == 6 || m_nStage == 7 || m_nStage == 9) dc.DrawLine(m_origin, m_current, 0.0f);
}

void RotateAction::TransformEntity(Entity* entity, size_t)
{
    const double turn = m_angle - m_refAngle;
    // Without a turn the entity stays as it is, but in copy mode its copy is still added, lying on
    // the source.
    if (turn == 0.0) return;
    // Turns about the handler's centre, since m_origin may have moved to a point of the reference
    // or of the new direction.
    entity->Rotate_(turn, m_pHandler->GetLastRotateBasePoint());
}

} // namespace Zeichna
