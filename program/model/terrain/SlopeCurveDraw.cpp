/*
 * Draws a road profile and tests it for picking. A radius profile is broken into straight pieces
 * by ForEachRadiusPiece, which hands them to a callback until that returns true: drawing returns
 * false to get them all, picking returns true to stop at a hit. The other profile types go to
 * CDxfLine. Control points are added on top as diamond markers.
 */
#include "program/model/terrain/SlopeCurve.h"

#include "platform/gdi/Gdi.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/render/DrawStyles.h"

using Tensa::Vector3f;

namespace {

constexpr uint32_t kControlPointColour = gdi::RGB(34, 139, 34);
constexpr int kControlPointSize = 10;

} // namespace

template <class Fn>
bool SlopeCurve::ForEachRadiusPiece(Fn&& fn) const
{
    // Comparing i + 1 avoids the wrap of an unsigned Size() - 1, so an empty or one-point profile
    // yields no pieces.
    for (size_t i = 0; i + 1 < m_points.Size(); ++i) {
        const Vector3f& L = m_points[i];
        const Vector3f& R = m_points[i + 1];
        // Straight on one side, or the bending turns: the value steps at the
        // middle, as Evaluate has it, with no vertical connection.
        if (static_cast<double>(L.y) * R.y <= 0) {
            // Points (0, 100) and (10, -50) give one piece at 100 from x 0 to 5 and one at -50
            // from 5 to 10.
            const float m = (L.x + R.x) * 0.5f;
            if (fn(L, Vector3f(m, L.y, L.z))) return true;
            if (fn(Vector3f(m, R.y, R.z), R)) return true;
        } else if (fn(L, R)) {
            return true;
        }
    }
    return false;
}

void SlopeCurve::Draw2D(Zeichna::DrawContext& dc, const Zeichna::TravContext& ctx, const Zeichna::TravState& state)
{
    if (m_nType == ProfileRadius) {
        PreDraw(dc, ctx.m_crColor, ctx.m_crFillColor, 0);
        ForEachRadiusPiece([&](const Vector3f& a, const Vector3f& b) {
            dc.DrawLine(a, b);
            return false;
        });
    } else {
        CDxfLine::Draw2D(dc, ctx, state);
    }
    // Rubber-band feedback draws in NOT-XOR: markers would smear there.
    if (m_controlPoints.empty() || Zeichna::GetRasterOp(dc) != Zeichna::kRopCopyPen) return;
    dc.SetPen(Zeichna::PenStyle{0, 0, kControlPointColour});
    dc.DrawMarkers(m_controlPoints.size(), m_controlPoints.data(), 0.0f, sizeof(Tensa::Vector2f), kControlPointSize,
                   Zeichna::DrawContext::MarkerDiamond);
}

bool SlopeCurve::Pick(Zeichna::DrawContext& dc, const Zeichna::TravContext& ctx, const Zeichna::TravState& state) const
{
    if (m_nType != ProfileRadius) return CDxfLine::Pick(dc, ctx, state);
    // Stays this large when the context has no pick point to measure from.
    float distance = 1e30f;
    const bool hit = ForEachRadiusPiece([&](const Vector3f& a, const Vector3f& b) {
        if (!dc.ClipLine(a, b)) return false;
        if (ctx.m_pPickPoint) Zeichna::GetLineDist(a, b, *ctx.m_pPickPoint, distance);
        return true;
    });
    if (hit && ctx.m_pPicks) AddPickInfo(*ctx.m_pPicks, distance);
    return hit;
}
