#pragma once
// Dents a vehicle's body drawings by its stored collisions: the parts of the
// outline that reached into the other vehicle are pushed back towards the
// contact line by the plastic factor of the settings.
class CDxfTime;

namespace Zeichna {
class CDxfDraw;
}

// Moves the vertices of polylines and the corners of solids that lie beyond
// the polyline (n points, x and y each), seen from the side the direction
// (radians) points to, back towards it. Nothing for fewer than two points.
void DeformDxfDraw(Zeichna::CDxfDraw& drawing, const float* points, int n, double direction);

// Replaces every drawing but the first of the vehicle's set by one drawing per
// stored collision with the vehicle, each dented on top of the one before.
// False, changing nothing, when the set has no drawing.
bool DeformByCollisions(CDxfTime& drawings, int vehicle);
