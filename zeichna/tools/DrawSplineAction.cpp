/*
 * Builds one spline interactively. Points and tangents, clicked or typed, end up in SetFirstPoint,
 * FixPoint or TakeTangent, so mouse and input bar share one path. m_nInputMode says what is being
 * asked for; while fit points are entered, m_nStage counts the fixed ones and is also the index of
 * the floating last one. Finish drops that floating point and leads through the tangent modes to
 * Complete, which hands the spline to the handler and ends the tool.
 */
#include "zeichna/tools/DrawSplineAction.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"
#include "platform/tensa/Units.h"
#include "zeichna/document/LanguageStrings.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfSpline.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/ToolPointFields.h"

#include <cmath>
#include <cwctype>

namespace Zeichna {

namespace {

constexpr int32_t kSplineCommand = 66;
constexpr unsigned kFirstPointPrompt = 5415;
constexpr unsigned kNextPointPrompt = 5416;
constexpr unsigned kStartTangentPrompt = 42695;
constexpr unsigned kEndTangentPrompt = 42696;
constexpr unsigned kTolerancePrompt = 42697;
constexpr unsigned kToleranceCaption = 42753;
// Index i means the same option here, in kFixedLetters and in the Option enum as OptTolerance + i:
// tolerance, undo, finish, close. Reorder them only together.
constexpr unsigned kCaptions[4] = {42753, 5421, 5419, 5420};
constexpr wchar_t kFixedLetters[4] = {L't', L'u', L'f', L'c'};

// Only the side effect counts: static initialization registers the factory under command 66.
[[maybe_unused]] const bool s_row = [] {
    DrawHandler::SetToolFactory(kSplineCommand, &DrawSplineAction::Create);
    return true;
}();

// Gives zero for a length of 1e-12 or less, and the negated test sends NaN the same way. Zero
// stands for a free tangent, so a click right on the spline end leaves that end free.
Tensa::Vector3d UnitVector(const Tensa::Vector3d& v)
{
    const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(l > 1e-12)) return Tensa::Vector3d(0, 0, 0);
    return Tensa::Vector3d(v.x / l, v.y / l, v.z / l);
}

Tensa::Vector3d ToDouble(const Tensa::Vector3f& v)
{
    return Tensa::Vector3d(v.x, v.y, v.z);
}

} // namespace

DrawAction* DrawSplineAction::Create(DrawHandler& handler)
{
    return new DrawSplineAction(&handler);
}

DrawSplineAction::DrawSplineAction(DrawHandler* handler)
    : DrawAction(handler), m_firstField(CDrawControlEdit::kControlId, 2, 3, Tavlin::DDXControl::Manual),
      m_nextField(CDrawControlEdit::kControlId, 2, 3, Tavlin::DDXControl::Manual),
      m_tolField(CDrawControlEdit::kControlId, Tavlin::DDXControl::Manual)
{
    SetUpLengthField(m_firstField, kFirstPointStyle);
    SetUpLengthField(m_nextField, kNextPointStyle);
    m_tolField.SetRange(0.0, 5.0);
    m_tolField.m_value = handler->GetFitTolerance();
    for (int i = 0; i < 4; ++i) {
        LoadLanguageString(kCaptions[i], m_captions[i]);
        m_letters[i] = PrepareOption(m_captions[i], kFixedLetters[i]);
    }
}

DrawSplineAction::~DrawSplineAction() = default;

// In the tangent modes this shows the angle in the XY plane, from -180 to 180 degrees: a start
// tangent of (0, 1, 0) reads φ1 = 90° at zero decimals.
bool DrawSplineAction::GetStatusText(std::wstring& text) const
{
    const bool start = m_nInputMode == ModeStartTangent;
    if (!start && m_nInputMode != ModeEndTangent) return DrawAction::GetStatusText(text);
    const Tensa::Vector3d& t = start ? m_startTangent : m_endTangent;
    const double deg = std::atan2(t.y, t.x) * Tensa::kRadToDeg;
    text = fw::FromUtf8(KZVLib::FormatC("\xCF\x86%d = %.*f\xC2\xB0", start ? 1 : 2, GetAngularPrecision(), deg));
    return true;
}

