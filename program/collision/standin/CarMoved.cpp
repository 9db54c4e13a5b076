/*
 * Defines the shared moved-vehicle flag, which starts cleared.
 */
#include "program/collision/standin/CarMoved.h"

int32_t g_bCarMoved = 0;
