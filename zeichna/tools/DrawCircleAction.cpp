/*
 * Interactive tools that turn picked points or a typed size into a full circle. Clicks and bar
 * input both fill the point that belongs to m_nStage; at the last stage they run the subclass's
 * CalcCircle, then CreateCircle, and NextStage moves on or starts over. CalcCircle leaves its
 * result in m_circle and m_bFound, which CreateCircle reads, so it has to run first. The preview
 * uses the same CalcCircle and therefore overwrites the same members. The last radius is static,
 * so one tool's circle seeds the size field of the next tool.
 */
#include "zeichna/tools/DrawCircleAction.h"

#include "zeichna/entities/DxfCircle.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/ToolFields.h"

#include <cmath>

namespace Zeichna {

namespace {

constexpr unsigned kFirst = 5411, kSecond = 5412, kThird = 5413, kRadius = 40582, kCentre = 42641, kDiameter = 42642;

template <class T>
DrawAction* Make(DrawHandler& handler)
{
    return new T(&handler);
}

// Registers the tools during static initialisation, before any of them can be asked for; the bool
// itself is never read.
[[maybe_unused]] const bool s_rows = [] {
    DrawHandler::SetToolFactory(40, &Make<DrawCircleCRAction>);
    DrawHandler::SetToolFactory(41, &Make<DrawCircleCDAction>);
    DrawHandler::SetToolFactory(42, &Make<DrawCircle2PAction>);
    DrawHandler::SetToolFactory(43, &Make<DrawCircle3PAction>);
    return true;
}();

bool IsLeftButtonAlone(uint32_t modifiers)
{
    // The low twelve bits may hold anything, but a higher bit beside 0x1000 fails: 0x1004 is
    // accepted, 0x3000 is not.
    return modifiers >= 0x1000 && modifiers <= 0x1FFF;
}

} // namespace

float DrawCircleAction::s_lastRadius = 1.0f;

DrawCircleAction::DrawCircleAction(DrawHandler* handler, Shape shape)
    : DrawAction(handler), m_fieldA(CDrawControlEdit::kControlId, 2, 3, Tavlin::DDXControl::Manual),
      m_fieldB(CDrawControlEdit::kControlId, 2, 2, Tavlin::DDXControl::Manual),
      m_fieldC(CDrawControlEdit::kControlId, 2, 2, Tavlin::DDXControl::Manual),
      m_sizeField(CDrawControlEdit::kControlId, Tavlin::DDXControl::Manual), m_shape(shape)
{
    tool_fields::SetUpPointField(m_fieldA, tool_fields::kFirstPointStyle);
    tool_fields::SetUpPointField(m_fieldB, tool_fields::kNextPointStyle);
    tool_fields::SetUpPointField(m_fieldC, tool_fields::kNextPointStyle);
    tool_fields::SetUpSizeField(m_sizeField);
    // The field shows the size the user types, not always the radius: a last radius of 1 appears
    // as 2 in the diameter tool.
    m_sizeField.m_value = s_lastRadius * Divisor();
    m_fieldA.SetPoint(s_lastPoint);
}

DrawCircleAction::~DrawCircleAction() = default;

unsigned DrawCircleAction::Prompt(int32_t stage) const
{
    if (stage == 0) return IsSized() ? kCentre : kFirst;
    if (stage == 1) return m_shape == Shape::Radius ? kRadius : m_shape == Shape::Diameter ? kDiameter : kSecond;
    return kThird;
}

// Returns the address of a member, so the bar must let go of it before the tool is destroyed;
// DoneInput does that.
Tavlin::DDXEdit* DrawCircleAction::LastField()
{
    if (IsSized()) return &m_sizeField;
    return m_shape == Shape::ThreePoints ? &m_fieldC : &m_fieldB;
}

void DrawCircleAction::MousePressed(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    Hide();
    if (!IsLeftButtonAlone(modifiers)) return;
    if (m_nStage == 0) {
        // The second point starts on the first, so the rubber line has no length until the pointer
        // moves.
        m_first = m_second = pos;
    } else if (m_nStage == LastStage()) {
        TakeLastPoint(pos);
        // NextStage runs even when no circle was found, so a failed last click also returns the
        // tool to its first stage.
        if (CalcCircle(false)) CreateCircle();
    } else {
        m_second = pos;
    }
    NextStage();
}

void DrawCircleAction::TakeLastPoint(const Tensa::Vector3f& pos)
{
    // The third point needs no z, because the circle takes its height from m_first.
    if (m_shape == Shape::ThreePoints)
        m_third = Tensa::Vector2f(pos.x, pos.y);
    else
        m_second = pos;
}

void DrawCircleAction::MouseMoved(POINT, const Tensa::Vector3f& pos, uint32_t)
{
    Hide();
    m_second = pos;
    Show();
}

void DrawCircleAction::InitInput(CDrawControlEdit* bar)
{
    bar->AddControl(&m_fieldA);
    bar->AddControl(&m_fieldB);
}

void DrawCircleAction::DoneInput(CDrawControlEdit* bar)
{
    bar->RemoveControl(&m_fieldA);
    bar->RemoveControl(&m_fieldB);
}

// Chooses the field by stage, so a tool that gets the bar back in the middle of a shape goes on
// with the input it was waiting for.
void DrawCircleAction::StartInput(CDrawControlEdit* bar)
{
    if (m_nStage == 0)
        bar->SetInput(&m_fieldA, Prompt(0), false);
    else if (m_nStage == LastStage())
        bar->SetInput(LastField(), Prompt(m_nStage), false);
    else
        bar->SetInput(&m_fieldB, Prompt(m_nStage), false);
}

bool DrawCircleAction::ReadLastInput()
{
    // The bar has already moved the typed text into the size field before it calls NextInput, so
    // there is nothing left to read.
    if (IsSized()) return true;
    if (m_shape == Shape::ThreePoints) {
        if (!tool_fields::HoldsPoint(m_fieldC)) return false;
        m_fieldC.GetPoint(m_third, Tensa::Vector2f(m_second.x, m_second.y));
        return true;
    }
    if (!tool_fields::HoldsPoint(m_fieldB)) return false;
    m_fieldB.GetPoint(m_second, m_first, 0.0f);
    return true;
}

// The bar's counterpart of MousePressed. A later point field that holds nothing returns before
// NextStage, so the prompt stays and no stage is skipped.
void DrawCircleAction::NextInput(CDrawControlEdit*)
{
    if (m_nStage == 0) {
        m_fieldA.GetPoint(m_first, s_lastPoint, 0.0f);
    } else if (m_nStage == LastStage()) {
        if (!ReadLastInput()) return;
        if (CalcCircle(true)) CreateCircle();
    } else {
        if (!tool_fields::HoldsPoint(m_fieldB)) return;
        m_fieldB.GetPoint(m_second, m_first, 0.0f);
    }
    NextStage();
}

Tensa::Vector3f DrawCircleAction::NextProposal() const
{
    if (IsSized()) return m_first;
    if (m_shape == Shape::ThreePoints) return Tensa::Vector3f(m_third.x, m_third.y, 0.0f);
    return m_second;
}

void DrawCircleAction::NextStage()
{
    // Before the last stage this only advances and asks for the next input. After it, the points
    // of the finished shape supply the proposal for the next first point, so they must still be
    // intact here.
    if (m_nStage < LastStage()) {
        ++m_nStage;
        m_pHandler->NextInput(Prompt(m_nStage));
        return;
    }
    m_nStage = 0;
    s_lastPoint = NextProposal();
    m_fieldA.SetPoint(s_lastPoint);
    // Brings the field up to date after a circle sized by the pointer: a radius of 2.5 becomes 5
    // in the diameter tool.
    if (IsSized()) m_sizeField.m_value = float(m_circle.radius) * Divisor();
    m_pHandler->NextInput(Prompt(0));
}

void DrawCircleAction::CreateCircle()
{
    // Written as a negated comparison so that a NaN radius is turned away along with zero and
    // negative ones.
    if (!m_bFound || !(m_circle.radius > 0)) return;
    const util::ref_ptr<CDxfCircle> circle(
        new CDxfCircle(Tensa::Vector3f(float(m_circle.center.x), float(m_circle.center.y), m_first.z),
                       float(m_circle.radius), Tensa::Vector3f(0, 0, 1), 0.0f));
    // The ref_ptr holds its own reference during the call and releases it on return, so the circle
    // lives on only if the drawing keeps one.
    m_pHandler->AddObjectImpl(circle.get());
    s_lastRadius = float(m_circle.radius);
}

void DrawCircleAction::DrawFeedback(DrawContext& dc)
{
    if (m_nStage == 0) return;
    LineFeedback(dc);
    // Previews by the pointer's rule even if the user is about to type a size.
    if (CalcCircle(false))
        DrawLogicCircle(dc, Tensa::Vector3f(float(m_circle.center.x), float(m_circle.center.y), m_first.z),
                        float(m_circle.radius), false);
}

void DrawCircleAction::LineFeedback(DrawContext& dc)
{
    dc.DrawLine(m_first, m_second);
}

// A right click works as a key: Enter (13) while the size is awaited, Escape (27) at the first
// stage. Other button combinations are ignored.
void DrawCircleAction::SizeMouseReleased(uint32_t modifiers)
{
    if ((modifiers & ModButtons) != ModRightButton) return;
    // After the centre the size in the bar counts, not the pointer's.
    if (m_nStage == 1)
        KeyPressed(13, 0);
    else
        KeyPressed(27, 0);
}

bool DrawCircleAction::CalcSizedCircle(bool typed)
{
    m_circle.center = Tensa::Vector2d(m_first.x, m_first.y);
    // Both rules divide by Divisor. In the diameter tool a typed 10 and a pointer 10 units from
    // the centre each give a radius of 5. A zero size still returns true here and is stopped in
    // CreateCircle.
    m_circle.radius = typed ? double(m_sizeField.m_value) / Divisor()
                            : std::hypot(double(m_second.x) - m_first.x, double(m_second.y) - m_first.y) / Divisor();
    m_bFound = true;
    return true;
}

// --- Two points ---

DrawCircle2PAction::DrawCircle2PAction(DrawHandler* handler) : DrawCircleAction(handler, Shape::TwoPoints) {}

bool DrawCircle2PAction::CalcCircle(bool)
{
    m_circle.Set2P(Tensa::Vector2d(m_first.x, m_first.y), Tensa::Vector2d(m_second.x, m_second.y));
    m_bFound = true;
    return true;
}

// --- Three points ---

DrawCircle3PAction::DrawCircle3PAction(DrawHandler* handler) : DrawCircleAction(handler, Shape::ThreePoints) {}

void DrawCircle3PAction::MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    // The base class fills only the first two points, so the third is set here to keep the last
    // circle's value out of the new one.
    if (m_nStage == 0 && IsLeftButtonAlone(modifiers)) m_third = Tensa::Vector2f(pos.x, pos.y);
    DrawCircleAction::MousePressed(pixel, pos, modifiers);
}

