#pragma once
// Stands in for the plan view's flag that a vehicle was moved with the mouse
// until the plan view's own state is built; storing a post-impact pose clears it.
#include <cstdint>

extern int32_t g_bCarMoved;
