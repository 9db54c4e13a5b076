/*
 * Draws a grid on the plane z = 0 over the x and y range that the camera's view volume spans.
 * Render takes the bounding box of the volume's eight corners, ChooseCells turns it into a start,
 * a spacing and a count that suit the viewport, and the vertices go to a batch renderer as points
 * or line pairs. SetMode makes that renderer, so nothing is drawn before a mode is set. The chosen
 * cells stay readable after Render and are all zero when no grid fitted.
 */
#include "program/scene/Grid.h"

#include "program/scene/Camera.h"
#include "program/scene/Viewport.h"

#include <algorithm>
#include <cmath>

namespace dx {

void Grid::SetMode(int32_t mode)
{
    // Setting the same mode again keeps the renderer. A value other than dots or lines leaves
    // none, and Render then returns at once.
    if (mode == m_nMode) return;
    m_pRenderer.reset();
    if (mode == MODE_DOTS) m_pRenderer = std::make_unique<Renderer>(1000, 200, D3DPT_POINTLIST, 0x42);
    if (mode == MODE_LINES) m_pRenderer = std::make_unique<Renderer>(1000, 200, D3DPT_LINELIST, 0x42);
    m_nMode = mode;
}

bool Grid::ChooseCells(float xmin, float xmax, float ymin, float ymax, int64_t pixels, bool dots, float sx, float sy,
                       Cells& cells)
{
    const int64_t perCell = dots ? 5 : 10;
    // A viewport too small for one cell (a minimised window) shows no grid.
    if (pixels < perCell) return false;
    for (;;) {
        // Coarsening ends where the spacing stops being a number.
        if (!std::isfinite(sx) || !std::isfinite(sy) || sx <= 0 || sy <= 0) return false;
        // Snaps the start to a multiple of the spacing at or below the minimum. fmod keeps the
        // sign of its first operand, so a negative minimum first lands too high: -7 with spacing 5
        // gives -5, and the loop steps back to -10.
        float x0 = xmin - std::fmod(xmin, sx);
        while (x0 > xmin) x0 -= sx;
        float y0 = ymin - std::fmod(ymin, sy);
        while (y0 > ymin) y0 -= sy;
        // Rounds to the nearest number of cells, so the last crossing can stop short of the
        // maximum: from -10 to 7 in fives is floor(3.9) = 3 cells, ending at 5.
        const double cx = std::floor((xmax - x0) / sx + 0.5f), cy = std::floor((ymax - y0) / sy + 0.5f);
        if (!std::isfinite(cx) || !std::isfinite(cy)) return false;
        // More cells than pixels coarsen anyway; the clamp keeps the count representable.
        const int64_t nx = std::max<int64_t>(1, int64_t(std::min(cx, 1e15)));
        const int64_t ny = std::max<int64_t>(1, int64_t(std::min(cy, 1e15)));
        // With lines, 800 pixels allow 80 cells. A range from 0 to 500 at spacing 1 needs 500, at
        // 5 still 100, and at 25 only 20, which is accepted. The start is snapped afresh for each
        // spacing.
        if (pixels >= std::max(nx, ny) * perCell) {
            cells = Cells{x0, y0, sx, sy, nx, ny};
            return true;
        }
        sx *= 5;
        sy *= 5;
    }
}

void Grid::Render(Viewport& viewport)
{
    m_Cells = Cells();
    if (m_nMode == MODE_NONE || !m_pRenderer) return;
    Camera* camera = viewport.GetCamera();
    if (!camera) return;
    const bool dots = m_nMode == MODE_DOTS;
    const int64_t pixels = std::max(viewport.GetWidth(), viewport.GetHeight());
    // The limit keeps a distant far plane from stretching the range and so coarsening the grid.
    const float d = std::min(camera->GetFarDistance() * 0.984375f, m_fDistanceLimit);
    const float n = camera->GetNearDistance();
    // The factor is pi / 360, which halves the angle and turns degrees into radians: 90 gives a
    // tangent of about 1.
    const float t = std::tan(camera->GetFieldOfView() * 0.008726646f);
    const float ax = viewport.GetScaleX(), ay = viewport.GetScaleY();
    const D3DXMATRIX& world = camera->GetWorldMatrix();
    float xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY;
    for (int k = 0; k < 8; ++k) {
        // The bits of k pick the corner: 1 for the side, 2 for the height, 4 for the far end. The
        // camera looks along its negative z axis.
        const float z = (k & 4) ? d : n;
        const D3DXVECTOR3 local((k & 1) ? t * z * ax : -t * z * ax, (k & 2) ? t * z * ay : -t * z * ay, -z);
        D3DXVECTOR3 w;
        D3DXVec3TransformCoord(&w, &local, &world);
        xmin = std::min(xmin, w.x), xmax = std::max(xmax, w.x);
        ymin = std::min(ymin, w.y), ymax = std::max(ymax, w.y);
    }

    if (!ChooseCells(xmin, xmax, ymin, ymax, pixels, dots, m_fSpacingX, m_fSpacingY, m_Cells)) return;
    const float x0 = m_Cells.x0, y0 = m_Cells.y0, sx = m_Cells.sx, sy = m_Cells.sy;
    const int64_t nx = m_Cells.nx, ny = m_Cells.ny;

    Renderer& r = *m_pRenderer;
    r.Restart();
    if (dots) {
        RenderSystem& rs = *g_pRenderSystem;
        rs.UpdateWorldToScreen();
        const D3DXMATRIX& m = rs.GetMatrix(RenderSystem::kWorldToScreen);
        float left, top, right, bottom;
        rs.GetViewportRect(left, top, right, bottom);
        // A negative zero counts as negative.
        auto notBelow = [](float v) { return v >= 0 && !std::signbit(v); };
        for (int64_t i = 0; i <= nx; ++i) {
            bool seen = false;
            for (int64_t j = 0; j <= ny; ++j) {
                const D3DXVECTOR3 p(x0 + float(i) * sx, y0 + float(j) * sy, 0);
                D3DXVECTOR4 s;
                D3DXVec3Transform(&s, &p, &m);
                // The bounds are multiplied by w instead of dividing the point by it, so a w of
                // zero needs no special case.
                const bool visible = notBelow(s.z) && notBelow(s.w - s.z) && notBelow(s.x - left * s.w) &&
                                     notBelow(right * s.w - s.x) && notBelow(s.y - top * s.w) &&
                                     notBelow(bottom * s.w - s.y);
                if (!visible) {
                    // The view volume is convex, so the visible crossings of a column are
                    // consecutive and the first hidden one after them ends it.
                    if (seen) break;
                    continue;
                }
                seen = true;
                const Vertex v{p.x, p.y, 0, m_nColour};
                r.Add(&v, 1);
            }
        }
    } else {
        for (int64_t i = 0; i <= nx; ++i) {
            const float x = x0 + float(i) * sx;
            const Vertex line[2] = {{x, y0, 0, m_nColour}, {x, y0 + float(ny) * sy, 0, m_nColour}};
            r.Add(line, 2);
        }
        for (int64_t j = 0; j <= ny; ++j) {
            const float y = y0 + float(j) * sy;
            const Vertex line[2] = {{x0, y, 0, m_nColour}, {x0 + float(nx) * sx, y, 0, m_nColour}};
            r.Add(line, 2);
        }
    }
    r.Finish();
}

} // namespace dx
