/*
 * Shifts entities by m_second - m_pressPoint, the one formula behind the preview and the final
 * change. At stage 2 the user gives a base point, or types a shift that is applied at once; at
 * stage 3 the second point follows. NextInput takes typed values, NextStage switches between the
 * stages, and the handler keeps the last shift for the next tool to offer. A finished move or
 * single copy returns to stage 2, while the multiple copy stays at stage 3.
 */
#include "zeichna/tools/MoveAction.h"

#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/Entity.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/ToolFields.h"

namespace Zeichna {

namespace {

constexpr unsigned kBasePrompt = 5432;
constexpr unsigned kSecondPrompt = 5433;
// Blank, required, limits in display units, relative and polar input.
constexpr uint32_t kFirstFieldStyle = 868;
constexpr uint32_t kSecondFieldStyle = tool_fields::kNextPointStyle;

// The initializer enters the three commands in DrawHandler's table while static objects are set
// up; the constant itself is not read.
[[maybe_unused]] const bool s_rows = [] {
    DrawHandler::SetToolFactory(33, &MoveAction::MakeMove);
    DrawHandler::SetToolFactory(34, &MoveAction::MakeCopy);
    DrawHandler::SetToolFactory(35, &MoveAction::MakeMultipleCopy);
    return true;
}();

// A shift in the plan shows two numbers.
void ShowShift(Tavlin::DDXFloatVector& field, const Tensa::Vector3f& shift)
{
    // A z other than exactly 0 needs the third number: (5, 2, 0) appears as two, (5, 2, 1) as
    // three.
    if (shift.z == 0.0f) {
        const float values[2] = {shift.x, shift.y};
        field.SetPoint(2, values);
    } else {
        field.SetPoint(shift);
    }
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
    : TwoPointModifyAction(handler, copy, kFirstFieldStyle, kSecondFieldStyle, kBasePrompt, kSecondPrompt),
      m_bMultiple(multiple), m_previewShift(0.0f, 0.0f, 0.0f)
{
    m_pressPoint = Tensa::Vector3f(0.0f, 0.0f, 0.0f);
    m_firstField.SetFFormat(GetLinearPrecision(), 15);
    ShowShift(m_firstField, handler->GetLastMoveVector());
    // Sets m_nStage, so an existing selection starts the tool at stage 2.
    GatherSelection();
}

MoveAction::~MoveAction() = default;

void MoveAction::MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    // Noted before the base class handles the click, so that a NextStage run from there already
    // sees this click's Ctrl.
    if (m_nStage == 3 && (modifiers & ModButtons) == ModLeftButton) m_bLastApplyCopied = (modifiers & ModCtrl) != 0;
    TwoPointModifyAction::MousePressed(pixel, pos, modifiers);
}

void MoveAction::PreviewAt(const Tensa::Vector3f& pos, uint32_t modifiers)
{
    FollowPointer(pos, modifiers);
    MakePreview();
}

void MoveAction::NextInput(CDrawControlEdit*)
{
    if (m_nStage == 2) {
        Tensa::Vector3f shift;
        m_firstField.GetPoint(shift, m_pressPoint, 0.0f);
        m_pHandler->SetLastMoveVector(shift);
        // Reset only after GetPoint has used the old base. With the base at the origin,
        // TransformEntity's difference is exactly the typed shift.
        m_pressPoint = Tensa::Vector3f(0.0f, 0.0f, 0.0f);
        m_second = shift;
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
        m_second = typed;
        s_lastPoint = typed;
        // Typed input carries no Ctrl; a flag left from an earlier click would make NextStage go
        // on as after a copy.
        m_bLastApplyCopied = false;
        ApplyModification(0);
        NextStage();
    }
}

void MoveAction::NextStage()
{
    if (m_nStage == 2) {
        // Both points start equal, which is a shift of zero.
        m_second = m_pressPoint;
        s_lastPoint = m_pressPoint;
        m_secondField.SetPoint(m_pressPoint);
        m_nStage = 3;
        m_pHandler->NextInput(kSecondPrompt);
    } else if (m_nStage == 3) {
        const Tensa::Vector3f shift = m_second - m_pressPoint;
        m_pHandler->SetLastMoveVector(shift);
        // Base and stage stay, so further points are measured from the same base: from (2, 0), the
        // points (7, 0) and (12, 0) give copies shifted by 5 and 10.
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

void MoveAction::MakePreview()
{
    const Tensa::Vector3f shift = m_second - m_pressPoint;
    // A differing count means the copies do not match the sources, so they are rebuilt at the full
    // shift.
    if (m_preview.empty() || m_preview.size() != m_sources.size()) {
        ClearPreview();
        ModifyAction::MakePreview();
        m_previewShift = shift;
        return;
    }
    // Copies that carry (3, 0) and should stand at (5, 1) are moved on by (2, 1).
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
    entity->Translate(m_second - m_pressPoint);
}

} // namespace Zeichna
