/*
 * Runs the shared part of a corner tool on two picked lines: picking through SelectAction first,
 * then asking for distances. NextStage makes the switch once two picks exist, and the mouse and
 * input methods branch on InDistances. The protected helpers turn the picks into plane segments,
 * intersect them and trim the lines for derived tools.
 */
#include "zeichna/tools/LineCornerAction.h"

#include "platform/tensa/IntrLinComp2LinComp2.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/tools/DrawControlEdit.h"

#include <limits>

namespace Zeichna {

LineCornerAction::LineCornerAction(DrawHandler* handler, unsigned noPickPrompt, unsigned onePickPrompt)
    : CornerAction(handler), m_noPickPrompt(noPickPrompt), m_onePickPrompt(onePickPrompt)
{
    m_classes.push_back(CDxfLine::GetThisClass());
}

LineCornerAction::~LineCornerAction() = default;

void LineCornerAction::MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if (!InDistances()) {
        SelectAction::MousePressed(pixel, pos, modifiers);
        return;
    }
    if ((modifiers & ModButtons) == ModLeftButton) ClickDistance(pos);
}

void LineCornerAction::MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    // Handled ahead of the phase check, so a right release acts the same during picking and
    // distance entry.
    if ((modifiers & ModButtons) == ModRightButton) {
        RightRelease();
        return;
    }
    if (!InDistances()) SelectAction::MouseReleased(pixel, pos, modifiers);
}

void LineCornerAction::ShowPickPrompt()
{
    if (CDrawControlEdit* bar = m_pHandler->GetDrawInput())
        bar->SetStaticText(m_picks.empty() ? m_noPickPrompt : m_onePickPrompt, false);
}

void LineCornerAction::StartInput(CDrawControlEdit*)
{
    if (InDistances())
        StartDistanceInput();
    else
        ShowPickPrompt();
}

void LineCornerAction::NextStage()
{
    if (InDistances()) return;
    if (m_picks.size() >= 2) {
        AskDistance(0);
    } else {
        // Too few picks: the stage goes back to 0 and the prompt shows which pick is wanted next.
        m_nStage = 0;
        ShowPickPrompt();
    }
}

bool LineCornerAction::GetPickedSegments(PickedSegment& a, PickedSegment& b) const
{
    if (m_picks.size() < 2) return false;
    PickedSegment* out[2] = {&a, &b};
    for (size_t k = 0; k < 2; ++k) {
        const Pick& pick = m_picks[k];
        auto* line = dynamic_cast<CDxfLine*>(pick.entity);
        // A segment needs a point after it: a line of three points has segments 0 and 1, so 2 is
        // refused. On failure a may already be filled, so neither output should be used.
        if (!line || pick.segment < 0 || size_t(pick.segment) + 1 >= line->GetPoints().Size()) return false;
        PickedSegment& s = *out[k];
        s.line = line;
        s.segment = size_t(pick.segment);
        const Tensa::Vector3f p = line->GetPoint(s.segment);
        const Tensa::Vector3f q = line->GetPoint(s.segment + 1);
        s.start = Tensa::Vector2f(p.x, p.y);
        Tensa::Vector2f d(q.x - p.x, q.y - p.y);
        // The length has to be read before Normalize scales the vector to 1.
        s.length = d.Length();
        d.Normalize();
        s.direction = d;
        s.param = float(pick.param);
    }
    return true;
}

bool LineCornerAction::Meet(const PickedSegment& a, const PickedSegment& b, Tensa::Vector2f& x, float& ta, float& tb)
{
    // Limits spanning the whole float range let the lines meet outside the picked segments, which
    // is what extending them needs.
    constexpr float kLowest = std::numeric_limits<float>::lowest();
    constexpr float kHighest = std::numeric_limits<float>::max();
    const Tensa::LinComp2<float> la(a.start, a.direction, kLowest, kHighest);
    const Tensa::LinComp2<float> lb(b.start, b.direction, kLowest, kHighest);
    Tensa::IntrLinComp2LinComp2<float> meet(la, lb);
    // Lines lying on top of each other have no single meeting point and are refused too.
    if (!meet.Find() || meet.GetQuantity() != 1) return false;
    x = meet.GetPoint();
    // The directions have unit length, so the parameters are distances from each start: (0,0)
    // heading (1,0) and (3,4) heading (0,-1) meet at (3,0) with ta = 3 and tb = 4.
    ta = meet.GetParameter0();
    tb = meet.GetParameter1();
    return true;
}

void LineCornerAction::CutAt(const PickedSegment& s, const Tensa::Vector2f& p, bool atEnd)
{
    CDxfLine* line = s.line;
    if (line->IsClosed()) return;
    const size_t at = atEnd ? s.segment + 1 : s.segment;
    const Tensa::Vector3f old = line->GetPoint(at);
    if (old.x == p.x && old.y == p.y) return;
    line->SetPoint(at, Tensa::Vector3f(p.x, p.y, 0.0f));
    if (atEnd) {
        // Removal runs from the far end inwards so the indices still to come stay valid: with at =
        // 1 and four points, 3 goes, then 2.
        for (int k = line->GetNumPoints() - 1; k > int(at); --k) line->RemovePoint(k);
    } else {
        // Once leading points are dropped, the moved point has index 0 and s.segment no longer
        // fits the line.
        for (int k = int(at) - 1; k >= 0; --k) line->RemovePoint(k);
    }
}

} // namespace Zeichna
