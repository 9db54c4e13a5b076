/*
 * Draws ellipses from clicked or typed input, with three tools over one base class, entered in the
 * command table as 44, 45 and 46. Input fills m_first and m_second, then m_third from the pointer
 * or m_sizeField from the keyboard; CalcEllipse turns these into m_ellipse, and CreateEllipse adds
 * that to the drawing. The box tool is done after two inputs, the two axis tools after three, and
 * NextStage then goes back to the start. CalcEllipse has to run before CreateEllipse, which reads
 * just its result; the feedback recomputes that result too, and the status text shows the latest
 * one.
 */
#include "zeichna/tools/DrawEllipseAction.h"

#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/ToolFields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace Zeichna {

namespace {

constexpr unsigned kFirst = 5411, kSecond = 5412, kAxisEnd = 5442, kSemiAxis = 5443, kFirstAxisEnd = 5444,
                   kSecondAxisEnd = 5445, kCentre = 5446;
// Sides of the box are never thinner than this.
constexpr float kMinSide = 2e-5f;
constexpr unsigned kShiftKey = 16;

template <class T>
DrawAction* Make(DrawHandler& handler)
{
    return new T(&handler);
}

[[maybe_unused]] const bool s_rows = [] {
    DrawHandler::SetToolFactory(44, &Make<DrawEllipseAEAction>);
    DrawHandler::SetToolFactory(45, &Make<DrawEllipseACAction>);
    DrawHandler::SetToolFactory(46, &Make<DrawEllipse2PAction>);
    return true;
}();

// The bits from 12 up must equal exactly 1 while the low twelve are free, so a click with Shift
// held still counts: 0x1004 passes, 0x3000 does not.
bool IsLeftButtonAlone(uint32_t modifiers)
{
    return modifiers >= 0x1000 && modifiers <= 0x1FFF;
}

std::wstring Fixed(double value, int precision)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision < 0 ? 0 : precision);
    return std::wstring(buf, r.ptr);
}

Tensa::Vector3f At0(const Tensa::Vector2f& p)
{
    return Tensa::Vector3f(p.x, p.y, 0.0f);
}

} // namespace

DrawEllipseAction::DrawEllipseAction(DrawHandler* handler, Shape shape)
    : DrawAction(handler), m_fieldA(CDrawControlEdit::kControlId, 2, 3, Tavlin::DDXControl::Manual),
      m_fieldB(CDrawControlEdit::kControlId, 2, 2, Tavlin::DDXControl::Manual),
      m_sizeField(CDrawControlEdit::kControlId, Tavlin::DDXControl::Manual), m_shape(shape)
{
    tool_fields::SetUpPointField(m_fieldA, tool_fields::kFirstPointStyle);
    tool_fields::SetUpPointField(m_fieldB, tool_fields::kNextPointStyle);
    tool_fields::SetUpSizeField(m_sizeField);
    m_sizeField.m_value = 1.0f;
    m_fieldA.SetPoint(s_lastPoint);
}

DrawEllipseAction::~DrawEllipseAction() = default;

unsigned DrawEllipseAction::Prompt(int32_t stage) const
{
    switch (m_shape) {
    case Shape::Box: return stage == 0 ? kFirst : kSecond;
    case Shape::CentreAndAxis: return stage == 0 ? kCentre : stage == 1 ? kAxisEnd : kSemiAxis;
    default: return stage == 0 ? kFirstAxisEnd : stage == 1 ? kSecondAxisEnd : kSemiAxis;
    }
}

// The centre tool proposes the same centre again; the others go on from the second point.
Tensa::Vector2f DrawEllipseAction::NextProposal() const
{
    return m_shape == Shape::CentreAndAxis ? m_first : m_second;
}

bool DrawEllipseAction::CanSnapLine(Tensa::Vector3f& basePoint) const
{
    if (m_nStage == 0) return false;
    basePoint = At0(m_first);
    return true;
}

