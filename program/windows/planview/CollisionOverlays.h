#pragma once
// The geometry of an impact drawn over the vehicles in the plan view: the
// contact plane with its friction cone, the impulse vector, the velocity
// triangles, the impact-point velocity arrows and the momentum diagram. All
// but the arrows go to a DXF writer instead of the screen when one is given.
#include "platform/tensa/Vector2.h"
#include "platform/tensa/Vector3.h"

#include <cstdint>

namespace Zeichna {
class DrawContext;
class DxfWriter;
} // namespace Zeichna
struct CRurovData;

// Display bits of the overlays.
constexpr uint32_t kShowAllCollisionsBit = 0x2000;       // bit 13
constexpr uint32_t kShowImpulseVectorsBit = 0x4000;      // bit 14
constexpr uint32_t kShowImpactVelocitiesBit = 0x80000;   // bit 19
constexpr uint32_t kShowMomentumBandsBit = 0x100000;     // bit 20
constexpr uint32_t kShowOutlineCrossingsBit = 0x4000000; // bit 26

// A pen width in device pixels for a width in millimetres on the context's
// device; at least 2.
int MillimetresToPixels(const Zeichna::DrawContext& dc, double millimetres);

// The line and an arrow head at its end, in the colour (RGB).
void DrawArrowLine(Zeichna::DrawContext& dc, const Tensa::Vector3d& from, const Tensa::Vector3d& to, uint32_t color);
// The same with the text 0.5 m high at the arrow's middle.
void DrawLabelledArrow(Zeichna::DrawContext& dc, const Tensa::Vector3d& from, const Tensa::Vector3d& to, uint32_t color,
                       const wchar_t* text, int length);

// The contact plane's trace through the impact point (direction (cos φ, sin φ),
// tilted by psi) and the friction cone of mu about its normal.
void DrawContactPlane(Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer, const Tensa::Vector3d& point,
                      const Tensa::Vector2d& direction, double psi, double mu);
// The impulse on vehicle car1, scaled by the display factor over the lighter
// vehicle's mass, centred on the impact point; with display bit 26 the
// crossings of the two outlines joined to the point.
void DrawImpulseVector(Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer, int car1, int car2, double px, double py,
                       double ix, double iy);
// Each vehicle's pre-impact velocity ending at the impact point and its
// post-impact velocity from the same tail [m/s].
void DrawVelocityTriangles(Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer, int car1, int car2, double px,
                           double py, const double v1[3], const double v2[3], const double w1[3], const double w2[3]);
// Impact-point velocities, momentum arrows and momentum tolerance bands of
// one stored collision; screen only.
void DrawMomentumDiagram(Zeichna::DrawContext& dc, const CRurovData& collision);
