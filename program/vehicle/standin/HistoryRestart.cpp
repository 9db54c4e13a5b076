#include "program/vehicle/standin/HistoryRestart.h"

#include "program/vehicle/Car.h"

int16_t g_LastRurovNo = 0;
int16_t g_CurRurovNo = 0;
int16_t g_LastCalcRurovNo = -1;
double g_dSyncTimeShift = 0.0;
double g_dSyncOffset = 0.0;
ManoeuvreValuesStandIn g_ManoeuvreStandIn;

void CCar::FreeSeqLines(bool all)
{
    ++g_ManoeuvreStandIn.freeSeqLinesCalls;
    if (all) m_SeqLines.Clear();
}

void CCar::InitSeqLines()
{
    ++g_ManoeuvreStandIn.initSeqLinesCalls;
}

void CCar::InitAllValues()
{
    ++g_ManoeuvreStandIn.initAllValuesCalls;
    m_Sim.value16 = 0;
}
