/*
 * Draws the test curve, the characteristic and the force arrow, and turns mouse positions back
 * into world values. Drawing, picking and drag feedback all go through one Mapping, so a point is
 * picked exactly where it was painted. ToWorld is the way back, giving the deflection and force
 * that belong to a pixel. The functions keep no state, so the caller must pass the same mapping
 * and curve again to erase the feedback.
 */
#include "program/model/collision/StiffnessGraph.h"

#include "platform/gdi/Device.h"
#include "platform/gdi/ScopedSelection.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace StiffnessGraph {

namespace {

constexpr gdi::COLORREF kTest = gdi::RGB(0, 0, 255);
constexpr gdi::COLORREF kCurve = gdi::RGB(255, 0, 0);
constexpr gdi::COLORREF kUnloading = gdi::RGB(0, 160, 0);
constexpr gdi::COLORREF kGrid = gdi::RGB(192, 192, 192);
constexpr int kMarker = 2; // half the marker's side [px]

int32_t Pixel(double v)
{
    // The limit keeps far-off points within int32_t; the clip region cuts them off later. It does
    // not catch NaN, so Draw sorts out such samples beforehand.
    return static_cast<int32_t>(std::lround(std::clamp(v, -1e6, 1e6)));
}

void Marker(gdi::Device& dc, POINT p)
{
    // GDI's Rectangle leaves out the right and bottom edges, so the extra 1 centres a square of 5
    // by 5 pixels on p.
    dc.Rectangle(p.x - kMarker, p.y - kMarker, p.x + kMarker + 1, p.y + kMarker + 1);
}

} // namespace

POINT Mapping::ToPixel(double deflection, double force) const
{
    // One less than the width, so that the largest deflection falls on the last pixel inside the
    // rectangle: a width of 101 gives 0 to 100. At least 1, because ToWorld divides by it.
    const double w = std::max(rc.right - rc.left - 1, 1);
    const double h = std::max(rc.bottom - rc.top - 1, 1);
    const double x = (deflection - range.minDeflection) / (range.maxDeflection - range.minDeflection) * w;
    // Pixels count downwards, so the largest force lies at the top and the smallest at the bottom.
    const double y = (1.0 - (force - range.minForce) / (range.maxForce - range.minForce)) * h;
    return {rc.left + Pixel(x), rc.top + Pixel(y)};
}

void Mapping::ToWorld(POINT p, double& deflection, double& force) const
{
    const double w = std::max(rc.right - rc.left - 1, 1);
    const double h = std::max(rc.bottom - rc.top - 1, 1);
    // Uses the same w and h as ToPixel, so a round trip is off by no more than the rounding to a
    // pixel. Pixels outside rc are not limited and give values outside the range.
    deflection = range.minDeflection + (p.x - rc.left) * (range.maxDeflection - range.minDeflection) / w;
    force = range.minForce + (1.0 - (p.y - rc.top) / h) * (range.maxForce - range.minForce);
}

int PickPoint(const Mapping& m, const CarStiffnessCurve& curve, POINT p)
{
    for (int i = 0; i < CarStiffnessCurve::kPoints; ++i) {
        const POINT q = m.ToPixel(curve.deflection[i], curve.force[i]);
        // The test is a square, not a circle: a press 3 pixels off both across and down still
        // hits.
        if (std::abs(q.x - p.x) <= kPickRadius && std::abs(q.y - p.y) <= kPickRadius) return i;
    }
    return -1;
}

