#pragma once
// Stand-ins for what a restart of a vehicle's history resets in other
// subsystems until they exist: the collision numbers of the run, the
// synchronisation of the diagrams, and the manoeuvre values of the vehicle
// (whose resets are counted so that tests see them).
#include <cstdint>

extern int16_t g_LastRurovNo;
extern int16_t g_CurRurovNo;
extern int16_t g_LastCalcRurovNo;
extern double g_dSyncTimeShift;
extern double g_dSyncOffset;

struct ManoeuvreValuesStandIn {
    int initSeqLinesCalls = 0;
    int initAllValuesCalls = 0;
    int freeSeqLinesCalls = 0;
};

extern ManoeuvreValuesStandIn g_ManoeuvreStandIn;
