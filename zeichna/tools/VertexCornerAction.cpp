/*
 * Runs the shared part of changing polyline corners. Clicks feed the distance input inherited from
 * CornerAction, and Finish then passes one vertex, or each candidate in turn, to the derived
 * class's ChangeVertex. The All option can be switched by button or by letter, and both ways end
 * in HandleOption so that button and flag agree.
 */
#include "zeichna/tools/VertexCornerAction.h"

#include "zeichna/document/LanguageStrings.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/tools/DrawControlEdit.h"

namespace Zeichna {

VertexCornerAction::VertexCornerAction(DrawHandler* handler, CDxfLine* line, int vertex)
    : CornerAction(handler), m_line(line), m_nVertex(vertex > 0 ? size_t(vertex) : 0)
{}

VertexCornerAction::~VertexCornerAction() = default;

void VertexCornerAction::MousePressed(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if ((modifiers & ModButtons) != ModLeftButton) return;
    ClickDistance(pos);
}

void VertexCornerAction::MouseReleased(POINT, const Tensa::Vector3f&, uint32_t modifiers)
{
    if ((modifiers & ModButtons) == ModRightButton) RightRelease();
}

std::wstring VertexCornerAction::AllCaption()
{
    std::wstring caption;
    LoadLanguageString(kAllCaption, caption);
    const wchar_t letter = PrepareOption(caption, L'a');
    // The letter is remembered from the first load only; a is what PrepareOption is given to fall
    // back on.
    if (!m_chOption) m_chOption = letter;
    return caption;
}

bool VertexCornerAction::HandleOptionChar(unsigned ch)
{
    // A key may come before the options were set up, so the caption is loaded here to learn its
    // letter. Plain a works whatever the caption's letter is.
    if (!m_chOption) AllCaption();
    if (ch == unsigned(m_chOption) || ch == 'a') return HandleOption(kAllOption, true);
    // Other letters stay with this tool.
    return false;
}

bool VertexCornerAction::HandleOption(unsigned id, bool byLetter)
{
    if (id != kAllOption) return DrawAction::HandleOption(id, byLetter);
    m_bAll = !m_bAll;
    if (CDrawControlEdit* bar = m_pHandler->GetDrawInput()) bar->SetOptionChecked(int(kAllOption), m_bAll);
    m_pHandler->UpdateInput(0);
    return true;
}

void VertexCornerAction::InitOptions(CDrawControlEdit* bar)
{
    const std::wstring caption = AllCaption();
    if (!bar) return;
    bar->AddOptionButton(int(kAllOption), caption, true);
    bar->SetOptionChecked(int(kAllOption), m_bAll);
}

void VertexCornerAction::DoneOptions(CDrawControlEdit* bar)
{
    if (bar) bar->RemoveOptionButton(int(kAllOption));
}

void VertexCornerAction::StartInput(CDrawControlEdit*)
{
    StartDistanceInput();
}

void VertexCornerAction::NextStage()
{
    // The stages move on inside the distance input.
}

void VertexCornerAction::Finish()
{
    bool changed = false;
    if (m_line && CanChange()) {
        if (m_bAll) {
            // The first point of an open polyline has no corner, so the walk starts at 1 there.
            // The point count is read anew on each pass because it grows: a closed square with
            // every corner changed visits 0, 2, 4 and 6 and ends with 8 points.
            const bool closed = m_line->IsClosed();
            // Each change inserts a point: the walk steps over it.
            for (size_t i = closed ? 0 : 1; i < size_t(m_line->GetNumPoints());) {
                const bool done = ChangeVertex(i);
                changed = changed || done;
                i += done ? 2 : 1;
            }
        } else {
            changed = ChangeVertex(m_nVertex);
        }
    }
    // A change is possible only after the null test above, so the line exists here.
    if (changed) m_line->Redraw(true);
    // Ends and destroys this tool.
    KeyPressed(27, 0);
}

} // namespace Zeichna
