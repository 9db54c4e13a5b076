#pragma once
// The traces the plan view draws from the stored histories: centre of
// gravity, body corners, and the wheels' paths or their tyre marks; with a
// DXF writer as 3D lines instead.
namespace Zeichna {
class DrawContext;
class DxfWriter;
} // namespace Zeichna

// Every trace up to and including the first step at or after tMax [s].
void DrawCarTraces(Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer, double tMax);
