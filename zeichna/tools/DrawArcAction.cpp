/*
 * Gathers three inputs, by click or by typing, and turns them into a circular arc. m_nStage says
 * which input is due: MousePressed and NextInput store it, NextStage moves on, and the last one
 * goes to CompleteArc, where the derived CalcArc works out the arc before CreateArc uses it. The
 * helpers here order the angles counter-clockwise and let m_bReversed remember that the user went
 * the other way. Without a polyline below, the arc becomes an entity and the tool starts over;
 * with one, the result is offered to that parent, which may end this tool. The preview runs
 * through the same CalcArc.
 */
#include "zeichna/tools/DrawArcAction.h"

#include "platform/tensa/Angle.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/DrawPolylineAction.h"
#include "zeichna/tools/ToolFields.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace Zeichna {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// Radii below this give no arc.
constexpr double kMinRadius = 1e-6;
// Sweeps of this or less give no arc [rad].
constexpr double kMinSweep = 1e-4;
constexpr uint16_t kArcStyleBits = 0x178;

std::wstring Degrees(double radians, int precision)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, radians * tool_fields::kRadToDeg, std::chars_format::fixed,
                                 precision < 0 ? 0 : precision);
    return std::wstring(buf, r.ptr);
}

} // namespace

DrawArcAction::DrawArcAction(DrawHandler* handler, const Kind& kind)
    : DrawAction(handler), m_kind(kind), m_fieldA(CDrawControlEdit::kControlId, 2, 3, Tavlin::DDXControl::Manual),
      m_fieldB(CDrawControlEdit::kControlId, 2, 2, Tavlin::DDXControl::Manual),
      m_fieldC(CDrawControlEdit::kControlId, 2, 2, Tavlin::DDXControl::Manual)
{
    tool_fields::SetUpPointField(m_fieldA, tool_fields::kFirstPointStyle);
    tool_fields::SetUpPointField(m_fieldB, tool_fields::kNextPointStyle);
    tool_fields::SetUpPointField(m_fieldC, tool_fields::kNextPointStyle);
    ProposeFirstPoint();
}

DrawArcAction::~DrawArcAction() = default;

DrawArcAction* DrawArcAction::CreateForPolyline(DrawHandler* handler, int mode)
{
    switch (mode) {
    case 1: return new DrawArcTanAction(handler);
    case 2: return new DrawArc3PAction(handler);
    case 3: return new DrawArcSCEAction(handler);
    case 4: return new DrawArcSCAAction(handler);
    case 5: return new DrawArcSEAAction(handler);
    case 6: return new DrawArcSEDAction(handler);
    case 7: return new DrawArcSERAction(handler);
    default: return nullptr;
    }
}

DrawPolylineAction* DrawArcAction::Parent() const
{
    return m_pPrevAction ? dynamic_cast<DrawPolylineAction*>(m_pPrevAction) : nullptr;
}

void DrawArcAction::ProposeFirstPoint()
{
    m_fieldA.SetPoint(*m_pBindingA);
}

bool DrawArcAction::CanSnapLine(Tensa::Vector3f& basePoint) const
{
    if (m_nStage == 0) return false;
    basePoint = m_kind.snapsFromSecond && m_nStage >= 2 ? m_second : m_first;
    return true;
}

double DrawArcAction::Sweep() const
{
    double sweep = m_dEndAngle - m_dStartAngle;
    // A start of 350° and an end of 10° differ by −340°, which becomes a sweep of 20°.
    if (sweep < 0) sweep += kTwoPi;
    return sweep;
}

bool DrawArcAction::GetStatusText(std::wstring& text) const
{
    DrawAction::GetStatusText(text);
    if (m_nStage == 2) {
        const int p = GetAngularPrecision();
        // The end is shown as start plus sweep, so it can read above 360°.
        const double sweep = Sweep();
        text += L" | \u03B11 = " + Degrees(m_dStartAngle, p) + L"\u00B0 \u03B12 = " +
                Degrees(m_dStartAngle + sweep, p) + L"\u00B0 (" + Degrees(sweep, p) + L"\u00B0) ";
    }
    return true;
}

