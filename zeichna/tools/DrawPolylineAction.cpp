/*
 * Builds one polyline in m_line, where m_nStage counts the fixed vertices and the point at index
 * m_nStage trails behind them until it is fixed too. Straight vertices come in through
 * MousePressed or NextInput and are fixed by NextStage. For arcs, ArcAction pushes a DrawArcAction
 * on top of this tool; OnFeedback and OnFinish receive it as their child, and SetArc turns its arc
 * into an end point and a bulge. Finish drops the trailing point and hands the line to the
 * handler, while Undo turns the last fixed vertex back into the trailing one.
 */
#include "zeichna/tools/DrawPolylineAction.h"

#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LanguageStrings.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/tools/DrawArcAction.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/ToolFields.h"

#include <bit>
#include <cmath>
#include <cwctype>

namespace Zeichna {

namespace {

constexpr int32_t kOpenCommand = 4;
constexpr int32_t kClosedCommand = 5;
constexpr unsigned kFirstPrompt = 5415;
constexpr unsigned kNextPrompt = 5416;
// Captions and letters of the options 29 to 36.
constexpr unsigned kArcCaptions[8] = {5460, 5461, 5464, 5463, 5462, 5467, 5466, 5465};
constexpr wchar_t kArcDefaults[8] = {L'a', L'l', L's', L'e', L'c', L'r', L'd', L'a'};
// A chord this short or shorter gives a straight segment.
constexpr double kShortChord = 1e-4;

[[maybe_unused]] const bool s_rows = [] {
    DrawHandler::SetToolFactory(kOpenCommand, &DrawPolylineAction::CreateOpen);
    DrawHandler::SetToolFactory(kClosedCommand, &DrawPolylineAction::CreateClosed);
    return true;
}();

} // namespace

DrawAction* DrawPolylineAction::CreateOpen(DrawHandler& handler)
{
    return new DrawPolylineAction(&handler, false);
}

DrawAction* DrawPolylineAction::CreateClosed(DrawHandler& handler)
{
    return new DrawPolylineAction(&handler, true);
}

DrawPolylineAction::DrawPolylineAction(DrawHandler* handler, bool closed) : DrawLineAction(handler, true)
{
    m_bClosed = closed;
}

DrawPolylineAction::~DrawPolylineAction() = default;

DrawPolylineAction::ArcMode DrawPolylineAction::GetMode() const
{
    // m_nModeBits holds a single bit at the position of the mode: 1 gives ModeLine, 1 << 7 = 128
    // gives ModeStartEndRadius.
    return ArcMode(std::countr_zero(m_nModeBits));
}

DrawArcAction* DrawPolylineAction::ArcOnTop() const
{
    DrawAction* top = m_pHandler->GetAction();
    return top && top != this && top->GetPrevAction() == this ? dynamic_cast<DrawArcAction*>(top) : nullptr;
}

void DrawPolylineAction::PopArcTool()
{
    if (ArcOnTop()) m_pHandler->PopAction();
    m_nModeBits = 1;
    m_nArcStage = 0;
}

void DrawPolylineAction::MousePressed(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if (!IsLeftButtonAlone(modifiers)) return;
    Hide();
    if (m_nStage == 0)
        m_start = pos;
    else
        TakePointer(pos, modifiers);
    NextStage();
    Show();
}

void DrawPolylineAction::NextInput(CDrawControlEdit*)
{
    if (m_nStage == 0) {
        m_firstField.GetPoint(m_start, s_lastPoint, 0.0f);
    } else {
        if (!tool_fields::HoldsPoint(m_nextField)) return;
        m_nextField.GetPoint(m_current, s_lastPoint, 0.0f);
    }
    NextStage();
    Show();
}

void DrawPolylineAction::Start()
{
    DrawLineAction::Start();
    m_line->SetPLineGen(m_pHandler->IsActPLineGen());
    m_line->SetSplineMode(m_pHandler->GetActSplineMode());
}

void DrawPolylineAction::NextStage()
{
    if (m_nStage == 0) {
        s_lastPoint = m_start;
        Start();
        m_pHandler->NextInput(kNextPrompt);
        return;
    }
    s_lastPoint = m_current;
    // Fixes the trailing vertex and appends a copy as the new one. At stage 1, point 1 is fixed,
    // point 2 is added in the same place and the stage becomes 2.
    m_line->SetPoint(size_t(m_nStage), m_current);
    m_line->AddPoint(m_current, 0.0f);
    ++m_nStage;
    m_start = m_current;
    ShowOptions();
    m_pHandler->UpdateInput(0);
}

void DrawPolylineAction::StartInput(CDrawControlEdit* bar)
{
    if (m_nStage == 0) {
        ProposeFirstPoint();
        bar->SetInput(&m_firstField, kFirstPrompt, false);
    } else {
        bar->SetInput(&m_nextField, kNextPrompt, false);
    }
}

bool DrawPolylineAction::Finish(bool closed)
{
    // With fewer than two fixed vertices there is no segment to keep; Enter then falls through to
    // DrawLineAction.
    if (m_nStage < 2 || !m_line) return false;
    Hide();
    PopArcTool();
    // A local reference, since the line is still read after it has been handed over, whatever
    // happens to m_line meanwhile.
    const util::ref_ptr<CDxfLine> line = m_line;
    line->RemoveLastPoint();
    line->SetClosed(closed);
    // The bulge at a vertex shapes the segment after it, so clearing the last one makes the
    // closing side straight.
    line->SetBulge(size_t(line->GetNumPoints() - 1), 0.0f);
    m_pHandler->AddObjectImpl(line.get());
    if (closed) m_start = line->GetWorldPoint(0);
    Restart();
    return true;
}

bool DrawPolylineAction::KeyPressed(unsigned key, uint32_t modifiers)
{
    if (key == 13 && Finish(m_bClosed)) return true;
    return DrawLineAction::KeyPressed(key, modifiers);
}

void DrawPolylineAction::LoadArcLetters()
{
    for (size_t i = 0; i < 8; ++i) {
        m_arcCaptions[i].clear();
        LoadLanguageString(kArcCaptions[i], m_arcCaptions[i]);
        m_arcLetters[i] = PrepareOption(m_arcCaptions[i], kArcDefaults[i]);
    }
}

bool DrawPolylineAction::HandleOptionChar(unsigned ch)
{
    if (!m_arcLetters[0]) InitOptions(nullptr);
    const unsigned lower = ch < 0x110000 ? unsigned(std::towlower(wint_t(ch))) : ch;
    // Only the letters of the buttons on show act.
    for (unsigned i = 0; i < 8; ++i)
        if (unsigned(m_arcLetters[i]) == lower && IsButtonShown(OptionArc + i) && HandleOption(OptionArc + i, true))
            return true;
    // The default letters come second, after those of the loaded captions. Arc and Angle share 'a'
    // here, but ShowOptions offers Arc only without an arc tool and Angle only with one at stage
    // 2, so the two are not on show together.
    for (unsigned i = 0; i < 8; ++i)
        if (unsigned(kArcDefaults[i]) == lower && IsButtonShown(OptionArc + i) && HandleOption(OptionArc + i, true))
            return true;
    return DrawLineAction::HandleOptionChar(ch);
}

bool DrawPolylineAction::HandleOption(unsigned id, bool byLetter)
{
    const ArcMode mode = GetMode();
    switch (id) {
    case OptionUndo: return Undo(byLetter);
    case OptionFinish: return Finish(m_bClosed);
    case OptionClose: return !m_bClosed && Finish(true);
    case OptionArc: return ArcAction(ModeTangent);
    case OptionLine: return ArcAction(ModeLine);
    case OptionSecondPoint: return ArcAction(ModeThreePoints);
    // End Point turns ModeStartCentreAngle into ModeStartCentreEnd and Angle does the reverse;
    // from other modes each leads to ModeStartEndAngle.
    case OptionEndPoint: return ArcAction(mode == ModeStartCentreAngle ? ModeStartCentreEnd : ModeStartEndAngle);
    case OptionCentre: return ArcAction(ModeStartCentreEnd);
    case OptionRadius: return ArcAction(ModeStartEndRadius);
    case OptionDirection: return ArcAction(ModeStartEndDirection);
    case OptionAngle: return ArcAction(mode == ModeStartCentreEnd ? ModeStartCentreAngle : ModeStartEndAngle);
    default: return DrawAction::HandleOption(id, byLetter);
    }
}

void DrawPolylineAction::InitOptions(CDrawControlEdit* bar)
{
    LoadSequenceLetters();
    LoadArcLetters();
    if (!bar) return;
    m_pOptionBar = bar;
    for (unsigned i = 0; i < 8; ++i) {
        const unsigned id = OptionArc + i;
        bar->AddOptionButton(int(id), m_arcCaptions[i], false);
        ButtonAdded(id);
        if (!(id == OptionArc && m_nStage > 0)) ShowButton(id, false);
        if (id == OptionLine) InitSequenceOptions(bar);
    }
    ShowOptions();
}

void DrawPolylineAction::DoneOptions(CDrawControlEdit* bar)
{
    if (m_pOptionBar)
        for (unsigned i = 0; i < 8; ++i) bar->RemoveOptionButton(int(OptionArc + i));
    DoneSequenceOptions(bar);
}

// The numbers compared with m are ArcMode values, and a is the stage of the arc tool, 0 without
// one. In mode 3 at arc stage 2, for example, End Point and Angle are shown and End Point is
// checked, while Radius and Direction stay hidden.
void DrawPolylineAction::ShowOptions()
{
    const int32_t s = m_nStage;
    const int m = GetMode();
    DrawArcAction* arc = ArcOnTop();
    const int a = arc ? arc->GetStage() : 0;
    const bool on = s > 0;
    ShowButton(OptionArc, on && !arc);
    ShowButton(OptionLine, on && arc);
    ShowButton(OptionSecondPoint, on && m == 1);
    ShowButton(OptionEndPoint, on && (m == 1 || (a == 2 && (m == 3 || m == 4))));
    ShowButton(OptionCentre, on && m == 1);
    ShowButton(OptionRadius, on && a == 2 && m >= 5 && m <= 7);
    ShowButton(OptionDirection, on && a == 2 && m >= 5 && m <= 7);
    ShowButton(OptionAngle, on && a == 2 && m >= 3 && m <= 7);
    CheckButton(OptionEndPoint, on && m == 3);
    CheckButton(OptionRadius, on && m == 7);
    CheckButton(OptionDirection, on && m == 6);
    CheckButton(OptionAngle, on && (m == 4 || m == 5));
    ShowSequenceOptions();
}

// Ends the arc tool on top, if there is one, then either pushes a new one for the mode or returns
// to straight segments. It needs at least one fixed vertex to start from.
bool DrawPolylineAction::ArcAction(ArcMode mode)
{
    if (m_nStage < 1 || !m_line) return false;
    Hide();
    const ArcMode previous = GetMode();
    if (DrawArcAction* arc = ArcOnTop()) {
        // The points are taken from the arc tool before it is popped, as it may not exist
        // afterwards.
        if (previous >= ModeStartCentreEnd) m_arcSecondPoint = arc->GetSecondPoint();
        m_arcLastPoint = arc->GetCurrentPoint();
        m_pHandler->PopAction();
    } else {
        m_arcLastPoint = m_current;
    }
    // The line under way keeps this tool; hold it while tools come and go.
    const util::ref_ptr<CDxfLine> line = m_line;
    if (mode != ModeLine) {
        // A tangent needs a fixed segment to continue, so with a single vertex a centre mode is
        // used instead.
        if (mode == ModeTangent && m_nStage < 2) mode = ModeStartCentreEnd;
        line->SetPoint(size_t(m_nStage), m_start);
        // The arc stage becomes 1 when coming from a straight or tangent segment and 2 from the
        // other modes. Stage and mode bits are set before the push, so the getters already give
        // the new values while the arc tool starts.
        m_nArcStage = previous <= ModeTangent ? 1 : 2;
        m_nModeBits = 1u << mode;
        m_pHandler->PushAction(DrawArcAction::CreateForPolyline(m_pHandler, mode), -1);
    } else {
        line->SetBulge(size_t(m_nStage - 1), 0.0f);
        line->SetPoint(size_t(m_nStage), m_arcLastPoint);
        m_nArcStage = 0;
        m_nModeBits = 1;
        Show();
    }
    ShowOptions();
    return true;
}

void DrawPolylineAction::SetArc(DrawArcAction* arc)
{
    if (!m_line || m_nStage < 1) return;
    const Tensa::Vector3f end = arc->GetArcPoint(arc->IsReversed() ? 0.0 : 1.0);
    const Tensa::Vector3f mid = arc->GetArcPoint(0.5);
    const size_t n = size_t(m_nStage);
    m_line->SetPoint(n, end);
    const double mx = 0.5 * (double(m_start.x) + end.x);
    const double my = 0.5 * (double(m_start.y) + end.y);
    const double h = 0.5 * std::hypot(double(end.x) - m_start.x, double(end.y) - m_start.y);
    double bulge = 0.0;
    // The bulge is the height of the arc over half the chord. A half circle from (0,0) to (2,0)
    // has its middle 1 away from (1,0) and h = 1, so the bulge is 1, or -1 when the arc runs
    // reversed.
    if (h > kShortChord) {
        bulge = std::hypot(mx - mid.x, my - mid.y) / h;
        if (arc->IsReversed()) bulge = -bulge;
    }
    m_line->SetBulge(n - 1, float(bulge));
}

void DrawPolylineAction::OnFeedback(DrawContext& dc, DrawAction* child)
{
    if (auto* arc = dynamic_cast<DrawArcAction*>(child)) SetArc(arc);
    DrawFeedback(dc);
}

bool DrawPolylineAction::OnFinish(DrawAction* child)
{
    auto* arc = dynamic_cast<DrawArcAction*>(child);
    if (arc && m_line) {
        SetArc(arc);
        const Tensa::Vector3f vertex = m_line->GetPoint(size_t(m_nStage));
        s_lastPoint = vertex;
        m_line->AddPoint(vertex, 0.0f);
        ++m_nStage;
        m_start = vertex;
        if (GetMode() == ModeTangent) {
            // The tangent tool stays on top for the next arc.
            m_arcLastPoint = vertex;
            return false;
        }
    }
    // Any other arc mode serves for one arc, after which a tangent tool takes over.
    ArcAction(ModeTangent);
    return true;
}

bool DrawPolylineAction::Undo(bool byLetter)
{
    if (m_nStage == 0) return false;
    Hide();
    PopArcTool();
    if (m_nStage == 1) {
        m_line = nullptr;
        ProposeFirstPoint();
        m_pHandler->NextInput(kFirstPrompt);
    } else if (m_line) {
        // At stage 3 the points are 0 to 3: point 3 goes, point 2 trails again and m_start moves
        // back to point 1. Both bulges are cleared so that an undone arc comes back as a straight
        // segment.
        const size_t n = size_t(m_nStage);
        m_line->RemoveLastPoint();
        m_start = m_line->GetPoint(n - 2);
        s_lastPoint = m_start;
        m_line->SetPoint(n - 1, byLetter ? m_current : m_start);
        m_line->SetBulge(n - 1, 0.0f);
        m_line->SetBulge(n - 2, 0.0f);
        Show();
    }
    --m_nStage;
    ShowOptions();
    return true;
}

Tensa::Vector3f DrawPolylineAction::GetEndPoint() const
{
    if (!m_line || m_nStage < 1) return m_start;
    return m_line->GetPoint(size_t(m_nStage - 1));
}

Tensa::Vector2f DrawPolylineAction::GetEndTangent() const
{
    if (!m_line || m_nStage < 2) return Tensa::Vector2f(1.0f, 0.0f);
    // Vertex m_nStage - 1 is the last fixed one, so the segment leading to it has index m_nStage -
    // 2; parameter 1.0 is its end.
    const Tensa::Vector3f t = m_line->GetTangentAtParam(m_nStage - 2, 1.0);
    return Tensa::Vector2f(t.x, t.y);
}

} // namespace Zeichna
