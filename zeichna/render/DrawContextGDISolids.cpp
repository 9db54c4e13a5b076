/*
 * Queues, sorts and draws filled solids through GDI, and draws textured four-cornered faces.
 * AddSortSolid asks the access functions for a solid's window corners and depth and queues a
 * record; DrawSortSolids later sorts the queue, draws it and empties it. DrawSolid works at once,
 * without the queue: it maps three corners of a parallelogram and places the bitmap on them,
 * singly or in tiles, and falls back to a plain polygon for other shapes. The access functions are
 * shared by all contexts, so replacing them affects each one.
 */
#include "zeichna/render/DrawContextGDI.h"

#include "zeichna/document/TextureEntry.h"
#include "zeichna/entities/DxfSolid.h"

#include <algorithm>
#include <cmath>

namespace Zeichna {

namespace {

bool SolidDepth(CDxfSolid* solid, DrawContext& dc, POINT corners[4], float& depth)
{
    return solid->CalcDepth(dc, corners, depth);
}

bool SolidPreDraw(CDxfSolid* solid, DrawContext& dc)
{
    return solid->PreDraw(dc, solid->GetColor(), solid->GetFillColor(), 0);
}

// The solids themselves answer unless a test puts its own access in place.
DrawContextGDI::SolidAccess g_solidAccess{&SolidDepth, &SolidPreDraw};

// Whole tiles along an edge; no more than 100 are drawn, so larger counts
// (and far-off corners) stop there, and an edge that is not a number has none.
int TileCount(float edgeOverTile)
{
    // The test is negated because comparisons with NaN are false; a plain edgeOverTile < 0 would
    // let NaN through to the cast.
    if (!(edgeOverTile >= 0)) return 0;
    // The limit is tested before the cast, since converting a float too large for int is
    // undefined. 7.9 gives 7 and 250 gives 100.
    return edgeOverTile >= 100 ? 100 : static_cast<int>(edgeOverTile);
}

// Compares opposite edges as vectors, with a tolerance of 0.001 model units per component. Corners
// (0,0), (2,0), (3,1), (1,1) pass; moving the third to (3,2) leaves a difference of (0,-1) and
// fails.
bool IsParallelogram(const Tensa::Vector3f* c)
{
    const Tensa::Vector3f a = (c[1] - c[0]) - (c[2] - c[3]);
    const Tensa::Vector3f b = (c[2] - c[1]) - (c[3] - c[0]);
    for (float v : {a.x, a.y, a.z, b.x, b.y, b.z})
        if (std::fabs(v) > 0.001f) return false;
    return true;
}

Tensa::Vector3f Scaled(const Tensa::Vector3f& v, float s)
{
    return {v.x * s, v.y * s, v.z * s};
}

} // namespace

// A null member brings back the default for that member alone, so passing an empty SolidAccess
// restores both.
void DrawContextGDI::SetSolidAccess(const SolidAccess& access)
{
    g_solidAccess.calcDepth = access.calcDepth ? access.calcDepth : &SolidDepth;
    g_solidAccess.preDraw = access.preDraw ? access.preDraw : &SolidPreDraw;
}

void DrawContextGDI::AddSortSolid(CDxfSolid* solid)
{
    if (!solid || !g_solidAccess.calcDepth) return;
    SortRecord record{};
    record.solid = solid;
    // The record holds the bare pointer, so the solid must stay alive until DrawSortSolids has
    // run. A solid whose depth function returns false is left out.
    if (g_solidAccess.calcDepth(solid, *this, record.corners, record.depth)) m_solids.PushBack(record);
}

void DrawContextGDI::DrawSortSolids(int outline, const uint32_t*)
{
    // Smaller depths are drawn first and may be covered by later ones. Solids of equal depth come
    // out in no fixed order, because std::sort is not stable.
    std::sort(m_solids.begin(), m_solids.end(),
              [](const SortRecord& a, const SortRecord& b) { return a.depth < b.depth; });
    for (const SortRecord& r : m_solids) {
        // preDraw runs right before its own solid is drawn; a false result leaves only the
        // outline, as does a nonzero outline argument.
        const bool filled = g_solidAccess.preDraw && g_solidAccess.preDraw(r.solid, *this);
        if (filled && outline == 0)
            DrawPolygonT(4, r.corners);
        else
            DrawPolylineT(4, r.corners, true);
    }
    m_solids.Clear();
}

void DrawContextGDI::DrawSolid(const Tensa::Vector3f* c, const Tensa::Vector3f*, const Tensa::Vector2f* tex,
                               CTextureEntry* texture, float tileWidth, float tileHeight, bool transparent,
                               unsigned char alpha)
{
    if (!c) return;
    if (!texture || !IsParallelogram(c)) {
        DrawPolygon(4, c, 0);
        return;
    }
    // A picture whose u runs right to left is drawn mirrored.
    const bool mirrored = tex && tex[0].x > tex[1].x;
    // Three corners fix the picture: its origin, the end of its u edge and the end of its v edge.
    // Mirroring starts at c[1] and runs to c[0], with c[2] as the v end.
    const Tensa::Vector3f refs[3] = {mirrored ? c[1] : c[0], mirrored ? c[0] : c[1], mirrored ? c[2] : c[3]};
    Tensa::Vector2f window[3];
    // If the corners cannot be mapped, nothing is drawn, not even the outline below.
    if (!MapPoints(3, refs, sizeof(refs[0]), window, sizeof(window[0]))) return;

    gdi::ImageAttributes attributes;
    attributes.matrix = texture->GetUseColorMatrix() ? texture->GetColorMatrix() : gdi::ColorMatrix::Identity();
    bool matrixChanged = false;
    if (transparent) {
        if (alpha < 255) {
            // The factor is 1/255, so alpha 128 scales the picture's opacity to about 0.5. Alpha
            // 255 leaves the matrix as it was.
            attributes.matrix.m[3][3] = alpha * 0.003921569f;
            matrixChanged = true;
        }
        const int32_t t = texture->GetWhiteColorThreshold();
        if (t >= 1) {
            // A threshold of 16 keys out greys and near-whites from 240 to 255; 1 keys only pure
            // white, and 256 or more starts at 0.
            const auto low = static_cast<uint8_t>(std::clamp(256 - t, 0, 255));
            attributes.useColorKey = true;
            attributes.keyLow = gdi::RGB(low, low, low);
            attributes.keyHigh = gdi::RGB(255, 255, 255);
        }
    }
    attributes.useMatrix = texture->GetUseColorMatrix() || matrixChanged;
    const gdi::ImageAttributes* used = attributes.useMatrix || attributes.useColorKey ? &attributes : nullptr;

    if (gdi::Bitmap* image = texture->GetBitmap(used); image && m_hDC) {
        // Earlier output stays below the picture.
        Flush();
        // Each tile is mapped on its own, so one that cannot be mapped is skipped while the others
        // are still drawn.
        auto draw = [&](const Tensa::Vector3f(&points)[3]) {
            Tensa::Vector2f w[3];
            if (!MapPoints(3, points, sizeof(points[0]), w, sizeof(w[0]))) return;
            const gdi::PointF dest[3] = {{w[0].x, w[0].y}, {w[1].x, w[1].y}, {w[2].x, w[2].y}};
            m_hDC->DrawImage(*image, dest, nullptr);
        };
        if (tileWidth > 0.001f && tileHeight > 0.001f) {
            const Tensa::Vector3f e1 = c[1] - c[0], e3 = c[3] - c[0];
            const int nu = TileCount(e1.Length() / tileWidth);
            const int nv = TileCount(e3.Length() / tileHeight);
            // Tiles are stretched to fill the edge exactly: an edge of 10 with tiles of 3 gives 3
            // tiles of 3.33. The lower bound of 1 keeps the division defined when the count is 0.
            const Tensa::Vector3f du = Scaled(e1, 1.0f / static_cast<float>(std::min(std::max(nu, 1), 100)));
            const Tensa::Vector3f dv = Scaled(e3, 1.0f / static_cast<float>(std::min(std::max(nv, 1), 100)));
            for (int i = 0; i < std::min(nu, 100); ++i)
                for (int j = 0; j < std::min(nv, 100); ++j) {
                    const float fi = static_cast<float>(i), fj = static_cast<float>(j);
                    if (!mirrored) {
                        const Tensa::Vector3f tile[3] = {c[0] + Scaled(du, fi) + Scaled(dv, fj),
                                                         c[0] + Scaled(du, fi + 1) + Scaled(dv, fj),
                                                         c[0] + Scaled(du, fi) + Scaled(dv, fj + 1)};
                        draw(tile);
                    } else {
                        // Steps back from c[1]: with an edge from x = 0 to 4 and two tiles, the
                        // first runs from 4 to 2 and the second from 2 to 0.
                        const Tensa::Vector3f tile[3] = {c[1] - Scaled(du, fi) + Scaled(dv, fj),
                                                         c[1] - Scaled(du, fi + 1) + Scaled(dv, fj),
                                                         c[1] - Scaled(du, fi) + Scaled(dv, fj + 1)};
                        draw(tile);
                    }
                }
        } else {
            draw(refs);
        }
    }
    // Comes last so that the outline lies on top of the picture; it is drawn even when there is no
    // bitmap.
    if (m_hPen != m_hNullPen) DrawPolyline(4, c, true, 0);
}

} // namespace Zeichna
