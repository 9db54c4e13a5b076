/*
 * Rounds a polyline corner by replacing its vertex with two tangent points and bending the segment
 * between them into an arc. The radius stays in the draw handler, where the distance methods read
 * and store it and FilletVertex fetches it afresh for each vertex.
 */
#include "zeichna/tools/FilletPointAction.h"

#include "zeichna/document/GeometryHelpers.h"
#include "zeichna/entities/DxfLine.h"

#include <cmath>

namespace Zeichna {

namespace {

// π/2 as the single-precision constant the corner formulas use.
constexpr float kHalfPi = 1.5707964f;
// A neighbour this close leaves the vertex without a corner.
constexpr float kSameVertex = 1e-10f;

[[maybe_unused]] const bool s_row = [] {
    DrawHandler::SetVertexToolFactory(DrawHandler::ToolFilletPoint, &FilletPointAction::Create);
    return true;
}();

} // namespace

FilletPointAction::FilletPointAction(DrawHandler* handler, CDxfLine* line, int vertex)
    : VertexCornerAction(handler, line, vertex)
{}

FilletPointAction::~FilletPointAction() = default;

DrawAction* FilletPointAction::Create(DrawHandler& handler, CDxfLine* line, int vertex)
{
    return new FilletPointAction(&handler, line, vertex);
}

float FilletPointAction::ProposedDistance(int) const
{
    return m_pHandler->GetFilletRadius();
}

void FilletPointAction::StoreDistance(int, float value)
{
    m_pHandler->SetFilletRadius(value);
}

bool FilletPointAction::CanChange() const
{
    // With radius 0 both tangent points would fall on the vertex and merely double it.
    return m_pHandler->GetFilletRadius() > 0.0f;
}

bool FilletPointAction::FilletVertex(size_t i)
{
    CDxfLine* line = GetLine();
    if (!line) return false;
    const size_t n = line->GetPoints().Size();
    // The last point of a closed line is no vertex of its own: with n = 5, m is 4 and vertex 3 has
    // vertex 0 as its next neighbour.
    const size_t m = line->IsClosed() ? n - 1 : n;
    if (n == 0 || !(i < m && i + 1 < n)) return false;
    const float radius = m_pHandler->GetFilletRadius();
    const Tensa::Vector3f p = line->GetPoint(i);
    const Tensa::Vector3f a = line->GetPoint(i > 0 ? i - 1 : m - 1);
    const Tensa::Vector3f b = line->GetPoint(i + 1 == m ? 0 : i + 1);
    const Tensa::Vector2f u(a.x - p.x, a.y - p.y);
    const Tensa::Vector2f v(b.x - p.x, b.y - p.y);
    // A repeated vertex or edges leaving the same way have no corner to round:
    // the angle would be undefined or the tangent points far away.
    if (u.Length() < kSameVertex || v.Length() < kSameVertex) return false;
    const float cross = u.x * v.y - u.y * v.x;
    const float theta = std::atan2(std::fabs(cross), u.x * v.x + u.y * v.y);
    if (theta == 0.0f) return false;
    // Each refusal comes before this line, so a false return leaves the polyline untouched.
    line->SetPolyline3D(false);
    // Edges meeting at 90° give half = 45° and d = radius; a sharper corner pushes the tangent
    // points farther out.
    const float half = kHalfPi - std::fabs(theta) / 2.0f;
    const float d = std::tan(half) * radius;
    const Tensa::Vector3f t1 = p + Direction3D(p, a, d);
    const Tensa::Vector3f t2 = p + Direction3D(p, b, d);
    const float h = std::hypot(t1.x - t2.x, t1.y - t2.y) / 2.0f;
    float bulge = 0.0f;
    if (h > 1e-4f) {
        // Arc height over half the chord, which is the bulge: a right angle gives 0.293r / 0.707r
        // = 0.414. Nearly straight edges make h tiny, so the bulge stays 0 instead of dividing by
        // it.
        bulge = (1.0f - std::cos(half)) * radius / h;
        // u points back along the incoming edge, so a positive cross product is a right turn, and
        // a clockwise arc has a negative bulge.
        if (cross > 0.0f) bulge = -bulge;
    }
    line->SetPoint(i, t1);
    line->SetBulge(i, bulge);
    line->InsertPoint(int(i) + 1, t2, 0.0f);
    return true;
}

} // namespace Zeichna
