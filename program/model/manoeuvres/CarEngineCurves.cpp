/*
 * Draws the torque and power curves of a drive train and lets the mouse drag single torque points.
 * Both curves run through DrawCurve, which differs only in the value function passed to it, and
 * all drawing places its points with CurvePoint. Dragging inverts that mapping, so the two must
 * stay in step.
 */
#include "program/model/manoeuvres/CarEngineData.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kDrawnPoints = 40;
constexpr double kRpmStep = 500.0; // 1/min between two curve points

double TorqueValue(const CarEngineData& data, int i)
{
    return data.curve[i];
}

// Power [kW] from the torque at point i.
double PowerValue(const CarEngineData& data, int i)
{
    // Torque times angular speed: 100 N·m at point 10, 5000 1/min, is 52.36 kW.
    return data.curve[i] * 2.0 * M_PI * kRpmStep * i / 60.0 / 1000.0;
}

// yScale has to be negative for larger values to appear higher up, since y grows downwards from
// rect.bottom.
POINT CurvePoint(const RECT& rect, double value, int i, double xScale, double yScale)
{
    return POINT{static_cast<int32_t>(kRpmStep * i * xScale), static_cast<int32_t>(value * yScale + rect.bottom)};
}

template <typename Value>
void DrawCurve(CDC* dc, const RECT& rect, const CarEngineData& data, double xScale, double yScale, Value value)
{
    if (!dc) return;
    dc->IntersectClipRect(RECT{rect.left, rect.top, rect.right - 1, rect.bottom - 1});
    dc->MoveTo(0, rect.bottom);
    for (int i = 0; i < kDrawnPoints; ++i) {
        const double v = value(data, i);
        const POINT p = CurvePoint(rect, v, i, xScale, yScale);
        // Points at or below 1 lie outside the engine's range: no line to them.
        if (i == 0 || v <= 1.0)
            dc->MoveTo(p.x, p.y);
        else
            dc->LineTo(p.x, p.y);
    }
}

// The torque segments that meet at point i, each drawn once.
void DrawSegmentsAround(CDC* dc, const RECT& rect, const CarEngineData& data, int i, double xScale, double yScale)
{
    // One continuous line, because a segment drawn twice in NOT-XOR mode would vanish. At point 0
    // only the segment to its right exists.
    const int first = std::max(i - 1, 0);
    const int last = std::min(i + 1, kDrawnPoints - 1);
    POINT p = CurvePoint(rect, data.curve[first], first, xScale, yScale);
    dc->MoveTo(p.x, p.y);
    for (int k = first + 1; k <= last; ++k) {
        p = CurvePoint(rect, data.curve[k], k, xScale, yScale);
        dc->LineTo(p.x, p.y);
    }
}

} // namespace

void CarEngineData::DrawTorqueCurve(CDC* dc, const RECT& rect, const CarEngineData& data, double xScale, double yScale)
{
    DrawCurve(dc, rect, data, xScale, yScale, TorqueValue);
}

void CarEngineData::DrawPowerCurve(CDC* dc, const RECT& rect, const CarEngineData& data, double xScale, double yScale)
{
    DrawCurve(dc, rect, data, xScale, yScale, PowerValue);
}

void DragCurvePoint(const POINT& mouse, CDC* dc, const RECT& rect, CarEngineData& data, double xScale, double yScale)
{
    if (!dc || xScale == 0.0 || yScale == 0.0) return;
    // Adding 0.5 before the cut to an integer picks the nearest point: x = 130 at xScale 0.05 is
    // 2600 1/min, 5.7 and so point 5.
    const double at = mouse.x / xScale / kRpmStep + 0.5;
    int index = std::isfinite(at) ? static_cast<int>(std::clamp(at, 0.0, 38.0)) : 0;
    if (index < 1) index = 0;

    gdi::HPEN pen = gdi::CreatePen(gdi::PS_DOT, 1, gdi::RGB(0, 0, 0));
    dc->SelectObject(pen);
    const int32_t oldRop = dc->SetROP2(gdi::R2_NOTXORPEN);
    // This pass must use the old value to erase the old segments, so the curve is changed only
    // afterwards.
    DrawSegmentsAround(dc, rect, data, index, xScale, yScale);
    data.curve[index] = (mouse.y - rect.bottom) / yScale;
    DrawSegmentsAround(dc, rect, data, index, xScale, yScale);
    dc->SetROP2(oldRop);
    // A pen must not be deleted while it is selected, so a stock pen replaces it first.
    dc->SelectStockObject(gdi::BLACK_PEN);
    gdi::DeleteObject(pen);
}
