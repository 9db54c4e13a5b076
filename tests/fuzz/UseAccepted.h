#pragma once
// What the fuzz checks do with an input a reader accepted: use it as the
// program would, so that a value the reader let through shows its fault
// where it is used and not only where it was read.
#include <string>

class CCar;
class CMBSystem;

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

// A multibody system as the run and the views take it: every joint between
// two bodies of the system, every element naming the body at its index (a
// spring-damper's second end may be a vehicle), every body in its place, each
// history rising in time and every number of bodies, elements and histories
// finite.
std::string MultibodyWhole(const CMBSystem& system);

// The later sections of a project just opened, as the program uses them: the
// multibody system and its occupant settings, the phase plans, the user's
// vehicle positions, the sight lines and the vehicles' rollover ellipsoids
// and load items; every count within its table and every number the views
// and the run take finite.
std::string ProjectSectionsWhole();

} // namespace fuzz
