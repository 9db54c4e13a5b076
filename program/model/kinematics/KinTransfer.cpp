/*
 * Turns analysed columns into phase presets on vehicles and runs each vehicle backwards by itself.
 * The public functions end in ApplyColumns, which picks the columns of the wanted type, has the
 * arguments packed into a Phases value and touches the car only once they prove finite. The
 * simulation is driven by commands to the optimizer host, with global switches and vehicle
 * statuses saved around each run.
 */
#include "program/model/kinematics/KinTransfer.h"

#include "platform/fw/Cursor.h"
#include "program/model/collision/OptimizerHost.h"
#include "program/core/AutomationLinks.h"
#include "program/model/manoeuvres/SeqHelper.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr int kCmdRunBackward = 32792;
// Lower bound for the divisors in AccelerationPhases, so that neither a zero acceleration nor a
// zero top speed is divided by.
constexpr double kSmall = 0.001;
// A vehicle that ends at rest still starts backwards with this speed [m/s].

// The preset call of one column with its arguments.
struct Phases {
    enum Kind { AccOnly, AccStop, PreImpact } kind = AccOnly;
    // The meaning depends on kind; entries a kind does not use stay 0 and so pass the check in
    // Finite.
    double args[7] = {};
    int constant = 0;

    bool Finite() const
    {
        for (double x : args)
            if (!std::isfinite(x)) return false;
        return true;
    }
    void SetOn(CCar& car) const
    {
        const double* a = args;
        switch (kind) {
        case AccOnly: car.SetAccOnlySeqs(a[0], a[1], a[2]); break;
        case AccStop: car.SetAccStopSeqs(a[0], a[1], a[2], a[3], a[4], a[5], a[6], constant); break;
        case PreImpact: car.SetPreImpactSequences(a[0], a[1], a[2], a[3]); break;
        }
    }
};

Phases AccelerationPhases(const KinColumn& col)
{
    const AccStopInput& in = col.acc;
    Phases p;
    if (in.pureAcc) {
        p.kind = Phases::AccOnly;
        // With v0 = 10, aa = 2, ta = 10 and vmax = 20 the unlimited speed would be 30, so t1 = 5
        // s, s1 = 75 m, and of s = 200 m the last 125 m are run at vmax.
        if (!in.givenV1 && in.vmaxGiven && in.v0 + in.aa * col.ta > in.vmax) {
            // accelerates up to vmax, then runs on at it
            const double aa = in.aa > kSmall ? in.aa : kSmall;
            const double t1 = (in.vmax - in.v0) / aa;
            const double s1 = aa * t1 * t1 / 2 + in.v0 * t1;
            p.args[0] = in.aa, p.args[1] = s1, p.args[2] = in.s - s1;
        } else {
            p.args[0] = in.aa, p.args[1] = in.s;
        }
        return p;
    }
    double tr = in.tr;
    // The threshold phase covers vmax·ts − ab·ts²/4, with ab as a positive deceleration. For vmax
    // = 20, ts = 0.2 and ab = 8 that is 3.92 m; with s = 200, sa = 75 and sb = 25 the remaining
    // 96.08 m take 4.804 s.
    if (in.vmaxGiven && in.v0 + in.aa * col.ta + in.aa * in.tr > in.vmax) {
        // the time at vmax takes the place of the reaction time
        tr = std::fabs(in.vmax) > kSmall
                 ? (in.s - col.sa - col.sb - (in.vmax * in.ts - in.ab * in.ts * in.ts / 4)) / in.vmax
                 : 0;
        p.constant = 1;
    }
    p.kind = Phases::AccStop;
    const double a[] = {in.v0, in.aa, in.ab, tr, in.ts, col.sa, col.sb};
    std::copy(std::begin(a), std::end(a), p.args);
    return p;
}

Phases PreImpactPhases(const KinColumn& col)
{
    const auto& v = col.pre.values;
    Phases p;
    p.kind = Phases::PreImpact;
    p.args[0] = v[PreA], p.args[1] = v[PreSb], p.args[2] = v[PreTs], p.args[3] = v[PreTr];
    return p;
}

void ApplyColumns(const KinBarValues& bar, KinResultWindows& windows, bool preImpact)
{
    if (g_nCars <= 0) return;
    OptimizerHost& host = GetOptimizerHost();
    SimStatusBackup statuses;
    statuses.Save();
    bool applied = false;
    for (const KinColumn& col : bar.col) {
        if (col.vehicle < 0 || col.vehicle >= g_nCars) continue;
        const bool isPre = col.type == kKinPreImpact;
        const bool isAcc = col.type == kKinPureAcceleration || col.type == kKinAccelerationStopping;
        // Columns of the other analysis are skipped, so ApplyKinToVehicles can pass the same bar
        // twice without handling a column twice.
        if (preImpact ? !isPre : !isAcc) continue;
        CCar& car = g_Cars[col.vehicle];
        const double v1 = preImpact ? col.pre.values[PreV1] : col.acc.v1;
        const Phases phases = preImpact ? PreImpactPhases(col) : AccelerationPhases(col);
        // damaged values leave the vehicle as it is
        if (!phases.Finite() || !std::isfinite(v1)) continue;

        applied = true;
        statuses.Save();
        for (int i = 0; i < ListedCarCount(); ++i) ListedCar(i)->Deactivate();
        car.Activate();
        {
            // This block ends the lifetime of both SavedSwitch objects before the diagrams are
            // updated.
            SavedSwitch keep(g_bKeepForwardResults);
            g_bKeepForwardResults = 1;
            host.SendCommand(kCmdResetSimulation);
            phases.SetOn(car);
            if (g_SeqHelper.windows) g_SeqHelper.windows->UpdateCarColumn(col.vehicle);
            host.SendCommand(kCmdResetSimulation);

            // The backward run begins where the analysed motion ends, hence v1 and not v0.
            car.SetStartSpeed(v1, CCar::kLeastStartSpeed);
            if (!preImpact) {
                car.m_dLocalTime = 0;
                car.m_dLocalWay = 0;
            }
            car.ApplyUserValues();
            car.WriteDataSet(-1, true);

            SavedSwitch model(g_nSimModel);
            g_nSimModel = 1;
            host.SendCommand(kCmdRunBackward);
            host.SendCommand(kCmdPlanViewStartPos);
        }
        fw::ScopedWaitCursor wait;
        windows.UpdateDiagrams();
        windows.ShowDiagrams();
        statuses.Restore();
    }
    if (applied) windows.RefreshValues();
}

} // namespace

void ApplyAccStopToVehicles(const KinBarValues& bar, KinResultWindows& windows)
{
    ApplyColumns(bar, windows, false);
}

void ApplyPreImpactToVehicles(const KinBarValues& bar, KinResultWindows& windows)
{
    ApplyColumns(bar, windows, true);
}

void ApplyKinToVehicles(const KinBarValues& bar, KinResultWindows& windows)
{
    // When both columns name one vehicle with different analyses, the pre-impact preset is applied
    // last, whichever side it is on.
    ApplyAccStopToVehicles(bar, windows);
    ApplyPreImpactToVehicles(bar, windows);
}