void DrawArcAction::MousePressed(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    // The old picture must be erased while the points it was drawn from are unchanged; once they
    // move, the same inversion would hit other pixels.
    Hide();
    // Accepts the left button alone, with or without Shift, Ctrl or Alt: a middle or right button
    // pushes the word past 0x1FFF.
    if (modifiers < 0x1000 || modifiers > 0x1FFF) return;
    switch (m_nStage) {
    case 0:
        m_first = m_second = m_third = pos;
        NextStage();
        break;
    case 1:
        m_second = pos;
        NextStage();
        break;
    default:
        m_third = pos;
        CompleteArc(false);
        break;
    }
}

void DrawArcAction::MouseMoved(POINT, const Tensa::Vector3f& pos, uint32_t)
{
    Hide();
    if (m_nStage == 1)
        m_second = pos;
    else
        m_third = pos;
    Show();
}

void DrawArcAction::CompleteArc(bool typed)
{
    if (CalcArc(typed)) {
        // A parent that took the arc has removed this tool.
        if (CreateArc()) return;
        NextStage();
        return;
    }
    // When the inputs give no arc, null asks the parent whether it settles the step itself; on
    // true nothing of this tool is touched any more.
    if (DrawAction* parent = Parent()) {
        if (parent->OnFinish(nullptr)) return;
    }
    NextStage();
}

void DrawArcAction::InitInput(CDrawControlEdit* bar)
{
    bar->AddControl(&m_fieldA);
    bar->AddControl(&m_fieldB);
    // DoneInput picks the third field by the same test, so m_pValueField has to keep its value
    // between the two calls.
    bar->AddControl(m_pValueField ? m_pValueField : &m_fieldC);
}

void DrawArcAction::DoneInput(CDrawControlEdit* bar)
{
    bar->RemoveControl(&m_fieldA);
    bar->RemoveControl(&m_fieldB);
    bar->RemoveControl(m_pValueField ? m_pValueField : &m_fieldC);
}

void DrawArcAction::StartInput(CDrawControlEdit* bar)
{
    DrawPolylineAction* parent = Parent();
    // Seeding happens once: later calls for stages 1 and 2 must not replace points the user has
    // given since.
    if (parent && !m_bSeeded) {
        m_bSeeded = true;
        m_first = parent->GetEndPoint();
        if (m_kind.throughThreePoints) {
            m_second = m_third = parent->GetArcLastPoint();
            m_nStage = 1;
        } else if (parent->GetArcStage() == 2) {
            // Takes over from another arc tool: its points stand, the last input is due.
            m_second = parent->GetArcSecondPoint();
            m_third = parent->GetArcLastPoint();
            m_nStage = 2;
            if (m_kind.rotationReference == 1)
                InitRotate(Tensa::Vector2f(m_first.x, m_first.y));
            else if (m_kind.rotationReference == 2)
                InitRotate(Tensa::Vector2f(m_second.x, m_second.y));
            Show();
        } else {
            m_second = m_third = parent->GetArcLastPoint();
            m_nStage = 1;
        }
    }
    switch (m_nStage) {
    case 0:
        ProposeFirstPoint();
        bar->SetInput(&m_fieldA, m_kind.prompts[0], false);
        break;
    case 1: bar->SetInput(&m_fieldB, m_kind.prompts[1], false); break;
    default: bar->SetInput(m_pValueField ? m_pValueField : &m_fieldC, m_kind.prompts[2], false); break;
    }
}

