#pragma once
// A grip of an entity: where it lies in the world, where the view shows it,
// and which of the entity's grips it is.
#include "platform/tensa/Vector3.h"

#include <cstdint>

namespace Zeichna {

class Entity;

struct Grip {
    Tensa::Vector3f position;
    int32_t x = 0; // window position, filled in by the view
    int32_t y = 0;
    Entity* entity = nullptr;
    int32_t index = 0; // the number MoveGrip receives
};

} // namespace Zeichna
