/*
 * Maps the braking line between its record (knee position z1, slope phi before the knee, slope m
 * after it) and pixels. HitTest picks the point to drag, ApplyPoint turns a mouse position back
 * into the record, and LinePoints feeds both the full drawing and the rubber band, so the two
 * coincide.
 */
#include "program/model/vehicledata/BrakeDiagram.h"

#include "platform/gdi/Device.h"
#include "platform/gdi/ScopedSelection.h"
#include "program/model/vehicledata/VehicleSheetData.h"

#include <algorithm>
#include <cmath>

namespace BrakeDiagram {

namespace {

int32_t Round(double v)
{
    // lround has no usable result for NaN or infinity, and the clamp keeps the rest within
    // int32_t.
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::lround(std::clamp(v, -1e8, 1e8)));
}

POINT At(const RECT& rc, double z, double q)
{
    const double w = rc.right - rc.left;
    const double h = rc.bottom - rc.top;
    // The factor 2 puts q = 0.5 on the top edge, since the height covers only half of the full
    // share.
    return {Round(rc.left + z * w), Round(rc.bottom - 2.0 * h * q)};
}

} // namespace

int HitTest(const BrakeDistRecord& r, int x, int width)
{
    int drag = kNone;
    if (std::fabs(x - r.z1 * width) <= kGrip) drag = kKnee;
    if (std::abs(x - width) <= kGrip) drag = kEnd;
    return drag;
}

// Rebuilds both slopes from the pixel heights of knee and end, so the point not dragged stays in
// place. With bottom 200, z1 0.5, phi 0.4 and m 0.2 the knee is at y = 120 and the end at 80;
// dragging the end to 40 gives m = (40 - 120) / (0.5 * -400) = 0.4 and leaves phi at 0.4.
bool ApplyPoint(BrakeDistRecord& r, int drag, int x, int y, int width, int bottom)
{
    if (drag == kNone || width <= 0 || bottom <= 0) return false;
    const double z1 = drag == kKnee ? double(x) / width : r.z1;
    // Both z1 and 1 - z1 are divisors below. The test also covers dragging the end, where z1 comes
    // from the record.
    if (!std::isfinite(z1) || std::fabs(z1) < 0.001 || std::fabs(1.0 - z1) < 0.001) return false;
    const double b = bottom;
    const double yk = drag == kKnee ? y : b - 2.0 * b * r.phi * r.z1;
    const double ye = drag == kEnd ? y : b - 2.0 * b * (r.phi * r.z1 + r.m * (1.0 - r.z1));
    const double m = (ye - yk) / ((1.0 - z1) * (-2.0 * b));
    const double phi = (yk - b) / (z1 * (-2.0 * b));
    if (!std::isfinite(m) || !std::isfinite(phi)) return false;
    r.z1 = z1;
    r.m = m;
    r.phi = phi;
    r.mark = 1;
    return true;
}

void LinePoints(const BrakeDistRecord& r, const RECT& rc, POINT out[3])
{
    const double knee = r.phi * r.z1;
    out[0] = At(rc, 0.0, 0.0);
    out[1] = At(rc, r.z1, knee);
    out[2] = At(rc, 1.0, knee + r.m * (1.0 - r.z1));
}

void Draw(gdi::Device& dc, const RECT& rc, const GeometryRecord& g, const BrakeDistRecord& r, gdi::COLORREF front)
{
    const int32_t w = rc.right - rc.left;
    const int32_t h = rc.bottom - rc.top;
    {
        gdi::ScopedSelection brush(dc, gdi::GetStockObject(gdi::WHITE_BRUSH), false);
        gdi::ScopedSelection pen(dc, gdi::GetStockObject(gdi::BLACK_PEN), false);
        dc.Rectangle(rc.left, rc.top, rc.right, rc.bottom);
    }
    gdi::ScopedClip clip(dc, rc);
    {
        gdi::ScopedSelection grid(dc, gdi::CreatePen(gdi::PS_DOT, 1, gdi::RGB(192, 192, 192)), true);
        for (int i = 1; i < 4; ++i) {
            const int32_t x = rc.left + Round(w * i / 4.0);
            dc.MoveTo(x, rc.top);
            dc.LineTo(x, rc.bottom);
        }
        for (int i = 1; i < 5; ++i) {
            const int32_t y = rc.top + Round(h * i / 5.0);
            dc.MoveTo(rc.left, y);
            dc.LineTo(rc.right, y);
        }
    }
    // The floor keeps the division for a finite when no wheelbase is set.
    const double wheelbase = g.wheelbase[0] > 0.01 ? g.wheelbase[0] : 0.01;
    const double a = g.cogDistance / wheelbase;
    const double l = VehicleSheetData::EffectiveWheelbase(g);
    if (std::isfinite(l) && std::fabs(l) >= 0.001) {
        gdi::ScopedSelection pen(dc, gdi::GetStockObject(gdi::BLACK_PEN), false);
        POINT pts[51];
        pts[0] = At(rc, 0.0, 0.0);
        for (int k = 0; k < 50; ++k) {
            const double z = k / 50.0;
            // The rear share falls as braking shifts load forward: a = 0.5, l = 2.5, height 0.5
            // and z = 0.5 give (1.25 - 0.25) * 0.5 / 2.5 = 0.2.
            pts[k + 1] = At(rc, z, (a * l - z * g.cogHeight) * z / l);
        }
        dc.Polyline(pts, 51);
    }
    gdi::ScopedSelection pen(dc, gdi::CreatePen(gdi::PS_SOLID, 1, front), true);
    POINT line[3];
    LinePoints(r, rc, line);
    dc.Polyline(line, 3);
}

void DrawRubberBand(gdi::Device& dc, const RECT& rc, const BrakeDistRecord& r)
{
    gdi::ScopedClip clip(dc, rc);
    // Erasing needs the same record and rectangle as the drawing, so erase before ApplyPoint
    // changes the record.
    const int32_t old = dc.SetROP2(gdi::R2_NOTXORPEN);
    {
        gdi::ScopedSelection pen(dc, gdi::CreatePen(gdi::PS_DOT, 1, gdi::RGB(0, 0, 0)), true);
        POINT line[3];
        LinePoints(r, rc, line);
        dc.Polyline(line, 3);
    }
    dc.SetROP2(old);
}

} // namespace BrakeDiagram
