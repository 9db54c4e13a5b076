/*
 * Gives the run's collision numbers their storage; one starts at -1.
 */
#include "program/vehicle/standin/HistoryRestart.h"

#include "program/vehicle/Car.h"

int16_t g_LastRurovNo = 0;
int16_t g_CurRurovNo = 0;
int16_t g_LastCalcRurovNo = -1;
