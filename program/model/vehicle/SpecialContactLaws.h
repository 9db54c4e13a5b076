#pragma once
// Contact laws that take the place of tyres: rail guidance for trams and what
// they tow, friction of an occupant's contact points, and the stiff springs
// that hold a trailer in a reference frame of its own. Each writes the
// longitudinal and lateral forces of the wheel states, in the wheel frame.
#include "platform/tensa/Vector2.h"

class CCar;

void ReferenceFrameWheelForces(CCar& car, double dt);
void RailWheelForces(CCar& car, double dt);
void OccupantWheelForces(CCar& car, double dt);

// Guide factor of a wheel whose distance from the rail line differs from its
// lateral offset by dev centimetres: linear up to 1 cm, steeper up to 15 cm,
// 0 beyond (derailed).
double RailGuideFactor(double dev);
// Spring force of the reference-frame law for a displacement d [m] along the frame's x axis [N].
double ReferenceFrameSpring(double d);

// Clears the guide memory of a vehicle slot; each run starts from none.
void ResetWheelGuideMemory(int slot);

// Offset of wheel 0 to 5 from the centre of gravity in world axes, the
// lateral offset turned by the wheel's steering angle; (0, 0) for other wheels.
void GetWheelOffsetWorld(int vehicle, int wheel, Tensa::Vector2d& out);
