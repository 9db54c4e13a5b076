/*
 * Scales the selected entities about a base point, driven by m_nStage. Stage 2 takes the base
 * point and stage 3 the factor; stage 4 takes a typed reference length, while 5 and 6 measure it
 * between two points; stage 7 takes the new length, while 8 and 9 measure it. Clicks arrive in
 * MousePressed and typed values in NextInput; both store their result and call NextStage, which
 * sets up the input of the stage that follows. The base point, factor and both lengths live in the
 * handler, which offers them again as defaults.
 */
#include "zeichna/tools/ScaleAction.h"

#include "tavlin/NumberFormat.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/Entity.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/Viewport.h"

namespace Zeichna {

namespace {

constexpr int32_t kScaleCommand = 37;
constexpr unsigned kBasePrompt = 5431;
constexpr unsigned kFactorPrompt = 40739;
constexpr unsigned kReferencePrompt = 40740;
constexpr unsigned kNewLengthPrompt = 40741;
constexpr unsigned kFirstPointPrompt = 5411;
constexpr unsigned kSecondPointPrompt = 5412;
// TransformEntity leaves an entity unscaled for a factor below this or a reference length not
// above it, which also keeps its division away from zero.
constexpr float kTiny = 1e-5f;

// Static initialisation registers Create under the command number, so no setup call is needed
// here.
[[maybe_unused]] const bool s_row = [] {
    DrawHandler::SetToolFactory(kScaleCommand, &ScaleAction::Create);
    return true;
}();

float Distance(const Tensa::Vector3f& a, const Tensa::Vector3f& b)
{
    return (b - a).Length();
}

std::wstring Fixed(double value)
{
    return Tavlin::NumberFormat::ValueOf(value, 6, GetLinearPrecision(), 15);
}

} // namespace

DrawAction* ScaleAction::Create(DrawHandler& handler)
{
    return new ScaleAction(&handler);
}

ScaleAction::ScaleAction(DrawHandler* handler)
    : ReferenceModifyAction(handler, 3), m_valueField(CDrawControlEdit::kControlId, Tavlin::DDXControl::Manual)
{
    m_baseField.SetPoint(handler->GetLastScaleBasePoint());
    m_valueField.SetStyle(Tavlin::DDXEdit::MinInDisplayUnits | Tavlin::DDXEdit::MaxInDisplayUnits);
    m_valueField.SetRange(kTiny, 1e6f);
    m_valueField.SetFFormat(GetLinearPrecision(), 15);
    LoadFactor();
    GatherSelection();
}

ScaleAction::~ScaleAction() = default;

// One field serves the factor and both lengths: only the lengths are shown in
// the user's length unit, a factor has no unit.
void ScaleAction::LoadFactor()
{
    m_valueField.SetConvFactor(1.0f);
    m_valueField.m_value = m_pHandler->GetScaleFactor();
}

void ScaleAction::LoadLength(float length)
{
    m_valueField.SetConvFactor(float(g_LibSettings.GetLengthFactor()));
    m_valueField.m_value = length;
}

bool ScaleAction::CanSnapLine(Tensa::Vector3f& basePoint) const
{
    // In these stages a line runs from m_first, so snapping relates to that point. Stage 7 counts
    // only after a measured reference, because otherwise m_first may be left from an earlier run.
    if (m_nStage == 6 || m_nStage == 9 || (m_nStage == 7 && m_bPoints)) {
        basePoint = m_first;
        return true;
    }
    if (m_nStage >= 4) return false;
    return ModifyAction::CanSnapLine(basePoint);
}

bool ScaleAction::GetStatusText(std::wstring& text) const
{
    const float ref = m_pHandler->GetScaleRefLength();
    const float now = m_pHandler->GetScaleNewLength();
    switch (m_nStage) {
    case 3:
    case 8:
        if (Viewport* vp = m_pHandler->GetActiveViewport()) vp->GetDefaultStatusText(text, false);
        return true;
    case 7:
        if (now > kTiny && ref > kTiny) {
            // The ratio in brackets is the factor TransformEntity would use: a new length of 50
            // against a reference of 20 gives 2.5.
            text = L"d = " + Fixed(now) + L" | (" + Fixed(double(now) / double(ref)) + L")";
            return true;
        }
        break;
    case 9:
        if (now > kTiny && ref > kTiny) {
            ModifyAction::GetStatusText(text);
            text += L"| (" + Fixed(double(now) / double(ref)) + L")";
            return true;
        }
        break;
    default: break;
    }
    return ModifyAction::GetStatusText(text);
}

// Finishes a measured new length; the stage must already be 9. The modification has to run before
// NextStage, because that returns to stage 2, where TransformEntity does nothing.
void ScaleAction::ClickSecondNewPoint(const Tensa::Vector3f& pos, uint32_t modifiers)
{
    Hide();
    ClearPreview();
    m_current = pos;
    ApplyModification(modifiers);
    NextStage();
}

void ScaleAction::MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if (m_nStage < 2) {
        ModifyAction::MousePressed(pixel, pos, modifiers);
        return;
    }
    if ((modifiers & ModButtons) != ModLeftButton) return;
    switch (m_nStage) {
    case 2:
        m_pHandler->SetLastScaleBasePoint(pos);
        NextStage();
        break;
    // A click where a factor is expected starts measuring the reference length instead, with this
    // click as its first point. Stage 5 is only passed through: NextStage turns it into 6 at once.
    case 3: m_pHandler->SetInput(nullptr, kReferencePrompt, false); [[fallthrough]];
    case 4:
        m_nStage = 5;
        m_first = pos;
        NextStage();
        break;
    case 6:
        Hide();
        m_current = pos;
        NextStage();
        break;
    case 7:
        // After a measured reference one click is enough: the new length runs from m_first, the
        // first reference point, to the click. After a typed reference there is no such point, so
        // this click becomes the first of two.
        if (m_bPoints) {
            m_nStage = 9;
            ClickSecondNewPoint(pos, modifiers);
        } else {
            Hide();
            m_nStage = 8;
            m_first = pos;
            NextStage();
        }
        break;
    case 8:
        m_first = pos;
        NextStage();
        break;
    case 9: ClickSecondNewPoint(pos, modifiers); break;
    default: break;
    }
}