// Clicks are ignored while the tolerance is asked for. In a tangent mode only the direction from
// m_p to the click matters; the distance is normalized away.
void DrawSplineAction::MousePressed(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if (m_nInputMode == ModeTolerance || modifiers < 0x1000 || modifiers > 0x1FFF) return;
    m_cur = pos;
    if (m_nStage == 0) {
        SetFirstPoint(pos);
    } else if (m_nInputMode == ModeFitPoints) {
        FixPoint(pos);
    } else {
        TakeTangent(UnitVector(ToDouble(pos) - ToDouble(m_p)));
    }
}

void DrawSplineAction::MouseMoved(POINT, const Tensa::Vector3f& pos, uint32_t)
{
    if (m_nInputMode == ModeTolerance || !m_spline) return;
    Hide();
    m_cur = pos;
    if (m_nInputMode == ModeFitPoints) {
        m_spline->SetEndPoint(pos);
        m_spline->Refit();
    } else {
        SetTangent(UnitVector(ToDouble(pos) - ToDouble(m_p)));
    }
    Show();
}

bool DrawSplineAction::KeyPressed(unsigned key, uint32_t modifiers)
{
    // Enter from the bar or the right button finishes the spline or skips a tangent.
    if (key == 13 && modifiers == ModFromBar && Finish(false)) return true;
    return DrawAction::KeyPressed(key, modifiers);
}

// All caption letters are tried before any fixed one, so a translated letter wins over the same
// fixed letter of another option. Values beyond the Unicode range skip towlower.
bool DrawSplineAction::HandleOptionChar(unsigned ch)
{
    const auto lower = static_cast<wchar_t>(ch < 0x110000 ? std::towlower(wint_t(ch)) : ch);
    for (unsigned i = 0; i < 4; ++i)
        if (lower == m_letters[i]) return HandleOption(OptTolerance + i, true);
    for (unsigned i = 0; i < 4; ++i)
        if (lower == kFixedLetters[i]) return HandleOption(OptTolerance + i, true);
    return DrawAction::HandleOptionChar(ch);
}

bool DrawSplineAction::HandleOption(unsigned id, bool byLetter)
{
    switch (id) {
    case OptTolerance: {
        CDrawControlEdit* bar = m_pHandler->GetDrawInput();
        m_tolField.m_value = m_pHandler->GetFitTolerance();
        // The mode changes only if the bar takes the field, because NextInput is what leaves
        // ModeTolerance again. The Show that matches this Hide is there too.
        if (bar && bar->SetInput(&m_tolField, kTolerancePrompt, false)) {
            Hide();
            m_nInputMode = ModeTolerance;
        }
        return true;
    }
    case OptUndo: return Undo(byLetter);
    case OptFinish: return Finish(false);
    case OptClose: return Finish(true);
    default: return DrawAction::HandleOption(id, byLetter);
    }
}

void DrawSplineAction::InitOptions(CDrawControlEdit* bar)
{
    if (!bar) return;
    for (unsigned i = 0; i < 4; ++i) bar->AddOptionButton(int(OptTolerance + i), m_captions[i], false);
}

void DrawSplineAction::DoneOptions(CDrawControlEdit* bar)
{
    if (!bar) return;
    for (unsigned i = 0; i < 4; ++i) bar->RemoveOptionButton(int(OptTolerance + i));
}

void DrawSplineAction::InitInput(CDrawControlEdit* bar)
{
    if (!bar) return;
    bar->AddControl(&m_firstField);
    bar->AddControl(&m_nextField);
    bar->AddControl(&m_tolField);
}

void DrawSplineAction::DoneInput(CDrawControlEdit* bar)
{
    if (!bar) return;
    bar->RemoveControl(&m_firstField);
    bar->RemoveControl(&m_nextField);
    bar->RemoveControl(&m_tolField);
}

