#pragma once
// The braking-distribution diagram of the vehicle sheet: the rear share q
// over the braking ratio z in a rectangle whose top edge is q = 0.5, the
// ideal curve of the geometry, the vehicle's two-piece line, and the
// arithmetic of dragging its knee or its end.
#include "platform/gdi/Gdi.h"
#include "program/model/vehicledata/VehicleRecords.h"

namespace gdi {
class Device;
}

namespace BrakeDiagram {

enum Drag : int { kNone = 0, kKnee = 1, kEnd = 2 };
// A press within this many pixels of the knee or of the right edge grips it.
constexpr int kGrip = 19;

// What a press at x (relative to the diagram, width wide) grips; the end
// wins where both apply.
int HitTest(const BrakeDistRecord& r, int x, int width);
// Moves the gripped point to (x, y), relative to the diagram with its
// bottom at bottom. False, changing nothing, for a knee at z = 0 or 1.
bool ApplyPoint(BrakeDistRecord& r, int drag, int x, int y, int width, int bottom);
// The line's three points in the rectangle: start, knee, end.
void LinePoints(const BrakeDistRecord& r, const RECT& rc, POINT out[3]);
// White fill, black frame, dotted grid, the ideal curve and the vehicle's
// line in its front colour, all clipped to rc.
void Draw(gdi::Device& dc, const RECT& rc, const GeometryRecord& g, const BrakeDistRecord& r, gdi::COLORREF front);
// The dotted rubber band of a drag; drawn twice it is gone.
void DrawRubberBand(gdi::Device& dc, const RECT& rc, const BrakeDistRecord& r);

} // namespace BrakeDiagram