void ScaleAction::MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if (m_nStage == 6) {
        Hide();
        m_current = pos;
        Show();
    } else if (m_nStage == 9 || (m_nStage == 7 && m_bPoints)) {
        Hide();
        ClearPreview();
        m_current = pos;
        // In stage 7 TransformEntity reads the stored length and does not measure, so the distance
        // has to be stored before the preview is made. A pointer move therefore replaces the
        // length offered from the last run.
        m_pHandler->SetScaleNewLength(Distance(m_first, m_current));
        MakePreview();
        Show();
    } else {
        ModifyAction::MouseMoved(pixel, pos, modifiers);
    }
}

bool ScaleAction::HandleOption(unsigned id, bool byLetter)
{
    if (id == kReferenceOption && m_nStage == 3) {
        ShowOption(kReferenceOption, false);
        LoadLength(m_pHandler->GetScaleRefLength());
        m_nStage = 4;
        m_pHandler->SetInput(&m_valueField, kReferencePrompt, false);
        return true;
    }
    // Gives up the first reference point as the start of the new length, so that two fresh points
    // are asked for. Stage and m_bPoints change between Hide and Show because LineFeedback decides
    // by them whether to draw the line.
    if (id == kPointsOption && m_nStage == 7) {
        Hide();
        ClearPreview();
        ShowOption(kPointsOption, false);
        m_pHandler->SetInput(&m_pointField, kFirstPointPrompt, true);
        m_nStage = 8;
        m_bPoints = false;
        Show();
        return true;
    }
    return ReferenceModifyAction::HandleOption(id, byLetter);
}

void ScaleAction::StartInput(CDrawControlEdit* bar)
{
    switch (m_nStage) {
    case 2:
        m_baseField.SetPoint(m_pHandler->GetLastScaleBasePoint());
        bar->SetInput(&m_baseField, kBasePrompt, false);
        break;
    case 3:
        LoadFactor();
        bar->SetInput(&m_valueField, kFactorPrompt, false);
        break;
    case 4:
        m_bPoints = false;
        LoadLength(m_pHandler->GetScaleRefLength());
        bar->SetInput(&m_valueField, kReferencePrompt, false);
        break;
    case 5:
    case 6:
        bar->SetStaticText(kReferencePrompt, false);
        bar->SetInput(&m_pointField, m_nStage == 5 ? kFirstPointPrompt : kSecondPointPrompt, true);
        break;
    case 7:
        LoadLength(m_pHandler->GetScaleNewLength());
        bar->SetInput(&m_valueField, kNewLengthPrompt, false);
        break;
    case 8:
    case 9:
        bar->SetStaticText(kNewLengthPrompt, false);
        bar->SetInput(&m_pointField, m_nStage == 8 ? kFirstPointPrompt : kSecondPointPrompt, true);
        break;
    default: ShowSelectionPrompt(bar); break;
    }
}

