/*
 * Computes the marks a rolling wheel scratches along a passing vehicle and paints them in a side
 * view with the ground at y = 0. DrawContactView sets the mapping and paints from back to front;
 * CalcTraces asks TracePoints for the samples of one trace at a time and joins them into
 * polylines. WheelsOf supplies centre heights and rolling speeds to the timing, the samples and
 * the wheel drawing, so these agree on the geometry. The functions keep no state between calls and
 * read everything from the passed parameters.
 */
#include "program/model/vehicledata/TireContactTraces.h"

#include "platform/gdi/Gdi.h"
#include "platform/tensa/Units.h"
#include "zeichna/entities/DxfArrow.h"
#include "zeichna/render/DrawContext.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace TireContact {

namespace {

// Floor for the divisor in WheelsOf, so that a zero or negative loaded radius still gives a finite
// angular speed.
constexpr double kMinRollRadius = 0.01;
constexpr double kSlowSpeed = 0.1 / Tensa::kMsToKmh; // below this the grazing wheel hardly turns
constexpr double kMaxDuration = 10.0;
constexpr int kSteps = 500;
constexpr float kArrowHead = 0.07f;
constexpr double kArrowY = -0.2;

bool Shown(const TireContactParams& t, int option)
{
    return t.toolOptions[option] != 0;
}
// The order must match the entries of toolOptions, because Shown uses the enumerator as the index.
enum Option { kPhoto, kDrawing, kWheel1, kWheel2, kGrid, kRim1, kRim2 };

// With y up, a positive angle turns counterclockwise; callers negate it for a clockwise turn.
Tensa::Vector2d Turned(const Tensa::Vector2d& p, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return {c * p.x - s * p.y, s * p.x + c * p.y};
}

Zeichna::PenStyle Pen(uint32_t style, int32_t width, uint32_t color)
{
    Zeichna::PenStyle pen;
    pen.style = style;
    pen.width = width;
    pen.color = color;
    return pen;
}

void Line(Zeichna::DrawContext& dc, const Tensa::Vector2d& a, const Tensa::Vector2d& b)
{
    dc.DrawLine(a, b, 0.0);
}

} // namespace

int TraceCount(const TireContactParams& t)
{
    return std::clamp<int>(t.traceCount, 1, kMaxTraces);
}

float GridWidth(const TireContactParams& t)
{
    // Infinity would pass the comparison alone, hence the separate test. The result is at least
    // 0.01 m, so the loops in DrawGrid advance.
    return std::isfinite(t.gridWidth) && t.gridWidth >= kMinGridWidth ? t.gridWidth : kMinGridWidth;
}

Wheels WheelsOf(const TireContactParams& t)
{
    Wheels w;
    // Half the diameter less the tyre deflection: 0.596 m without deflection puts the centre 0.298
    // m above the ground.
    w.h1 = t.wheelDiameter1 / 2 - t.further[0];
    w.h2 = t.wheelDiameter2 / 2 - t.further[1];
    // Rolling without slip: 30 km/h is 8.33 m/s, which over 0.298 m gives about 28 rad/s.
    w.w1 = t.speed1 / std::max(w.h1, kMinRollRadius);
    w.w2 = t.speed2 / std::max(w.h2, kMinRollRadius);
    return w;
}

double TraceDuration(const TireContactParams& t)
{
    const Wheels w = WheelsOf(t);
    // The angle range is run through by the grazing wheel; when that hardly turns, the grazed
    // wheel's speed sets the time instead.
    const double speed = std::abs(t.speed1) > kSlowSpeed ? w.w1 : w.w2;
    // One turn at 28 rad/s takes about 0.22 s. With both wheels at rest the floor of 0.001 gives
    // 6283 s, which the cap below cuts to 10 s.
    const double T = std::abs(t.phiEnd - t.phiStart) / std::max(std::abs(speed), 0.001);
    // NaN from a damaged file draws nothing rather than looping forever.
    return std::isfinite(T) ? std::min(T, kMaxDuration) : 0.0;
}

