/*
 * Places a block reference by asking, as s_settings demands, for its insertion point, scale and
 * rotation. Stage 1 takes the point, 2 to 4 the reference length, 5 to 7 the new length and 8 the
 * rotation; a length is either typed or measured between two points. MousePressed and NextInput
 * store a value and call NextStage, which passes finished values on to Advance. The reference
 * itself is altered along the way, so the feedback shows the result, and Place finally adds it to
 * the drawing or explodes it and ends the tool.
 */
#include "zeichna/tools/BInsertAction.h"

#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/BlockRef.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"

#include <cmath>

namespace Zeichna {

namespace {

constexpr unsigned kPointPrompt = 45003;
constexpr unsigned kRefLengthPrompt = 40740;
constexpr unsigned kNewLengthPrompt = 40741;
constexpr unsigned kRotationPrompt = 40737;
constexpr unsigned kFirstPointPrompt = 5411;
constexpr unsigned kSecondPointPrompt = 5412;
// Blank, limits in display units, relative entries; an entry is required.
constexpr uint32_t kPointStyle = 0x364;
constexpr uint32_t kSecondPointStyle = 0x366;
constexpr uint32_t kLengthStyle = 0x60;

Tensa::Vector3d LastPoint()
{
    const Tensa::Vector3f& p = DrawAction::s_lastPoint;
    return Tensa::Vector3d(p.x, p.y, p.z);
}

Tensa::Vector3f ToFloat(const Tensa::Vector3d& p)
{
    return Tensa::Vector3f(float(p.x), float(p.y), float(p.z));
}

double Distance(const Tensa::Vector3d& a, const Tensa::Vector3d& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

BInsertAction::Settings BInsertAction::s_settings;

BInsertAction::BInsertAction(DrawHandler* handler, BlockRef* reference)
    : DrawAction(handler), m_ref(reference),
      m_pointField(CDrawControlEdit::kControlId, 2, 3, Tavlin::DDXControl::Manual),
      m_secondField(CDrawControlEdit::kControlId, 2, 3, Tavlin::DDXControl::Manual),
      m_lengthField(CDrawControlEdit::kControlId, Tavlin::DDXControl::Manual)
{
    // If the point is not asked, TurnTo still measures from m_insert, so it starts at the
    // reference's own position.
    if (m_ref) m_insert = m_ref->GetInsertPoint();
    const double factor = g_LibSettings.GetLengthFactor();
    m_pointField.SetStyle(kPointStyle);
    m_pointField.SetRange(-1e6, 1e6);
    m_pointField.SetConvFactor(factor);
    m_pointField.SetFFormat(GetLinearPrecision(), 15);
    m_secondField.SetStyle(kSecondPointStyle);
    m_secondField.SetRange(-1e6, 1e6);
    m_secondField.SetConvFactor(factor);
    m_lengthField.SetStyle(kLengthStyle);
    m_lengthField.SetRange(0.00001, 1e6);
    m_lengthField.SetConvFactor(factor);
    m_lengthField.SetFFormat(GetLinearPrecision(), 15);
    m_nStage = 1;
}

BInsertAction::~BInsertAction() = default;

// Returns the first stage whose value is to be picked on screen, in the order point, scale,
// rotation; 0 means that nothing is left to ask.
int32_t BInsertAction::FirstStage(bool withPoint)
{
    if (withPoint && s_settings.pointOnScreen) return 1;
    if (s_settings.scaleOnScreen) return 2;
    if (s_settings.rotationOnScreen) return 8;
    return 0;
}

void BInsertAction::Execute()
{
    // The constructor has already set stage 1, so there is nothing to skip when the point is
    // asked.
    if (s_settings.pointOnScreen) return;
    const int32_t first = FirstStage(false);
    if (first == 0) {
        Place();
        return;
    }
    m_nStage = first;
    Show();
}

void BInsertAction::MousePressed(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if (modifiers < 0x1000 || modifiers > 0x1FFF) return;
    Hide();
    const Tensa::Vector3d p(pos.x, pos.y, pos.z);
    switch (m_nStage) {
    case 1: m_insert = p; break;
    case 2:
        // A press instead of a typed length switches to measuring: it counts as the first point,
        // and NextStage goes on from 3 to 4.
        m_nStage = 3;
        m_base = p;
        break;
    case 3:
    case 6: m_base = p; break;
    case 5:
        // If the reference length was measured, its first point also serves the new length and a
        // single press completes it. With base (0, 0), reference end (10, 0) and a press at (25,
        // 0) the scale is 2.5. After a typed reference length the press is the first of two
        // points.
        if (m_bByPoints) {
            m_nStage = 7;
            m_current = p;
        } else {
            m_nStage = 6;
            m_base = p;
        }
        break;
    case 4:
    case 7:
    case 8: m_current = p; break;
    default: return;
    }
    NextStage();
}

void BInsertAction::MouseMoved(POINT, const Tensa::Vector3f& pos, uint32_t)
{
    const Tensa::Vector3d p(pos.x, pos.y, pos.z);
    switch (m_nStage) {
    case 1:
        Hide();
        // Only the reference follows the pointer; m_insert changes when the point is pressed or
        // typed.
        m_ref->SetInsertPoint(p);
        break;
    case 4:
        Hide();
        m_current = p;
        break;
    case 5:
    case 7:
        // Without a measured base point the pointer defines no length, so the scale waits for an
        // entry or a press.
        if (!m_bByPoints) return;
        Hide();
        m_current = p;
        m_dNewLength = Distance(m_base, m_current);
        ApplyScale();
        break;
    case 8:
        Hide();
        m_current = p;
        TurnTo(m_current);
        break;
    default: return;
    }
    Show();
}

void BInsertAction::InitInput(CDrawControlEdit* bar)
{
    if (!bar) return;
    bar->AddControl(&m_pointField);
    bar->AddControl(&m_secondField);
    bar->AddControl(&m_lengthField);
}

void BInsertAction::DoneInput(CDrawControlEdit* bar)
{
    if (!bar) return;
    bar->RemoveControl(&m_pointField);
    bar->RemoveControl(&m_secondField);
    bar->RemoveControl(&m_lengthField);
}

void BInsertAction::StartInput(CDrawControlEdit* bar)
{
    // Skips the point here as Execute does, so the prompt belongs to the first value that is
    // really asked.
    if (m_nStage == 1 && !s_settings.pointOnScreen) {
        const int32_t first = FirstStage(false);
        if (first != 0) m_nStage = first;
    }
    // A new reference length starts as a typed one; points of an earlier measurement must not
    // serve as base in stage 5.
    if (m_nStage == 2) m_bByPoints = false;
    if (!bar) return;
    switch (m_nStage) {
    case 1:
        m_pointField.SetPoint(LastPoint());
        bar->SetInput(&m_pointField, kPointPrompt, false);
        return;
    case 2:
    case 5:
        m_lengthField.m_value = 1.0;
        bar->SetInput(&m_lengthField, m_nStage == 2 ? kRefLengthPrompt : kNewLengthPrompt, false);
        return;
    case 3:
    case 4:
    case 6:
    case 7:
    case 8: {
        const unsigned label = m_nStage == 8 ? kRotationPrompt : m_nStage <= 4 ? kRefLengthPrompt : kNewLengthPrompt;
        const bool first = m_nStage == 3 || m_nStage == 6;
        m_secondField.SetPoint(LastPoint());
        // Two texts work together: the static one tells which value is measured, the prompt
        // whether its first or second point is wanted. Rotation needs just one point, asked as the
        // second, because the insertion point is the first.
        bar->SetStaticText(label, false);
        bar->SetInput(&m_secondField, first ? kFirstPointPrompt : kSecondPointPrompt, true);
        return;
    }
    default: return;
    }
}

void BInsertAction::NextInput(CDrawControlEdit*)
{
    switch (m_nStage) {
    case 1: m_pointField.GetPoint(m_insert, LastPoint(), 0.0); break;
    case 2: m_dRefLength = m_lengthField.m_value; break;
    case 5: m_dNewLength = m_lengthField.m_value; break;
    case 3:
    case 6: m_secondField.GetPoint(m_base, LastPoint(), 0.0); break;
    case 4:
    case 7:
    case 8: m_secondField.GetPoint(m_current, LastPoint(), 0.0); break;
    default: return;
    }
    NextStage();
}

void BInsertAction::NextStage()
{
    switch (m_nStage) {
    case 1:
        s_lastPoint = ToFloat(m_insert);
        Advance(1);
        return;
    case 3:
    case 6:
        // The second point starts on the first, so the guide line has no length until the pointer
        // moves. The increment then leads from 3 to 4 or from 6 to 7.
        m_current = m_base;
        s_lastPoint = ToFloat(m_base);
        ++m_nStage;
        m_bByPoints = true;
        StartInput(m_pHandler->GetDrawInput());
        Show();
        return;
    case 4:
        s_lastPoint = ToFloat(m_current);
        // A measured length joins the path of a typed one here. m_bByPoints stays true, which lets
        // stage 5 reuse m_base.
        m_dRefLength = Distance(m_base, m_current);
        [[fallthrough]];
    case 2:
        m_nStage = 5;
        StartInput(m_pHandler->GetDrawInput());
        Show();
        return;
    case 7:
        s_lastPoint = ToFloat(m_current);
        m_dNewLength = Distance(m_base, m_current);
        Advance(7);
        return;
    case 5:
    case 8: Advance(m_nStage); return;
    default: return;
    }
}

// Takes the stage that has just ended, applies its value to the reference and starts the next one
// wanted. Scale comes before rotation, and where nothing more is asked the reference is placed.
// Callers must return straight afterwards, since Place ends the tool.
void BInsertAction::Advance(int32_t ended)
{
    switch (ended) {
    case 1:
        m_ref->SetInsertPoint(m_insert);
        if (s_settings.scaleOnScreen) {
            m_nStage = 2;
            StartInput(m_pHandler->GetDrawInput());
            Show();
            return;
        }
        CheckRotation();
        return;
    case 5:
    case 7:
        ApplyScale();
        CheckRotation();
        return;
    case 8:
        if (s_settings.rotationOnScreen) TurnTo(m_current);
        Place();
        return;
    default: Place(); return;
    }
}

void BInsertAction::CheckRotation()
{
    if (!s_settings.rotationOnScreen) {
        Place();
        return;
    }
    m_nStage = 8;
    // The line to the pointer starts with no length at the insertion point.
    m_current = m_insert;
    StartInput(m_pHandler->GetDrawInput());
    Show();
}

void BInsertAction::ApplyScale()
{
    // A reference length near zero would make the quotient useless, so the scale is then 1.
    // Otherwise lengths 2 and 5 give 2.5, the same on all three axes.
    const double s = m_dRefLength < 1e-5 ? 1.0 : m_dNewLength / m_dRefLength;
    m_ref->SetScaleX(s);
    m_ref->SetScaleY(s);
    m_ref->SetScaleZ(s);
}

void BInsertAction::TurnTo(const Tensa::Vector3d& p)
{
    // The angle runs from the positive x axis: from (1, 1) to (1, 5) it is 90 degrees. A point on
    // the insertion point itself gives 0.
    m_ref->SetRotation(std::atan2(p.y - m_insert.y, p.x - m_insert.x));
}

void BInsertAction::Place()
{
    Hide();
    CDxfDraw* draw = m_pHandler->GetDxfPointer();
    // Without a drawing or a reference nothing is added, but the tool still ends.
    if (draw && m_ref) {
        m_ref->SetLayer(draw->GetCurrentLayer());
        m_ref->SetLinetype(draw->GetCurrentLinetype());
        if (s_settings.forceColor) m_ref->SetFlag(true);
        if (!s_settings.explode) {
            m_pHandler->AddObjectImpl(m_ref.get());
        } else {
            m_pHandler->PrepareObject(m_ref.get());
            Block* main = draw->GetMainBlock();
            // The entity count is taken before Explode adds the parts to the main block, so that
            // SelectAll can start at the first new one: with 20 entities before, that is index 20.
            const size_t first = main->GetNumEntities();
            m_ref->Explode(main, 0);
            draw->SelectAll(first, 0);
            main->Update();
        }
    }
    // Ends this tool: nothing of it may be touched afterwards.
    m_pHandler->SetAction(nullptr, 0);
}

void BInsertAction::DrawFeedback(DrawContext& dc)
{
    if (m_ref) DrawObject(dc, m_ref.get(), 0);
    LineFeedback(dc);
}

void BInsertAction::LineFeedback(DrawContext& dc)
{
    // Stages 3 and 6 draw no line, as their first point is still open; stage 5 draws one only when
    // it reuses the measured base.
    if (m_nStage == 4 || m_nStage == 7 || (m_nStage == 5 && m_bByPoints))
        dc.DrawLine(m_base, m_current);
    else if (m_nStage == 8)
        dc.DrawLine(m_insert, m_current);
}

} // namespace Zeichna
