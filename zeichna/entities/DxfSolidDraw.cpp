/*
 * Draws, picks and drags a solid and works out its depth. Draw2D hands the solid to the context
 * for sorting, fills it or draws its outline, and Draw3D takes the same path unless solids are
 * switched off. Picking works on the visible edges, not on the filled area.
 */
#include "zeichna/entities/DxfSolid.h"

#include "zeichna/document/TravContext.h"
#include "zeichna/render/DrawContext.h"

#include <cmath>

namespace Zeichna {

namespace {

using V3f = Tensa::Vector3f;

bool IsHighlightedIn(const CDxfSolid& solid, const TravContext& ctx)
{
    return (ctx.m_nFlags & TravContext::FlagHighlightSelected) && (solid.IsSelected() || solid.IsHighlighted());
}

} // namespace

void CDxfSolid::Draw2D(DrawContext& dc, const TravContext& ctx, const TravState&)
{
    if (ctx.m_nFlags & TravContext::FlagCollectSortSolids) {
        dc.AddSortSolid(this);
        return;
    }
    const bool filled = PreDraw(dc, ctx.m_crColor, ctx.m_crFillColor, m_texture ? 255 : 0);
    // A highlighted solid shows as its outline even when PreDraw allows filling.
    if (filled && !IsHighlightedIn(*this, ctx)) {
        const bool tiling = IsTextureTiling();
        dc.DrawSolid(m_points, m_normals, m_texCoords, m_texture.get(), tiling ? m_fTileX : 0.0f,
                     tiling ? m_fTileY : 0.0f, false, 255);
        return;
    }
    // With nothing hidden one closed polyline is enough; otherwise the visible edges are drawn
    // singly, and flags 0x0F draw nothing.
    if (GetEdgeFlags() == 0) {
        dc.DrawPolyline(4, m_points, true, 0);
        return;
    }
    int a[4], b[4];
    const int n = VisibleEdges(a, b);
    for (int k = 0; k < n; ++k) dc.DrawLine(m_points[a[k]], m_points[b[k]]);
}

void CDxfSolid::Draw3D(DrawContext& dc, const TravContext& ctx, const TravState& state)
{
    if (ctx.m_nFlags & TravContext::FlagSolidsNo3D) return;
    Draw2D(dc, ctx, state);
}

bool CDxfSolid::CalcDepth(DrawContext& dc, POINT points[4], float& depth)
{
    V3f window[4];
    if (!dc.MapPointsWithDepth(4, m_points, sizeof(V3f), window, sizeof(V3f))) return false;
    depth = 0.0f;
    for (int k = 0; k < 4; ++k) {
        // Floor rounds the same way on both sides of zero, where a plain cast would cut towards
        // it: -0.7 becomes -1, not 0.
        points[k] = {static_cast<int32_t>(std::floor(window[k].x + 0.5f)),
                     static_cast<int32_t>(std::floor(window[k].y + 0.5f))};
        // There are always four terms, so sums order solids just as means would; a triangle counts
        // its third corner twice.
        depth += window[k].z;
    }
    return true;
}

bool CDxfSolid::Pick(DrawContext& dc, const TravContext& ctx, const TravState&) const
{
    int a[4], b[4];
    const int n = VisibleEdges(a, b);
    bool hit = false;
    // One edge inside is enough for a hit, but the distance below takes in all visible edges. With
    // every edge hidden the solid cannot be picked.
    for (int k = 0; k < n && !hit; ++k) hit = dc.ClipLine(m_points[a[k]], m_points[b[k]]);
    if (!hit) return false;
    float d = 1e30f;
    if (ctx.m_pPickPoint)
        for (int k = 0; k < n; ++k) GetLineDist(m_points[a[k]], m_points[b[k]], *ctx.m_pPickPoint, d);
    if (ctx.m_pPicks) AddPickInfo(*ctx.m_pPicks, d);
    return true;
}

bool CDxfSolid::GetPickExtent(PickExtent& extent) const
{
    PickExtentBuilder b;
    for (const V3f& p : m_points) b.Add(p);
    return b.Finish(extent);
}

void CDxfSolid::MoveGrip(int k, const V3f&, const V3f& to, const fRect&, uint16_t)
{
    if (k < 0 || k > 3) return;
    V3f* c = m_points;
    // An axis-aligned rectangle whose first edge runs along x stays one.
    const bool rectangle = c[1].y == c[0].y && c[2].x == c[1].x && c[3].y == c[2].y && c[0].x == c[3].x;
    // After an even corner comes the one sharing its y, before it the one sharing its x; for odd
    // corners it is the reverse. Dragging corner 2 of (0,0), (4,0), (4,2), (0,2) to (5,3) gives
    // (0,0), (5,0), (5,3), (0,3).
    if (rectangle) {
        V3f& next = c[(k + 1) % 4];
        V3f& prev = c[(k + 3) % 4];
        if (k % 2 == 1) {
            next.x = to.x;
            prev.y = to.y;
        } else {
            next.y = to.y;
            prev.x = to.x;
        }
    }
    c[k] = to;
    PropertyChanged(PropPoints, 0);
}

} // namespace Zeichna