void DrawArcAction::NextInput(CDrawControlEdit*)
{
    switch (m_nStage) {
    case 0:
        m_fieldA.GetPoint(m_first, s_lastPoint, 0.0f);
        NextStage();
        break;
    case 1:
        if (!tool_fields::HoldsPoint(m_fieldB)) return;
        m_fieldB.GetPoint(m_second, m_first, 0.0f);
        NextStage();
        break;
    default:
        if (!m_pValueField) {
            if (!tool_fields::HoldsPoint(m_fieldC)) return;
            m_fieldC.GetPoint(m_third, m_second, 0.0f);
        }
        CompleteArc(true);
        break;
    }
}

void DrawArcAction::NextStage()
{
    switch (m_nStage) {
    case 0:
        m_nStage = 1;
        m_pHandler->NextInput(m_kind.prompts[1]);
        break;
    case 1: {
        m_nStage = 2;
        if (m_kind.rotationReference == 1)
            InitRotate(Tensa::Vector2f(m_first.x, m_first.y));
        else if (m_kind.rotationReference == 2)
            InitRotate(Tensa::Vector2f(m_second.x, m_second.y));
        m_pHandler->NextInput(m_kind.prompts[2]);
        if (DrawPolylineAction* parent = Parent()) {
            // The third point starts on the second, so the preview shown next does not use one
            // from an earlier stage.
            m_third = m_second;
            Show();
            if (!m_kind.throughThreePoints) parent->ShowOptions();
        }
        break;
    }
    default:
        m_nStage = 0;
        // After an arc, a tool with proposesCentre offers its old centre again, which m_first
        // still holds; the others offer the last fixed point.
        m_pBindingA = m_kind.proposesCentre ? &m_first : &s_lastPoint;
        ProposeFirstPoint();
        m_pHandler->NextInput(m_kind.prompts[0]);
        break;
    }
}

// The radius is the chord length over 2·sin(angle/2). From (0, 0) to (2, 0) with +90° the radius
// is about 1.414 and the centre (1, 1), giving −135° to −45°. With −90° the signed r moves the
// centre to (1, −1), and the angles after the swap are 45° to 135°.
bool DrawArcAction::SetArcFromChord(double angle)
{
    const double sx = m_first.x, sy = m_first.y;
    const double ex = m_second.x, ey = m_second.y;
    const double k = std::sin(angle / 2);
    const double len = std::hypot(ex - sx, ey - sy);
    // Angles near 0 or a full turn have no usable radius; the 0 set here makes the final test
    // return false, as does a chord of no length.
    const double r = std::fabs(k) >= 1e-6 ? len / (2 * k) : 0.0;
    double nx = 0, ny = 0;
    if (len > 0) {
        nx = (ey - sy) / len;
        ny = (sx - ex) / len;
    }
    const double c = r * std::cos(angle / 2);
    m_arc.center = Tensa::Vector2d(0.5 * (sx + ex) - nx * c, 0.5 * (sy + ey) - ny * c);
    m_arc.radius = std::fabs(r);
    m_dStartAngle = std::atan2(sy - m_arc.center.y, sx - m_arc.center.x);
    m_dEndAngle = m_dStartAngle + angle;
    m_bReversed = angle < 0;
    if (m_bReversed) std::swap(m_dStartAngle, m_dEndAngle);
    return m_arc.radius >= kMinRadius;
}

void DrawArcAction::SetArcFromCentre(const Tensa::Vector3f& centre, const Tensa::Vector3f& start, double sweep)
{
    const double dx = double(start.x) - centre.x, dy = double(start.y) - centre.y;
    m_arc.center = Tensa::Vector2d(centre.x, centre.y);
    m_arc.radius = std::hypot(dx, dy);
    const double s = std::atan2(dy, dx);
    m_bReversed = sweep < 0;
    // A negative sweep is stored from its far end: a start at 90° with −30° gives 60° to 90°,
    // marked reversed.
    m_dStartAngle = m_bReversed ? s + sweep : s;
    m_dEndAngle = m_bReversed ? s : s + sweep;
}