// Sorts the radii, since the second semi-axis may be the longer one. With radii 2 and 4, factor 1
// and precision 2 the text is a = 4.00 b = 2.00 (0.50); the ratio is not scaled. Before stage 2,
// which the box tool never reaches, or with a radius that is not positive, the base class answers.
bool DrawEllipseAction::GetStatusText(std::wstring& text) const
{
    const float a = m_ellipse.radius[0], b = m_ellipse.radius[1];
    if (m_nStage != 2 || !(a > 0) || !(b > 0)) return DrawAction::GetStatusText(text);
    const double larger = std::max(a, b), smaller = std::min(a, b);
    const double factor = g_LibSettings.GetLengthFactor();
    const int p = GetLinearPrecision();
    text = L"a = " + Fixed(larger * factor, p) + L" b = " + Fixed(smaller * factor, p) + L" (" +
           Fixed(smaller / larger, p) + L")";
    return true;
}

void DrawEllipseAction::MousePressed(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    Hide();
    if (!IsLeftButtonAlone(modifiers)) return;
    const Tensa::Vector2f p(pos.x, pos.y);
    if (m_nStage == 0) {
        // All three start on the clicked point, so the feedback shows no line left over from the
        // previous ellipse.
        m_first = m_second = m_third = p;
    } else if (m_nStage == 1) {
        m_second = p;
        if (modifiers & ModShift) Restrict(m_first.x, m_first.y, m_second.x, m_second.y);
    } else {
        m_third = p;
        if (CalcEllipse(false)) CreateEllipse();
    }
    NextStage();
}

void DrawEllipseAction::MouseMoved(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    Hide();
    const Tensa::Vector2f p(pos.x, pos.y);
    if (m_nStage == 1) {
        m_second = p;
        if (modifiers & ModShift) Restrict(m_first.x, m_first.y, m_second.x, m_second.y);
    } else {
        m_third = p;
    }
    Show();
}

// The right button alone stands for Enter (13) at stage 2, where a size is being asked for, and
// for Escape (27) before that. In the box tool it is therefore Escape at both stages.
void DrawEllipseAction::MouseReleased(POINT, const Tensa::Vector3f&, uint32_t modifiers)
{
    if ((modifiers & ModButtons) != ModRightButton) return;
    if (m_nStage == 2)
        KeyPressed(13, 0);
    else
        KeyPressed(27, 0);
}

void DrawEllipseAction::InitInput(CDrawControlEdit* bar)
{
    bar->AddControl(&m_fieldA);
    bar->AddControl(&m_fieldB);
    bar->AddControl(&m_sizeField);
}

void DrawEllipseAction::DoneInput(CDrawControlEdit* bar)
{
    bar->RemoveControl(&m_fieldA);
    bar->RemoveControl(&m_fieldB);
    bar->RemoveControl(&m_sizeField);
}

void DrawEllipseAction::StartInput(CDrawControlEdit* bar)
{
    switch (m_nStage) {
    case 0: bar->SetInput(&m_fieldA, Prompt(0), false); break;
    case 1: bar->SetInput(&m_fieldB, Prompt(1), false); break;
    default: bar->SetInput(&m_sizeField, Prompt(2), false); break;
    }
}

void DrawEllipseAction::NextInput(CDrawControlEdit*)
{
    if (m_nStage == 0) {
        m_fieldA.GetPoint(m_first, Tensa::Vector2f(s_lastPoint.x, s_lastPoint.y));
    } else if (m_nStage == 1) {
        if (!tool_fields::HoldsPoint(m_fieldB)) return;
        m_fieldB.GetPoint(m_second, m_first);
        // The box is complete with its second corner, so it is created here; the axis tools go on
        // to ask for the semi-axis.
        if (LastStage() == 1 && CalcEllipse(true)) CreateEllipse();
    } else if (CalcEllipse(true)) {
        CreateEllipse();
    }
    NextStage();
}

void DrawEllipseAction::NextStage()
{
    if (m_nStage < LastStage()) {
        ++m_nStage;
        m_pHandler->NextInput(Prompt(m_nStage));
        return;
    }
    m_nStage = 0;
    const Tensa::Vector2f next = NextProposal();
    s_lastPoint = At0(next);
    m_fieldA.SetPoint(next);
    m_pHandler->NextInput(Prompt(0));
}

