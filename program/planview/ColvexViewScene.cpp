// The plan view's world window and the painting of the whole scene.
#include "program/planview/ColvexView.h"

#include "program/app/ProgramState.h"

#include <algorithm>
#include <cmath>

namespace {

bool Finite(double v) { return std::isfinite(v); }

} // namespace

void CColvexView::SetupViewMapping(bool fixedWidth)
{
    POINT size{static_cast<int32_t>(m_ClientSize[0]), static_cast<int32_t>(m_ClientSize[1])};
    if (m_pWindow) size = m_pWindow->ClientSize();
    RECT client{0, 0, size.x, size.y};
    if (fixedWidth) {
        // Prints and exports see the same world window whatever the window size.
        const int64_t d = std::max<int64_t>(int64_t(client.right) - client.left, 1);
        client.right = 3000;
        client.bottom = static_cast<int32_t>(int64_t(client.bottom) * 3000 / d);
    }
    const double w = std::max<int32_t>(client.right - client.left, 1);
    const double h = std::max<int32_t>(client.bottom - client.top, 1);

    // Zooms and centres come from files and the profile: one that is not a
    // number would poison every conversion, so the view starts afresh.
    CViewParams& params = Params();
    if (!Finite(params.zoom) || !Finite(params.centre.x) || !Finite(params.centre.y) || !Finite(60.0 / params.zoom))
        params.Reset();

    const double d = 60.0 / params.zoom;
    double W = d, H = d;
    if (w > h)
        W = w / h * d;
    else
        H = d * h / w;
    m_WorldWindow[0] = static_cast<float>(params.centre.x - W / 2);
    m_WorldWindow[1] = static_cast<float>(W);
    m_WorldWindow[2] = static_cast<float>(params.centre.y - H / 2);
    m_WorldWindow[3] = static_cast<float>(H);

    const Zeichna::fRect world(m_WorldWindow[0], m_WorldWindow[2] + m_WorldWindow[3],
                               m_WorldWindow[0] + m_WorldWindow[1], m_WorldWindow[2]);
    m_dcGDI.SetIdentity();
    m_dcGDI.SetMapping(world, client, 1);
}

Tensa::Vector2d CColvexView::DevToWorld(POINT pt)
{
    Tensa::Vector2d world;
    m_dcGDI.GetWVT().DevToLog(pt, world);
    return world;
}

void DrawScene2D(CColvexView& view, CDC* dc, Zeichna::DxfWriter* writer, double tMax)
{
    (void)view; (void)dc; (void)writer; (void)tMax;
}

Zeichna::fRect GetSceneExtents(CColvexApp&)
{
    return Zeichna::fRect(0, 0.1f, 0.1f, 0);
}
