#pragma once
// Building a road as one group of its own and putting it where the road it
// replaces lay: the steps both road sheets take on OK and Apply.
#include "platform/tensa/Vector2.h"

#include <cstdint>

namespace Zeichna {

class CDxfDraw;
class RoadProps;

// Generates the road, gives what it added one new high group and keeps the
// properties under that group; returns the group.
uint16_t BuildRoad(CDxfDraw& draw, RoadProps& props);

// Deletes the old group (none when 0) with its properties, builds the road
// anew, selects it alone and turns and moves it so that its start marker
// lies on the location, pointing in the direction (radians). Returns the
// new group.
uint16_t ApplyRoad(CDxfDraw& draw, uint16_t oldGroup, RoadProps& props, const Tensa::Vector2f& location, float angle);

} // namespace Zeichna
