/*
 * Draws a dimension from two points, each of them clicked or typed. The stage tells which point
 * comes next: the first input fixes m_first, the second fixes m_current, builds the line between
 * them and adds it to the drawing. Both kinds of input end in UpdatePreview, AddDimension and
 * NextStage, in that order, because AddDimension adds just what UpdatePreview left in m_preview,
 * and NextStage takes m_current as the next proposed start. A static initialiser enters the tool
 * in the handler's command table.
 */
#include "zeichna/tools/DrawDimAction.h"

#include "zeichna/entities/DxfLine.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/ToolFields.h"

#include <cmath>

namespace Zeichna {

namespace {

constexpr int32_t kDimensionCommand = 2;
constexpr unsigned kFirstPrompt = 5415;
constexpr unsigned kEndPrompt = 5417;
// Shorter dimensions are not previewed, nor added.
constexpr float kMinLength = 0.005f;
// The arrow length unless the current one counts in drawing units.
constexpr float kDefaultArrowLength = 0.4f;

[[maybe_unused]] const bool s_row = [] {
    DrawHandler::SetToolFactory(kDimensionCommand, &DrawDimAction::Create);
    return true;
}();

} // namespace

DrawAction* DrawDimAction::Create(DrawHandler& handler)
{
    return new DrawDimAction(&handler);
}

DrawDimAction::DrawDimAction(DrawHandler* handler)
    : DrawAction(handler), m_fieldA(CDrawControlEdit::kControlId, 2, 3, Tavlin::DDXControl::Manual),
      m_fieldB(CDrawControlEdit::kControlId, 2, 3, Tavlin::DDXControl::Manual)
{
    tool_fields::SetUpPointField(m_fieldA, tool_fields::kFirstPointStyle);
    tool_fields::SetUpPointField(m_fieldB, tool_fields::kNextPointStyle);
    m_fieldA.SetPoint(s_lastPoint);
}

DrawDimAction::~DrawDimAction() = default;

void DrawDimAction::TakePointer(const Tensa::Vector3f& pos, uint32_t modifiers)
{
    m_current = Tensa::Vector2f(pos.x, pos.y);
    if (modifiers & ModShift) Restrict(m_first.x, m_first.y, m_current.x, m_current.y);
}

// A click counts with modifiers from 0x1000 to 0x1FFF, the left button without another one; the
// low twelve bits may vary, so Shift can be held. On the first click both points coincide, so
// UpdatePreview leaves no preview.
void DrawDimAction::MousePressed(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    Hide();
    if (modifiers < 0x1000 || modifiers > 0x1FFF) return;
    if (m_nStage == 0) m_first = Tensa::Vector2f(pos.x, pos.y);
    TakePointer(pos, modifiers);
    UpdatePreview();
    if (m_nStage == 1) AddDimension();
    NextStage();
}

void DrawDimAction::MouseMoved(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if (m_nStage != 1) return;
    Hide();
    TakePointer(pos, modifiers);
    UpdatePreview();
    Show();
}

void DrawDimAction::InitInput(CDrawControlEdit* bar)
{
    bar->AddControl(&m_fieldA);
    bar->AddControl(&m_fieldB);
}

void DrawDimAction::DoneInput(CDrawControlEdit* bar)
{
    bar->RemoveControl(&m_fieldA);
    bar->RemoveControl(&m_fieldB);
}

void DrawDimAction::StartInput(CDrawControlEdit* bar)
{
    if (m_nStage == 0)
        bar->SetInput(&m_fieldA, kFirstPrompt, false);
    else
        bar->SetInput(&m_fieldB, kEndPrompt, false);
}

void DrawDimAction::NextInput(CDrawControlEdit*)
{
    if (m_nStage == 0) {
        m_fieldA.GetPoint(m_first, Tensa::Vector2f(s_lastPoint.x, s_lastPoint.y));
    } else {
        // Without an end point in the field the tool stays at this stage and adds nothing.
        if (!tool_fields::HoldsPoint(m_fieldB)) return;
        m_fieldB.GetPoint(m_current, m_first);
        UpdatePreview();
        AddDimension();
    }
    NextStage();
}

void DrawDimAction::NextStage()
{
    if (m_nStage == 0) {
        m_nStage = 1;
        m_pHandler->NextInput(kEndPrompt);
        return;
    }
    m_nStage = 0;
    // The next dimension proposes to start where this one ended.
    s_lastPoint = Tensa::Vector3f(m_current.x, m_current.y, 0.0f);
    m_fieldA.SetPoint(m_current);
    m_pHandler->NextInput(kFirstPrompt);
}

void DrawDimAction::UpdatePreview()
{
    // Cleared first, so that a short line leaves null behind and AddDimension adds nothing: (0, 0)
    // to (0.003, 0) measures 0.003, below 0.005. NextStage still runs then, and the tool starts
    // over.
    m_preview = nullptr;
    if (std::hypot(m_current.x - m_first.x, m_current.y - m_first.y) < kMinLength) return;
    m_preview = new CDxfLine(Tensa::Vector3f(m_first.x, m_first.y, 0.0f),
                             Tensa::Vector3f(m_current.x, m_current.y, 0.0f), Tensa::Vector3f(0, 0, 1), 0.0f);
    m_preview->SetDimTextHeight(m_pHandler->GetActDimTextHeight());
    m_preview->SetDimArrowLength(m_pHandler->GetActDimArrowLengthMode() == 1 ? m_pHandler->GetActDimArrowLength()
                                                                             : kDefaultArrowLength);
    m_preview->SetStyle(kDimensionStyle);
}

void DrawDimAction::AddDimension()
{
    if (!m_preview) return;
    // The previewed line itself goes into the drawing, not a copy; this reference holds it until
    // AddObjectImpl returns.
    const util::ref_ptr<CDxfLine> line = std::move(m_preview);
    line->SetPolyline3D(false);
    m_pHandler->AddObjectImpl(line.get());
}

void DrawDimAction::DrawFeedback(DrawContext& dc)
{
    if (m_preview) DrawObject(dc, m_preview.get(), 0);
}

void DrawDimAction::LineFeedback(DrawContext&) {}

} // namespace Zeichna