void DrawEllipseAction::CreateEllipse()
{
    // The negated comparisons also turn away NaN. An axis of zero length, from two equal points,
    // ends here too.
    if (!(m_ellipse.radius[0] > 0) || !(m_ellipse.radius[1] > 0)) return;
    const util::ref_ptr<CDxfCircle> ellipse(new CDxfCircle(m_ellipse, 0.0f));
    m_pHandler->AddObjectImpl(ellipse.get());
    // The next ellipse proposes this semi-axis: after one of 2.5 the size field holds 2.5.
    m_sizeField.m_value = m_ellipse.radius[1];
}

void DrawEllipseAction::DrawFeedback(DrawContext& dc)
{
    if (m_nStage < 2) {
        dc.DrawLine(At0(m_first), At0(m_second));
        return;
    }
    if (!CalcEllipse(false)) return;
    const Tensa::Vector2f& c = m_ellipse.center;
    const Tensa::Vector2f& v = m_ellipse.axis[1];
    const float b = m_ellipse.radius[1];
    // The end of the second semi-axis on the pointer's side.
    const float side = (m_third.x - m_first.x) * v.x + (m_third.y - m_first.y) * v.y;
    // v is perpendicular to the axis, so measuring from m_first gives the same result as measuring
    // from the centre. With the centre (0, 0), v (0, 1), b 3 and the pointer at (1, -3), side is
    // -3 and e is (0, -3).
    const Tensa::Vector2f e =
        side < 0 ? Tensa::Vector2f(c.x - v.x * b, c.y - v.y * b) : Tensa::Vector2f(c.x + v.x * b, c.y + v.y * b);
    dc.DrawLine(At0(m_third), At0(e));
    dc.DrawLine(At0(c), At0(e));
    dc.DrawLine(At0(m_first), At0(m_second));
    DrawLogicEllipse(dc, m_ellipse, 0.0f, 0.0, 2 * std::numbers::pi, false);
}

// --- Box ---

DrawEllipse2PAction::DrawEllipse2PAction(DrawHandler* handler) : DrawEllipseAction(handler, Shape::Box) {}

// Unlike in the base class, Shift makes the box square here instead of restricting the direction
// of the second point.
void DrawEllipse2PAction::MousePressed(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    Hide();
    if (!IsLeftButtonAlone(modifiers)) return;
    const Tensa::Vector2f p(pos.x, pos.y);
    if (m_nStage == 0) {
        m_first = m_second = p;
    } else {
        m_second = p;
        m_bSquare = (modifiers & ModShift) != 0;
        if (CalcEllipse(false)) CreateEllipse();
    }
    NextStage();
}

void DrawEllipse2PAction::MouseMoved(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    Hide();
    m_second = Tensa::Vector2f(pos.x, pos.y);
    m_bSquare = (modifiers & ModShift) != 0;
    Show();
}

bool DrawEllipse2PAction::KeyPressed(unsigned key, uint32_t modifiers)
{
    // Skipped when already square, so the repeats of a held key cause no redraw. Hide comes before
    // the change because DrawFeedback computes the ellipse from the current m_bSquare. The key
    // goes on to the base class in either case.
    if (key == kShiftKey && m_bVisible && !m_bSquare) {
        Hide();
        m_bSquare = true;
        Show();
    }
    return DrawEllipseAction::KeyPressed(key, modifiers);
}

bool DrawEllipse2PAction::KeyReleased(unsigned key, uint32_t modifiers)
{
    if (key == kShiftKey && m_bVisible) {
        Hide();
        m_bSquare = false;
        Show();
    }
    return DrawEllipseAction::KeyReleased(key, modifiers);
}

void DrawEllipse2PAction::InitInput(CDrawControlEdit* bar)
{
    bar->AddControl(&m_fieldA);
    bar->AddControl(&m_fieldB);
}

