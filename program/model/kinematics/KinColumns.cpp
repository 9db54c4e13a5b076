/*
 * Moves values between the two bar columns and the vehicles' kinematics records, and runs the
 * analyses on them. Loading fills a column from the record; a run computes from the column, stores
 * into the record and then copies solved values back into the column. A collision run needs a
 * vehicle in both columns, and TakeKinCollisionSpeeds passes its speeds on to the column analyses,
 * so it belongs after RunKinCollision. A column refers to its vehicle by index, which is checked
 * anew at each run.
 */
#include "program/model/kinematics/KinColumns.h"

#include "program/core/ProgramState.h"
#include "program/model/kinematics/CarKinParams.h"
#include "program/model/vehicle/Car.h"

#include <algorithm>
#include <cmath>

namespace {

// A check box shows ticked only for 1; anything else a file holds reads as off.
bool Ticked(int32_t flag)
{
    return flag == 1;
}

// The index is tested against the current vehicle count, so a column left pointing past the end
// yields null and its run returns an empty analysis.
CCar* ColumnCar(const KinColumn& col)
{
    return col.vehicle >= 0 && col.vehicle < g_nCars ? &g_Cars[col.vehicle] : nullptr;
}

// The pre-impact values in the record's order a, s, sb, sr, ss, tb, tr, ts, v0, v1.
constexpr int kPreRecordIndex[PreValueCount] = {0, 1, 2, 5, 6, 7, 8, 9};
// The flags skip slots 3 and 4, which have no key; in the values the same slots hold sr and ss, so
// both tables carry the same numbers.
constexpr int kPreFlagIndex[PreValueCount] = {0, 1, 2, 5, 6, 7, 8, 9};

} // namespace

void LoadKinColumn(KinColumn& col, const CCar& car, bool& takeFromPlanView)
{
    const CarKinParams& k = car.m_KinParams;
    col.collS = k.collValues[0];
    col.collA = k.collValues[1];
    col.collV = k.collValues[2];
    col.collVp = k.collValues[3];
    col.collEes = k.collValues[7];
    col.collEesGiven = Ticked(k.collFlags[0]);
    takeFromPlanView = Ticked(k.collFlags[1]);
    // a type a file cannot mean falls back to the bar's default
    col.type =
        k.preImpactMode >= kKinPureAcceleration && k.preImpactMode <= kKinNoAnalysis ? k.preImpactMode : kKinPreImpact;

    for (int i = 0; i < PreValueCount; ++i) {
        col.pre.values[i] = k.preValues[kPreRecordIndex[i]];
        col.pre.given[i] = Ticked(k.preFlags[kPreFlagIndex[i]]);
    }
    // sr and ss are results without an entered flag, so they are loaded beside the input values.
    // The permitted speed comes from the vehicle itself, not from its record.
    col.preSr = k.preValues[3];
    col.preSs = k.preValues[4];
    col.v0p = car.m_dPermissibleSpeed;

    // The fixed slots follow the order listed at CarKinParams::accStopValues; a change there must
    // be made here too. The slots after vmax are not loaded into the column.
    const double* a = k.accStopValues;
    AccStopInput& in = col.acc;
    in.aa = a[0];
    in.ab = a[1];
    in.s = a[2];
    col.sa = a[3];
    col.sb = a[4];
    col.ta = a[5];
    col.tb = a[6];
    in.tr = a[7];
    in.ts = a[8];
    in.v0 = a[9];
    in.v1 = a[10];
    in.vmax = a[11];
    const int32_t* f = k.accStopFlags;
    in.vmaxGiven = Ticked(f[0]);
    in.givenAa = Ticked(f[1]);
    in.pureAcc = Ticked(f[2]);
    in.givenS = Ticked(f[3]);
    in.givenV0 = Ticked(f[4]);
    in.givenV1 = Ticked(f[5]);
    in.givenT = Ticked(f[6]);
}

// Velocity change, directions and restitution in the record are left as they were, since the
// column does not hold them.
void StoreKinColumnCollision(const KinColumn& col, CCar& car, bool takeFromPlanView)
{
    CarKinParams& k = car.m_KinParams;
    k.collValues[0] = col.collS;
    k.collValues[1] = col.collA;
    k.collValues[2] = col.collV;
    k.collValues[3] = col.collVp;
    k.collValues[7] = col.collEes;
    k.collFlags[0] = col.collEesGiven;
    k.collFlags[1] = takeFromPlanView;
    // A type of −1, from a column not yet set up, is stored as it is; the next load turns it into
    // kKinPreImpact.
    k.preImpactMode = col.type;
}

