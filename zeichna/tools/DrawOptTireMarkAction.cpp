#include "zeichna/tools/DrawOptTireMarkAction.h"

#include "platform/util/RefBase.h"
#include "zeichna/entities/OptTireMarkInfo.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/ToolPointFields.h"

#include <cmath>
#include <numbers>

namespace Zeichna {

namespace {

constexpr int32_t kTireMarkCommand = 32;
constexpr unsigned kPositionPrompt = 45003;
constexpr unsigned kDirectionPrompt = 40193;

[[maybe_unused]] const bool s_row = [] {
    DrawHandler::SetToolFactory(kTireMarkCommand, &DrawOptTireMarkAction::Create);
    return true;
}();

} // namespace

DrawAction* DrawOptTireMarkAction::Create(DrawHandler& handler)
{
    return new DrawOptTireMarkAction(&handler);
}

DrawOptTireMarkAction::DrawOptTireMarkAction(DrawHandler* handler)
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

bool DrawOptTireMarkAction::SnapPoint(Tensa::Vector3f& point)
{
    // The direction follows the pointer as it is.
    if (m_nStage == 1) return false;
    return DrawAction::SnapPoint(point);
}

void DrawOptTireMarkAction::MousePressed(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if (modifiers < 0x1000 || modifiers > 0x1FFF) return;
    if (m_nStage == 0) {
        SetPosition(pos);
    } else if (m_nStage == 1) {
        Hide();
        FollowPointer(pos, modifiers);
        Place(std::atan2(double(m_q.y) - m_p.y, double(m_q.x) - m_p.x));
    }
}

void DrawOptTireMarkAction::MouseMoved(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if (m_nStage != 1) return;
    Hide();
    FollowPointer(pos, modifiers);
    Show();
}

void DrawOptTireMarkAction::MouseReleased(POINT, const Tensa::Vector3f&, uint32_t modifiers)
{
    if ((modifiers & ModButtons) != ModRightButton) return;
    if (m_nStage == 1) m_pHandler->EndInput();
    else KeyPressed(27, ModFromBar);
}

void DrawOptTireMarkAction::InitInput(CDrawControlEdit* bar)
{
    if (!bar) return;
    bar->AddControl(&m_posField);
    bar->AddControl(&m_angleField);
}

void DrawOptTireMarkAction::DoneInput(CDrawControlEdit* bar)
{
    if (!bar) return;
    bar->RemoveControl(&m_posField);
    bar->RemoveControl(&m_angleField);
}

void DrawOptTireMarkAction::StartInput(CDrawControlEdit* bar)
{
    if (!bar) return;
    if (m_nStage == 1) {
        bar->SetInput(&m_angleField, kDirectionPrompt, false);
    } else {
        m_posField.SetPoint(s_lastPoint);
        bar->SetInput(&m_posField, kPositionPrompt, false);
    }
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
    m_p = m_q = p;
    s_lastPoint = p;
    NextStage();
    m_pHandler->NextInput(kDirectionPrompt);
    Show();
}

void DrawOptTireMarkAction::FollowPointer(const Tensa::Vector3f& pos, uint32_t modifiers)
{
    m_q = pos;
    if (modifiers & ModShift) Restrict(m_p.x, m_p.y, m_q.x, m_q.y);
}

void DrawOptTireMarkAction::Place(double direction)
{
    Hide();
    m_angleField.m_value = direction;
    const util::ref_ptr<COptTireMarkInfo> target(new COptTireMarkInfo(m_p));
    target->SetDirection(direction);
    m_pHandler->AddObjectImpl(target.get());
    NextStage();
    m_posField.SetPoint(s_lastPoint);
    m_pHandler->NextInput(kPositionPrompt);
}

void DrawOptTireMarkAction::DrawFeedback(DrawContext& dc)
{
    if (m_nStage == 1) dc.DrawLine(m_p, m_q);
}

} // namespace Zeichna
