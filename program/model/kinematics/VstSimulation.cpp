/*
 * Turns a table into driving sequences for one vehicle and runs them forwards and backwards from
 * the time origin. The table is solved and stored first, since the sequences are built from its
 * result cells as well as from the typed ones. Phases earlier than the origin go in before the
 * start and later ones after it, and the speed after the event at the origin becomes the start
 * speed. The diagrams are updated once both runs are done.
 */
#include "program/model/kinematics/VstSimulation.h"

#include "platform/fw/Cursor.h"
#include "platform/tensa/Units.h"
#include "program/model/collision/OptimizerHost.h"
#include "program/core/AutomationLinks.h"
#include "program/core/ProgramState.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/ForwardRun.h"

#include <algorithm>
#include <cmath>

namespace {

using Tensa::kKmhToMs;
constexpr int kCmdRunBackward = 32792;
constexpr int kBeforeStart = 0;
constexpr int kFirstAfterStart = 1000;

bool Known(const VstCell& cell, double& value)
{
    return ParseVstNumber(cell.text, value);
}

// Only speed changes worth a phase; the number goes in as the km/h text says.
void AddSpeedChange(CCar& car, const VstCell& dv, int& pos, bool countUp)
{
    double x;
    // The limit is in km/h, like the cell.
    if (!Known(dv, x) || std::fabs(x) <= 0.1) return;
    car.AddPreImpactDeltaV(x, pos);
    // Counts only when something was added, so skipped entries leave no gap in the positions.
    if (countUp) ++pos;
}

// Phase i by distance, unless its duration was typed or it has no length.
void AddPhase(CCar& car, const VstTable& t, int i, int& pos, bool countUp)
{
    double s, a, time;
    if (!Known(t.ds[i], s) || !Known(t.a[i], a)) return;
    // A standstill has no length to drive, so it goes in by its duration: s = 0 with dt = 1.5
    // becomes a phase of 1.5 s.
    if (std::fabs(s) > 0.001 && !t.dt[i].input)
        car.AddPreImpactSeq(s, a, pos);
    else if (Known(t.dt[i], time))
        car.AddPreImpactSeqT_A(time, a, pos);
    else
        return;
    if (countUp) ++pos;
}

} // namespace

bool SimulateVstTable(int selected, VstTable& t, int passes, KinResultWindows& windows)
{
    if (g_nCars <= 0 || selected < 0 || selected >= g_nCars || selected >= kCarTableSize) return false;
    const int z = std::clamp(t.timeOrigin, 0, 8);
    double origin = 0;
    // Tested before solving, so that a refusal leaves the table and the vehicle's record as they
    // were.
    if (!Known(t.vPrime[std::min(z, 7)], origin)) return false;

    CCar& car = g_Cars[selected];
    SolveVstTable(t, passes);
    StoreVstTable(t, car.m_KinParams);

    OptimizerHost& host = GetOptimizerHost();
    SavedSwitch keepForward(g_bKeepForwardResults), keepBackward(g_bKeepBackwardResults);
    {
        SavedSwitch detection(g_bCollisionDetection);
        g_bCollisionDetection = 0;
        SimStatusBackup statuses;
        statuses.Save();
        for (int i = 0; i < ListedCarCount(); ++i)
            if (ListedCar(i) != &car) ListedCar(i)->Deactivate();
        if (z == 0) g_bKeepForwardResults = 1;

        host.SendCommand(kCmdResetSimulation);
        car.DeletePreStartSequences();
        // With the origin at the rest position no later phase is added below, and the existing
        // sequences after the start stay.
        if (z > 0) car.DeletePostStartSequences();

        int pos = kBeforeStart;
        // Walks back in time from the origin. For z = 2 the order is dv[2], phase 2, dv[3] and so
        // on to dv[8]; the loop after it then runs forward in time with phase 1, dv[1], phase 0,
        // dv[0]. The event at the origin belongs before the start because vPrime[z] is the speed
        // after it.
        for (int i = z; i <= 7; ++i) {
            AddSpeedChange(car, t.dv[i], pos, false);
            AddPhase(car, t, i, pos, false);
        }
        AddSpeedChange(car, t.dv[8], pos, false);

        pos = kFirstAfterStart;
        for (int i = z - 1; i >= 0; --i) {
            double s;
            if (i == 7) {
                if (Known(t.ds[7], s)) car.AddPreImpactSeq(s, 0, pos++);
            } else {
                AddPhase(car, t, i, pos, true);
            }
            AddSpeedChange(car, t.dv[i], pos, true);
        }

        double startSpeed = 0;
        Known(t.vPrime[z], startSpeed);
        startSpeed *= kKmhToMs;
        host.SendCommand(kCmdResetSimulation);
        car.SetStartSpeed(startSpeed, CCar::kLeastStartSpeed);
        car.ApplyUserValues();
        host.SendCommand(kCmdResetSimulation);

        SavedSwitch model(g_nSimModel), progress(g_bShowSimProgress);
        g_nSimModel = 1;
        g_bShowSimProgress = 0;
        host.SendCommand(kCmdRunForward);
        host.SendCommand(kCmdPlanViewStartPos);
        car.SetStartSpeed(startSpeed, CCar::kLeastStartSpeed);
        host.SendCommand(kCmdRunBackward);
        g_bShowSimProgress = 1;
        host.SendCommand(kCmdPlanViewStartPos);
    }
    fw::ScopedWaitCursor wait;
    windows.UpdateDiagrams();
    windows.ShowDiagrams();
    return true;
}
