/*
 * Collects entities one click at a time, each with the segment and parameter where it was hit. A
 * press in stage 0 stores the start position and moves to stage 1; the release there tries the
 * pick and calls NextStage, so the derived tool must return to stage 0 before another press is
 * taken. The trim mode itself is kept in the handler, and the option button only mirrors it.
 */
#include "zeichna/tools/SelectAction.h"

#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LanguageStrings.h"
#include "zeichna/entities/DxfObject.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/Viewport.h"

#include <algorithm>
#include <cstdlib>

namespace Zeichna {

SelectAction::SelectAction(DrawHandler* handler) : DrawAction(handler)
{
    if (CDxfDraw* draw = m_pHandler->GetDxfPointer())
        if (draw->SelectNone())
            if (Block* block = draw->GetMainBlock()) block->Redraw(true);
}

SelectAction::~SelectAction() = default;

bool SelectAction::SnapPoint(Tensa::Vector3f& point)
{
    if (m_nStage < 2) return false;
    return DrawAction::SnapPoint(point);
}

void SelectAction::MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if ((modifiers & ModButtons) != ModLeftButton || m_nStage != 0) return;
    m_ptPress = m_ptCurrent = pixel;
    m_pressPoint = m_currentPoint = pos;
    m_nStage = 1;
}

void SelectAction::MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if ((modifiers & ModButtons) != ModLeftButton || m_nStage != 1) return;
    m_ptCurrent = pixel;
    m_currentPoint = pos;
    Viewport* vp = m_pHandler->GetActiveViewport();
    CDxfDraw* draw = m_pHandler->GetDxfPointer();
    // Only a release less than 8 pixels away on both axes is a click: from (100, 100), a release
    // at (107, 93) picks and one at (108, 100) does not.
    if (vp && draw && std::abs(pixel.x - m_ptPress.x) < 8 && std::abs(pixel.y - m_ptPress.y) < 8) {
        Entity* hit = vp->PickObjects(pixel, Tensa::Vector2f(pos.x, pos.y), false);
        // A selected entity was picked already.
        if (hit && !hit->IsSelected() && AcceptsPick(hit)) {
            double param = 0.0;
            const int segment = hit->GetParamAtPoint(m_currentPoint, param);
            // A negative segment means no usable place on the entity, which is then neither
            // recorded nor selected, so the picks and the selection stay in step.
            if (segment >= 0) {
                m_picks.push_back(Pick{hit, segment, param});
                draw->Select(hit, 0);
                hit->Redraw(true);
            }
        }
    }
    // The derived tool counts the picks, also after a drag that picked nothing.
    NextStage();
}

bool SelectAction::AcceptsPick(const Entity* entity) const
{
    return std::all_of(m_classes.begin(), m_classes.end(),
                       [entity](const fw::CRuntimeClass* cls) { return entity->IsKindOf(cls); });
}

std::wstring SelectAction::TrimCaption()
{
    std::wstring caption;
    LoadLanguageString(5477, caption);
    const wchar_t letter = PrepareOption(caption, L't');
    if (!m_chOption) m_chOption = letter;
    return caption;
}

bool SelectAction::HandleOptionChar(unsigned ch)
{
    if (!m_chOption) TrimCaption();
    // The letter t toggles the option even when the caption supplies a different one.
    if (ch == static_cast<unsigned>(m_chOption) || ch == 't') return HandleOption(kTrimOption, true);
    return DrawAction::HandleOptionChar(ch);
}

bool SelectAction::HandleOption(unsigned id, bool byLetter)
{
    if (id != kTrimOption) return DrawAction::HandleOption(id, byLetter);
    m_pHandler->SetTrimMode(!m_pHandler->GetTrimMode());
    if (CDrawControlEdit* bar = m_pHandler->GetDrawInput())
        bar->SetOptionChecked(int(kTrimOption), m_pHandler->GetTrimMode());
    m_pHandler->UpdateInput(0);
    return true;
}

void SelectAction::InitOptions(CDrawControlEdit* bar)
{
    // This runs before the test for a bar because it also sets m_chOption, which the keyboard
    // needs even without a button.
    const std::wstring caption = TrimCaption();
    if (!bar) return;
    bar->AddOptionButton(int(kTrimOption), caption, true);
    bar->SetOptionChecked(int(kTrimOption), m_pHandler->GetTrimMode());
}

void SelectAction::DoneOptions(CDrawControlEdit* bar)
{
    if (bar) bar->RemoveOptionButton(int(kTrimOption));
}

} // namespace Zeichna
