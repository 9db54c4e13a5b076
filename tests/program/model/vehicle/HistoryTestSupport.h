#pragma once
// The vehicle fixture with the globals of the stored histories reset too.
#include "program/model/collision/ImpactState.h"
#include "tests/program/model/vehicle/CarTestSupport.h"

class HistoryTest : public CarTest {
protected:
    HistoryTest() { ResetHistoryGlobals(); }
    ~HistoryTest() override { ResetHistoryGlobals(); }

    static void ResetHistoryGlobals()
    {
        g_bPhaseBoundary = 0;
        g_LastRurovNo = g_CurRurovNo = 0;
        g_LastCalcRurovNo = -1;
        g_dSyncTimeShift = g_dSyncOffset = 0.0;
        g_bAirDrag = 0;
        g_dWindTStart = 10.0;
        g_dWindTEnd = 999.0;
        g_vWindVel = Tensa::Vector3d();
    }

    // Appends a record of the given time and position x.
    static CDataSet* Append(CCar& car, double time, double x)
    {
        CDataSet* set = car.CreateDataSet();
        set->time = time;
        set->pos = {x, 0, 0};
        car.AddDataSetAtEnd(set);
        return set;
    }
};
