/*
 * Runs the array tool as a sequence of stages: choose the selection, enter rows and columns, then
 * set the spacings by number, by two points or by the corners of one cell. Typed input arrives
 * through NextInput and mouse input through PressAt and MoveTo, and both end in the same
 * FixBasePoint and FixSecondPoint. m_nStage decides what any input means, so a stage has to be set
 * before StartInput is called. The spacings and counts feed CopyCount and PlaceCopy, which lay out
 * the copies.
 */
#include "zeichna/tools/ArrayAction.h"

#include "zeichna/document/LanguageStrings.h"
#include "zeichna/entities/Entity.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/ToolPointFields.h"
#include "zeichna/tools/Viewport.h"

#include <cwctype>

namespace Zeichna {

namespace {

constexpr int32_t kArrayCommand = 61;
constexpr unsigned kRowsPrompt = 5447;
constexpr unsigned kColumnsPrompt = 5448;
constexpr unsigned kRowSpacingPrompt = 5449;
constexpr unsigned kColumnSpacingPrompt = 5450;
constexpr unsigned kUnitCellCaption = 5451;
constexpr unsigned kCellCornerPrompt = 5424;
constexpr unsigned kRestartCornerPrompt = 5411;
constexpr unsigned kSecondPointPrompt = 5412;
// Blank, limits in display units.
constexpr uint32_t kDistanceStyle = 0x62;

// The initializer registers the tool during static initialization, before any code asks for
// command 61.
[[maybe_unused]] const bool s_row = [] {
    DrawHandler::SetToolFactory(kArrayCommand, &ArrayAction::Create);
    return true;
}();

} // namespace

DrawAction* ArrayAction::Create(DrawHandler& handler)
{
    return new ArrayAction(&handler);
}

ArrayAction::ArrayAction(DrawHandler* handler)
    : ArrayCopyAction(handler), m_distField(CDrawControlEdit::kControlId, Tavlin::DDXControl::Manual)
{
    m_countField.SetRange(1, 100);
    SetUpLengthField(m_distField, kDistanceStyle);
    LoadLanguageString(kUnitCellCaption, m_caption);
    m_letter = PrepareOption(m_caption, L'u');
    GatherSelection();
}

ArrayAction::~ArrayAction() = default;

bool ArrayAction::CanSnapLine(Tensa::Vector3f& basePoint) const
{
    // These are the stages that wait for a second point, so m_base has already been set.
    if (m_nStage != 6 && m_nStage != 9 && m_nStage != 11) return false;
    basePoint = Tensa::Vector3f(m_base.x, m_base.y, 0);
    return true;
}

bool ArrayAction::GetStatusText(std::wstring& text) const
{
    if (m_nStage == 4 || m_nStage == 7 || m_nStage == 10) {
        if (Viewport* vp = m_pHandler->GetActiveViewport()) vp->GetDefaultStatusText(text, false);
        return true;
    }
    return ModifyAction::GetStatusText(text);
}

void ArrayAction::PressAt(const Tensa::Vector2f& p)
{
    switch (m_nStage) {
    // Stages 4 and 7 accept either a typed distance or a click; the click becomes the first of two
    // points that measure the distance.
    case 4:
    case 7:
    case 10: FixBasePoint(p); break;
    case 6:
    case 9:
    case 11: FixSecondPoint(p); break;
    default: break;
    }
}

void ArrayAction::MoveTo(const Tensa::Vector2f& p)
{
    if (m_nStage == 6 || m_nStage == 9 || m_nStage == 11) FollowSecondPoint(p);
}

bool ArrayAction::HandleOptionChar(unsigned ch)
{
    // Values past the Unicode range are not given to towlower. The plain u works beside the letter
    // taken from the caption.
    const auto lower = static_cast<wchar_t>(ch < 0x110000 ? std::towlower(wint_t(ch)) : ch);
    if (lower == m_letter || lower == L'u') return HandleOption(kUnitCellOption, true);
    return ModifyAction::HandleOptionChar(ch);
}

bool ArrayAction::HandleOption(unsigned id, bool byLetter)
{
    if (id != kUnitCellOption) return ModifyAction::HandleOption(id, byLetter);
    // The cell can be chosen only while the row spacing is still open; in other stages the option
    // is refused.
    if (m_nStage != 4 && m_nStage != 6) return false;
    Hide();
    m_nStage = 10;
    m_pointField.SetPoint(Tensa::Vector2f(s_lastPoint.x, s_lastPoint.y));
    m_pHandler->SetInput(&m_pointField, kCellCornerPrompt, false);
    Show();
    return true;
}

void ArrayAction::ShowUnitCellButton(bool show)
{
    if (CDrawControlEdit* bar = m_pHandler->GetDrawInput()) bar->ShowOptionButton(int(kUnitCellOption), show);
}

void ArrayAction::InitOptions(CDrawControlEdit* bar)
{
    if (!bar) return;
    bar->AddOptionButton(int(kUnitCellOption), m_caption, false);
    // A cell needs a spacing in both directions, so the button appears only with at least two rows
    // and two columns.
    bar->ShowOptionButton(int(kUnitCellOption), m_nStage >= 4 && m_nStage <= 6 && m_nRows >= 2 && m_nColumns >= 2);
}

void ArrayAction::DoneOptions(CDrawControlEdit* bar)
{
    if (bar) bar->RemoveOptionButton(int(kUnitCellOption));
}

void ArrayAction::StartInput(CDrawControlEdit* bar)
{
    if (!bar) return;
    switch (m_nStage) {
    case 0:
    case 1: ShowSelectionPrompt(bar); return;
    case 2:
        m_countField.m_value = 1;
        bar->SetInput(&m_countField, kRowsPrompt, false);
        return;
    case 3:
        m_countField.m_value = 1;
        bar->SetInput(&m_countField, kColumnsPrompt, false);
        return;
    case 4:
        m_distField.m_value = m_fRowSpacing;
        bar->SetInput(&m_distField, kRowSpacingPrompt, false);
        return;
    case 7:
        m_distField.m_value = m_fColumnSpacing;
        bar->SetInput(&m_distField, kColumnSpacingPrompt, false);
        return;
    case 6:
    case 9:
        m_pointField.SetPoint(m_second);
        bar->SetStaticText(m_nStage == 6 ? kRowSpacingPrompt : kColumnSpacingPrompt, false);
        bar->SetInput(&m_pointField, kSecondPointPrompt, true);
        return;
    case 10:
        m_pointField.SetPoint(Tensa::Vector2f(s_lastPoint.x, s_lastPoint.y));
        bar->SetInput(&m_pointField, kRestartCornerPrompt, false);
        return;
    case 11:
        m_pointField.SetPoint(m_second);
        bar->SetInput(&m_pointField, kSecondPointPrompt, false);
        return;
    default: return;
    }
}

void ArrayAction::NextInput(CDrawControlEdit*)
{
    const Tensa::Vector2f last(s_lastPoint.x, s_lastPoint.y);
    switch (m_nStage) {
    case 2:
        m_nRows = m_countField.m_value;
        NextStage();
        return;
    case 3:
        m_nColumns = m_countField.m_value;
        // With one row there is no row spacing to ask for: 1 by 5 goes straight to stage 7, 3 by 1
        // to stage 4, and 1 by 1 ends the tool.
        if (m_nRows >= 2) {
            m_nStage = 4;
            ShowUnitCellButton(m_nColumns >= 2);
            Rebuild();
            StartInput(m_pHandler->GetDrawInput());
        } else if (m_nColumns >= 2) {
            m_nStage = 7;
            Rebuild();
            StartInput(m_pHandler->GetDrawInput());
        } else {
            // Nothing to copy.
            m_pHandler->SetAction(nullptr, 0);
        }
        return;
    case 4:
        m_fRowSpacing = m_distField.m_value;
        AfterRowSpacing();
        return;
    case 7:
        m_fColumnSpacing = m_distField.m_value;
        ApplyAndEnd();
        return;
    case 6:
    case 9:
    case 11: {
        Tensa::Vector2f p;
        m_pointField.GetPoint(p, last);
        FixSecondPoint(p);
        return;
    }
    case 10: {
        Tensa::Vector2f p;
        m_pointField.GetPoint(p, last);
        FixBasePoint(p);
        return;
    }
    default: Show(); return;
    }
}

void ArrayAction::NextStage()
{
    ++m_nStage;
    StartInput(m_pHandler->GetDrawInput());
}

// Sets both points to p, so the measured distance starts at zero. Stage 4 moves on to 6 and stage
// 7 to 9, while 10 goes to 11.
void ArrayAction::FixBasePoint(const Tensa::Vector2f& p)
{
    Hide();
    m_base = m_second = p;
    s_lastPoint = Tensa::Vector3f(p.x, p.y, 0);
    // Through the transient stage to the second point; the cell's corner is next to it.
    if (m_nStage != 10) ++m_nStage;
    NextStage();
    Show();
}

// The differences keep their sign: a second point below the base gives a negative row spacing, and
// the rows grow downwards. Stage 11 sets both spacings from one point.
void ArrayAction::FollowSecondPoint(const Tensa::Vector2f& p)
{
    m_second = p;
    if (m_nStage == 6 || m_nStage == 11) m_fRowSpacing = p.y - m_base.y;
    if (m_nStage == 9 || m_nStage == 11) m_fColumnSpacing = p.x - m_base.x;
    Rebuild();
}

void ArrayAction::FixSecondPoint(const Tensa::Vector2f& p)
{
    Hide();
    FollowSecondPoint(p);
    Hide();
    s_lastPoint = Tensa::Vector3f(p.x, p.y, 0);
    if (m_nStage == 6)
        AfterRowSpacing();
    else
        ApplyAndEnd();
}

// Reached from a typed spacing and from a second point alike. With a single column the array is
// complete and is applied at once.
void ArrayAction::AfterRowSpacing()
{
    ShowUnitCellButton(false);
    if (m_nColumns < 2) {
        ApplyAndEnd();
        return;
    }
    m_nStage = 7;
    StartInput(m_pHandler->GetDrawInput());
    Rebuild();
}

size_t ArrayAction::CopyCount()
{
    // The selection itself fills one cell, so 3 rows by 4 columns need 11 copies. The test keeps 0
    // cells from wrapping round to a huge count.
    const size_t cells = size_t(m_nRows) * size_t(PreviewColumns());
    return cells > 0 ? cells - 1 : 0;
}

bool ArrayAction::PlaceCopy(size_t n)
{
    // Row by row; the first cell holds the selection itself.
    const size_t columns = size_t(PreviewColumns());
    // With 4 columns, n = 4 is cell 5, which lies in column 1 of row 1: one column spacing across
    // and one row spacing up. CopyCount is 0 when there are no columns, so the division has no n
    // to run on.
    const size_t cell = n + 1;
    m_offset = Tensa::Vector3f(float(cell % columns) * m_fColumnSpacing, float(cell / columns) * m_fRowSpacing, 0);
    return true;
}

void ArrayAction::TransformEntity(Entity* entity, size_t)
{
    entity->Translate(m_offset);
}

void ArrayAction::LineFeedback(DrawContext& dc)
{
    if (m_nStage == 6) {
        // Draws the measured leg first, from the base along y, and then across to the pointer.
        // Stage 9 does the same with x first.
        const Tensa::Vector2f pts[3] = {m_base, {m_base.x, m_second.y}, m_second};
        dc.DrawPolyline(3, pts, 0.0f, false);
    } else if (m_nStage == 9) {
        const Tensa::Vector2f pts[3] = {m_base, {m_second.x, m_base.y}, m_second};
        dc.DrawPolyline(3, pts, 0.0f, false);
    } else if (m_nStage == 11) {
        // The two points are opposite corners, and the closed outline shows the whole cell.
        const Tensa::Vector2f pts[4] = {m_base, {m_second.x, m_base.y}, m_second, {m_base.x, m_second.y}};
        dc.DrawPolyline(4, pts, 0.0f, true);
    }
}

} // namespace Zeichna
