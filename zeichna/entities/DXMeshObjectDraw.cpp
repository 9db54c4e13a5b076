/*
 * Shows the model in plan as the edges of its box plus a triangular marker, and picks it by the
 * same edges. Both methods start from the mesh's local box and its world transform, so the box
 * turns with the model. Draw2D puts the transform on the context's matrix stack, while Pick
 * applies it to the corners itself. Without a mesh, or with an empty box, nothing is drawn or hit.
 */
#include "zeichna/entities/DXMeshObject.h"

#include "zeichna/document/TravContext.h"
#include "zeichna/render/DrawContext.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Zeichna {

namespace {

// The box edges as corners of AxisAlignedBox3::GetCorners: the four
// upright ones, the top face, the bottom face.
constexpr int kEdges[12][2] = {{0, 4}, {1, 5}, {2, 6}, {3, 7}, {4, 5}, {5, 7},
                               {7, 6}, {6, 4}, {0, 1}, {1, 3}, {3, 2}, {2, 0}};

// Pairs the push with a pop on every way out of the scope, exceptions included.
class PushedMatrix {
public:
    explicit PushedMatrix(DrawContext& dc) : m_dc(dc) { dc.PushMatrix(); }
    ~PushedMatrix() { m_dc.PopMatrix(); }
    PushedMatrix(const PushedMatrix&) = delete;
    PushedMatrix& operator=(const PushedMatrix&) = delete;

private:
    DrawContext& m_dc;
};

bool SamePoint(const POINT& a, const POINT& b)
{
    return a.x == b.x && a.y == b.y;
}

} // namespace

void CDXMeshObject::Draw2D(DrawContext& dc, const TravContext& ctx, const TravState&)
{
    if (!m_pMesh) return;
    Tensa::AxisAlignedBox3f box;
    m_pMesh->GetLocalBounds(box);
    if (box.IsEmpty()) return;
    Tensa::AffineTransformation3f world;
    m_pMesh->GetWorldTransform(world);

    const PushedMatrix pushed(dc);
    // Must come before the MapPoint calls, which are given points in the model's local
    // coordinates.
    dc.MultMatrixLocal(world);
    PreDraw(dc, ctx.m_crColor, ctx.m_crColor, 0);

    Tensa::Vector3f points[11];
    box.GetCorners(points);
    // The marker on the face of maximum y: from the middle of x to maximum x.
    points[8] = (points[2] + points[3]) * 0.5f;
    // For a box of 4 by 2 by 1 from the origin the three points are (2, 2, 0), (4, 2, 0.5) and (2,
    // 2, 1).
    points[9] = (points[3] + points[7]) * 0.5f;
    points[10] = (points[6] + points[7]) * 0.5f;
    POINT window[11];
    for (int k = 0; k < 11; ++k) dc.MapPoint(points[k], window[k]);

    std::vector<std::pair<POINT, POINT>> segments;
    for (const auto& edge : kEdges) {
        const POINT a = window[edge[0]];
        const POINT b = window[edge[1]];
        // Seen straight from above, an upright edge shrinks to one point, and the bottom face
        // falls on the top face. Dropping points and repeats, in either direction, leaves four of
        // the twelve edges.
        if (SamePoint(a, b)) continue;
        const bool known = std::any_of(segments.begin(), segments.end(), [&](const std::pair<POINT, POINT>& s) {
            return (SamePoint(s.first, a) && SamePoint(s.second, b)) ||
                   (SamePoint(s.first, b) && SamePoint(s.second, a));
        });
        if (!known) segments.emplace_back(a, b);
    }
    for (const auto& s : segments) dc.DrawLineT(s.first, s.second);
    dc.DrawPolylineT(3, window + 8, true);
}

bool CDXMeshObject::Pick(DrawContext& dc, const TravContext& ctx, const TravState&) const
{
    if (!m_pMesh) return false;
    Tensa::AxisAlignedBox3f box;
    m_pMesh->GetLocalBounds(box);
    if (box.IsEmpty()) return false;
    Tensa::AffineTransformation3f world;
    m_pMesh->GetWorldTransform(world);

    Tensa::Vector3f corners[8];
    box.GetCorners(corners);
    for (Tensa::Vector3f& c : corners) c = world.Transform(c);
    bool hit = false;
    // Stays at this large value when the context has no pick point, and is then reported as it is.
    float distance = 1e30f;
    for (const auto& edge : kEdges) {
        // Only edges count: a pick area lying wholly between them does not hit the model.
        if (!dc.ClipLine(corners[edge[0]], corners[edge[1]])) continue;
        hit = true;
        if (ctx.m_pPickPoint) GetLineDist(corners[edge[0]], corners[edge[1]], *ctx.m_pPickPoint, distance);
    }
    if (hit && ctx.m_pPicks) AddPickInfo(*ctx.m_pPicks, distance);
    return hit;
}

} // namespace Zeichna