void DrawSplineAction::StartInput(CDrawControlEdit* bar)
{
    if (!bar) return;
    switch (m_nInputMode) {
    case ModeTolerance: bar->SetInput(&m_tolField, kToleranceCaption, false); return;
    case ModeStartTangent:
    case ModeEndTangent:
        m_nextField.SetPoint(m_cur);
        bar->SetInput(&m_nextField, m_nInputMode == ModeStartTangent ? kStartTangentPrompt : kEndTangentPrompt, false);
        return;
    default: break;
    }
    if (m_nStage == 0) {
        m_firstField.SetPoint(s_lastPoint);
        bar->SetInput(&m_firstField, kFirstPointPrompt, false);
    } else {
        m_nextField.SetPoint(m_p);
        bar->SetInput(&m_nextField, kNextPointPrompt, false);
    }
}

void DrawSplineAction::NextInput(CDrawControlEdit* bar)
{
    if (m_nInputMode == ModeTolerance) {
        const double t = m_tolField.m_value;
        m_pHandler->SetFitTolerance(t);
        if (m_spline) {
            m_spline->SetFitTolerance(t);
            m_spline->Refit();
        }
        m_nInputMode = ModeFitPoints;
        StartInput(bar);
        Show();
        return;
    }
    if (m_nStage == 0) {
        Tensa::Vector3f p;
        m_firstField.GetPoint(p, s_lastPoint, 0.0f);
        SetFirstPoint(p);
    } else if (m_nInputMode == ModeFitPoints) {
        Tensa::Vector3f p;
        m_nextField.GetPoint(p, m_p, m_p.z);
        m_cur = p;
        FixPoint(p);
    } else {
        // With '@' the entry runs from the end point, without it is a direction.
        Tensa::Vector3f p;
        m_nextField.GetPoint(p, m_p, 0.0f);
        Tensa::Vector3d t = ToDouble(p);
        // With m_p at (10, 5), the entry @3,4 arrives as (13, 9) and the subtraction restores (3,
        // 4); a plain 3,4 is used as it stands. Both become (0.6, 0.8).
        if (m_nextField.IsRelative()) t = t - ToDouble(m_p);
        TakeTangent(UnitVector(t));
    }
}

void DrawSplineAction::NextStage()
{
    ++m_nStage;
    m_pHandler->UpdateInput(0);
}

void DrawSplineAction::SetFirstPoint(const Tensa::Vector3f& p)
{
    Hide();
    m_p = m_cur = p;
    s_lastPoint = p;
    m_spline = new DxfSpline();
    // The first copy is the fixed start, the second the floating point that MouseMoved drags.
    m_spline->AddFitPoint(p);
    m_spline->AddFitPoint(p);
    m_nInputMode = ModeFitPoints;
    m_startTangent = m_endTangent = Tensa::Vector3d(0, 0, 0);
    m_nStage = 1;
    m_pHandler->NextInput(kNextPointPrompt);
    m_nextField.SetPoint(m_p);
    m_pHandler->UpdateInput(0);
    Show();
}

void DrawSplineAction::FixPoint(const Tensa::Vector3f& p)
{
    Hide();
    // At stage 1 this settles point 1 and appends a new floating point 2, whose index m_nStage
    // takes on in NextStage.
    m_spline->SetFitPoint(m_nStage, p);
    m_spline->AddFitPoint(p);
    m_spline->Refit();
    m_p = p;
    s_lastPoint = p;
    m_nextField.SetPoint(m_p);
    NextStage();
    Show();
}

bool DrawSplineAction::Finish(bool close)
{
    if (!m_spline) return false;
    if (m_nInputMode == ModeStartTangent || m_nInputMode == ModeEndTangent) {
        // Skipping a tangent passes zero, which leaves the end free. TakeTangent may destroy the
        // tool, so only the return follows.
        TakeTangent(Tensa::Vector3d(0, 0, 0));
        return true;
    }
    // Two fixed points are required; the floating one does not count and is removed below.
    if (m_nInputMode != ModeFitPoints || m_nStage < 2) return false;
    Hide();
    m_spline->RemoveLastFitPoint(1);
    uint16_t flags = m_spline->GetSplineFlags();
    flags = close ? uint16_t(flags | DxfSpline::SplineClosed) : uint16_t(flags & ~DxfSpline::SplineClosed);
    m_spline->SetSplineFlags(flags);
    m_spline->Refit();
    StartTangent(ModeStartTangent);
    Show();
    return true;
}

