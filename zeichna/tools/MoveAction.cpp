#include "zeichna/tools/MoveAction.h"

#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/Entity.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"

namespace Zeichna {

namespace {

constexpr unsigned kBasePrompt = 5432;
constexpr unsigned kSecondPrompt = 5433;
// Blank, required, limits in display units, relative and polar input.
constexpr uint32_t kFirstFieldStyle = 868;
constexpr uint32_t kSecondFieldStyle = 870;

[[maybe_unused]] const bool s_rows = [] {
    DrawHandler::SetToolFactory(33, &MoveAction::MakeMove);
    DrawHandler::SetToolFactory(34, &MoveAction::MakeCopy);
    DrawHandler::SetToolFactory(35, &MoveAction::MakeMultipleCopy);
    return true;
}();

// A shift in the plan shows two numbers.
void ShowShift(Tavlin::DDXFloatVector& field, const Tensa::Vector3f& shift)
{
    if (shift.z == 0.0f) {
        const float values[2] = {shift.x, shift.y};
        field.SetPoint(2, values);
    } else {
        field.SetPoint(shift);
    }
}

void SetUpPointField(Tavlin::DDXFloatVector& field, uint32_t style)
{
    field.SetStyle(style);
    field.SetRange(-1e6f, 1e6f);
    field.SetConvFactor(float(g_LibSettings.GetLengthFactor()));
}

} // namespace

DrawAction* MoveAction::MakeMove(DrawHandler& handler)
{
    return new MoveAction(&handler, false, false);
}

DrawAction* MoveAction::MakeCopy(DrawHandler& handler)
{
    return new MoveAction(&handler, true, false);
}

DrawAction* MoveAction::MakeMultipleCopy(DrawHandler& handler)
{
    return new MoveAction(&handler, true, true);
}

MoveAction::MoveAction(DrawHandler* handler, bool copy, bool multiple)
    : ModifyAction(handler, copy), m_current(0.0f, 0.0f, 0.0f), m_bMultiple(multiple),
      m_firstField(CDrawControlEdit::kControlId, 2, 3, Tavlin::DDXControl::Manual),
      m_secondField(CDrawControlEdit::kControlId, 2, 3, Tavlin::DDXControl::Manual), m_previewShift(0.0f, 0.0f, 0.0f)
{
    m_pressPoint = Tensa::Vector3f(0.0f, 0.0f, 0.0f);
    SetUpPointField(m_firstField, kFirstFieldStyle);
    m_firstField.SetFFormat(GetLinearPrecision(), 15);
    ShowShift(m_firstField, handler->GetLastMoveVector());
    SetUpPointField(m_secondField, kSecondFieldStyle);
    GatherSelection();
}

MoveAction::~MoveAction() = default;

void MoveAction::FollowPointer(const Tensa::Vector3f& pos, uint32_t modifiers)
{
    m_current = pos;
    if (modifiers & ModShift) Restrict(m_pressPoint.x, m_pressPoint.y, m_current.x, m_current.y);
}

void MoveAction::MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if (m_nStage < 2) {
        ModifyAction::MousePressed(pixel, pos, modifiers);
        return;
    }
    if ((modifiers & ModButtons) != ModLeftButton) return;
    if (m_nStage == 2) {
        m_pressPoint = pos;
        NextStage();
    } else if (m_nStage == 3) {
        Hide();
        FollowPointer(pos, modifiers);
        m_bLastApplyCopied = (modifiers & ModCtrl) != 0;
        ApplyModification(modifiers);
        NextStage();
    }
}

void MoveAction::MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if (m_nStage != 3) {
        ModifyAction::MouseMoved(pixel, pos, modifiers);
        return;
    }
    Hide();
    FollowPointer(pos, modifiers);
    MakePreview();
    Show();
}

void MoveAction::InitInput(CDrawControlEdit* bar)
{
    bar->AddControl(&m_firstField);
    bar->AddControl(&m_secondField);
}

void MoveAction::DoneInput(CDrawControlEdit* bar)
{
    bar->RemoveControl(&m_firstField);
    bar->RemoveControl(&m_secondField);
}

void MoveAction::StartInput(CDrawControlEdit* bar)
{
    if (m_nStage == 2)
        bar->SetInput(&m_firstField, kBasePrompt, false);
    else if (m_nStage == 3)
        bar->SetInput(&m_secondField, kSecondPrompt, false);
    else
        ShowSelectionPrompt(bar);
}

void MoveAction::NextInput(CDrawControlEdit*)
{
    if (m_nStage == 2) {
        Tensa::Vector3f shift;
        m_firstField.GetPoint(shift, m_pressPoint, 0.0f);
        m_pHandler->SetLastMoveVector(shift);
        m_pressPoint = Tensa::Vector3f(0.0f, 0.0f, 0.0f);
        m_current = shift;
        ApplyModification(0);
        // Copies step on from the last one, since their sources stay; moved
        // sources already stand at the shift, and counting it again from
        // there would take them twice as far.
        m_pressPoint = m_bCopy ? shift : Tensa::Vector3f(0.0f, 0.0f, 0.0f);
        m_firstField.SetRelative(true);
        m_pHandler->UpdateInput(0);
    } else if (m_nStage == 3) {
        Tensa::Vector3f typed;
        m_secondField.GetPoint(typed, m_pressPoint, 0.0f);
        m_current = typed;
        s_lastPoint = typed;
        m_bLastApplyCopied = false;
        ApplyModification(0);
        NextStage();
    }
}

void MoveAction::NextStage()
{
    if (m_nStage == 2) {
        m_current = m_pressPoint;
        s_lastPoint = m_pressPoint;
        m_secondField.SetPoint(m_pressPoint);
        m_nStage = 3;
        m_pHandler->NextInput(kSecondPrompt);
    } else if (m_nStage == 3) {
        const Tensa::Vector3f shift = m_current - m_pressPoint;
        m_pHandler->SetLastMoveVector(shift);
        if (m_bMultiple) {
            m_pHandler->UpdateInput(0);
            return;
        }
        // As for a typed shift: a move in place measures the next one from the origin.
        m_pressPoint = m_bCopy || m_bLastApplyCopied ? shift : Tensa::Vector3f(0.0f, 0.0f, 0.0f);
        ShowShift(m_firstField, shift);
        m_firstField.SetRelative(true);
        m_nStage = 2;
        m_pHandler->NextInput(kBasePrompt);
    }
}

void MoveAction::LineFeedback(DrawContext& dc)
{
    if (m_nStage == 3) dc.DrawLine(m_pressPoint, m_current);
}

void MoveAction::MakePreview()
{
    const Tensa::Vector3f shift = m_current - m_pressPoint;
    if (m_preview.empty() || m_preview.size() != m_sources.size()) {
        ClearPreview();
        ModifyAction::MakePreview();
        m_previewShift = shift;
        return;
    }
    const Tensa::Vector3f step = shift - m_previewShift;
    for (const auto& copy : m_preview) copy->Translate(step);
    m_previewShift = shift;
}

void MoveAction::ClearPreview()
{
    ModifyAction::ClearPreview();
    m_previewShift = Tensa::Vector3f(0.0f, 0.0f, 0.0f);
}

void MoveAction::TransformEntity(Entity* entity, size_t)
{
    entity->Translate(m_current - m_pressPoint);
}

} // namespace Zeichna