void DrawCircle3PAction::MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    // At the last stage the second point is fixed and the pointer carries the third; the base
    // class would move the second.
    if (m_nStage != 2) {
        DrawCircleAction::MouseMoved(pixel, pos, modifiers);
        return;
    }
    Hide();
    m_third = Tensa::Vector2f(pos.x, pos.y);
    Show();
}

void DrawCircle3PAction::NextInput(CDrawControlEdit* bar)
{
    if (m_nStage == 1) {
        if (!tool_fields::HoldsPoint(m_fieldB)) return;
        m_fieldB.GetPoint(m_second, m_first, 0.0f);
        // The third point starts on the typed second one, so the preview does not use an older
        // position before the pointer moves.
        m_third = Tensa::Vector2f(m_second.x, m_second.y);
        NextStage();
        return;
    }
    DrawCircleAction::NextInput(bar);
}

void DrawCircle3PAction::InitInput(CDrawControlEdit* bar)
{
    DrawCircleAction::InitInput(bar);
    bar->AddControl(&m_fieldC);
}

void DrawCircle3PAction::DoneInput(CDrawControlEdit* bar)
{
    DrawCircleAction::DoneInput(bar);
    bar->RemoveControl(&m_fieldC);
}

bool DrawCircle3PAction::CalcCircle(bool)
{
    // Set3P returns 0 when the points give no circle. The sign that the arc tool needs has no
    // meaning for a full circle.
    m_bFound = m_circle.Set3P(Tensa::Vector2d(m_first.x, m_first.y), Tensa::Vector2d(m_second.x, m_second.y),
                              Tensa::Vector2d(m_third.x, m_third.y)) != 0;
    return m_bFound;
}

