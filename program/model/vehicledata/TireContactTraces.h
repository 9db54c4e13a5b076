#pragma once
// The marks a rotating wheel of the grazing vehicle leaves on the side of the
// grazed vehicle, and the side view they are drawn in. The view has x to the
// right, y up and the ground on y = 0; the grazed wheel's centre is on x = 0.
#include "platform/tensa/TensaFwd.h"
#include "platform/tensa/Vector2.h"
#include "program/model/vehicledata/TireContactParams.h"
#include "zeichna/render/fRect.h"

#include <cstdint>
#include <vector>

class CDC;

namespace Zeichna {
class DrawContext;
}

namespace TireContact {

constexpr int kMaxTraces = 20;
constexpr float kMinGridWidth = 0.01f;

// The record's own limits, whatever a project file held.
int TraceCount(const TireContactParams& t);
float GridWidth(const TireContactParams& t);

struct Wheels {
    double h1 = 0, h2 = 0; // centre heights of the grazing and the grazed wheel
    double w1 = 0, w2 = 0; // their angular speeds [rad/s]
};
Wheels WheelsOf(const TireContactParams& t);

// Time one trace runs for; its step is a 500th of it.
double TraceDuration(const TireContactParams& t);

struct TracePoint {
    Tensa::Vector2d pos;
    bool onWheel = false; // a mark on the grazed wheel, else on the body
};
// The points of trace i in view coordinates, in drawing order.
std::vector<TracePoint> TracePoints(const TireContactParams& t, int trace);

// The grazing wheel (when shown) and every trace, lines broken where a trace
// passes between body and wheel.
void CalcTraces(Zeichna::DrawContext& dc, const TireContactParams& t);
void DrawWheel(Zeichna::DrawContext& dc, double diameter, double rimDiameter, uint32_t color, bool rim,
               const Tensa::Vector2d& centre);
void DrawGrid(Zeichna::DrawContext& dc, const TireContactParams& t);

struct Arrow {
    Tensa::Vector2d tail, tip;
    uint32_t color = 0;
};
// The direction of the grazing vehicle and, when it moves, of the grazed one.
std::vector<Arrow> DirectionArrows(const TireContactParams& t);

// The stored view with its width and vertical centre kept and its height
// taken from the drawing area's shape.
Zeichna::fRect FitView(const TireContactParams& t, int clientWidth, int clientHeight);

// The whole view into the drawing area client (already shrunk by a pixel on
// each side): background, photo, drawing, grid, ground, grazed wheel, traces
// and arrows.
void DrawContactView(CDC* device, Zeichna::DrawContext& dc, CTireContactImage& t, const RECT& client);

} // namespace TireContact
