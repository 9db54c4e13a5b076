/*
 * Registers a drawing tool for command 31 that has no stages: an accepted click or a bar entry
 * goes straight to Place, which adds one CDxfPoint and leaves the tool ready for the next. The bar
 * is given the address of a member field, so DoneInput has to undo what InitInput did. s_lastPoint
 * links the entries, being both the proposal in the field and the reference for reading it.
 */
#include "zeichna/tools/DrawPointAction.h"

#include "platform/util/RefBase.h"
#include "zeichna/entities/DxfPoint.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/ToolPointFields.h"

namespace Zeichna {

namespace {

constexpr int32_t kPointCommand = 31;
constexpr unsigned kPositionPrompt = 42662;

[[maybe_unused]] const bool s_row = [] {
    DrawHandler::SetToolFactory(kPointCommand, &DrawPointAction::Create);
    return true;
}();

} // namespace

DrawAction* DrawPointAction::Create(DrawHandler& handler)
{
    return new DrawPointAction(&handler);
}

DrawPointAction::DrawPointAction(DrawHandler* handler)
    : DrawAction(handler), m_posField(CDrawControlEdit::kControlId, 2, 3, Tavlin::DDXControl::Manual)
{
    SetUpLengthField(m_posField, kFirstPointStyle);
}

void DrawPointAction::MousePressed(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if (modifiers >= 0x1000 && modifiers <= 0x1FFF) Place(pos);
}

void DrawPointAction::InitInput(CDrawControlEdit* bar)
{
    if (bar) bar->AddControl(&m_posField);
}

void DrawPointAction::DoneInput(CDrawControlEdit* bar)
{
    if (bar) bar->RemoveControl(&m_posField);
}

void DrawPointAction::StartInput(CDrawControlEdit* bar)
{
    m_posField.SetPoint(s_lastPoint);
    if (bar) bar->SetInput(&m_posField, kPositionPrompt, false);
}

void DrawPointAction::NextInput(CDrawControlEdit*)
{
    Tensa::Vector3f p;
    m_posField.GetPoint(p, s_lastPoint, 0.0f);
    Place(p);
}

void DrawPointAction::Place(const Tensa::Vector3f& pos)
{
    // Size and style are read from the handler for each point, so a change between two clicks
    // affects the later point alone.
    const util::ref_ptr<CDxfPoint> point(new CDxfPoint(
        pos, m_pHandler->GetActPointSize(), static_cast<CDxfPoint::PointStyle>(m_pHandler->GetActPointStyle())));
    point->SetPointSizeMode(m_pHandler->GetActPointSizeMode());
    m_pHandler->AddObjectImpl(point.get());
    s_lastPoint = pos;
    // Without this the field would go on proposing the point before.
    m_posField.SetPoint(s_lastPoint);
    m_pHandler->UpdateInput(0);
}

} // namespace Zeichna