std::vector<TracePoint> TracePoints(const TireContactParams& t, int trace)
{
    std::vector<TracePoint> points;
    const Wheels w = WheelsOf(t);
    const double T = TraceDuration(t);
    // An empty angle range or an unusable duration ends here with no points.
    if (!(T > 0)) return points;
    const double dt = T / kSteps;

    double dx = 0, dphi = 0, rho = t.wheelDiameter1 / 2 - t.radialOffset;
    // The trace number shifts one start quantity: the place along x, the angle, or the radius. For
    // trace 1 with 0.02 m spacing and a 0.596 m wheel, case 2 turns the marking point by 0.067
    // rad. Values other than 0 and 2 count as radial.
    switch (t.traceDirection) {
    case 0: dx = trace * t.traceSpacing; break;
    case 2: dphi = 2 * trace * t.traceSpacing / t.wheelDiameter1; break;
    default: rho -= trace * t.traceSpacing; break;
    }
    // Converts an angle measured clockwise from the top into one counterclockwise from the x axis:
    // phiStart 0 becomes 90 degrees, the point straight above the centre.
    const double alpha = std::numbers::pi / 2 - t.phiStart - dphi;
    const Tensa::Vector2d start(rho * std::cos(alpha), rho * std::sin(alpha));
    const double radius2 = t.wheelDiameter2 / 2;
    const double relative = t.speed1 - t.speed2;

    points.reserve(kSteps + 1);
    // Counted in steps so that rounding never adds or drops a point.
    for (int k = 0; k < kSteps; ++k) {
        const double time = k * dt;
        // The minus sign makes a wheel with positive speed roll clockwise, as it must when it
        // moves to the right.
        const Tensa::Vector2d q = Turned(start, -w.w1 * time);
        // p is measured from the grazed wheel's centre and moves with the difference of the
        // speeds; h1 - h2 allows for the different centre heights.
        const Tensa::Vector2d p(q.x + t.initialDistance + dx + relative * time, q.y + w.h1 - w.h2);
        TracePoint point;
        point.onWheel = !t.bodyTracesOnly && std::hypot(p.x, p.y) <= radius2;
        if (point.onWheel) {
            // The mark sticks to a wheel that has itself turned clockwise by w2 * time. Turning
            // back by that angle puts it where it lies on the wheel in its starting position.
            const Tensa::Vector2d pw = Turned(p, w.w2 * time);
            point.pos = {pw.x, pw.y + w.h2};
        } else {
            // Adding h2 returns to heights above the ground, and a mark that would fall below it
            // is held at 0.
            point.pos = {p.x, std::max(p.y + w.h2, 0.0)};
        }
        points.push_back(point);
    }
    return points;
}

void CalcTraces(Zeichna::DrawContext& dc, const TireContactParams& t)
{
    const Wheels w = WheelsOf(t);
    if (Shown(t, kWheel1))
        DrawWheel(dc, t.wheelDiameter1, t.rimDiameter1, t.colors[1], Shown(t, kRim1), {t.initialDistance, w.h1});
    const int count = TraceCount(t);
    // Starts at neither kind, so the first run sets its pen; later runs change it when the kind
    // differs, also across traces.
    int pen = -1; // 0 body, 1 wheel
    std::vector<Tensa::Vector2d> run;
    // A run of marks of one kind is one polyline; a change of kind breaks it.
    const auto drawRun = [&](bool onWheel) {
        // A run of one point has no line to draw and is dropped.
        if (run.size() >= 2) {
            const int kind = onWheel ? 1 : 0;
            if (kind != pen) {
                dc.SetPen(Pen(gdi::PS_SOLID, 0, kind ? t.secondColor : t.traceColor));
                pen = kind;
            }
            dc.DrawPolyline(run.size(), run.data(), 0.0, false);
        }
        run.clear();
    };
    for (int i = 0; i < count; ++i) {
        const std::vector<TracePoint> points = TracePoints(t, i);
        for (size_t k = 0; k < points.size(); ++k) {
            // The run holds points up to k - 1, so it is drawn with that point's kind before point
            // k opens the next run.
            if (k > 0 && points[k].onWheel != points[k - 1].onWheel) drawRun(points[k - 1].onWheel);
            run.push_back(points[k].pos);
        }
        // Closes the last run, which would otherwise be joined to the start of the next trace.
        if (!points.empty()) drawRun(points.back().onWheel);
    }
    dc.Flush();
}

void DrawWheel(Zeichna::DrawContext& dc, double diameter, double rimDiameter, uint32_t color, bool rim,
               const Tensa::Vector2d& centre)
{
    const Tensa::Vector3f c(static_cast<float>(centre.x), static_cast<float>(centre.y), 0.0f);
    dc.SetNullBrush();
    dc.SetPen(Pen(gdi::PS_SOLID, 2, color));
    Zeichna::DrawLogicCircle(dc, c, static_cast<float>(diameter / 2), false);
    dc.SetPen(Pen(gdi::PS_SOLID, 1, color));
    if (rim) Zeichna::DrawLogicCircle(dc, c, static_cast<float>(rimDiameter / 2), false);
    // The centre cross reaches 5 % of the radius to each side, about 0.015 m for a 0.596 m wheel.
    const double arm = 0.05 * diameter / 2;
    Line(dc, {centre.x - arm, centre.y}, {centre.x + arm, centre.y});
    Line(dc, {centre.x, centre.y - arm}, {centre.x, centre.y + arm});
    dc.Flush();
}