bool DrawSplineAction::Undo(bool byLetter)
{
    if (m_nStage == 0 || m_nInputMode != ModeFitPoints || !m_spline) return false;
    Hide();
    if (m_nStage == 1) {
        m_spline = nullptr;
        m_nStage = 0;
        StartInput(m_pHandler->GetDrawInput());
        return true;
    }
    // At stage 3 the points are 0 to 3: point 3 goes, point 1 becomes the reference again and
    // point 2 turns into the floating one. With byLetter it jumps to the last pointer position,
    // otherwise it rests on the reference point until the pointer moves.
    const int n = m_nStage;
    m_spline->RemoveLastFitPoint(1);
    const Tensa::Vector3d fixed = m_spline->GetFitPoint(n - 2);
    m_p = Tensa::Vector3f(float(fixed.x), float(fixed.y), float(fixed.z));
    s_lastPoint = m_p;
    m_spline->SetFitPoint(n - 1, byLetter ? m_cur : m_p);
    if (!byLetter) m_cur = m_p;
    m_spline->Refit();
    --m_nStage;
    m_nextField.SetPoint(m_p);
    m_pHandler->UpdateInput(0);
    Show();
    return true;
}

// m_p moves to the spline end in question, since the direction is measured from there. The mode is
// set before StartInput, which picks the prompt by it.
void DrawSplineAction::StartTangent(int mode)
{
    m_nInputMode = mode;
    const Tensa::Vector3d end = mode == ModeStartTangent ? m_spline->GetStartPoint() : m_spline->GetEndPoint();
    m_p = Tensa::Vector3f(float(end.x), float(end.y), float(end.z));
    StartInput(m_pHandler->GetDrawInput());
}

// The tool's copy feeds the status text, the spline's copy the curve. m_nInputMode selects the
// end, so it must not switch before this call.
void DrawSplineAction::SetTangent(const Tensa::Vector3d& t)
{
    if (m_nInputMode == ModeStartTangent) {
        m_startTangent = t;
        m_spline->SetStartTangent(t);
    } else {
        m_endTangent = t;
        m_spline->SetEndTangent(t);
    }
    m_spline->Refit();
}

void DrawSplineAction::TakeTangent(const Tensa::Vector3d& t)
{
    Hide();
    SetTangent(t);
    // A closed spline has one tangent, unless its start was left free.
    const bool startFixed = t.x != 0 || t.y != 0 || t.z != 0;
    if (m_nInputMode == ModeStartTangent && !(m_spline->IsClosed() && startFixed)) {
        StartTangent(ModeEndTangent);
        Show();
        return;
    }
    Complete();
}

void DrawSplineAction::Complete()
{
    // The local reference keeps the spline alive after m_spline is cleared, and feedback drawn
    // during the hand-over no longer includes it.
    const util::ref_ptr<DxfSpline> spline = m_spline;
    m_spline = nullptr;
    m_pHandler->AddObjectImpl(spline.get());
    // Ends this tool: nothing of it may be touched afterwards.
    m_pHandler->SetAction(nullptr, 0);
}

void DrawSplineAction::DrawFeedback(DrawContext& dc)
{
    if (m_spline) DrawObject(dc, m_spline.get(), 0);
    LineFeedback(dc);
}

void DrawSplineAction::LineFeedback(DrawContext& dc)
{
    if (!m_spline || m_nInputMode == ModeTolerance) return;
    // No line is drawn at stage 1, where the preview has just the start and the floating point. In
    // the tangent modes it shows the direction being chosen.
    if (m_nStage >= 2 || m_nInputMode != ModeFitPoints) dc.DrawLine(m_p, m_cur);
}

} // namespace Zeichna
