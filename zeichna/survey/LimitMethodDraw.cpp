/*
 * Paints the limit-method diagram straight from the stored values, keeping no geometry between
 * calls. Draw2D builds the frame-to-drawing transformation once and hands it to the grid, curve
 * and region painters, which work in distance and speed and negate both on output. Painting order
 * decides what covers what: grids, frame, limit bands, regions, then curves. The regions take
 * their edges from UpperSpeed and LowerSpeed, while the curves sample one model each. Pens,
 * brushes and fonts stay set on the DrawContext, but text alignment is put back after each
 * labelled pass.
 */
#include "zeichna/survey/LimitMethodObject.h"

#include "zeichna/document/LibSettings.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/render/DrawStyles.h"
#include "platform/tensa/Units.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <numbers>

namespace Zeichna {

namespace {

using V2d = Tensa::Vector2d;
using V2f = Tensa::Vector2f;
using V3f = Tensa::Vector3f;
using Transform = Tensa::AffineTransformation2d;

constexpr uint32_t kRed = 0xFF0000; // as the diagram names it: the band outline
constexpr uint32_t kLightGrey = 0xC0C0C0;
constexpr uint32_t kGrey = 0x808080;
constexpr int kAlignBottomCentre = 14, kAlignBottomLeft = 8, kAlignBottomRight = 10;
constexpr double kSampleStep = 0.1;
// Curves over the sheet's largest s-max at 0.1 m: no stored value makes more.
constexpr int kMostSamples = 10001;

// Computes in double and narrows only the result, so a point is rounded to float once, after
// rotation and offset.
V2f At(const Transform& t, double x, double y)
{
    const V2d p = t.Transform(V2d(x, y));
    return V2f(float(p.x), float(p.y));
}

// A polyline that starts anew at its first vertex.
class Curve {
public:
    Curve(DrawContext& dc, const Transform& t) : m_dc(dc), m_t(t) {}
    void Add(double x, double y)
    {
        const V2f p = At(m_t, x, y);
        // Callers may skip points: the line begins at the first point added, wherever that is, and
        // a point skipped later leaves no gap because the next one joins straight on.
        if (m_bStarted)
            m_dc.LineTo2f(p.x, p.y);
        else
            m_dc.MoveTo2f(p.x, p.y);
        m_bStarted = true;
    }

private:
    // Both are held by reference, so the context and the transformation must outlive the curve.
    DrawContext& m_dc;
    const Transform& m_t;
    bool m_bStarted = false;
};

std::wstring Label(double value, double factor, const wchar_t* unit)
{
    // Room for the longest fixed-point double a damaged file could give.
    wchar_t text[400];
    // A negative result means the text did not fit or could not be converted, and the label is
    // then empty. The largest double has 309 digits before the point; with sign, point and one
    // decimal that is 312 characters, which leaves 87 for the blank and the unit.
    if (std::swprintf(text, 400, L"%.1f %ls", value * factor, unit) < 0) return {};
    return text;
}

void DrawLabel(DrawContext& dc, const V2f& at, const std::wstring& text)
{
    dc.DrawTextW(V3f(at.x, at.y, 0.0f), text.c_str(), int(text.size()));
}

} // namespace

// Each labelled pass sets its own font, because DrawIntersectionVel turns its labels by a quarter
// circle against those of the other passes.
void CLimitMethodObject::SetLabelFont(DrawContext& dc, double angle) const
{
    FontStyle font;
    font.Height(dc, m_v.m_fTextHeight, V3f(0.0f, 1.0f, 0.0f));
    font.Angle(dc, float(angle), V3f(1.0f, 0.0f, 0.0f));
    dc.SetFont(font);
    dc.SetTextColor(0);
}

void CLimitMethodObject::DrawHorGrid(DrawContext& dc, bool texts, const Transform& t) const
{
    const double sMax = m_v.m_dSMax, vMax = m_v.m_dVMax, h = m_v.m_fTextHeight;
    // The check must precede the loop: a spacing of zero or NaN would never bring d to its end,
    // and a tiny one would draw a flood of lines.
    if (IsDrawableSpacing(m_v.m_fDistGridMinor, sMax + 0.1)) {
        dc.SetPen(PenStyle{2, 0, kLightGrey});
        // The extra 0.1 keeps the last line when the summed float spacing ends slightly above
        // s-max, as 15 steps of 3.048f towards 45.72 may.
        for (double d = 0.0; d <= sMax + 0.1; d += m_v.m_fDistGridMinor)
            dc.DrawLine(At(t, -d, 0.0), At(t, -d, -vMax), 0.0f);
    }
    // Leaves before the text alignment is touched, so nothing has to be restored on this path.
    if (!IsDrawableSpacing(m_v.m_fDistGridMajor, sMax + 0.1)) return;
    dc.SetPen(PenStyle{0, 0, kGrey});
    int oldAlign = 0;
    if (texts) {
        oldAlign = dc.SetTextAlign(kAlignBottomCentre);
        SetLabelFont(dc, m_v.m_dRotation);
    }
    // Labels sit outside the frame, anchored at their bottom edge. Half a text height clears the
    // axis when they stand above it; with y mirrored they hang below it, where the text's own
    // height has to be cleared too, hence 1.8.
    const double k = m_v.m_bMirrorY ? 1.8 : 0.5;
    for (double d = 0.0; d <= sMax + 0.1; d += m_v.m_fDistGridMajor) {
        dc.DrawLine(At(t, -d, 0.0), At(t, -d, -vMax), 0.0f);
        // The transformation multiplies y by v-scaling and the km/h factor, so the offset is
        // divided by both to come out in metres of drawing. With height 0.4 and scaling 0.2 it is
        // 0.2 / 0.72 = 0.278 in frame units, which lands 0.2 m off the axis.
        if (texts)
            DrawLabel(dc, At(t, -d, h * k / (m_v.m_dVScaling * Tensa::kMsToKmh)),
                      Label(d, g_LibSettings.GetLengthFactor(), g_LibSettings.GetLengthUnitName()));
    }
    if (texts) dc.SetTextAlign(oldAlign);
}

void CLimitMethodObject::DrawVertGrid(DrawContext& dc, bool texts, const Transform& t) const
{
    const double sMax = m_v.m_dSMax, vMax = m_v.m_dVMax, h = m_v.m_fTextHeight;
    if (IsDrawableSpacing(m_v.m_fVelGridMinor, vMax + 0.1)) {
        dc.SetPen(PenStyle{2, 0, kLightGrey});
        for (double v = 0.0; v <= vMax + 0.1; v += m_v.m_fVelGridMinor)
            dc.DrawLine(At(t, 0.0, -v), At(t, -sMax, -v), 0.0f);
    }
    if (!IsDrawableSpacing(m_v.m_fVelGridMajor, vMax + 0.1)) return;
    dc.SetPen(PenStyle{0, 0, kGrey});
    int oldAlign = 0;
    if (texts) {
        // The labels stand at positive x. Mirroring x puts that side on the left, so the text must
        // then end at its anchor to keep growing away from the frame.
        oldAlign = dc.SetTextAlign(m_v.m_bMirrorX ? kAlignBottomRight : kAlignBottomLeft);
        SetLabelFont(dc, m_v.m_dRotation);
    }
    // Moves the bottom-anchored text down by half its height so that its middle meets the grid
    // line. The sign flips with the y mirror because the transformation flips it once more.
    const double lift = 0.5 * h / (m_v.m_dVScaling * Tensa::kMsToKmh) * (m_v.m_bMirrorY ? 1.0 : -1.0);
    for (double v = 0.0; v <= vMax + 0.1; v += m_v.m_fVelGridMajor) {
        dc.DrawLine(At(t, 0.0, -v), At(t, -sMax, -v), 0.0f);
        if (texts)
            DrawLabel(dc, At(t, 0.7 * h, -v + lift),
                      Label(v, g_LibSettings.GetVelocityFactor(), g_LibSettings.GetVelocityUnitName()));
    }
    if (texts) dc.SetTextAlign(oldAlign);
}

void CLimitMethodObject::DrawVehicleDiag(DrawContext& dc, const Transform& t, double a) const
{
    Curve curve(dc, t);
    int n = 0;
    // The sample count ends the loop even for a huge s-max, where adding 0.1 to d would at last
    // change nothing.
    for (double d = 0.0; d < m_v.m_dSMax && n < kMostSamples; d += kSampleStep, ++n) {
        const double v = std::sqrt(2.0 * std::fabs(a) * d);
        // Speed only rises with d, so the curve can stop at the frame's top. With a = 5 and v-max
        // 19.44 that happens near 378 / 10 = 37.8 m, well before an s-max of 50 m.
        if (v >= m_v.m_dVMax) break;
        curve.Add(-d, -v);
    }
}

void CLimitMethodObject::DrawPedDiag(DrawContext& dc, const Transform& t, float tolerance, int model) const
{
    Curve curve(dc, t);
    int n = 0;
    // Starts at the frame's s-min side, which is a negative d. The pedestrian rests at positive x
    // and the collision lies at -d, so the throw distance is d plus the rest position: 20 m
    // becomes 22 m with the default 2 m.
    for (double d = -m_v.m_dSMin; d < m_v.m_dSMax && n < kMostSamples; d += kSampleStep, ++n) {
        const float v = GetPedDiagVal(float(d + m_v.m_dPedRestX), tolerance, model);
        if (v >= m_v.m_dVMax) break;
        // Skips instead of stopping: short throws may have no solution (-1), or a negative
        // tolerance may push the speed below zero, while larger distances still give points.
        if (v < 0.0f) continue;
        curve.Add(-d, -v);
    }
}

void CLimitMethodObject::DrawGlasDiag(DrawContext& dc, const Transform& t, double x, int model) const
{
    Curve curve(dc, t);
    int n = 0;
    for (double d = 0.0; d < m_v.m_dSMax && n < kMostSamples; d += kSampleStep, ++n) {
        // x is the splinter position in the frame, so x + d is their throw from the collision
        // point. With x = -10 it stays negative up to d = 10, and those samples are skipped.
        const float v = GetGlasDiagVal(float(x + d), model);
        if (v >= m_v.m_dVMax) break;
        if (v < 0.0f) continue;
        curve.Add(-d, -v);
    }
}

// Marks the speeds that remain possible between two collision positions and projects the four
// corners onto the speed axis.
void CLimitMethodObject::DrawIntersection(DrawContext& dc, bool texts, const Transform& t, double x1, double x2) const
{
    float d[20], v[20];
    for (int i = 0; i < 10; ++i) {
        d[i] = float(x1 + i * (x2 - x1) / 9.0);
        v[i] = UpperSpeed(d[i]);
    }
    // The lower edge runs backwards from x2 to x1, so the 20 points go once round the outline, and
    // points i and 19 - i share the same distance.
    for (int i = 0; i < 10; ++i) {
        d[10 + i] = d[9 - i];
        v[10 + i] = LowerSpeed(d[10 + i]);
    }
    // Where the upper limit falls below the lower one nothing is possible; raising it to the lower
    // one gives the region zero height there instead of crossed edges.
    for (int i = 0; i < 10; ++i) v[i] = std::max(v[i], v[19 - i]);
    V2f polygon[20];
    for (int i = 0; i < 20; ++i) polygon[i] = At(t, -d[i], -v[i]);
    dc.SetPen(PenStyle{0, 0, kRed});
    dc.SetBrush(BrushStyle{2, 2, kRed});
    dc.DrawPolygon(20, polygon, 0.0f);
    // Both ends of the upper edge (0 and 9) and of the lower edge (10 and 19).
    const int corners[4] = {0, 9, 10, 19};
    dc.SetPen(PenStyle{2, 0, kRed});
    for (int c : corners) dc.DrawLine(polygon[c], At(t, 0.0, -v[c]), 0.0f);
    if (!texts) return;
    const int oldAlign = dc.SetTextAlign(kAlignBottomRight);
    SetLabelFont(dc, m_v.m_dRotation);
    for (int c : corners)
        DrawLabel(dc, At(t, -m_v.m_fTextHeight, -v[c]),
                  Label(v[c], g_LibSettings.GetVelocityFactor(), g_LibSettings.GetVelocityUnitName()));
    dc.SetTextAlign(oldAlign);
}

// The counterpart of DrawIntersection for a speed limit: finds which collision positions fit
// speeds from v1 to v2. The edges give speed as a function of distance, so the distances are found
// by sampling, collapsing the samples outside the band and sampling the remaining range again.
void CLimitMethodObject::DrawIntersectionVel(DrawContext& dc, bool texts, const Transform& t, double v1,
                                             double v2) const
{
    float d[100], v[100];
    double from = 0.0, to = m_v.m_dSMax;
    auto copy = [&](int target, int source) {
        d[target] = d[source];
        v[target] = v[source];
    };
    // Each pass spreads 50 samples per edge over the range the previous one left. With default
    // values and limit 12.5 to 15.28 m/s, the first pass steps by 1.02 m and cuts 0..50 m to about
    // 10.2..19.4 m, so the second steps by about 0.19 m.
    for (int pass = 0; pass < 5; ++pass) {
        for (int i = 0; i < 50; ++i) {
            d[i] = float(from + i * (to - from) / 49.0);
            v[i] = UpperSpeed(d[i]);
        }
        for (int i = 0; i < 50; ++i) {
            d[50 + i] = d[49 - i];
            v[50 + i] = LowerSpeed(d[50 + i]);
        }
        for (int i = 0; i < 50; ++i) v[i] = std::max(v[i], v[99 - i]);

        // Upper edge, start: samples before the first one above v1 collapse onto its predecessor.
        // That one sample outside the band stays, so the next pass still encloses the crossing. If
        // none exceeds v1, k stays 50 and the whole edge shrinks to its last point.
        int k = 50;
        for (int i = 0; i < 50; ++i)
            if (v[i] > v1) {
                k = i;
                break;
            }
        if (k >= 2)
            for (int j = 0; j <= k - 2; ++j) copy(j, k - 1);
        // Upper edge, end: searched from the far side for the last sample below v2; what lies
        // beyond its successor collapses onto that successor.
        k = -1;
        for (int i = 49; i >= 0; --i)
            if (v[i] < v2) {
                k = i;
                break;
            }
        if (k + 2 < 49)
            for (int j = k + 2; j <= 49; ++j) copy(j, k + 1);
        // The lower edge is stored with falling distance, so its start is at index 99 and the same
        // search for v1 runs downwards.
        k = 49;
        for (int i = 99; i >= 50; --i)
            if (v[i] > v1) {
                k = i;
                break;
            }
        if (k + 2 < 100)
            for (int j = k + 2; j <= 99; ++j) copy(j, k + 1);
        // The far end of the lower edge is at index 50; here the samples at or above v2 collapse,
        // again except for the nearest one.
        k = 100;
        for (int i = 50; i <= 99; ++i)
            if (v[i] < v2) {
                k = i;
                break;
            }
        if (k - 2 >= 50)
            for (int j = 50; j <= k - 2; ++j) copy(j, k - 1);

        // Taken over both edges, because the upper edge enters the band at a smaller distance than
        // the lower edge leaves it.
        from = *std::min_element(d, d + 100);
        to = *std::max_element(d, d + 100);
    }
    V2f polygon[100];
    for (int i = 0; i < 100; ++i) polygon[i] = At(t, -d[i], -v[i]);
    dc.SetPen(PenStyle{0, 0, kRed});
    dc.SetBrush(BrushStyle{2, 3, kRed});
    dc.DrawPolygon(100, polygon, 0.0f);
    const int corners[4] = {0, 49, 50, 99};
    dc.SetPen(PenStyle{2, 0, kRed});
    for (int c : corners) dc.DrawLine(polygon[c], At(t, -d[c], 0.0), 0.0f);
    if (!texts) return;
    const int oldAlign = dc.SetTextAlign(kAlignBottomRight);
    // A quarter turn sets the distance labels across the distance axis.
    SetLabelFont(dc, m_v.m_dRotation + std::numbers::pi / 2);
    for (int c : corners)
        DrawLabel(dc, At(t, -d[c], 0.0),
                  Label(d[c], g_LibSettings.GetLengthFactor(), g_LibSettings.GetLengthUnitName()));
    dc.SetTextAlign(oldAlign);
}

void CLimitMethodObject::Draw2D(DrawContext& dc, const TravContext&, const TravState&)
{
    // With any other raster operation the geometry is drawn without labels, and the painters then
    // leave font and alignment alone.
    const bool texts = GetRasterOp(dc) == kRopCopyPen;
    Transform t;
    GetTransformation(t, true);
    // Values the sheet would refuse (from a damaged file) draw only the rest marker.
    const bool diagram =
        IsDrawableScaling() && std::isfinite(m_v.m_dSMax) && std::isfinite(m_v.m_dSMin) && std::isfinite(m_v.m_dVMax);
    if (diagram) {
        DrawHorGrid(dc, texts, t);
        DrawVertGrid(dc, texts, t);

        const double sMin = m_v.m_dSMin, sMax = m_v.m_dSMax, vMax = m_v.m_dVMax;
        // s-min goes in unnegated, since it already is an x of the frame, whereas s-max and v-max
        // are a distance and a speed.
        const V2f frame[4] = {At(t, sMin, 0.0), At(t, -sMax, 0.0), At(t, -sMax, -vMax), At(t, sMin, -vMax)};
        dc.SetPen(PenStyle{0, 0, 0});
        dc.DrawPolyline(4, frame, 0.0f, true);

        const uint32_t f = m_v.m_nFlags;
        auto band = [&](const V2f(&pts)[4]) {
            dc.SetPen(PenStyle{0, 0, kRed});
            dc.SetBrush(BrushStyle{2, 3, kLightGrey});
            dc.DrawPolygon(4, pts, 0.0f);
        };
        auto distanceBand = [&](double x1, double x2) {
            const V2f pts[4] = {At(t, -x1, 0.0), At(t, -x1, -vMax), At(t, -x2, -vMax), At(t, -x2, 0.0)};
            band(pts);
        };
        auto speedBand = [&](double v1, double v2) {
            const V2f pts[4] = {At(t, sMin, -v1), At(t, sMin, -v2), At(t, -sMax, -v2), At(t, -sMax, -v1)};
            band(pts);
        };
        if (f & DistanceLimit1) distanceBand(m_v.m_dDist1X1, m_v.m_dDist1X2);
        if (f & DistanceLimit2) distanceBand(m_v.m_dDist2X1, m_v.m_dDist2X2);
        if (f & SpeedLimit1) speedBand(m_v.m_dVel1V1, m_v.m_dVel1V2);
        if (f & SpeedLimit2) speedBand(m_v.m_dVel2V1, m_v.m_dVel2V2);

        // Regions follow after all the bands, so that no band's fill covers a region already
        // drawn.
        if (f & DistanceLimit1) DrawIntersection(dc, texts, t, m_v.m_dDist1X1, m_v.m_dDist1X2);
        if (f & DistanceLimit2) DrawIntersection(dc, texts, t, m_v.m_dDist2X1, m_v.m_dDist2X2);
        if (f & SpeedLimit1) DrawIntersectionVel(dc, texts, t, m_v.m_dVel1V1, m_v.m_dVel1V2);
        if (f & SpeedLimit2) DrawIntersectionVel(dc, texts, t, m_v.m_dVel2V1, m_v.m_dVel2V2);

        dc.SetPen(PenStyle{0, 2, m_v.m_crCurve});
        DrawVehicleDiag(dc, t, m_v.m_dAMin);
        DrawVehicleDiag(dc, t, m_v.m_dAMax);
        if (f & ThrowBrakedBefore) {
            dc.SetPen(PenStyle{0, 2, 0x00FF00});
            DrawPedDiag(dc, t, 0.0f, 0);
            dc.SetPen(PenStyle{0, 2, 0x00C000});
            DrawPedDiag(dc, t, m_v.m_fTolBeforeLower, 0);
            DrawPedDiag(dc, t, m_v.m_fTolBeforeUpper, 0);
        }
        if (f & ThrowBrakedAfter) {
            dc.SetPen(PenStyle{0, 2, 0xFF0000});
            DrawPedDiag(dc, t, 0.0f, 1);
            dc.SetPen(PenStyle{0, 2, 0xC00000});
            DrawPedDiag(dc, t, m_v.m_fTolAfterLower, 1);
            DrawPedDiag(dc, t, m_v.m_fTolAfterUpper, 1);
        }
        if (f & SplinterField) {
            dc.SetPen(PenStyle{0, 0, 0x000080});
            DrawGlasDiag(dc, t, m_v.m_dFirstSplinters, 0);
            DrawGlasDiag(dc, t, m_v.m_dLastSplinters, 1);
            // The splinter field is a bar at its real frame position, on the side of the axis away
            // from the curves. With a minor grid of 0.2777778 m/s, or 1 km/h, and scaling 0.2 it
            // reaches from 0.4 to 1.0 m off the axis.
            const double q = m_v.m_fVelGridMinor, first = m_v.m_dFirstSplinters, last = m_v.m_dLastSplinters;
            const V2f bar[4] = {At(t, first, 5 * q), At(t, first, 2 * q), At(t, last, 2 * q), At(t, last, 5 * q)};
            band(bar);
        }
    }
    // The rest position is in metres on both axes, so it needs the transformation without speed
    // scaling; with it, y = 0.5 would land at 0.36.
    Transform plain;
    GetTransformation(plain, false);
    const V2f rest = At(plain, m_v.m_dPedRestX, m_v.m_dPedRestY);
    dc.SetPen(PenStyle{0, 0, 0});
    dc.SetBrush(BrushStyle{1, 0, 0});
    DrawLogicCircle(dc, V3f(rest.x, rest.y, 0.0f), 0.25f, false);
}

} // namespace Zeichna