PreImpactAnalysis RunKinPreImpact(KinColumn& col, bool germanLabels)
{
    CCar* car = ColumnCar(col);
    if (!car) return {};
    PreImpactAnalysis a = AnalysePreImpact(col.pre, col.v0p, germanLabels);
    // Result 0 leaves record, vehicle and column unchanged. Any other result is stored, including
    // a rejected one, so a caller that needs an accepted result must test for 1.
    if (a.result == 0) return a;
    StorePreImpact(car->m_KinParams, col.pre, a);
    if (std::isfinite(col.v0p)) car->m_dPermissibleSpeed = col.v0p;
    // the solved values show even when the result is rejected
    col.pre.values = a.solution.values;
    col.preSr = a.solution.sr;
    col.preSs = a.solution.ss;
    return a;
}

AccStopAnalysis RunKinAccStop(KinColumn& col, bool germanLabels)
{
    CCar* car = ColumnCar(col);
    if (!car) return {};
    AccStopAnalysis a = AnalyseAccStop(col.acc, germanLabels);
    // Stored even without a solution, and before the column's inputs are overwritten below, so the
    // record receives the values the analysis ran on.
    StoreAccStop(car->m_KinParams, col.acc, a);
    if (a.solved) {
        const AccStopInput& o = a.result.values;
        col.acc.v0 = o.v0;
        col.acc.aa = o.aa;
        col.acc.ab = o.ab;
        col.acc.tr = o.tr;
        col.acc.ts = o.ts;
        col.acc.s = o.s;
        col.acc.v1 = o.v1;
        // Pure acceleration has a single phase, so the panel's ta shows the total time.
        col.ta = col.acc.pureAcc ? a.result.t : a.result.ta;
        col.tb = a.result.tb;
        col.sa = a.result.sa;
        col.sb = a.result.sb;
    }
    return a;
}

CollisionAnalysis RunKinCollision(KinBarValues& bar, std::wstring* text)
{
    CCar* cars[2] = {ColumnCar(bar.col[0]), ColumnCar(bar.col[1])};
    if (!cars[0] || !cars[1]) return {};
    CollisionInput in;
    for (int i = 0; i < 2; ++i) {
        const KinColumn& col = bar.col[i];
        CollisionVehicle& v = in.car[i];
        ReadCollisionVehicle(*cars[i], v);
        v.s = col.collS;
        v.a = col.collA;
        v.ees = col.collEes;
        v.eesGiven = col.collEesGiven;
    }
    in.impactPoint = {g_ImpactPoint.x, g_ImpactPoint.y};
    in.takeFromPlanView = bar.takeFromPlanView;
    CollisionAnalysis r = AnalyseCollision(in);
    // Without a solution the columns, both records and the caller's text stay as they were.
    if (!r.solved) return r;
    if (text) *text = CollisionReport(r);
    for (int i = 0; i < 2; ++i) {
        StoreCollision(cars[i]->m_KinParams, in, r, i);
        KinColumn& col = bar.col[i];
        col.collS = r.car[i].s;
        col.collA = r.car[i].a;
        col.collV = r.car[i].v;
        col.collVp = r.car[i].vp;
        col.collEes = r.car[i].ees;
    }
    return r;
}

KinColumnTexts TakeKinCollisionSpeeds(KinBarValues& bar, bool germanLabels)
{
    for (KinColumn& col : bar.col) {
        // The balance can yield a negative speed, which becomes 0 here, as does a value that is
        // not finite; 620 m/s becomes 500. A column whose final speed is not marked as given keeps
        // its own.
        const double v = std::clamp(std::isfinite(col.collV) ? col.collV : 0.0, 0.0, 500.0);
        if (col.acc.givenV1) col.acc.v1 = v;
        if (col.pre.given[PreV1]) col.pre.values[PreV1] = v;
    }
    KinColumnTexts out;
    for (int i = 0; i < 2; ++i) {
        KinColumn& col = bar.col[i];
        // A column set to no analysis keeps ran false and an empty text.
        if (col.type == kKinPreImpact) {
            const PreImpactAnalysis a = RunKinPreImpact(col, germanLabels);
            out.ran[i] = a.result == 1;
            out.text[i] = a.text;
        } else if (col.type == kKinPureAcceleration || col.type == kKinAccelerationStopping) {
            const AccStopAnalysis a = RunKinAccStop(col, germanLabels);
            out.ran[i] = a.reported;
            out.text[i] = a.text;
        }
    }
    return out;
}
