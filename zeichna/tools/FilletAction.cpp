/*
 * Rounds the corner between two picked line segments with an arc of the handler's fillet radius.
 * The base class collects the picks and the radius, and Finish computes the tangent points, trims
 * the lines if trimming is on and adds the arc. If the segments do not meet, nothing is changed,
 * but the tool still ends.
 */
#include "zeichna/tools/FilletAction.h"

#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfLine.h"

#include <cmath>
#include <numbers>

namespace Zeichna {

namespace {

// π/2 as the single-precision constant the corner formulas use.
constexpr float kHalfPi = 1.5707964f;

// The direction of (x, y) as an angle in [0, 2π).
double Direction(double x, double y)
{
    const double a = std::atan2(y, x);
    return a < 0 ? a + 2 * std::numbers::pi : a;
}

[[maybe_unused]] const bool s_row = [] {
    DrawHandler::SetToolFactory(FilletAction::kCommand, &FilletAction::Create);
    return true;
}();

} // namespace

FilletAction::FilletAction(DrawHandler* handler) : LineCornerAction(handler, kNoPickPrompt, kOnePickPrompt) {}

FilletAction::~FilletAction() = default;

DrawAction* FilletAction::Create(DrawHandler& handler)
{
    return new FilletAction(&handler);
}

float FilletAction::ProposedDistance(int) const
{
    return m_pHandler->GetFilletRadius();
}

void FilletAction::StoreDistance(int, float value)
{
    m_pHandler->SetFilletRadius(value);
}

void FilletAction::Finish()
{
    PickedSegment s1, s2;
    Tensa::Vector2f x;
    float t1 = 0, t2 = 0;
    CDxfDraw* draw = m_pHandler->GetDxfPointer();
    if (draw && GetPickedSegments(s1, s2) && Meet(s1, s2, x, t1, t2)) {
        const float radius = m_pHandler->GetFilletRadius();
        // The directions are turned to point from the corner into the kept parts.
        Tensa::Vector2f d1 = s1.direction;
        Tensa::Vector2f d2 = s2.direction;
        // A corner beyond the pick point means the far end is cut. With length 10, param 0.3 and
        // t1 = 8, 8 > 3 holds, so the direction is reversed.
        const bool cut1AtEnd = t1 > s1.length * s1.param;
        const bool cut2AtEnd = t2 > s2.length * s2.param;
        if (cut1AtEnd) d1 = -d1;
        if (cut2AtEnd) d2 = -d2;
        // Rounding can push the dot product just past 1, where acos would return NaN.
        const float cosine = std::fmax(-1.0f, std::fmin(1.0f, d1.x * d2.x + d1.y * d2.y));
        const float theta = std::acos(cosine);
        const float half = kHalfPi - std::fabs(theta) / 2.0f;
        // This equals radius / tan(theta / 2): at a right angle the tangent points lie one radius
        // from the corner.
        const float d = std::tan(half) * radius;
        const Tensa::Vector2f p1 = x + d1 * d;
        const Tensa::Vector2f p2 = x + d2 * d;
        if (m_pHandler->GetTrimMode()) {
            CutAt(s1, p1, cut1AtEnd);
            CutAt(s2, p2, cut2AtEnd);
        }
        draw->SelectNone();
        // A zero radius puts both points on the corner: the lines are still trimmed to it, but no
        // arc is added.
        if (std::fabs(p1.x - p2.x) > 1e-4f || std::fabs(p1.y - p2.y) > 1e-4f) {
            const float cross = d1.x * d2.y - d1.y * d2.x;
            const double gamma = std::atan2(double(p2.y) - p1.y, double(p2.x) - p1.x);
            // For a corner at the origin, directions (1, 0) and (0, 1) and radius 1, gamma is 135°
            // and phi 90°, so the centre is (1, 1). The arc then runs from a2 = 180° to a1 = 270°,
            // the side facing the corner.
            const double phi = cross <= 0.0f ? gamma + std::fabs(theta) / 2.0 : gamma - std::fabs(theta) / 2.0;
            const Tensa::Vector3f centre(float(p1.x + radius * std::cos(phi)), float(p1.y + radius * std::sin(phi)),
                                         0.0f);
            const double a1 = Direction(double(p1.x) - centre.x, double(p1.y) - centre.y);
            const double a2 = Direction(double(p2.x) - centre.x, double(p2.y) - centre.y);
            const double start = cross <= 0.0f ? a1 : a2;
            const double end = cross <= 0.0f ? a2 : a1;
            draw->AddEntityImpl(new CDxfArc(centre, radius, start, end, Tensa::Vector3f::UNIT_Z, 0.0f), false);
        }
        if (Block* block = draw->GetMainBlock()) block->Redraw(true);
    }
    // Ends and destroys this tool.
    KeyPressed(27, 0);
}

} // namespace Zeichna