void DrawCircle3PAction::DrawFeedback(DrawContext& dc)
{
    // Three points are needed for a circle, so while the second is being placed only the line is
    // drawn.
    if (m_nStage == 2)
        DrawCircleAction::DrawFeedback(dc);
    else if (m_nStage == 1)
        LineFeedback(dc);
}

// --- Centre and radius or diameter ---

DrawCircleCRAction::DrawCircleCRAction(DrawHandler* handler) : DrawCircleAction(handler, Shape::Radius) {}

void DrawCircleCRAction::MouseReleased(POINT, const Tensa::Vector3f&, uint32_t modifiers)
{
    SizeMouseReleased(modifiers);
}

// Replaces the base version instead of extending it: the second input is a size, so field B never
// enters the bar.
void DrawCircleCRAction::InitInput(CDrawControlEdit* bar)
{
    bar->AddControl(&m_fieldA);
    bar->AddControl(&m_sizeField);
}

void DrawCircleCRAction::DoneInput(CDrawControlEdit* bar)
{
    bar->RemoveControl(&m_fieldA);
    bar->RemoveControl(&m_sizeField);
}

bool DrawCircleCRAction::CalcCircle(bool typed)
{
    return CalcSizedCircle(typed);
}

DrawCircleCDAction::DrawCircleCDAction(DrawHandler* handler) : DrawCircleAction(handler, Shape::Diameter) {}

void DrawCircleCDAction::MouseReleased(POINT, const Tensa::Vector3f&, uint32_t modifiers)
{
    SizeMouseReleased(modifiers);
}

void DrawCircleCDAction::InitInput(CDrawControlEdit* bar)
{
    bar->AddControl(&m_fieldA);
    bar->AddControl(&m_sizeField);
}

void DrawCircleCDAction::DoneInput(CDrawControlEdit* bar)
{
    bar->RemoveControl(&m_fieldA);
    bar->RemoveControl(&m_sizeField);
}

bool DrawCircleCDAction::CalcCircle(bool typed)
{
    // Same rule as the radius tool; the halving comes from Divisor, which depends on the shape.
    return CalcSizedCircle(typed);
}

} // namespace Zeichna