void DrawEllipse2PAction::DoneInput(CDrawControlEdit* bar)
{
    bar->RemoveControl(&m_fieldA);
    bar->RemoveControl(&m_fieldB);
}

// The corners give the ellipse for pointer and typed input alike. From (0, 0) to (6, -4) the
// square case cuts dx to 4 and keeps dy at -4, so the centre is (2, -2) and both radii are 2.
bool DrawEllipse2PAction::CalcEllipse(bool)
{
    float dx = m_second.x - m_first.x, dy = m_second.y - m_first.y;
    if (m_bSquare) {
        // The longer side is cut to the shorter, keeping its direction.
        const float side = std::min(std::fabs(dx), std::fabs(dy));
        dx = std::copysign(side, dx);
        dy = std::copysign(side, dy);
    }
    // The lower limit keeps both radii positive, so CreateEllipse accepts even a box without width
    // or height.
    const float w = std::max(std::fabs(dx), kMinSide), h = std::max(std::fabs(dy), kMinSide);
    m_ellipse = Tensa::Ellipse2f(Tensa::Vector2f(m_first.x + dx / 2, m_first.y + dy / 2), Tensa::Vector2f(1, 0),
                                 Tensa::Vector2f(0, 1), w / 2, h / 2);
    return true;
}

void DrawEllipse2PAction::DrawFeedback(DrawContext& dc)
{
    if (m_nStage == 0 || !CalcEllipse(false)) return;
    DrawLogicEllipse(dc, m_ellipse, 0.0f, 0.0, 2 * std::numbers::pi, false);
}

// --- Axis ---

bool DrawEllipseAction::CalcAxisEllipse(bool typed)
{
    // For (0, 0), (4, 0) and the pointer at (1, 3), u is (1, 0), v is (0, 1) and b is 3. The
    // centre tool gets the centre (0, 0) and a = 4, the axis-ends tool (2, 0) and a = 2.
    const float dx = m_second.x - m_first.x, dy = m_second.y - m_first.y;
    const float len = std::hypot(dx, dy);
    // Equal points have no direction; the x axis stands in to avoid dividing by zero. Then a is 0
    // and CreateEllipse adds nothing.
    const Tensa::Vector2f u = len > 0 ? Tensa::Vector2f(dx / len, dy / len) : Tensa::Vector2f(1, 0);
    const Tensa::Vector2f v(-u.y, u.x);
    const bool fromCentre = m_shape == Shape::CentreAndAxis;
    const Tensa::Vector2f centre = fromCentre ? m_first : Tensa::Vector2f(m_first.x + dx / 2, m_first.y + dy / 2);
    const float a = fromCentre ? len : len / 2;
    // The pointer's b is its distance from the axis line, on either side and wherever along the
    // axis; a typed b is taken as entered.
    const float b =
        typed ? m_sizeField.m_value : std::fabs((m_third.x - m_first.x) * v.x + (m_third.y - m_first.y) * v.y);
    m_ellipse = Tensa::Ellipse2f(centre, u, v, a, b);
    return true;
}

DrawEllipseACAction::DrawEllipseACAction(DrawHandler* handler) : DrawEllipseAction(handler, Shape::CentreAndAxis) {}

bool DrawEllipseACAction::CalcEllipse(bool typed)
{
    return CalcAxisEllipse(typed);
}

DrawEllipseAEAction::DrawEllipseAEAction(DrawHandler* handler) : DrawEllipseAction(handler, Shape::AxisEnds) {}

bool DrawEllipseAEAction::CalcEllipse(bool typed)
{
    return CalcAxisEllipse(typed);
}

// At the last stage the base point moves from the first axis end to the centre, midway between
// both ends.
bool DrawEllipseAEAction::CanSnapLine(Tensa::Vector3f& basePoint) const
{
    if (m_nStage == 0) return false;
    basePoint = m_nStage >= 2 ? Tensa::Vector3f((m_first.x + m_second.x) / 2, (m_first.y + m_second.y) / 2, 0.0f)
                              : At0(m_first);
    return true;
}

} // namespace Zeichna