void Draw(gdi::Device& dc, const Mapping& m, const float* w, const float* F, int n, const CarStiffnessCurve* curve)
{
    const RECT& rc = m.rc;
    dc.FillRect(rc, static_cast<gdi::HBRUSH>(gdi::GetStockObject(gdi::WHITE_BRUSH)));
    gdi::ScopedClip clip(dc, rc);
    if (n > 1) {
        // Skipped samples leave no gap, as the line runs straight from the last finite sample to
        // the next.
        std::vector<POINT> line;
        line.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            if (std::isfinite(w[i]) && std::isfinite(F[i])) line.push_back(m.ToPixel(w[i], F[i]));
        if (line.size() > 1) {
            gdi::ScopedSelection pen(dc, gdi::CreatePen(gdi::PS_SOLID, 1, kTest), true);
            dc.Polyline(line.data(), static_cast<int32_t>(line.size()));
        }
    }
    {
        gdi::ScopedSelection pen(dc, gdi::CreatePen(gdi::PS_DOT, 1, kGrid), true);
        const int32_t width = rc.right - rc.left;
        const int32_t height = rc.bottom - rc.top;
        for (int i = 1; i < 4; ++i) {
            const int32_t x = rc.left + width * i / 4;
            const int32_t y = rc.top + height * i / 4;
            dc.MoveTo(x, rc.top);
            dc.LineTo(x, rc.bottom);
            dc.MoveTo(rc.left, y);
            dc.LineTo(rc.right, y);
        }
    }
    if (!curve) return;
    POINT points[CarStiffnessCurve::kPoints];
    for (int i = 0; i < CarStiffnessCurve::kPoints; ++i) points[i] = m.ToPixel(curve->deflection[i], curve->force[i]);
    {
        gdi::ScopedSelection pen(dc, gdi::CreatePen(gdi::PS_SOLID, 1, kCurve), true);
        // Without a fill the markers leave the curve visible inside them.
        gdi::ScopedSelection brush(dc, gdi::GetStockObject(gdi::NULL_BRUSH), false);
        dc.Polyline(points, CarStiffnessCurve::kPoints);
        for (const POINT& p : points) Marker(dc, p);
    }
    gdi::ScopedSelection pen(dc, gdi::CreatePen(gdi::PS_SOLID, 1, kUnloading), true);
    const POINT foot = m.ToPixel(UnloadingFoot(*curve), 0.0);
    dc.MoveTo(foot.x, foot.y);
    dc.LineTo(points[CarStiffnessCurve::kPoints - 1].x, points[CarStiffnessCurve::kPoints - 1].y);
}

void DrawDragFeedback(gdi::Device& dc, const Mapping& m, const CarStiffnessCurve& curve, int index)
{
    if (index < 0 || index >= CarStiffnessCurve::kPoints) return;
    gdi::ScopedClip clip(dc, m.rc);
    // On the white background not-XOR shows the pen's own colour. To erase, call again before the
    // point or the mapping changes; afterwards the old lines could no longer be hit.
    const int32_t old = dc.SetROP2(gdi::R2_NOTXORPEN);
    {
        gdi::ScopedSelection pen(dc, gdi::CreatePen(gdi::PS_SOLID, 1, kCurve), true);
        gdi::ScopedSelection brush(dc, gdi::GetStockObject(gdi::NULL_BRUSH), false);
        const POINT p = m.ToPixel(curve.deflection[index], curve.force[index]);
        // Each line once: a pixel drawn twice in one pass would cancel itself.
        if (index > 0) {
            const POINT q = m.ToPixel(curve.deflection[index - 1], curve.force[index - 1]);
            dc.MoveTo(q.x, q.y);
            dc.LineTo(p.x, p.y);
        }
        if (index + 1 < CarStiffnessCurve::kPoints) {
            const POINT q = m.ToPixel(curve.deflection[index + 1], curve.force[index + 1]);
            // LineTo leaves out its end pixel, so p is drawn by this line alone and not by the one
            // that arrived there.
            dc.MoveTo(p.x, p.y);
            dc.LineTo(q.x, q.y);
        }
        Marker(dc, p);
    }
    dc.SetROP2(old);
}

void DrawForceArrow(gdi::Device& dc, const RECT& rc, int inner, double pdof)
{
    const double cx = (rc.left + rc.right) / 2;
    const double cy = (rc.top + rc.bottom) / 2;
    // The quarter turn puts 0 degrees at the top, and as y grows downwards the angle runs
    // clockwise: 90 degrees comes from the right.
    const double a = pdof * std::numbers::pi / 180.0 - std::numbers::pi / 2;
    const double ux = std::cos(a), uy = std::sin(a);
    const double outer = std::min(rc.right - rc.left, rc.bottom - rc.top) / 2.0;
    const POINT from{Pixel(cx + outer * ux), Pixel(cy + outer * uy)};
    const POINT to{Pixel(cx + inner * ux), Pixel(cy + inner * uy)};
    gdi::ScopedSelection pen(dc, gdi::CreatePen(gdi::PS_SOLID, 1, kTest), true);
    gdi::ScopedSelection brush(dc, gdi::CreateSolidBrush(kTest), true);
    dc.MoveTo(from.x, from.y);
    dc.LineTo(to.x, to.y);
    // The head's tip at the inner end, its base 11 pixels out.
    const POINT head[3] = {to,
                           {Pixel(to.x + 11 * ux - 4 * uy), Pixel(to.y + 11 * uy + 4 * ux)},
                           {Pixel(to.x + 11 * ux + 4 * uy), Pixel(to.y + 11 * uy - 4 * ux)}};
    dc.Polygon(head, 3);
}

} // namespace StiffnessGraph