void ScaleAction::NextInput(CDrawControlEdit*)
{
    switch (m_nStage) {
    case 2: {
        Tensa::Vector3f base;
        m_baseField.GetPoint(base, s_lastPoint, 0.0f);
        m_pHandler->SetLastScaleBasePoint(base);
        NextStage();
        break;
    }
    case 3:
        // The typed factor must reach the handler first, because TransformEntity reads it from
        // there and not from the field.
        m_pHandler->SetScaleFactor(m_valueField.m_value);
        ApplyModification(0);
        NextStage();
        break;
    case 4:
        m_pHandler->SetScaleRefLength(m_valueField.m_value);
        NextStage();
        break;
    case 6:
        m_pointField.GetPoint(m_current, s_lastPoint, 0.0f);
        NextStage();
        break;
    case 7:
        m_pHandler->SetScaleNewLength(m_valueField.m_value);
        ApplyModification(0);
        NextStage();
        break;
    case 8:
        m_pointField.GetPoint(m_first, s_lastPoint, 0.0f);
        NextStage();
        break;
    case 9:
        m_pointField.GetPoint(m_current, s_lastPoint, 0.0f);
        ApplyModification(0);
        NextStage();
        break;
    default: break;
    }
}

void ScaleAction::NextStage()
{
    switch (m_nStage) {
    case 2:
        s_lastPoint = m_pressPoint = m_pHandler->GetLastScaleBasePoint();
        m_nStage = 3;
        Show();
        ShowOption(kReferenceOption, true);
        LoadFactor();
        m_pHandler->SetInput(&m_valueField, kFactorPrompt, false);
        m_bPoints = false;
        break;
    case 5:
        ShowOption(kReferenceOption, false);
        m_current = m_first;
        s_lastPoint = m_first;
        m_nStage = 6;
        m_pHandler->SetInput(&m_pointField, kSecondPointPrompt, true);
        m_bPoints = true;
        break;
    case 6:
        Hide();
        // Points (0, 0, 0) and (30, 40, 0) store a reference length of 50. From here on the path
        // is the same as for a length typed in stage 4.
        m_pHandler->SetScaleRefLength(Distance(m_first, m_current));
        [[fallthrough]];
    case 4:
        // The flag is set here only if the reference was measured, and only then is there a first
        // point that the user could want to replace.
        if (m_bPoints) ShowOption(kPointsOption, true);
        m_nStage = 7;
        Show();
        LoadLength(m_pHandler->GetScaleNewLength());
        m_pHandler->SetInput(&m_valueField, kNewLengthPrompt, false);
        break;
    case 8:
        Hide();
        m_current = m_first;
        s_lastPoint = m_first;
        m_nStage = 9;
        m_pHandler->SetInput(&m_pointField, kSecondPointPrompt, true);
        m_bPoints = true;
        Show();
        break;
    // A finished scaling goes back to the base point instead of ending the tool, so another one
    // can follow.
    case 3:
    case 7:
    case 9:
        Hide();
        if (m_nStage == 3) ShowOption(kReferenceOption, false);
        if (m_bPointsShown) ShowOption(kPointsOption, false);
        m_baseField.SetPoint(m_pHandler->GetLastScaleBasePoint());
        m_nStage = 2;
        m_pHandler->SetInput(&m_baseField, kBasePrompt, false);
        break;
    default: break;
    }
}

void ScaleAction::LineFeedback(DrawContext& dc)
{
    const Tensa::Vector3f& base = m_pHandler->GetLastScaleBasePoint();
    DrawBasePoint(dc, Tensa::Vector2f(base.x, base.y));
    if (m_nStage == 6 || m_nStage == 9 || (m_nStage == 7 && m_bPoints)) dc.DrawLine(m_first, m_current);
}

void ScaleAction::TransformEntity(Entity* entity, size_t)
{
    float factor = 0.0f;
    if (m_nStage == 3) {
        factor = m_pHandler->GetScaleFactor();
    } else if (m_nStage == 7 || m_nStage == 9) {
        // Stage 9 measures here, so a click or a typed second point needs no length stored
        // beforehand.
        if (m_nStage == 9) m_pHandler->SetScaleNewLength(Distance(m_first, m_current));
        const float ref = m_pHandler->GetScaleRefLength();
        if (!(ref > kTiny)) return;
        factor = m_pHandler->GetScaleNewLength() / ref;
    } else {
        return;
    }
    // The negated comparison also rejects NaN. A factor of 1 changes nothing and leaves the
    // handler's stored factor as it was.
    if (!(factor >= kTiny) || factor == 1.0f) return;
    entity->Scale3D_(factor, factor, factor, m_pHandler->GetLastScaleBasePoint());
    m_pHandler->SetScaleFactor(factor);
}

} // namespace Zeichna
