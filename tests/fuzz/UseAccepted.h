#pragma once
// What the fuzz checks do with an input a reader accepted: use it as the
// program would, so that a value the reader let through shows its fault
// where it is used and not only where it was read.
#include <string>

class CCar;

namespace Zeichna {
class CDxfDraw;
}

namespace fuzz {

// Draws the drawing once on an offscreen raster and picks at a few points
// of two views; the fault found, or an empty text. Entities whose bounds are
// not finite are a fault: no reader may let such numbers in.
std::string DrawAndPick(Zeichna::CDxfDraw& draw);

// The vehicle values a vehicle file or database record sets directly: the
// axle count within the record and every number finite. Values computed from
// them (inertia, torque curve) may still overflow from huge finite numbers.
std::string VehicleValuesFinite(const CCar& car);

} // namespace fuzz
