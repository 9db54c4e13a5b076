#include "zeichna/tools/ChamferAction.h"

#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"

#include <cmath>

namespace Zeichna {

namespace {

[[maybe_unused]] const bool s_row = [] {
    DrawHandler::SetToolFactory(ChamferAction::kCommand, &ChamferAction::Create);
    return true;
}();

} // namespace

ChamferAction::ChamferAction(DrawHandler* handler) : LineCornerAction(handler, kNoPickPrompt, kOnePickPrompt) {}

ChamferAction::~ChamferAction() = default;

DrawAction* ChamferAction::Create(DrawHandler& handler)
{
    return new ChamferAction(&handler);
}

float ChamferAction::ProposedDistance(int) const
{
    // The second distance proposes the first.
    return m_pHandler->GetChamferDist1();
}

void ChamferAction::StoreDistance(int k, float value)
{
    if (k == 0)
        m_pHandler->SetChamferDist1(value);
    else
        m_pHandler->SetChamferDist2(value);
}

void ChamferAction::Finish()
{
    PickedSegment s1, s2;
    Tensa::Vector2f x;
    float t1 = 0, t2 = 0;
    CDxfDraw* draw = m_pHandler->GetDxfPointer();
    if (draw && GetPickedSegments(s1, s2) && Meet(s1, s2, x, t1, t2)) {
        const bool trim = m_pHandler->GetTrimMode();
        Tensa::Vector2f ends[2];
        const PickedSegment* segments[2] = {&s1, &s2};
        const float dists[2] = {m_pHandler->GetChamferDist1(), m_pHandler->GetChamferDist2()};
        const float along[2] = {t1, t2};
        for (size_t k = 0; k < 2; ++k) {
            const PickedSegment& s = *segments[k];
            // The picked part is kept: beyond the corner the segment starts at
            // the chamfer point, before it the segment ends there.
            const bool beyond = s.length * s.param > along[k];
            ends[k] = beyond ? x + s.direction * dists[k] : x - s.direction * dists[k];
            if (trim) CutAt(s, ends[k], !beyond);
        }
        draw->SelectNone();
        if (std::fabs(ends[0].x - ends[1].x) > 1e-4f || std::fabs(ends[0].y - ends[1].y) > 1e-4f) {
            // The drawing's defaults, not the handler's current colour, linetype or fill.
            draw->AddEntityImpl(new CDxfLine(ends, 2, 0.0f, false, Tensa::Vector3f::UNIT_Z, 0.0f), true);
        }
        if (Block* block = draw->GetMainBlock()) block->Redraw(true);
    }
    // Ends and destroys this tool.
    KeyPressed(27, 0);
}

} // namespace Zeichna
