#pragma once
// The geometry of the pieces of lines, arcs and circle bands: the arc of a
// bulged piece, the offset edges of a piece with widths, and how the edges of
// consecutive wide pieces meet. Plain functions without state.
#include "platform/tensa/Vector2.h"
#include "zeichna/entities/Segment.h"

namespace Zeichna {

// Below this a bulge leaves a piece straight.
constexpr double kStraightBulge = 1e-6;

// Makes the piece from start to end the arc of the bulge (radius, centre,
// angles, flags Arc and Clockwise) and answers its end angle. A bulge below
// kStraightBulge in magnitude leaves the piece straight with radius 0 and
// answers kStraightBulge.
double ArcFromBulge(Segment& s, const Tensa::Vector2d& start, const Tensa::Vector2d& end, double bulge);

// Widths are the distances of the edges from the centre line: left and right
// at the start, left and right at the end. All zero leaves the piece narrow
// with its corners on its end points; otherwise it becomes wide with its
// offsets, edge normals and corners. A straight piece needs its direction
// filled first.
void OffsetSegment(Segment& s, const Tensa::Vector2d& start, const Tensa::Vector2d& end, float leftStart,
                   float rightStart, float leftEnd, float rightEnd);

// Where the edges of the wide piece a meet those of the following piece b at
// their shared point p: a's joined ends and b's joined starts, kept in a.
// Does nothing when a is narrow.
void JoinSegments(Segment& a, const Tensa::Vector2d& p, const Segment& b);

} // namespace Zeichna