void DrawArcAction::NormalizeAngles()
{
    // The sweep is taken before the start is adjusted, so that the end can follow the new start
    // and the arc keeps its extent.
    const double sweep = std::fmod(m_dEndAngle - m_dStartAngle, kTwoPi);
    m_dStartAngle = Tensa::AdjustAngle(m_dStartAngle);
    m_dEndAngle = m_dStartAngle + sweep;
}

Tensa::Vector3f DrawArcAction::GetArcPoint(double t) const
{
    const double a = m_dStartAngle + t * Sweep();
    return Tensa::Vector3f(float(m_arc.center.x + m_arc.radius * std::cos(a)),
                           float(m_arc.center.y + m_arc.radius * std::sin(a)), m_first.z);
}

const Tensa::Vector3f& DrawArcAction::GetCurrentPoint() const
{
    return m_nStage >= 2 ? m_third : m_nStage == 1 ? m_second : m_first;
}

bool DrawArcAction::CreateArc()
{
    // Written as a negation so that a NaN radius is refused too.
    if (!(m_arc.radius > 0) || std::fabs(m_dStartAngle - m_dEndAngle) <= kMinSweep) return false;
    NormalizeAngles();
    if (DrawAction* parent = Parent()) return parent->OnFinish(this);
    // The angles pass through float here and in DrawFeedback, so the preview and the entity get
    // equal values.
    const util::ref_ptr<CDxfArc> arc(
        new CDxfArc(Tensa::Vector3f(float(m_arc.center.x), float(m_arc.center.y), m_first.z), float(m_arc.radius),
                    double(float(m_dStartAngle)), double(float(m_dEndAngle)), Tensa::Vector3f(0, 0, 1), 0.0f));
    // Only the bits in kArcStyleBits come from the active style; the new entity keeps its others.
    arc->SetStyle(uint16_t((arc->GetStyle() & ~kArcStyleBits) | (m_pHandler->GetActStyle() & kArcStyleBits)));
    arc->SetDimTextHeight(m_pHandler->GetActDimTextHeight());
    arc->SetDimArrowLengthMode(m_pHandler->GetActDimArrowLengthMode());
    arc->SetDimArrowLength(m_pHandler->GetActDimArrowLength());
    // Always the user's last point.
    s_lastPoint = m_bReversed ? arc->GetStartPoint() : arc->GetEndPoint();
    m_pHandler->AddObjectImpl(arc.get());
    // False although an arc was made: it tells CompleteArc that the tool lives on and has to start
    // over.
    return false;
}

void DrawArcAction::DrawFeedback(DrawContext& dc)
{
    // Drawing computes the arc; erasing repeats what the drawing drew.
    const bool drawing = !m_bVisible;
    DrawPolylineAction* parent = Parent();
    if (m_nStage == 2) {
        // m_bDrawnArc keeps the outcome for the erasing pass, which must invert the same pixels
        // and so does not calculate again.
        if (drawing) m_bDrawnArc = CalcArc(false);
        LineFeedback(dc);
        if (m_bDrawnArc) {
            NormalizeAngles();
            if (parent) {
                // The parent receives this tool only while the picture goes up, and null when it
                // is erased or when there is no arc.
                parent->OnFeedback(dc, drawing ? this : nullptr);
            } else {
                DrawLogicArc(dc, Tensa::Vector3f(float(m_arc.center.x), float(m_arc.center.y), m_first.z),
                             float(m_arc.radius), double(float(m_dStartAngle)), double(float(m_dEndAngle)));
            }
        } else if (parent) {
            parent->OnFeedback(dc, nullptr);
        }
    } else if (m_nStage == 1) {
        dc.DrawLine(m_first, m_second);
        if (parent) parent->OnFeedback(dc, nullptr);
    } else {
        LineFeedback(dc);
    }
}

void DrawArcAction::LineFeedback(DrawContext& dc)
{
    switch (m_kind.rubberLine) {
    case 0: dc.DrawLine(m_first, m_third); break;
    case 1: dc.DrawLine(m_second, m_third); break;
    default: dc.DrawLine(m_first, m_second); break;
    }
}

} // namespace Zeichna
