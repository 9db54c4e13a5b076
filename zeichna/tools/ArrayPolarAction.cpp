/*
 * Runs the polar array as a chain of stages: 2 asks the centre, 3 the reference point, 4 the
 * count, 5 the total angle and 7 the step angle. Points and angles arrive by pointer through
 * PressAt and MoveTo or from the input bar through NextInput, and both ways meet in FixCentre,
 * FixReference, TakeTotal and ApplyAndEnd. Count, total and step decide together what is built:
 * CopyCount turns them into a number of copies and one angle between them, PlaceCopy derives turn
 * and shift of a copy, and TransformEntity applies these. Angles are signed radians, negative for
 * clockwise.
 */
#include "zeichna/tools/ArrayPolarAction.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"
#include "platform/tensa/Units.h"
#include "zeichna/document/LanguageStrings.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/Entity.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/Viewport.h"

#include <cmath>
#include <cwctype>
#include <numbers>

namespace Zeichna {

namespace {

constexpr int32_t kPolarCommand = 62;
constexpr unsigned kCentrePrompt = 5452;
constexpr unsigned kCountPrompt = 5453;
constexpr unsigned kTotalPrompt = 5454;
constexpr unsigned kStepPrompt = 5455;
constexpr unsigned kReferencePrompt = 5458;
constexpr unsigned kCaptions[2] = {5456, 5457};
constexpr wchar_t kFixedLetters[2] = {L'r', L'b'};
constexpr double kPi = std::numbers::pi;
using Tensa::kRadToDeg;
// Angles and counts are compared with this margin [rad].
constexpr double kMargin = 0.001;
// Limits the typed count as well as the count worked out from a step angle.
constexpr int kMaxCount = 10000;

// Registers the tool while static objects are initialised, so command 62 can create it without any
// explicit call.
[[maybe_unused]] const bool s_row = [] {
    DrawHandler::SetToolFactory(kPolarCommand, &ArrayPolarAction::Create);
    return true;
}();

} // namespace

DrawAction* ArrayPolarAction::Create(DrawHandler& handler)
{
    return new ArrayPolarAction(&handler);
}

ArrayPolarAction::ArrayPolarAction(DrawHandler* handler)
    : ArrayCopyAction(handler), m_angleField(CDrawControlEdit::kControlId, Tavlin::DDXControl::Manual)
{
    // Zero is a valid entry and means that no count is given; a step angle is then asked after the
    // total.
    m_countField.SetRange(0, kMaxCount);
    m_angleField.SetConvFactor(kRadToDeg);
    m_angleField.SetFFormat(GetAngularPrecision(), 15);
    for (int i = 0; i < 2; ++i) {
        LoadLanguageString(kCaptions[i], m_captions[i]);
        m_letters[i] = PrepareOption(m_captions[i], kFixedLetters[i]);
    }
    GatherSelection();
}

ArrayPolarAction::~ArrayPolarAction() = default;

bool ArrayPolarAction::CanSnapLine(Tensa::Vector3f& basePoint) const
{
    if (m_nStage != 5 && m_nStage != 7) return false;
    basePoint = Tensa::Vector3f(m_centre.x, m_centre.y, 0);
    return true;
}

bool ArrayPolarAction::GetStatusText(std::wstring& text) const
{
    if (m_nStage >= 2 && m_nStage <= 4) {
        if (Viewport* vp = m_pHandler->GetActiveViewport()) vp->GetDefaultStatusText(text, false);
        return true;
    }
    ModifyAction::GetStatusText(text);
    if (m_nStage == 5 || m_nStage == 7) {
        const int a = GetAngularPrecision();
        text += fw::FromUtf8(KZVLib::FormatC(" | \xCE\xB1 = %.*f\xC2\xB0 (%.*f\xC2\xB0) ", a, m_dTotal * kRadToDeg, a,
                                             m_dStep * kRadToDeg));
    }
    return true;
}

void ArrayPolarAction::PressAt(const Tensa::Vector2f& p)
{
    switch (m_nStage) {
    case 2: FixCentre(p); break;
    case 3: FixReference(p); break;
    case 5: {
        // Through the transient stage 6.
        Hide();
        m_current = p;
        const double alpha = SweptAngle(p);
        TakeTotal(alpha);
        break;
    }
    case 7:
        Hide();
        m_current = p;
        m_dStep = SweptAngle(p);
        ApplyAndEnd();
        break;
    default: break;
    }
}

void ArrayPolarAction::MoveTo(const Tensa::Vector2f& p)
{
    if (m_nStage != 5 && m_nStage != 7) return;
    Hide();
    m_current = p;
    const double swept = SweptAngle(m_current);
    if (m_nStage == 5)
        m_dTotal = swept;
    else
        m_dStep = swept;
    Rebuild();
}

bool ArrayPolarAction::HandleOptionChar(unsigned ch)
{
    const auto lower = static_cast<wchar_t>(ch < 0x110000 ? std::towlower(wint_t(ch)) : ch);
    // Both caption letters are tried before the fixed ones: if the caption of the second option
    // gave 'r', 'r' would pick that option, not the first one's fixed letter. The sum OptRotate +
    // i needs the two option ids to be consecutive.
    for (unsigned i = 0; i < 2; ++i)
        if (lower == m_letters[i]) return HandleOption(OptRotate + i, true);
    for (unsigned i = 0; i < 2; ++i)
        if (lower == kFixedLetters[i]) return HandleOption(OptRotate + i, true);
    return ModifyAction::HandleOptionChar(ch);
}

bool ArrayPolarAction::HandleOption(unsigned id, bool byLetter)
{
    CDrawControlEdit* bar = m_pHandler->GetDrawInput();
    if (id == OptRotate) {
        m_bRotate = !m_bRotate;
        if (bar) bar->SetOptionChecked(int(OptRotate), m_bRotate);
        m_pHandler->UpdateInput(0);
        // Before stage 5 there are no angles and so no copies to rebuild; the new setting is used
        // later.
        if (m_nStage >= 5) Rebuild();
        return true;
    }
    if (id == OptReference) {
        if (m_nStage != 2 && m_nStage != 3) return false;
        Hide();
        // Works as a toggle: choosing the option again in stage 3 returns to the centre with the
        // reference point unchanged.
        m_nStage = m_nStage == 2 ? 3 : 2;
        StartInput(bar);
        Show();
        return true;
    }
    return ModifyAction::HandleOption(id, byLetter);
}

void ArrayPolarAction::InitOptions(CDrawControlEdit* bar)
{
    if (!bar) return;
    bar->AddOptionButton(int(OptRotate), m_captions[0], true);
    bar->SetOptionChecked(int(OptRotate), m_bRotate);
    bar->AddOptionButton(int(OptReference), m_captions[1], false);
    if (m_nStage > 3) bar->ShowOptionButton(int(OptReference), false);
}

void ArrayPolarAction::DoneOptions(CDrawControlEdit* bar)
{
    if (!bar) return;
    bar->RemoveOptionButton(int(OptRotate));
    bar->RemoveOptionButton(int(OptReference));
}

void ArrayPolarAction::StartInput(CDrawControlEdit* bar)
{
    // Until the user picks a reference point, the base point of the last selected entity serves as
    // one. This runs ahead of the bar check because the geometry needs m_ref even without an input
    // bar.
    if (m_nStage == 2 && !m_bRefChosen && !m_sources.empty()) {
        const Tensa::Vector3d b = m_sources.back()->GetBasePoint();
        m_ref = Tensa::Vector2f(float(b.x), float(b.y));
    }
    if (!bar) return;
    switch (m_nStage) {
    case 0:
    case 1: ShowSelectionPrompt(bar); return;
    case 2:
        m_pointField.SetPoint(Tensa::Vector2f(s_lastPoint.x, s_lastPoint.y));
        bar->SetInput(&m_pointField, kCentrePrompt, false);
        return;
    case 3:
        m_pointField.SetPoint(m_ref);
        bar->SetInput(&m_pointField, kReferencePrompt, false);
        return;
    case 4:
        m_countField.m_value = 0;
        bar->SetInput(&m_countField, kCountPrompt, false);
        return;
    case 5:
        m_angleField.SetRange(-2 * kPi, 2 * kPi);
        m_angleField.SetStyle(Tavlin::DDXEdit::Periodic);
        m_angleField.m_value = 2 * kPi;
        bar->SetInput(&m_angleField, kTotalPrompt, false);
        return;
    case 7:
        // With no count the field takes only a size, at most the total angle; the direction is
        // added in NextInput. With a count the entry is signed and limited to an equal share of a
        // full turn: a count of 8 allows -45 to 45 degrees, so the seven copies reach at most 315.
        if (m_nCount == 0)
            m_angleField.SetRange(0, std::fabs(m_dTotal));
        else
            m_angleField.SetRange(-2 * kPi / m_nCount, 2 * kPi / m_nCount);
        m_angleField.SetStyle(Tavlin::DDXEdit::Blank);
        m_angleField.m_value = std::fabs(m_dStep);
        bar->SetInput(&m_angleField, kStepPrompt, false);
        return;
    default: return;
    }
}

void ArrayPolarAction::NextInput(CDrawControlEdit*)
{
    switch (m_nStage) {
    case 2:
    case 3: {
        Tensa::Vector2f p;
        m_pointField.GetPoint(p, Tensa::Vector2f(s_lastPoint.x, s_lastPoint.y));
        if (m_nStage == 2)
            FixCentre(p);
        else
            FixReference(p);
        return;
    }
    case 4:
        m_nCount = m_countField.m_value;
        // The count includes the selection itself, so 1 asks for no copies and the tool ends at
        // once. No member may be used after SetAction.
        if (m_nCount == 1) {
            m_pHandler->SetAction(nullptr, 0);
            return;
        }
        NextStage();
        return;
    case 5: TakeTotal(m_angleField.m_value); return;
    case 7: {
        // The step runs the way of the total angle; the field checks its size.
        const double beta = m_angleField.m_value;
        // Without a count the sign comes from the total: a total of -90 degrees and an entry of 30
        // give a step of -30.
        m_dStep = m_nCount == 0 ? std::copysign(std::fabs(beta), m_dTotal) : beta;
        ApplyAndEnd();
        return;
    }
    default: Show(); return;
    }
}

void ArrayPolarAction::NextStage()
{
    if (m_nStage == 4) {
        m_nStage = 5;
        // The sweep starts at the reference point with start and end equal, so the arc is empty
        // and both guide lines coincide until the pointer moves.
        InitRotate(m_ref);
        m_fRadius = std::hypot(m_ref.x - m_centre.x, m_ref.y - m_centre.y);
        m_dStart = m_dEnd = std::atan2(double(m_ref.y) - m_centre.y, double(m_ref.x) - m_centre.x);
        m_bClockwise = false;
        m_current = m_ref;
    } else {
        ++m_nStage;
    }
    StartInput(m_pHandler->GetDrawInput());
    Show();
}

void ArrayPolarAction::FixCentre(const Tensa::Vector2f& c)
{
    Hide();
    m_centre = c;
    s_lastPoint = Tensa::Vector3f(c.x, c.y, 0);
    if (CDrawControlEdit* bar = m_pHandler->GetDrawInput()) bar->ShowOptionButton(int(OptReference), false);
    // Count and angles of an earlier pass are cleared, since CopyCount would otherwise combine
    // them with the new centre.
    m_nCount = 0;
    m_dTotal = m_dStep = 0;
    m_nStage = 4;
    StartInput(m_pHandler->GetDrawInput());
    Show();
}

void ArrayPolarAction::FixReference(const Tensa::Vector2f& r)
{
    Hide();
    m_ref = r;
    // Must be set before StartInput, which in stage 2 would otherwise overwrite m_ref with the
    // default base point.
    m_bRefChosen = true;
    m_nStage = 2;
    StartInput(m_pHandler->GetDrawInput());
    Show();
}

// Besides returning the signed angle, this updates m_dStart, m_dEnd and m_bClockwise for the arc
// that LineFeedback draws.
double ArrayPolarAction::SweptAngle(const Tensa::Vector2f& p)
{
    const double start = std::atan2(double(m_ref.y) - m_centre.y, double(m_ref.x) - m_centre.x);
    double end = start + RotateAngle(m_centre, p, false);
    // A step chosen without a count must lie within the total sweep; outside it the step drops to
    // zero. With a total of 90 degrees a pointer at 30 gives 30, one at 120 gives 0 and so no
    // copies.
    if (m_nStage == 7 && m_nCount == 0) {
        const double lo = std::min(start, start + m_dTotal);
        const double hi = std::max(start, start + m_dTotal);
        if (end < lo || end > hi) end = start;
    }
    // The arc limits are kept in ascending order and the direction apart from them: from 90 to 30
    // degrees stores 30 and 90 and returns -60.
    m_bClockwise = start > end;
    m_dStart = m_bClockwise ? end : start;
    m_dEnd = m_bClockwise ? start : end;
    const double swept = m_dEnd - m_dStart;
    return m_bClockwise ? -swept : swept;
}

// Decides what is still needed after the total angle. A count of 2 or more with a non-zero total
// is complete; if both are zero nothing is defined and the count is asked again. With just one of
// them given, the step angle follows.
void ArrayPolarAction::TakeTotal(double alpha)
{
    Hide();
    m_dTotal = alpha;
    if (alpha != 0 && m_nCount >= 2) {
        ApplyAndEnd();
        return;
    }
    if (alpha == 0 && m_nCount == 0) {
        m_nStage = 4;
        StartInput(m_pHandler->GetDrawInput());
        Show();
        return;
    }
    m_dStep = 0;
    m_nStage = 7;
    // The step is swept from the reference point anew, not onward from where the total ended.
    InitRotate(m_ref);
    StartInput(m_pHandler->GetDrawInput());
    Rebuild();
}

// The count includes the selection, so one less is returned. A count of 4 over 90 degrees gives a
// step of 30 and copies at 30, 60 and 90; over a full circle the step is 90 and the copies stand
// at 90, 180 and 270.
size_t ArrayPolarAction::CopyCount()
{
    int count = m_nCount;
    double step = m_dStep;
    if (m_nCount >= 2 && m_dTotal != 0) {
        // A full circle leaves no copy on top of the selection.
        step = std::fabs(std::fabs(m_dTotal) - 2 * kPi) < kMargin ? m_dTotal / m_nCount : m_dTotal / (m_nCount - 1);
    } else if (m_nCount == 0 && m_dTotal != 0 && m_dStep != 0) {
        // The margin keeps a copy that falls exactly on the end of the total. For 90 degrees by 30
        // the quotient is just above 3 and rounds up to 4, so three copies follow; without it the
        // one at 90 would be lost.
        const double need = std::fabs(m_dTotal) + kMargin;
        count = static_cast<int>(std::ceil(need / std::fabs(m_dStep)));
        // Catches a quotient that floating-point division rounded down to a whole number.
        if (double(count) * std::fabs(m_dStep) < need) ++count;
        if (count > kMaxCount) count = kMaxCount;
    }
    m_dCopyStep = step;
    return count >= 2 ? size_t(count - 1) : 0;
}

bool ArrayPolarAction::PlaceCopy(size_t n)
{
    // Copy 0 is already one step away, as the selection itself holds angle zero.
    const double a = double(n + 1) * m_dCopyStep;
    if (std::fabs(a) > 2 * kPi + kMargin) return false;
    m_dCopyAngle = a;
    const double rx = double(m_ref.x) - m_centre.x;
    const double ry = double(m_ref.y) - m_centre.y;
    const double c = std::cos(a), s = std::sin(a);
    // Moves R to its turned place on the circle; the same for every entity of the copy.
    const double dx = c * rx - s * ry + m_centre.x - m_ref.x;
    const double dy = s * rx + c * ry + m_centre.y - m_ref.y;
    // With the centre at (0, 0), the reference at (10, 0) and a quarter turn, the shift is (-10,
    // 10).
    m_copyShift = Tensa::Vector3f(float(dx), float(dy), 0);
    return true;
}

void ArrayPolarAction::TransformEntity(Entity* entity, size_t)
{
    // The turn must precede the shift, as m_ref is the reference point's place before the move.
    // Both together equal a rotation about the centre; the shift alone carries the entity round
    // the circle in its old orientation.
    if (m_bRotate) entity->Rotate_(m_dCopyAngle, m_ref);
    entity->Translate(m_copyShift);
}

void ArrayPolarAction::LineFeedback(DrawContext& dc)
{
    if (m_nStage == 3) {
        DrawBasePoint(dc, m_ref);
        return;
    }
    if (m_nStage != 5 && m_nStage != 7) return;
    dc.DrawLine(m_centre, m_ref, 0.0f);
    dc.DrawLine(m_centre, m_current, 0.0f);
    DrawLogicArc(dc, Tensa::Vector3f(m_centre.x, m_centre.y, 0), m_fRadius, m_dStart, m_dEnd);
}

} // namespace Zeichna
