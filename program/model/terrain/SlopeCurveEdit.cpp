/*
 * Edits a road profile interactively: points are inserted, removed, found, dragged by grips and
 * shifted. Plain and control points live in two lists but share one numbering, plain points first,
 * while grips are numbered by ascending x through SortedPoints; MoveGrip goes from one numbering
 * to the other. Dragged y values and those of new plain points pass EditRule, which applies the
 * limits of the profile type. Completed edits are reported through PropertyChanged for the
 * vertices.
 */
#include "program/model/terrain/SlopeCurve.h"

#include "zeichna/entities/Grip.h"
#include "zeichna/render/fRect.h"

#include <algorithm>
#include <cmath>

using Tensa::Vector2f;
using Tensa::Vector3f;

namespace {

// Closer in x than this, two points of a profile would make it steep or
// ambiguous: insertion refuses them and grip moves stop short.
constexpr float kMinGap = 0.01f;
// A gap typed as 0.01 may come out a hair wider in float: it still counts as 0.01.
constexpr float kGapSlack = 1e-4f;
// A dragged radius in this share of the visible height at the top or bottom
// becomes straight.
constexpr float kStraightBand = 0.02f;

} // namespace

float SlopeCurve::EditRule(float y) const
{
    if (m_nType == ProfileCurvature) {
        if (std::fabs(y) < 0.0001f) return 0.0f;
        return std::clamp(y, -0.4f, 0.4f);
    }
    if (m_nType == ProfileRadius) {
        const float a = std::fabs(y);
        if (a < 0.5f) return 0.0f;
        if (a < 2.5f) return y < 0 ? -2.5f : 2.5f;
        return std::clamp(y, -10000.0f, 10000.0f);
    }
    return y;
}

void SlopeCurve::InsertPoint(const Vector2f& p, bool control)
{
    const size_t nP = m_points.Size();
    // The x range of a profile is not widened by insertion.
    const float gap = kMinGap + kGapSlack;
    // The gap is 0.0101, so with the first point at x = 0 a new one at 0.005 is refused and one at
    // 0.02 passes. An empty profile has no range yet and skips this test.
    if (nP > 0 && (p.x < m_points[0].x + gap || p.x > m_points[nP - 1].x - gap)) return;
    // nP stands for "no larger x found", so the first match is kept: with points at 0, 10 and 20,
    // x = 12 gives position 2. The refusals all come before the first write.
    size_t plainAt = nP;
    for (size_t i = 0; i < nP; ++i) {
        if (std::fabs(m_points[i].x - p.x) < gap) return;
        if (plainAt == nP && m_points[i].x > p.x) plainAt = i;
    }
    size_t controlAt = m_controlPoints.size();
    for (size_t i = 0; i < m_controlPoints.size(); ++i) {
        if (std::fabs(m_controlPoints[i].x - p.x) < gap) return;
        if (controlAt == m_controlPoints.size() && m_controlPoints[i].x > p.x) controlAt = i;
    }
    if (m_nType == ProfilePlain && control) {
        m_controlPoints.insert(m_controlPoints.begin() + static_cast<std::ptrdiff_t>(controlAt), p);
    } else {
        // Curvature and radius profiles also end here when a control point was asked for, and get
        // a plain one.
        m_points.Insert(plainAt, Vector3f(p.x, EditRule(p.y), 0.0f));
    }
    PropertyChanged(PropVertices, kAllElements);
}

void SlopeCurve::RemovePoint(int32_t index)
{
    // Counted before the erase and compared as such at the end: a spline with four plain points
    // that loses one drops its spline mode.
    const int32_t nP = static_cast<int32_t>(m_points.Size());
    if (index < 0) return;
    // With 5 plain and 2 control points, index 6 is control point 1 and index 7 is ignored.
    if (index >= nP) {
        const size_t c = static_cast<size_t>(index - nP);
        if (c >= m_controlPoints.size()) return;
        m_controlPoints.erase(m_controlPoints.begin() + static_cast<std::ptrdiff_t>(c));
    } else if (nP > 2 && index > 0 && index < nP - 1) {
        // The first and last plain points mark the x range, so just the inner ones can go.
        m_points.Erase(static_cast<size_t>(index));
    }
    // An erase shifts the numbers behind it, so a remembered index could mean another point.
    m_nPendingRemoval = -1;
    PropertyChanged(PropVertices, kAllElements);
    // A spline of so few points is not worth keeping: its control points become plain ones.
    if (m_nSplineMode != 0 && nP <= 4) SetSplineMode(0);
}

int32_t SlopeCurve::FindNearestPoint(const Vector2f& p) const
{
    int32_t best = -1;
    double bestD = 0.0;
    const auto consider = [&](float x, float y, int32_t index) {
        const double dx = static_cast<double>(x) - p.x, dy = static_cast<double>(y) - p.y;
        const double d = dx * dx + dy * dy;
        // The strict comparison keeps the lowest number when distances are equal, so a plain point
        // wins over a control point at the same place. Without points the result stays -1.
        if (best < 0 || d < bestD) {
            best = index;
            bestD = d;
        }
    };
    const int32_t nP = static_cast<int32_t>(m_points.Size());
    for (int32_t i = 0; i < nP; ++i) {
        const Vector3f& q = m_points[static_cast<size_t>(i)];
        consider(q.x, q.y, i);
    }
    for (size_t c = 0; c < m_controlPoints.size(); ++c)
        consider(m_controlPoints[c].x, m_controlPoints[c].y, nP + static_cast<int32_t>(c));
    return best;
}

