/*
 * Defines the global window pointer, null until a window is assigned.
 */
#include "program/collision/standin/OptimizerFrame.h"

COptimizerFrame* g_pOptimizerFrame = nullptr;
