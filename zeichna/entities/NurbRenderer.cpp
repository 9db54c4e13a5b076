#include "zeichna/entities/NurbRenderer.h"

#include "zeichna/render/DrawContext.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Zeichna {

namespace {

// The de Boor recursion on homogeneous points for knot span k of degree p.
std::array<double, 4> EvaluateSpan(const H3POINT* points, const double* knots, int degree, int k, double u,
                                   int coordinates, bool rational)
{
    std::vector<std::array<double, 4>> d(static_cast<size_t>(degree) + 1);
    for (int j = 0; j <= degree; ++j) {
        const double* c = &points[k - degree + j].x;
        std::array<double, 4> h{0, 0, 0, 1};
        for (int i = 0; i < coordinates; ++i) h[i] = c[i];
        if (rational) h[3] = c[coordinates];
        d[j] = h;
    }
    for (int r = 1; r <= degree; ++r) {
        for (int j = degree; j >= r; --j) {
            const int i = k - degree + j;
            const double den = knots[i + degree + 1 - r] - knots[i];
            const double a = den != 0 ? (u - knots[i]) / den : 0.0;
            for (int c = 0; c < 4; ++c) d[j][c] = (1 - a) * d[j - 1][c] + a * d[j][c];
        }
    }
    return d[degree];
}

} // namespace

bool NurbRenderer::Tessellate(const H3POINT* points, int count, const double* knots, int degree,
                              int coordinates, bool rational)
{
    m_curve.clear();
    if (!points || !knots || degree < 1 || count < degree + 1 || (coordinates != 2 && coordinates != 3))
        return false;
    const int steps = std::max(1, static_cast<int>(std::min(m_dUStep, 10000.0)));
    for (int k = degree; k < count; ++k) {
        const double u0 = knots[k];
        const double u1 = knots[k + 1];
        if (!(u1 > u0)) continue;
        for (int s = m_curve.empty() ? 0 : 1; s <= steps; ++s) {
            const double u = s == steps ? u1 : u0 + (u1 - u0) * s / steps;
            const auto h = EvaluateSpan(points, knots, degree, k, u, coordinates, rational);
            const double w = rational ? h[3] : 1.0;
            if (w == 0) continue;
            m_curve.emplace_back(static_cast<float>(h[0] / w), static_cast<float>(h[1] / w),
                                 static_cast<float>(coordinates == 3 ? h[2] / w : 0.0));
        }
    }
    return m_curve.size() >= 2;
}

void NurbRenderer::DrawCurve(DrawContext& context, const H3POINT* points, int count, const double* knots,
                             int degree, int coordinates, bool rational)
{
    if (Tessellate(points, count, knots, degree, coordinates, rational))
        context.DrawPolyline(m_curve.size(), m_curve.data(), false, 0);
}

bool NurbRenderer::ClipCurve(DrawContext& context, const H3POINT* points, int count, const double* knots,
                             int degree, int coordinates, bool rational)
{
    if (!Tessellate(points, count, knots, degree, coordinates, rational)) return false;
    return context.ClipPolyline(m_curve.size(), m_curve.data(), sizeof(Tensa::Vector3f));
}

} // namespace Zeichna
