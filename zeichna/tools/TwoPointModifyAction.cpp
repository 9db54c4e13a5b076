/*
 * Drives a modification that needs two points after the selection. Stages below 2 belong to the
 * base class; stage 2 takes the first point into m_pressPoint, and stage 3 lets m_second follow
 * the pointer until a click applies the change. The preview and the rubber line both depend on
 * these two points, so feedback is hidden before m_second moves.
 */
#include "zeichna/tools/TwoPointModifyAction.h"

#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/ToolFields.h"

namespace Zeichna {

TwoPointModifyAction::TwoPointModifyAction(DrawHandler* handler, bool copy, uint32_t firstStyle, uint32_t secondStyle,
                                           unsigned firstPrompt, unsigned secondPrompt)
    : ModifyAction(handler, copy), m_firstField(CDrawControlEdit::kControlId, 2, 3, Tavlin::DDXControl::Manual),
      m_secondField(CDrawControlEdit::kControlId, 2, 3, Tavlin::DDXControl::Manual), m_firstPrompt(firstPrompt),
      m_secondPrompt(secondPrompt)
{
    tool_fields::SetUpPointField(m_firstField, firstStyle);
    tool_fields::SetUpPointField(m_secondField, secondStyle);
}

TwoPointModifyAction::~TwoPointModifyAction() = default;

void TwoPointModifyAction::FollowPointer(const Tensa::Vector3f& pos, uint32_t modifiers)
{
    m_second = pos;
    // The restriction is applied to x and y of m_second in place, measured from the first point; z
    // stays that of the pointer.
    if (modifiers & ModShift) Restrict(m_pressPoint.x, m_pressPoint.y, m_second.x, m_second.y);
}

void TwoPointModifyAction::MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers)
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
        // Hidden while m_second is still the end the line was drawn to; then the final point is
        // set, because ApplyModification works from it.
        Hide();
        FollowPointer(pos, modifiers);
        ApplyModification(modifiers);
        NextStage();
    }
}

void TwoPointModifyAction::MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if (m_nStage != 3) {
        ModifyAction::MouseMoved(pixel, pos, modifiers);
        return;
    }
    Hide();
    PreviewAt(pos, modifiers);
    Show();
}

void TwoPointModifyAction::PreviewAt(const Tensa::Vector3f& pos, uint32_t modifiers)
{
    // The old preview goes first and the new one is made last, so that it is built from the moved
    // point.
    ClearPreview();
    FollowPointer(pos, modifiers);
    MakePreview();
}

void TwoPointModifyAction::InitInput(CDrawControlEdit* bar)
{
    bar->AddControl(&m_firstField);
    bar->AddControl(&m_secondField);
}

// The bar was given the addresses of two members, so they must be withdrawn before the tool is
// destroyed.
void TwoPointModifyAction::DoneInput(CDrawControlEdit* bar)
{
    bar->RemoveControl(&m_firstField);
    bar->RemoveControl(&m_secondField);
}

void TwoPointModifyAction::StartInput(CDrawControlEdit* bar)
{
    if (m_nStage == 2)
        bar->SetInput(&m_firstField, m_firstPrompt, false);
    else if (m_nStage == 3)
        bar->SetInput(&m_secondField, m_secondPrompt, false);
    else
        ShowSelectionPrompt(bar);
}

void TwoPointModifyAction::LineFeedback(DrawContext& dc)
{
    if (m_nStage == 3) dc.DrawLine(m_pressPoint, m_second);
}

} // namespace Zeichna
