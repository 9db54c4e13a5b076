/*
 * Draws straight lines from clicked or typed points, singly or as a chain. m_nStage steers it: 0
 * waits for the first point, 1 has the first line under way, and in a chain stage n means n - 1
 * lines already added. A click or typed value sets a point, Finish hands the line under way to the
 * controller, and NextStage begins the next line or restarts. m_line is the line being dragged,
 * m_chain holds the added ones for Undo and Close. Button visibility is computed from the stage,
 * so a stage change is followed by a refresh.
 */
#include "zeichna/tools/DrawLineAction.h"

#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LanguageStrings.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/ToolFields.h"

#include <algorithm>
#include <cwctype>

namespace Zeichna {

namespace {

constexpr int32_t kLineCommand = 3;
constexpr unsigned kFirstPrompt = 5415;
constexpr unsigned kEndPrompt = 5417;
// Captions of Undo, Finish, Close and Sequence.
constexpr unsigned kSequenceCaptions[4] = {5421, 5419, 5420, 5418};
// Same order as the captions and the option ids, because an index here is added to OptionUndo: 2
// gives 28, Close.
constexpr wchar_t kSequenceDefaults[4] = {L'u', L'f', L'c', L's'};
// The style bits a new line takes from the controller: its end styles and
// whether it shows its length.
constexpr uint16_t kLineStyleBits = 0x178;

// The initialiser registers the tool while statics are set up; the bool itself is not read.
[[maybe_unused]] const bool s_row = [] {
    DrawHandler::SetToolFactory(kLineCommand, &DrawLineAction::Create);
    return true;
}();

} // namespace

// Written when the Sequence option is toggled and read by Create, so the choice outlives the
// action.
bool DrawLineAction::s_connect = false;

DrawAction* DrawLineAction::Create(DrawHandler& handler)
{
    return new DrawLineAction(&handler, s_connect);
}

DrawLineAction::DrawLineAction(DrawHandler* handler, bool sequence)
    : DrawAction(handler), m_bSequence(sequence),
      m_firstField(CDrawControlEdit::kControlId, 2, 3, Tavlin::DDXControl::Manual),
      m_nextField(CDrawControlEdit::kControlId, 2, 3, Tavlin::DDXControl::Manual)
{
    tool_fields::SetUpPointField(m_firstField, tool_fields::kFirstPointStyle);
    tool_fields::SetUpPointField(m_nextField, tool_fields::kNextPointStyle);
    // m_pFirstBinding still points at s_lastPoint here, so a new tool proposes the last point
    // used; after Restart it proposes m_start.
    ProposeFirstPoint();
}

DrawLineAction::~DrawLineAction() = default;

void DrawLineAction::ProposeFirstPoint()
{
    m_firstField.SetPoint(*m_pFirstBinding);
}

void DrawLineAction::TakePointer(const Tensa::Vector3f& pos, uint32_t modifiers)
{
    m_current = pos;
    if (modifiers & ModShift) Restrict(m_start.x, m_start.y, m_current.x, m_current.y);
}

void DrawLineAction::MousePressed(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    Hide();
    if (!IsLeftButtonAlone(modifiers)) return;
    if (m_nStage == 0) {
        m_start = pos;
    } else {
        TakePointer(pos, modifiers);
        Finish();
    }
    NextStage();
}

void DrawLineAction::MouseMoved(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    Hide();
    TakePointer(pos, modifiers);
    // There is no line before the first point is set. The count is tested first because 0 - 1
    // would become a huge index.
    if (m_line && m_line->GetNumPoints() > 0) m_line->SetPoint(size_t(m_line->GetNumPoints() - 1), m_current);
    Show();
}

void DrawLineAction::NextInput(CDrawControlEdit*)
{
    if (m_nStage == 0) {
        m_firstField.GetPoint(m_start, s_lastPoint, 0.0f);
    } else {
        // Without a point in the field the stage stays as it is and the line under way is kept.
        if (!tool_fields::HoldsPoint(m_nextField)) return;
        m_nextField.GetPoint(m_current, s_lastPoint, 0.0f);
        Finish();
    }
    NextStage();
}

CDxfLine* DrawLineAction::CreateLine()
{
    return new CDxfLine(m_start, m_start, Tensa::Vector3f(0, 0, 1), 0.0f);
}

void DrawLineAction::Start()
{
    // Both ends lie on m_start, so the caller must have set it before.
    m_line = CreateLine();
    const float left = m_pHandler->GetActLeftWidth();
    const float right = m_pHandler->GetActRightWidth();
    if (left != 0.0f || right != 0.0f) m_line->SetPolyline3D(false);
    m_line->SetLeftWidth(left);
    m_line->SetRightWidth(right);
    ++m_nStage;
    // Only the first line of a run empties the chain; later calls arrive with stage 2 or more and
    // keep it for Undo and Close.
    if (m_nStage == 1) m_chain.clear();
    ShowOptions();
}

void DrawLineAction::Finish()
{
    if (!m_line) return;
    m_line->SetPoint(1, m_current);
    // Replaces just the masked bits: a line style of 0x081 and a controller style of 0x10A give
    // 0x081 | 0x108 = 0x189.
    m_line->SetStyle(uint16_t((m_line->GetStyle() & ~kLineStyleBits) | (m_pHandler->GetActStyle() & kLineStyleBits)));
    m_line->SetDimTextHeight(m_pHandler->GetActDimTextHeight());
    m_line->SetDimArrowLengthMode(m_pHandler->GetActDimArrowLengthMode());
    m_line->SetDimArrowLength(m_pHandler->GetActDimArrowLength());
    // This local reference holds the line while it is added and until the chain has its own.
    const util::ref_ptr<CDxfLine> line = std::move(m_line);
    m_pHandler->AddObjectImpl(line.get());
    m_chain.push_back(line);
}

void DrawLineAction::NextStage()
{
    if (m_nStage == 0) {
        s_lastPoint = m_start;
        Start();
        m_pHandler->NextInput(kEndPrompt);
        return;
    }
    s_lastPoint = m_current;
    // Must come before Start, which builds the next line on m_start.
    m_start = m_current;
    if (m_bSequence) {
        Start();
        m_pHandler->UpdateInput(0);
    } else {
        Restart();
    }
}

void DrawLineAction::Restart()
{
    m_line = nullptr;
    m_chain.clear();
    // Reset before ShowOptions, which reads the stage to hide Undo, Finish and Close.
    m_nStage = 0;
    ShowOptions();
    m_pFirstBinding = &m_start;
    ProposeFirstPoint();
    m_pHandler->NextInput(kFirstPrompt);
}

void DrawLineAction::StartInput(CDrawControlEdit* bar)
{
    if (m_nStage == 0) {
        ProposeFirstPoint();
        bar->SetInput(&m_firstField, kFirstPrompt, false);
    } else {
        bar->SetInput(&m_nextField, kEndPrompt, false);
    }
}

void DrawLineAction::InitInput(CDrawControlEdit* bar)
{
    bar->AddControl(&m_firstField);
    bar->AddControl(&m_nextField);
}

void DrawLineAction::DoneInput(CDrawControlEdit* bar)
{
    bar->RemoveControl(&m_firstField);
    bar->RemoveControl(&m_nextField);
}

bool DrawLineAction::KeyPressed(unsigned key, uint32_t modifiers)
{
    // At stage 1 no line has been added yet, so Enter goes to the base class, as it does outside a
    // chain.
    if (key == 13 && m_bSequence && m_nStage >= 2) {
        // Ends the chain; the line under way is not added.
        Hide();
        Restart();
        return true;
    }
    return DrawAction::KeyPressed(key, modifiers);
}

void DrawLineAction::LoadSequenceLetters()
{
    for (size_t i = 0; i < 4; ++i) {
        m_sequenceCaptions[i].clear();
        LoadLanguageString(kSequenceCaptions[i], m_sequenceCaptions[i]);
        m_sequenceLetters[i] = PrepareOption(m_sequenceCaptions[i], kSequenceDefaults[i]);
    }
}

bool DrawLineAction::HandleOptionChar(unsigned ch)
{
    // A letter can be handled before InitOptions has run; a zero first letter means nothing is
    // loaded yet.
    if (!m_sequenceLetters[0]) LoadSequenceLetters();
    const unsigned lower = ch < 0x110000 ? unsigned(std::towlower(wint_t(ch))) : ch;
    // The captions' letters go first, the built-in ones second. An option that refuses returns
    // false, so the search goes on and the character can still reach the base class.
    for (unsigned i = 0; i < 4; ++i)
        if (unsigned(m_sequenceLetters[i]) == lower && HandleOption(OptionUndo + i, true)) return true;
    for (unsigned i = 0; i < 4; ++i)
        if (unsigned(kSequenceDefaults[i]) == lower && HandleOption(OptionUndo + i, true)) return true;
    return DrawAction::HandleOptionChar(ch);
}

bool DrawLineAction::HandleOption(unsigned id, bool byLetter)
{
    switch (id) {
    case OptionUndo: return Undo(byLetter);
    case OptionFinish:
        // As Enter in a chain. Outside one there is nothing to finish; the
        // bar's text is not executed again, which would come straight back here.
        if (!m_bSequence || m_nStage < 2) return false;
        Hide();
        Restart();
        return true;
    case OptionClose: {
        if (!m_bSequence || m_nStage < 3 || m_chain.empty()) return false;
        CDxfLine* first = m_chain.front().get();
        CDxfDraw* draw = m_pHandler->GetDxfPointer();
        // The chain's reference keeps the first line alive even after it has left the drawing, so
        // its index there has to be asked for.
        if (!draw || draw->GetEntityIndex(first) < 0 || first->GetNumPoints() < 1) return false;
        Hide();
        // The line under way already has its own first point, so moving m_start does not shift it.
        // With A, B and C set, the stage is 3 and the chain holds AB and BC; Finish adds CA, and
        // Restart then proposes A.
        m_current = m_start = first->GetWorldPoint(0);
        Finish();
        Restart();
        return true;
    }
    case OptionSequence:
        m_bSequence = !m_bSequence;
        s_connect = m_bSequence;
        CheckButton(OptionSequence, m_bSequence);
        // The line under way carries on as the first of a new run: stage 4 becomes 1. Lines
        // already added stay in the drawing but are out of reach for Undo and Close.
        m_nStage = std::min(m_nStage, int32_t(1));
        m_chain.clear();
        ShowSequenceOptions();
        return true;
    default: return false;
    }
}

bool DrawLineAction::Undo(bool byLetter)
{
    if (m_nStage == 0) return false;
    if (m_nStage == 1) {
        Hide();
        m_line = nullptr;
        ProposeFirstPoint();
        m_pHandler->NextInput(kFirstPrompt);
    } else {
        // The chain's previous line, taken by identity: a line someone else
        // added meanwhile is not ours to remove.
        CDxfDraw* draw = m_pHandler->GetDxfPointer();
        // Tested before anything is hidden or changed, so a refused Undo leaves the chain and
        // stage alone.
        if (m_chain.empty() || !draw || draw->GetEntityIndex(m_chain.back().get()) < 0) return false;
        Hide();
        const util::ref_ptr<CDxfLine> previous = m_chain.back();
        m_chain.pop_back();
        // The line under way goes back to where the removed one began: with AB and BC added, BC
        // goes, the start becomes B and the stage falls from 3 to 2.
        m_start = previous->GetWorldPoint(0);
        s_lastPoint = m_start;
        draw->RemoveEntity(previous.get());
        draw->GetMainBlock()->Update();
        if (m_line) {
            m_line->SetPoint(0, m_start);
            // By letter the free end stays at the current point; otherwise the line has no length
            // until the pointer moves.
            m_line->SetPoint(1, byLetter ? m_current : m_start);
        }
        Show();
    }
    --m_nStage;
    ShowOptions();
    return true;
}

void DrawLineAction::InitOptions(CDrawControlEdit* bar)
{
    // Loaded even without a bar, so the letters work there too.
    LoadSequenceLetters();
    if (!bar) return;
    m_pOptionBar = bar;
    bar->AddOptionButton(int(OptionSequence), m_sequenceCaptions[3], true);
    // Records the new button's state first, since CheckButton skips a call that matches the
    // record.
    ButtonAdded(OptionSequence);
    CheckButton(OptionSequence, m_bSequence);
    InitSequenceOptions(bar);
}

void DrawLineAction::InitSequenceOptions(CDrawControlEdit* bar)
{
    m_pOptionBar = bar;
    for (unsigned i = 0; i < 3; ++i) {
        // A closed tool has no Close button. m_bClosed must not change between adding and
        // removing, or the two loops would cover different buttons.
        if (i == 2 && m_bClosed) break;
        bar->AddOptionButton(int(OptionUndo + i), m_sequenceCaptions[i], false);
        ButtonAdded(OptionUndo + i);
    }
    ShowSequenceOptions();
}

void DrawLineAction::DoneOptions(CDrawControlEdit* bar)
{
    // Comes first because DoneSequenceOptions clears m_pOptionBar, which this test needs.
    if (m_pOptionBar) bar->RemoveOptionButton(int(OptionSequence));
    DoneSequenceOptions(bar);
}

void DrawLineAction::DoneSequenceOptions(CDrawControlEdit* bar)
{
    if (!m_pOptionBar) return;
    for (unsigned i = 0; i < 3; ++i) {
        if (i == 2 && m_bClosed) break;
        bar->RemoveOptionButton(int(OptionUndo + i));
    }
    m_pOptionBar = nullptr;
}

void DrawLineAction::ShowSequenceOptions()
{
    for (unsigned i = 0; i < 3; ++i) {
        if (i == 2 && m_bClosed) break;
        // Undo needs a stage above 0, Finish and Close one above 1; outside a chain all three are
        // hidden.
        ShowButton(OptionUndo + i, m_bSequence && m_nStage > int32_t(std::min(i, 1u)));
    }
}

void DrawLineAction::ShowOptions()
{
    ShowSequenceOptions();
}

void DrawLineAction::ShowButton(unsigned id, bool show)
{
    // Ids 26 to 36 map to slots 0 to 10, so 29 uses slot 3. An unchanged state does not reach the
    // bar.
    if (!m_pOptionBar || id < 26 || id > 36 || m_shown[id - 26] == show) return;
    m_shown[id - 26] = show;
    m_pOptionBar->ShowOptionButton(int(id), show);
}

void DrawLineAction::CheckButton(unsigned id, bool on)
{
    if (!m_pOptionBar || id < 26 || id > 36 || m_checked[id - 26] == on) return;
    m_checked[id - 26] = on;
    m_pOptionBar->SetOptionChecked(int(id), on);
}

void DrawLineAction::ButtonAdded(unsigned id)
{
    if (id < 26 || id > 36) return;
    m_shown[id - 26] = true;
    m_checked[id - 26] = false;
}

bool DrawLineAction::IsButtonShown(unsigned id) const
{
    return m_pOptionBar && id >= 26 && id <= 36 && m_shown[id - 26];
}

void DrawLineAction::DrawFeedback(DrawContext& dc)
{
    if (m_line) DrawObject(dc, m_line.get(), 0);
}

} // namespace Zeichna
