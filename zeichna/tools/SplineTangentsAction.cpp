/*
 * Lets the user set the end tangents of one given spline, first at its start point in stage 2,
 * then at its end point in stage 3. The pointer, typed coordinates or Enter supply a direction
 * that SetStageTangent writes to the tangent of the current stage, and NextStage moves on. After
 * the second tangent NextStage applies both through TransformEntity and ends the tool. m_base is
 * the spline end being edited and m_current the point that gives the direction.
 */
#include "zeichna/tools/SplineTangentsAction.h"

#include "tavlin/NumberFormat.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfSpline.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"
#include "platform/tensa/Units.h"

#include <cmath>

namespace Zeichna {

namespace {

constexpr unsigned kStartPrompt = 42695;
constexpr unsigned kEndPrompt = 42696;
using Tensa::kRadToDeg;

[[maybe_unused]] const bool s_row = [] {
    DrawHandler::SetSplineToolFactory(&SplineTangentsAction::Create);
    return true;
}();

Tensa::Vector3f ToFloat(const Tensa::Vector3d& v)
{
    return Tensa::Vector3f(float(v.x), float(v.y), float(v.z));
}

// Reduces an offset to a unit direction, so the distance of the pointer from the spline end has no
// effect: (3, 4, 0) becomes (0.6, 0.8, 0).
Tensa::Vector3d Direction(const Tensa::Vector3f& v)
{
    Tensa::Vector3d d(v.x, v.y, v.z);
    // A zero vector stays zero: the spline then chooses its own tangent.
    d.Normalize();
    return d;
}

} // namespace

DrawAction* SplineTangentsAction::Create(DrawHandler& handler, DxfSpline* spline)
{
    return spline ? new SplineTangentsAction(&handler, spline) : nullptr;
}

SplineTangentsAction::SplineTangentsAction(DrawHandler* handler, DxfSpline* spline)
    : ModifyAction(handler, false), m_spline(spline),
      m_pointField(CDrawControlEdit::kControlId, 2, 3, Tavlin::DDXControl::Manual)
{
    m_pointField.SetStyle(866);
    m_pointField.SetRange(-1e6f, 1e6f);
    m_pointField.SetConvFactor(float(g_LibSettings.GetLengthFactor()));
    m_sources.emplace_back(spline);
    m_base = m_current = ToFloat(spline->GetStartPoint());
    m_startTangent = spline->GetStartTangent();
    m_endTangent = spline->GetEndTangent();
    // The spline is already known, so the tool starts directly at the first tangent and needs no
    // selection stage.
    m_nStage = 2;
}

SplineTangentsAction::~SplineTangentsAction() = default;

void SplineTangentsAction::Execute() {}

Tensa::Vector3d* SplineTangentsAction::StageTangent()
{
    if (m_nStage == 2) return &m_startTangent;
    if (m_nStage == 3) return &m_endTangent;
    return nullptr;
}

void SplineTangentsAction::SetStageTangent(const Tensa::Vector3d& direction)
{
    if (Tensa::Vector3d* tangent = StageTangent()) *tangent = direction;
}

bool SplineTangentsAction::GetStatusText(std::wstring& text) const
{
    if (m_nStage != 2 && m_nStage != 3) return ModifyAction::GetStatusText(text);
    const Tensa::Vector3d& t = m_nStage == 2 ? m_startTangent : m_endTangent;
    // The angle is taken in the XY plane and lies between -180 and 180 degrees: a tangent of (0,
    // 1, 0) shows 90, and a zero tangent shows 0.
    const double deg = std::atan2(t.y, t.x) * kRadToDeg;
    text = std::wstring(L"φ") + (m_nStage == 2 ? L"1" : L"2") + L" = " +
           Tavlin::NumberFormat::ValueOf(deg, 6, GetAngularPrecision(), 15) + L"°";
    return true;
}

void SplineTangentsAction::MousePressed(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if ((modifiers & ModButtons) != ModLeftButton) return;
    if (m_nStage != 2 && m_nStage != 3) return;
    Hide();
    m_current = pos;
    SetStageTangent(Direction(m_current - m_base));
    NextStage();
}

void SplineTangentsAction::MouseMoved(POINT, const Tensa::Vector3f& pos, uint32_t)
{
    if (m_nStage != 2 && m_nStage != 3) return;
    Hide();
    ClearPreview();
    m_current = pos;
    SetStageTangent(Direction(m_current - m_base));
    MakePreview();
    Show();
}

bool SplineTangentsAction::KeyPressed(unsigned key, uint32_t modifiers)
{
    if (key == 27) {
        // Ends and destroys this tool.
        m_pHandler->SetAction(nullptr, 0);
        return true;
    }
    if (key != 13) return false;
    // Enter from elsewhere is first handed to the input through EndInput. Only Enter that comes
    // from the bar itself goes on to the steps below.
    if (modifiers != ModFromBar) {
        m_pHandler->EndInput();
        return true;
    }
    if (m_nStage != 2 && m_nStage != 3) {
        m_pHandler->SetAction(nullptr, 0);
        return true;
    }
    Hide();
    // Enter without a direction stores a zero tangent for this end, which leaves the choice to the
    // spline, and then moves on as a click would.
    SetStageTangent(Tensa::Vector3d(0.0, 0.0, 0.0));
    NextStage();
    return true;
}

void SplineTangentsAction::InitInput(CDrawControlEdit* bar)
{
    bar->AddControl(&m_pointField);
}

void SplineTangentsAction::DoneInput(CDrawControlEdit* bar)
{
    bar->RemoveControl(&m_pointField);
}

void SplineTangentsAction::StartInput(CDrawControlEdit* bar)
{
    if (m_nStage == 2)
        bar->SetInput(&m_pointField, kStartPrompt, false);
    else if (m_nStage == 3)
        bar->SetInput(&m_pointField, kEndPrompt, false);
}

void SplineTangentsAction::NextInput(CDrawControlEdit*)
{
    if (m_nStage != 2 && m_nStage != 3) return;
    m_pointField.GetPoint(m_current, m_base, 0.0f);
    // Typed numbers are a direction, whether given from the base or not.
    const Tensa::Vector3f direction = m_pointField.IsRelative() ? m_current - m_base : m_current;
    SetStageTangent(Direction(direction));
    NextStage();
}

// In stage 3 this destroys the tool before it returns, so callers must not touch any member
// afterwards; those here return at once.
void SplineTangentsAction::NextStage()
{
    if (m_nStage == 2) {
        ClearPreview();
        MakePreview();
        // The line drawn by LineFeedback and the next direction now start at the other end of the
        // spline.
        m_base = m_current = ToFloat(m_spline->GetEndPoint());
        m_nStage = 3;
        m_pHandler->NextInput(kEndPrompt);
    } else if (m_nStage == 3) {
        m_nStage = 4;
        ApplyModification(0);
        // Ends and destroys this tool.
        KeyPressed(27, 0);
    }
}

void SplineTangentsAction::LineFeedback(DrawContext& dc)
{
    if (m_nStage >= 2) dc.DrawLine(m_base, m_current);
}

void SplineTangentsAction::TransformEntity(Entity* entity, size_t)
{
    auto* spline = dynamic_cast<DxfSpline*>(entity);
    if (!spline) return;
    spline->SetStartTangent(m_startTangent);
    spline->SetEndTangent(m_endTangent);
    // The refit comes last so that it works with both new tangents.
    spline->Refit();
}

} // namespace Zeichna