std::vector<SlopeCurve::GripPoint> SlopeCurve::SortedPoints() const
{
    std::vector<GripPoint> list;
    list.reserve(m_points.Size() + m_controlPoints.size());
    const int32_t nP = static_cast<int32_t>(m_points.Size());
    for (int32_t i = 0; i < nP; ++i) {
        const Vector3f& q = m_points[static_cast<size_t>(i)];
        list.push_back({Vector2f(q.x, q.y), i});
    }
    for (size_t c = 0; c < m_controlPoints.size(); ++c)
        list.push_back({m_controlPoints[c], nP + static_cast<int32_t>(c)});
    // A stable sort keeps plain points ahead of control points at equal x, so repeated calls give
    // the same grip order.
    std::stable_sort(list.begin(), list.end(), [](const GripPoint& a, const GripPoint& b) { return a.p.x < b.p.x; });
    return list;
}

size_t SlopeCurve::GetGrips(util::PodVector<Zeichna::Grip>& grips)
{
    const std::vector<GripPoint> list = SortedPoints();
    for (size_t g = 0; g < list.size(); ++g) {
        Zeichna::Grip grip;
        grip.position = Vector3f(list[g].p.x, list[g].p.y, 0.0f);
        grip.entity = this;
        // The place in the sorted list, not the combined number; MoveGrip sorts again to read it
        // back.
        grip.index = static_cast<int32_t>(g);
        grips.PushBack(grip);
    }
    return list.size();
}

void SlopeCurve::MoveGrip(int index, const Vector3f&, const Vector3f& to, const Zeichna::fRect& rect, uint16_t axes)
{
    const std::vector<GripPoint> list = SortedPoints();
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return;
    const size_t g = static_cast<size_t>(index);
    const int32_t h = FindNearestPoint(list[g].p);
    if (h < 0) return;
    const int32_t nP = static_cast<int32_t>(m_points.Size());

    float y = to.y;
    if (m_nType == ProfileRadius) {
        const float lower = std::min(rect.bottom, rect.top);
        const float upper = std::max(rect.bottom, rect.top);
        const float height = upper - lower;
        // With a visible range of -100 to 100 the height is 200 and the band 4, so a y from 96 up
        // or from -96 down becomes 0.
        if (y >= lower + (1.0f - kStraightBand) * height || y <= lower + kStraightBand * height) y = 0.0f;
    }
    y = EditRule(y);

    m_nPendingRemoval = -1;
    Vector2f moved = h < nP ? Vector2f(m_points[static_cast<size_t>(h)].x, m_points[static_cast<size_t>(h)].y)
                            : m_controlPoints[static_cast<size_t>(h - nP)];
    // Bit 1 of axes allows x and bit 2 allows y. The first and last plain points move in y alone,
    // which keeps the x range.
    if ((axes & 1) && h != 0 && h != nP - 1) {
        float x = to.x;
        // The neighbours come from the sorted list, so plain and control points limit each other.
        if (g >= 1 && x < list[g - 1].p.x + kMinGap) {
            x = list[g - 1].p.x + kMinGap;
            m_nPendingRemoval = h;
        }
        if (g + 1 < list.size() && x > list[g + 1].p.x - kMinGap) {
            x = list[g + 1].p.x - kMinGap;
            m_nPendingRemoval = h;
        }
        moved.x = x;
    }
    if (axes & 2) moved.y = y;
    if (h < nP) {
        Vector3f& q = m_points[static_cast<size_t>(h)];
        q.x = moved.x;
        q.y = moved.y;
    } else {
        m_controlPoints[static_cast<size_t>(h - nP)] = moved;
    }
    // Dragging a point onto or past a neighbour deletes it.
    if (m_nPendingRemoval != -1) RemovePoint(m_nPendingRemoval);
    PropertyChanged(PropVertices, kAllElements);
}

void SlopeCurve::Translate(const Vector3f& d)
{
    for (Vector2f& c : m_controlPoints) {
        c.x += d.x;
        c.y += d.y;
    }
    for (Vector3f& p : m_points) {
        if (m_nType == ProfileRadius) {
            // Straight pieces stay straight, and a bend never turns straight.
            if (std::fabs(p.y) <= 2.5f) continue;
            p = p + d;
            // A radius of 3 shifted by -1 gives 2 and is put back to 2.5; shifted by -5 it gives
            // -2 and becomes -2.5, a bend the other way.
            if (std::fabs(p.y) < 2.5f) p.y = p.y < 0 ? -2.5f : 2.5f;
            p.y = std::clamp(p.y, -10000.0f, 10000.0f);
        } else {
            p = p + d;
            if (m_nType == ProfileCurvature) p.y = std::clamp(p.y, -0.4f, 0.4f);
        }
    }
    PropertyChanged(PropVertices, kAllElements);
}

// Control points count too, although the curve need not pass through them, because their markers
// and grips must lie inside the box.
void SlopeCurve::UpdateBounds() const
{
    m_bounds.SetEmpty();
    for (const Vector3f& p : m_points) m_bounds.Extend(Vector3f(p.x, p.y, 0.0f));
    for (const Vector2f& c : m_controlPoints) m_bounds.Extend(Vector3f(c.x, c.y, 0.0f));
    m_nFlags |= FlagBoundsValid;
}
