#pragma once
// Stand-ins for what a restart of a vehicle's history resets in other
// subsystems until they exist: the collision numbers of the run.
#include <cstdint>

extern int16_t g_LastRurovNo;
extern int16_t g_CurRurovNo;
extern int16_t g_LastCalcRurovNo;
