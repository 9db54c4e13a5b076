// The nine arc tools: their rules and the command table's rows.
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LanguageStrings.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/tools/DrawArcAction.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/DrawPolylineAction.h"
#include "zeichna/tools/ToolFields.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <numbers>

namespace Zeichna {

namespace {

constexpr double kPi = std::numbers::pi;
// Used by the two tools whose second input is the centre: a centre picked on the start point gives
// no usable radius, so their CalcArc returns false.
constexpr double kMinRadius = 1e-6;
// Half chords below this give no arc in the radius tool.
constexpr double kMinHalfChord = 1e-4;

constexpr unsigned kStart = 5415, kSecond = 5412, kEnd = 5417, kAngle = 5422, kDirection = 5423, kRadius = 40582,
                   kCentre = 42641;
constexpr unsigned kOtherEndCaption = 5459;

//                                    prompts                 rot centre rubber snap2  3P
constexpr DrawArcAction::Kind k3P{{kStart, kSecond, kEnd}, 0, false, 0, false, true};
// In the kCSE and kCSA rows the first input is the centre and the second the start. In kSCE and
// kSCA it is the other way round, so the order of points passed to SetArcFromCentre must follow
// the row.
constexpr DrawArcAction::Kind kCSE{{kCentre, kStart, kEnd}, 2, true, 0, false, false};
constexpr DrawArcAction::Kind kCSA{{kCentre, kStart, kAngle}, 1, true, 0, false, false};
constexpr DrawArcAction::Kind kSCE{{kStart, kCentre, kEnd}, 1, false, 1, true, false};
constexpr DrawArcAction::Kind kSCA{{kStart, kCentre, kAngle}, 2, false, 1, true, false};
constexpr DrawArcAction::Kind kSEA{{kStart, kEnd, kAngle}, 1, false, 0, false, false};
constexpr DrawArcAction::Kind kSED{{kStart, kEnd, kDirection}, 1, false, 0, false, false};
constexpr DrawArcAction::Kind kSER{{kStart, kEnd, kRadius}, 2, false, 1, true, false};
// The first two prompts are 0 because StartInput of the tangent tool goes straight to stage 2 and
// asks only for the end.
constexpr DrawArcAction::Kind kTan{{0, 0, kEnd}, 0, false, 2, false, false};

// Each instantiation is a plain function whose address can go into the command table. The new tool
// is returned as a raw pointer, so the caller takes it over.
template <class T>
DrawAction* Make(DrawHandler& handler)
{
    return new T(&handler);
}

// The lambda runs during static initialisation, only for its side effect; the bool exists to give
// it something to initialise. SetToolFactory must therefore work before main and must not rely on
// dynamically initialised objects of other files.
[[maybe_unused]] const bool s_rows = [] {
    DrawHandler::SetToolFactory(50, &Make<DrawArcCSAAction>);
    DrawHandler::SetToolFactory(51, &Make<DrawArcCSEAction>);
    DrawHandler::SetToolFactory(52, &Make<DrawArcSCAAction>);
    DrawHandler::SetToolFactory(53, &Make<DrawArcSCEAction>);
    DrawHandler::SetToolFactory(54, &Make<DrawArcSEAAction>);
    DrawHandler::SetToolFactory(55, &Make<DrawArcSEDAction>);
    DrawHandler::SetToolFactory(56, &Make<DrawArcSERAction>);
    DrawHandler::SetToolFactory(57, &Make<DrawArc3PAction>);
    DrawHandler::SetToolFactory(58, &Make<DrawArcTanAction>);
    return true;
}();

Tensa::Vector2f Xy(const Tensa::Vector3f& p)
{
    return Tensa::Vector2f(p.x, p.y);
}

// Twice the signed angle from the direction d to the chord direction c: the
// included angle of the arc that leaves along d.
double TangentChordAngle(double dx, double dy, double cx, double cy)
{
    // Cross product over dot product gives a signed angle between -pi and pi, positive when the
    // chord lies to the left of d. For d = (1, 0) and c = (0, 1) that is atan2(1, 0) = pi/2,
    // doubled to pi: a half circle.
    return 2 * std::atan2(dx * cy - dy * cx, dx * cx + dy * cy);
}

} // namespace

// --- Three points ---

DrawArc3PAction::DrawArc3PAction(DrawHandler* handler) : DrawArcAction(handler, k3P) {}

// The typed flag has no effect, since three points define the arc the same way wherever they came
// from.
bool DrawArc3PAction::CalcArc(bool)
{
    const Tensa::Vector2d a(m_first.x, m_first.y), b(m_second.x, m_second.y), c(m_third.x, m_third.y);
    const int turn = m_arc.Set3P(a, b, c);
    if (turn == 0) return false;
    m_dStartAngle = std::atan2(a.y - m_arc.center.y, a.x - m_arc.center.x);
    m_dEndAngle = std::atan2(c.y - m_arc.center.y, c.x - m_arc.center.x);
    m_bReversed = turn < 0;
    // For a negative turn the angles change places and m_bReversed remembers it. With a at angle 0
    // and c at pi/2 the stored start becomes pi/2 and the end 0, so the user's first point is now
    // at m_dEndAngle.
    if (m_bReversed) std::swap(m_dStartAngle, m_dEndAngle);
    return true;
}

// --- Centre, start, end / angle ---

DrawArcCSEAction::DrawArcCSEAction(DrawHandler* handler) : DrawArcAction(handler, kCSE) {}
// Lets the angle variant pass its own prompts and settings while it inherits the pointer rule of
// CalcArc.
DrawArcCSEAction::DrawArcCSEAction(DrawHandler* handler, const Kind& kind) : DrawArcAction(handler, kind) {}

bool DrawArcCSEAction::CalcArc(bool typed)
{
    if (typed) {
        SetArcFromCentre(m_first, m_second, 0.0);
        // Only the direction from the centre to the typed point counts, not its distance: with the
        // centre at (0, 0), both (0, 1) and (0, 5) give pi/2. It is written after SetArcFromCentre
        // so that nothing this call does to the angles can replace it.
        m_dEndAngle = std::atan2(double(m_third.y) - m_first.y, double(m_third.x) - m_first.x);
        return true;
    }
    SetArcFromCentre(m_first, m_second, RotateAngle(Xy(m_first), Xy(m_third), false));
    return true;
}

DrawArcCSAAction::DrawArcCSAAction(DrawHandler* handler)
    : DrawArcCSEAction(handler, kCSA), m_angleField(CDrawControlEdit::kControlId, Tavlin::DDXControl::Manual)
{
    tool_fields::SetUpAngleField(m_angleField);
    m_pValueField = &m_angleField;
}

DrawArcCSAAction::~DrawArcCSAAction() = default;

bool DrawArcCSAAction::CalcArc(bool typed)
{
    // The pointer cannot give a number, so its position is read as an end point by the inherited
    // rule.
    if (!typed) return DrawArcCSEAction::CalcArc(false);
    // The typed value is the included angle in radians, the unit that DrawArcSEDAction passes to
    // cos and sin after the same field setup.
    SetArcFromCentre(m_first, m_second, m_angleField.m_value);
    return true;
}

// --- Start, centre, end / angle ---

DrawArcSCEAction::DrawArcSCEAction(DrawHandler* handler) : DrawArcAction(handler, kSCE) {}
DrawArcSCEAction::DrawArcSCEAction(DrawHandler* handler, const Kind& kind) : DrawArcAction(handler, kind) {}

// Same two rules as DrawArcCSEAction::CalcArc, but with m_second as the centre and m_first as the
// start.
bool DrawArcSCEAction::CalcArc(bool typed)
{
    if (typed) {
        SetArcFromCentre(m_second, m_first, 0.0);
        m_dEndAngle = std::atan2(double(m_third.y) - m_second.y, double(m_third.x) - m_second.x);
    } else {
        SetArcFromCentre(m_second, m_first, RotateAngle(Xy(m_second), Xy(m_third), false));
    }
    // Tested after both branches, because start and centre alone fix the radius and neither way of
    // giving the end can repair one that is too small.
    return m_arc.radius >= kMinRadius;
}

DrawArcSCAAction::DrawArcSCAAction(DrawHandler* handler)
    : DrawArcSCEAction(handler, kSCA), m_angleField(CDrawControlEdit::kControlId, Tavlin::DDXControl::Manual)
{
    tool_fields::SetUpAngleField(m_angleField);
    m_pValueField = &m_angleField;
}

DrawArcSCAAction::~DrawArcSCAAction() = default;

bool DrawArcSCAAction::CalcArc(bool typed)
{
    if (!typed) return DrawArcSCEAction::CalcArc(false);
    SetArcFromCentre(m_second, m_first, m_angleField.m_value);
    // The typed branch does not pass through the inherited CalcArc, so it has to repeat the radius
    // test.
    return m_arc.radius >= kMinRadius;
}

// --- Start, end and angle / direction / radius ---

DrawArcSEAAction::DrawArcSEAAction(DrawHandler* handler)
    : DrawArcAction(handler, kSEA), m_angleField(CDrawControlEdit::kControlId, Tavlin::DDXControl::Manual)
{
    tool_fields::SetUpAngleField(m_angleField);
    m_pValueField = &m_angleField;
}

DrawArcSEAAction::~DrawArcSEAAction() = default;

bool DrawArcSEAAction::CalcArc(bool typed)
{
    // SetArcFromChord is given the included angle alone; the end points are already in m_first and
    // m_second. From the pointer the angle is measured at the start point.
    return SetArcFromChord(typed ? m_angleField.m_value : RotateAngle(Xy(m_first), Xy(m_third), false));
}

DrawArcSEDAction::DrawArcSEDAction(DrawHandler* handler)
    : DrawArcAction(handler, kSED), m_angleField(CDrawControlEdit::kControlId, Tavlin::DDXControl::Manual)
{
    tool_fields::SetUpAngleField(m_angleField);
    m_pValueField = &m_angleField;
}

DrawArcSEDAction::~DrawArcSEDAction() = default;

// Turns the direction in which the arc leaves its start into an included angle. A typed value is
// an absolute direction, while the pointer gives the direction from the start to its position.
bool DrawArcSEDAction::CalcArc(bool typed)
{
    double dx, dy;
    if (typed) {
        dx = std::cos(m_angleField.m_value);
        dy = std::sin(m_angleField.m_value);
    } else {
        dx = double(m_third.x) - m_first.x;
        dy = double(m_third.y) - m_first.y;
        const double l = std::hypot(dx, dy);
        // The length test avoids a division by zero while the pointer is still on the start point.
        if (l > 0) dx /= l, dy /= l;
    }
    double cx = double(m_second.x) - m_first.x, cy = double(m_second.y) - m_first.y;
    const double l = std::hypot(cx, cy);
    if (l > 0) cx /= l, cy /= l;
    // Start (0, 0), end (2, 0) and a typed direction of pi/2 give d = (0, 1) and c = (1, 0). The
    // cross product is -1 and the dot product 0, so the result is -pi, a half circle with the
    // opposite turn to a positive angle.
    return SetArcFromChord(TangentChordAngle(dx, dy, cx, cy));
}

DrawArcSERAction::DrawArcSERAction(DrawHandler* handler)
    : DrawArcAction(handler, kSER), m_radiusField(CDrawControlEdit::kControlId, Tavlin::DDXControl::Manual)
{
    m_radiusField.SetStyle(tool_fields::kValueStyle);
    // The range reaches below zero because CalcArc gives the sign a meaning of its own.
    m_radiusField.SetRange(-tool_fields::kCoordinateLimit, tool_fields::kCoordinateLimit);
    m_radiusField.SetConvFactor(float(g_LibSettings.GetLengthFactor()));
    m_radiusField.m_value = 0.0f;
    m_pValueField = &m_radiusField;
}

DrawArcSERAction::~DrawArcSERAction() = default;

bool DrawArcSERAction::CalcArc(bool typed)
{
    // The pointer's radius is its distance from the end point. It is never negative, so the other
    // arc can be had only by typing.
    double r = typed ? double(m_radiusField.m_value)
                     : std::hypot(double(m_third.x) - m_second.x, double(m_third.y) - m_second.y);
    // A negative radius asks for the other arc of that radius: clockwise
    // from start to end, the long way round.
    const bool other = r < 0;
    r = std::fabs(r);
    const double h = 0.5 * std::hypot(double(m_second.x) - m_first.x, double(m_second.y) - m_first.y);
    if (h < kMinHalfChord) {
        // Only the centre is set here; the radius and angles keep their earlier values, so a
        // caller must heed the false.
        m_arc.center = Tensa::Vector2d(m_first.x, m_first.y);
        return false;
    }
    // No circle through both points is smaller than the one with the chord as its diameter. A
    // radius of 0 is thus raised to h and gives a half circle.
    if (r < h) r = h;
    // For a chord of 6 and a radius of 5, h is 3 and half is asin(0.6), about 0.644, so the
    // included angle is about 1.287. Typing -5 gives -(2 pi - 1.287), about -4.996.
    const double half = std::asin(std::min(h / r, 1.0));
    return SetArcFromChord(other ? -(2 * kPi - 2 * half) : 2 * half);
}

// --- Tangent ---

DrawArcTanAction::DrawArcTanAction(DrawHandler* handler) : DrawArcAction(handler, kTan) {}

DrawArcTanAction::~DrawArcTanAction() = default;

// Sets m_first and the unit vector m_direction from the parent polyline, else from the single
// selected object, else from the last entity. If none fits, the arc leaves s_lastPoint along +x.
// With chooseEnd the end nearer to s_lastPoint is picked; without it m_bUseStart decides as it
// stands.
void DrawArcTanAction::FindTangentStart(bool chooseEnd)
{
    Tensa::Vector3f start = s_lastPoint;
    Tensa::Vector2f dir(1.0f, 0.0f);
    if (DrawPolylineAction* parent = Parent()) {
        start = parent->GetEndPoint();
        m_second = m_third = parent->GetArcLastPoint();
        dir = parent->GetEndTangent();
        m_bUseStart = false;
    } else if (CDxfDraw* draw = m_pHandler->GetDxfPointer()) {
        Entity* ref = nullptr;
        if (draw->GetNumSelectedObjects() == 1) {
            ref = draw->GetFirstSelected();
            // The nearest-end choice is kept only when the selected object is also the last
            // entity; for another one m_bUseStart stays as it was.
            if (draw->IsEmpty() || ref != draw->GetLastEntity()) chooseEnd = false;
        } else if (!draw->IsEmpty()) {
            ref = draw->GetLastEntity();
        }
        const auto nearer = [](const Tensa::Vector3f& p, const Tensa::Vector3f& a, const Tensa::Vector3f& b) {
            // Compared in plan, without z. The test is strict, so at equal distances the far end
            // of the entity is used, not its start.
            return std::hypot(p.x - a.x, p.y - a.y) < std::hypot(p.x - b.x, p.y - b.y);
        };
        // A direction needs two points. A null ref also passes through here, since dynamic_cast
        // turns null into null and both branches are skipped.
        if (auto* line = dynamic_cast<CDxfLine*>(ref); line && line->GetNumPoints() >= 2) {
            const size_t n = size_t(line->GetNumPoints());
            const Tensa::Vector3f first = line->GetWorldPoint(0), last = line->GetWorldPoint(n - 1);
            if (chooseEnd) m_bUseStart = nearer(s_lastPoint, first, last);
            if (m_bUseStart) {
                const Tensa::Vector3f next = line->GetWorldPoint(1);
                start = first;
                // The direction points out of the line, away from its neighbouring point. A line
                // from (0, 0) to (4, 0) gives (-4, 0) at its start and (4, 0) at its end.
                dir = Tensa::Vector2f(first.x - next.x, first.y - next.y);
            } else {
                const Tensa::Vector3f before = line->GetWorldPoint(n - 2);
                start = last;
                dir = Tensa::Vector2f(last.x - before.x, last.y - before.y);
            }
        } else if (auto* arc = dynamic_cast<CDxfArc*>(ref)) {
            const Tensa::Vector3f first = arc->GetWorldStartPoint(), last = arc->GetWorldEndPoint();
            if (chooseEnd) m_bUseStart = nearer(s_lastPoint, first, last);
            if (m_bUseStart) {
                const Tensa::Vector3f t = arc->GetWorldStartTangent();
                start = first;
                // The start tangent runs into the arc, so it is negated to continue outwards.
                dir = Tensa::Vector2f(-t.x, -t.y);
            } else {
                const Tensa::Vector3f t = arc->GetWorldEndTangent();
                start = last;
                dir = Tensa::Vector2f(t.x, t.y);
            }
        }
    }
    m_first = start;
    // StartInput holds the stage at 0 during its call so that the end begins on the start point.
    // At other stages the end already in m_second is kept.
    if (m_nStage == 0) m_second = start;
    const float l = std::hypot(dir.x, dir.y);
    m_direction = l > 0 ? Tensa::Vector2f(dir.x / l, dir.y / l) : Tensa::Vector2f(1.0f, 0.0f);
}

bool DrawArcTanAction::CalcArc(bool)
{
    // The end is this tool's only input, so it also stands in for the third point.
    m_third = m_second;
    double cx = double(m_second.x) - m_first.x, cy = double(m_second.y) - m_first.y;
    const double l = std::hypot(cx, cy);
    if (l > 0) cx /= l, cy /= l;
    // From (0, 0) along (1, 0) to (3, 3) the chord lies at pi/4, so the included angle is pi/2: a
    // quarter circle of radius 3 about (0, 3).
    return SetArcFromChord(TangentChordAngle(m_direction.x, m_direction.y, cx, cy));
}

void DrawArcTanAction::TakeEndPoint()
{
    // A parent that took the arc has removed this tool.
    if (!CalcArc(false) || !CreateArc()) NextStage();
}

void DrawArcTanAction::MousePressed(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    Hide();
    if (modifiers < 0x1000 || modifiers > 0x1FFF) return;
    m_second = pos;
    TakeEndPoint();
}

void DrawArcTanAction::MouseMoved(POINT, const Tensa::Vector3f& pos, uint32_t)
{
    // Hide comes before the point changes and Show after it, so the feedback is taken away while
    // the members still describe it.
    Hide();
    m_second = pos;
    Show();
}

void DrawArcTanAction::NextInput(CDrawControlEdit*)
{
    // An empty field leaves the tool waiting for the same end point.
    if (!tool_fields::HoldsPoint(m_fieldB)) return;
    m_fieldB.GetPoint(m_second, s_lastPoint, 0.0f);
    TakeEndPoint();
}

// A reversed arc is stored with its ends exchanged, so the point where the user finished is then
// the entity's start. FindTangentStart gets false so that the nearest-end test cannot overrule
// this.
void DrawArcTanAction::NextStage()
{
    // The next arc leaves the end the user finished at.
    m_bUseStart = m_bReversed;
    FindTangentStart(false);
    if (Parent()) Show();
    m_pHandler->UpdateInput(0);
}

void DrawArcTanAction::InitInput(CDrawControlEdit* bar)
{
    bar->AddControl(&m_fieldB);
}

void DrawArcTanAction::DoneInput(CDrawControlEdit* bar)
{
    bar->RemoveControl(&m_fieldB);
}

void DrawArcTanAction::StartInput(CDrawControlEdit* bar)
{
    // Seeding happens once per tool, so a later StartInput keeps the start, the direction and the
    // chosen end.
    if (!m_bSeeded) {
        m_bSeeded = true;
        m_nStage = 0;
        FindTangentStart(true);
        m_nStage = 2;
    }
    bar->SetInput(&m_fieldB, kEnd, false);
}

void DrawArcTanAction::LoadOptionLetter()
{
    m_optionCaption.clear();
    LoadLanguageString(kOtherEndCaption, m_optionCaption);
    m_optionLetter = PrepareOption(m_optionCaption, L'o');
}

void DrawArcTanAction::InitOptions(CDrawControlEdit* bar)
{
    // Inside another tool the start comes from the parent, so there is no other end to offer.
    // Without a bar the letter is still loaded, because HandleOptionChar needs it.
    if (m_pPrevAction) return;
    LoadOptionLetter();
    if (!bar) return;
    bar->AddOptionButton(int(OptionOtherEnd), m_optionCaption, false);
    m_pOptionBar = bar;
}

void DrawArcTanAction::DoneOptions(CDrawControlEdit* bar)
{
    // m_pOptionBar is set only when the button was added, so a call without one, or a second call,
    // does nothing.
    if (!m_pOptionBar) return;
    bar->RemoveOptionButton(int(OptionOtherEnd));
    m_pOptionBar = nullptr;
}

bool DrawArcTanAction::HandleOptionChar(unsigned ch)
{
    if (!m_pPrevAction) {
        if (!m_optionLetter) LoadOptionLetter();
        const unsigned lower = ch < 0x110000 ? unsigned(std::towlower(wint_t(ch))) : ch;
        // The letter o is accepted beside the letter of the loaded caption. When the option is not
        // taken, the character goes on to the base class.
        if ((lower == unsigned(m_optionLetter) || lower == L'o') && HandleOption(OptionOtherEnd, true)) return true;
    }
    return DrawAction::HandleOptionChar(ch);
}

bool DrawArcTanAction::HandleOption(unsigned id, bool byLetter)
{
    if (id != OptionOtherEnd || m_pPrevAction) return DrawAction::HandleOption(id, byLetter);
    Hide();
    m_bUseStart = !m_bUseStart;
    // Passing true here could let the nearest-end test undo the switch just made.
    FindTangentStart(false);
    Show();
    return true;
}

} // namespace Zeichna