void DrawGrid(Zeichna::DrawContext& dc, const TireContactParams& t)
{
    const double step = GridWidth(t);
    const double left = t.values[0], top = t.values[1], right = t.values[2], bottom = t.values[3];
    dc.SetPen(Pen(gdi::PS_DOT, 0, t.colors[0]));
    // Counted from the origin outwards, so lines keep their places while the view moves.
    for (int k = 0; k * step < right; ++k) Line(dc, {k * step, top}, {k * step, bottom});
    // Starts at 1 because the line through the origin belongs to the loop above.
    for (int k = 1; - k * step > left; ++k) Line(dc, {-k * step, top}, {-k * step, bottom});
    for (int k = 0; k * step < top; ++k) Line(dc, {left, k * step}, {right, k * step});
    for (int k = 1; - k * step > bottom; ++k) Line(dc, {left, -k * step}, {right, -k * step});
    dc.Flush();
}

std::vector<Arrow> DirectionArrows(const TireContactParams& t)
{
    std::vector<Arrow> arrows;
    const double side1 = t.speed1 > 0 ? 0.5 : -0.5;
    arrows.push_back({{0, kArrowY}, {side1, kArrowY}, t.colors[1]});
    if (std::abs(t.speed2) > 0.001) {
        // The length follows the speed ratio but is at least 0.5, and half of it is drawn: 10 m/s
        // against 5 m/s gives 2, an arrow of 1 m.
        const double length = std::max(std::abs(t.speed2) / std::max(std::abs(t.speed1), 0.1), 0.5);
        const double side2 = t.speed2 > 0 ? length / 2 : -length / 2;
        arrows.push_back({{1.5, kArrowY}, {1.5 + side2, kArrowY}, 0xFF0000});
    }
    return arrows;
}

Zeichna::fRect FitView(const TireContactParams& t, int clientWidth, int clientHeight)
{
    const float left = t.values[0], right = t.values[2];
    const float centre = (t.values[1] + t.values[3]) / 2;
    const float width = right - left;
    // A drawing area less than two pixels high counts as one.
    const float height =
        width * static_cast<float>(clientHeight < 2 ? 1 : clientHeight) / static_cast<float>(std::max(clientWidth, 1));
    // The default view is 6 m wide with its centre at 0.75 m; an area of 600 by 300 pixels gives 3
    // m of height, from -0.75 to 2.25.
    return {left, centre + height / 2, right, centre - height / 2};
}

void DrawContactView(CDC* device, Zeichna::DrawContext& dc, CTireContactImage& t, const RECT& client)
{
    const Zeichna::fRect view = FitView(t, client.right - client.left, client.bottom - client.top);
    dc.SetMapping(view, client, 0);
    Zeichna::BrushStyle white;
    white.color = 0xFFFFFF;
    dc.SetBrush(white);
    dc.SetPen(Pen(gdi::PS_SOLID, 1, 0));
    dc.DrawRectT(client);
    dc.Flush();

    if (Shown(t, kPhoto) && t.photo.HasTexture()) t.photo.Draw(device, dc, false);
    if (Shown(t, kDrawing)) {
        t.drawing.Draw2D(dc, 0);
        dc.Flush();
    }
    if (Shown(t, kGrid)) DrawGrid(dc, t);
    dc.SetPen(Pen(gdi::PS_SOLID, 0, 0));
    Line(dc, {view.left, 0}, {view.right, 0});
    // Follows the same flag as TracePoints, which puts marks on this wheel only while
    // bodyTracesOnly is 0.
    if (!t.bodyTracesOnly && Shown(t, kWheel2))
        DrawWheel(dc, t.wheelDiameter2, t.rimDiameter2, t.colors[2], Shown(t, kRim2), {0, WheelsOf(t).h2});
    CalcTraces(dc, t);
    for (const Arrow& a : DirectionArrows(t)) {
        Zeichna::CDxfArrow arrow;
        arrow.m_tail = {static_cast<float>(a.tail.x), static_cast<float>(a.tail.y), 0.0f};
        arrow.m_tip = {static_cast<float>(a.tip.x), static_cast<float>(a.tip.y), 0.0f};
        arrow.m_side = {0.0f, 1.0f, 0.0f};
        arrow.m_crColor = a.color;
        arrow.m_fWidth = kArrowHead / 2;
        arrow.m_fHeadFactor = 2.0f;
        arrow.Draw2D(device, dc);
    }
    dc.Flush();
}

} // namespace TireContact
