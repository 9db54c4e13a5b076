/*
 * Reconstructs a vehicle-pedestrian accident from the vehicle's end position back to the point of
 * reaction, and replays it in the simulation. CalcKinPedestrian is the pure calculation: it picks
 * one of three cases by whether the collision fell into full braking, threshold or reaction time,
 * then derives avoidance figures and the report. CalculateKinPedestrian supplies the masses and
 * writes the results into the data. SimulateKinPedestrian starts with that calculation and feeds
 * its collision speeds to a forward and a backward run.
 */
#include "program/model/kinematics/KinPedestrian.h"

#include "platform/fw/Cursor.h"
#include "program/model/collision/OptimizerHost.h"
#include "program/core/AppHelpers.h"
#include "program/core/AutomationLinks.h"
#include "program/core/ProgramState.h"
#include "program/core/UnitTexts.h"
#include "program/model/kinematics/KinReportLines.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/ForwardRun.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCmdRunBackward = 32792;

double Finite(double x)
{
    return std::isfinite(x) ? x : 0.0;
}

// Hands on the first of the solver's two roots; false means the solver found none, and x must then
// not be used.
bool FirstRoot(double a, double b, double c, double& x)
{
    double x2;
    return SolveQuadratic(a, b, c, x, x2) != 0;
}

std::wstring SpeedLine(const wchar_t* format, std::initializer_list<double> values)
{
    return KinReport::WithSpeedUnit(KinReport::Line(format, values)) + L"\r\n";
}

// The length word ends the line, before ", sec" where there is one.
std::wstring LengthLine(const wchar_t* format, std::initializer_list<double> values, bool withTime = false)
{
    std::wstring line = KinReport::Line(format, values);
    // The unit's place is counted from the end, so the format must end in exactly "m" or, with a
    // time, in the six characters "m, sec".
    const size_t unit = line.size() - (withTime ? 6 : 1);
    line.replace(unit, 1, KinReport::LengthUnitWord());
    return line + L"\r\n";
}

} // namespace

KinPedCalc CalcKinPedestrian(const KinPedData& raw, double mV, double mP)
{
    // Works on a copy in which values that are not finite count as 0; the caller's data is not
    // changed.
    KinPedData in = raw;
    for (double* x : {&in.aFactor, &in.am, &in.avoidDecel, &in.sBE, &in.sF1, &in.sF2, &in.sKE, &in.tr, &in.ts, &in.vE,
                      &in.vF, &in.permittedSpeed})
        *x = Finite(*x);
    mV = Finite(mV), mP = Finite(mP);
    const double am = std::fabs(in.am), an = in.avoidDecel, sBE = in.sBE, sKE = in.sKE, tr = in.tr, ts = in.ts,
                 vE = in.vE, vF = in.vF;

    KinPedCalc out;
    const double mStar = mV > 0.001 ? mV : 0.001;
    // Ratio of the vehicle's speed before the impact to that after it: 75 kg against 1500 kg with
    // a factor of 1 gives 1.05, so 12 m/s after the impact means 12.6 m/s before.
    const double k = mP * in.aFactor / mStar + 1;

    double vkp = 0, vk = 0, tb = 0, vb = 0, vs = 0, ss = 0, sr = 0, tRK = 0;
    // The braking distance reaches back beyond the collision point, so the collision fell into
    // full braking. Time runs backwards from the end position: with 8 m/s², an end speed of 0 and
    // sKE of 9 m, tKE is 1.5 s and vkp 12 m/s. The second root is the braking time before the
    // collision.
    if (sBE > sKE) {
        double tKE;
        if (!FirstRoot(am / 2, vE, -sKE, tKE)) return out;
        vkp = am * tKE + vE;
        vk = k * vkp;
        if (!FirstRoot(am / 2, vk, -(sBE - sKE), tb)) return out;
        vb = am * tb + vk;
        // Over the threshold time the deceleration counts with half its full value on average, so
        // the speed at its start is higher by am·ts/2.
        vs = vb + am * ts / 2;
        ss = vs * ts - am / 4 * ts * ts;
        sr = tr * vs;
        tRK = tr + ts + tb;
    } else {
        // The collision came before full braking, so the braking distance is free of the impact
        // and gives vb directly: 8 m/s² over 9 m makes 12 m/s.
        vb = std::sqrt(std::max(2 * am * sBE, 0.0));
        vs = vb + am * ts / 2;
        ss = vs * ts - am / 4 * ts * ts;
        if (sKE > ss + sBE) {
            // the collision came during the reaction time
            vkp = vs;
            vk = k * vs;
            const double vStar = vs > 0.001 ? vs : 0.001;
            // tb turns negative here: it is the time from the collision to the end of the
            // reaction, counted backwards. With 6 m left at 12 m/s it is −0.5 s, and a reaction
            // time of 1 s leaves tRK at 0.5 s.
            tb = -(sKE - sBE - ss) / vStar;
            // The reaction distance is driven at vk up to the collision and at the lower vs after
            // it. vs may take the value of vk only once this line has used the old one.
            sr = (tb + tr) * vk - tb * vs;
            tRK = tr + tb;
            vs = vk;
        } else {
            // during the threshold time
            double tx;
            if (!FirstRoot(am / 2, vb, -(sKE - sBE), tx)) return out;
            vkp = am * tx / 2 + vb;
            vk = k * vkp;
            // The part of the threshold time before the collision: 0.2 s with tx at 0.05 s leaves
            // 0.15 s, which tRK adds to the reaction time.
            const double delta = ts - tx;
            vs = delta * am / 2 + vk;
            ss = am / 4 * tx * tx + tx * vb + delta * vk + am / 4 * delta * delta;
            sr = tr * vs;
            tRK = tr + delta;
            tb = -delta;
        }
    }

    // An avoidance deceleration of 0 would never stop the vehicle: no figures.
    double svzul = 0, tvzul = 0, dsvzm = 0;
    if (std::fabs(am) > 0.001 && std::fabs(an) > 0.001) {
        // Stopping from the permitted speed: reaction, threshold, then full braking for tbz. For
        // 10 m/s, 8 m/s², tr 1 s and ts 0.2 s, tbz is 1.15 s, svzul 17.21 m and tvzul 2.35 s.
        // dsvzm compares this with the distance there was from reaction to collision; a negative
        // value means the vehicle would have stopped short of the collision point.
        const double vz = in.permittedSpeed;
        const double tbz = (vz - an * ts / 2) / an;
        svzul = (vz - an * ts / 4) * ts + vz * tr + (vz - an * ts / 2 - an * tbz / 2) * tbz;
        tvzul = tr + ts + tbz;
        dsvzm = svzul - (sr + ss + sBE - sKE);
    }

    double dtF = 0, tAK = 0, sAK = 0;
    // A pedestrian who hardly moves has no walking times; the divisions are skipped and these
    // figures stay 0.
    if (std::fabs(vF) > 0.001) {
        dtF = in.sF2 / vF;
        tAK = in.sF1 / vF;
        // sAK is the vehicle's distance from the collision point when the pedestrian set out, tAK
        // before the impact. If that lies within full braking, 0.5 s at 8 m/s² and vk of 12 m/s
        // gives 7 m.
        if (tAK < tb)
            sAK = (am / 2 * tAK + vk) * tAK;
        else if (tAK < ts + tb)
            sAK = (sBE - sKE) + ((tAK - tb) * am / 4 + vs) * (tAK - tb);
        else
            sAK = (tAK - tb - ts) * vs + (sBE - sKE + ss);
    }

    // Distance from the point of reaction to the collision point. x1 is the braking time that just
    // uses it up, and avr the initial speed belonging to it, the reverse of the svzul calculation:
    // 17.21 m with the same values leads back to 1.15 s and 10 m/s. Without a root avr stays 0.
    const double toCollision = sBE - sKE + sr + ss;
    double avr = 0, x1;
    if (FirstRoot(2 * an, 4 * an * tr + 4 * an * ts, 2 * an * tr * ts - 4 * toCollision + an * ts * ts, x1))
        avr = (2 * x1 + ts) * an / 2;

    double avz = 0, vKth = 0;
    if (std::fabs(vF) > 0.001) {
        // Time from the reaction until the pedestrian has walked sF2 beyond the collision point.
        // vKth is what remains of avz after the threshold and the full braking that fit into this
        // time.
        const double o = in.sF2 / vF + tRK;
        if (std::fabs(o) > 0.001) {
            // the tr² term takes the mean deceleration on purpose
            avz = (2 * an * tr * ts + an * ts * ts - 2 * an * ts * o + 2 * am * tr * tr - 4 * an * tr * o +
                   2 * an * o * o + 4 * toCollision) *
                  0.25 / o;
            vKth = avz - an * ts / 2 - (o - tr - ts) * an;
        }
    }

    const double tStar = tRK > 0.001 ? tRK : 0.001;
    // The position in this array is the meaning of the result: the report below reads by index and
    // CalculateKinPedestrian copies the array in the same order. A new figure must not shift the
    // others.
    const double r[20] = {
        vs,  vb,  vk,  vk - vkp, sr,  ss,  sr + ss + sBE - sKE, tb, tRK, in.sF1 / tStar, tRK * vF, svzul, tvzul, dsvzm,
        dtF, sAK, tAK, avr,      avz, vKth};
    for (int i = 0; i < 20; ++i) out.results[i] = Finite(r[i]);
    out.vkPrime = Finite(vkp), out.vk = Finite(vk);
    const double* v = out.results;

    const double vel = g_Mps2Vel, len = g_m2Ft;
    std::wstring& t = out.text;
    t += SpeedLine(L"vr, vb, vk, ve:  \t%.1lf \t%.1lf \t%.1lf \t%.1lf \tkm/h",
                   {v[0] * vel, v[1] * vel, v[2] * vel, vE * vel});
    t += SpeedLine(L"dvk: \t%.1lf \t\t\t\tkm/h", {v[3] * vel});
    t += LengthLine(L"sr, ss, sb, sK-E: \t%.1lf \t%.1lf \t%.1lf \t%.1lf \tm",
                    {v[4] * len, v[5] * len, (sBE - sKE) * len, sKE * len});
    t += LengthLine(L"sR-K: \t%.1lf \t\t\t\tm", {v[6] * len});
    t += KinReport::Line(L"tr, ts, tb, tR-K: \t%.1lf \t%.1lf \t%.1lf \t%.1lf \tsec", {tr, ts, v[7], v[8]}) + L"\r\n";
    t += SpeedLine(L"vF (tR-K): \t%.1lf \t\t\t\tkm/h", {v[9] * vel});
    t += LengthLine(L"sF R-K: \t%.1lf \t\t\t\tm", {v[10] * len});
    t += LengthLine(L"svzul, tvzul: \t%.1lf \t%.1lf \t\t\tm, sec", {v[11] * len, v[12]}, true);
    t += LengthLine(L"dsvzm: \t%.1lf \t\t\t\tm", {v[13] * len});
    t += KinReport::Line(L"dtF: \t%.1lf \t\t\t\tsec", {v[14]}) + L"\r\n";
    t += LengthLine(L"sA-K, tA-K: \t%.1lf \t%.1lf \t\t\tm, sec", {v[15] * len, v[16]}, true);
    t += SpeedLine(L"avr, avz, vKth: \t%.1lf \t%.1lf \t%.1lf \t\tkm/h", {v[17] * vel, v[18] * vel, v[19] * vel});
    out.solved = true;
    return out;
}

// Limits a stored index to the vehicles there are: 5 becomes 2 when there are three, a negative
// one becomes 0. It returns 0 also without any vehicle, so callers test g_nCars before reading the
// table.
int KinPedVehicle(int stored)
{
    const int count = std::min<int>(g_nCars, kCarTableSize);
    if (count <= 0 || stored < 0) return 0;
    return std::min(stored, count - 1);
}

KinPedCalc CalculateKinPedestrian(KinPedData& data)
{
    const int car = KinPedVehicle(data.carIndex), ped = KinPedVehicle(data.pedIndex);
    const double mV = g_nCars > 0 ? g_Cars[car].m_dMass : 0, mP = g_nCars > 0 ? g_Cars[ped].m_dMass : 0;
    KinPedCalc calc = CalcKinPedestrian(data, mV, mP);
    // Without a solution the data keeps its indices, the sign of am and its earlier results.
    if (!calc.solved) return calc;
    data.am = std::fabs(data.am);
    data.carIndex = car;
    data.pedIndex = ped;
    std::copy(std::begin(calc.results), std::end(calc.results), data.results);
    return calc;
}

bool SimulateKinPedestrian(KinPedData& data, KinResultWindows& windows)
{
    if (g_nCars <= 0) return false;
    const KinPedCalc calc = CalculateKinPedestrian(data);
    CCar& car = g_Cars[KinPedVehicle(data.carIndex)];
    CCar& ped = g_Cars[KinPedVehicle(data.pedIndex)];
    const double am = Finite(std::fabs(data.am)), sBE = Finite(data.sBE), sKE = Finite(data.sKE), vF = Finite(data.vF);

    OptimizerHost& host = GetOptimizerHost();
    // These two switches return to their old values at the end of the function, after the diagrams
    // are updated; those saved in the inner block return before it.
    SavedSwitch keepForward(g_bKeepForwardResults), keepBackward(g_bKeepBackwardResults);
    g_bKeepForwardResults = g_bKeepBackwardResults = 0;
    {
        SavedSwitch detection(g_bCollisionDetection);
        g_bCollisionDetection = 0;
        SimStatusBackup statuses;
        statuses.Save();
        // Only the two parties take part in the replay; the other vehicles get their status back
        // at the end of the block.
        for (int i = 0; i < ListedCarCount(); ++i) ListedCar(i)->Deactivate();
        car.Activate();
        ped.Activate();

        host.SendCommand(kCmdResetSimulation);
        // The vehicle brakes over sBE − sKE before the impact point and over sKE after it, while
        // the pedestrian walks without acceleration over sF1 and then sF2.
        car.SetPreImpactSequences(am, sBE - sKE, Finite(data.ts), Finite(data.tr));
        car.SetPostImpactSequences(-am, sKE);
        ped.SetPreImpactSequences(0, Finite(data.sF1), 0, 0);
        ped.SetPostImpactSequences(0, Finite(data.sF2));
        host.SendCommand(kCmdResetSimulation);

        // The forward run starts at the collision, so it needs the speed after the impact. The
        // backward run later starts from the same place with vk, the speed before it; the
        // pedestrian keeps vF for both.
        car.SetStartSpeed(calc.vkPrime, CCar::kLeastStartSpeed);
        car.ApplyUserValues();
        ped.SetStartSpeed(vF, CCar::kLeastStartSpeed);
        ped.ApplyUserValues();

        SavedSwitch model(g_nSimModel), progress(g_bShowSimProgress);
        g_nSimModel = 1;
        g_bShowSimProgress = 0;
        host.SendCommand(kCmdRunForward);
        host.SendCommand(kCmdPlanViewStartPos);
        car.SetStartSpeed(calc.vk, CCar::kLeastStartSpeed);
        ped.SetStartSpeed(vF, CCar::kLeastStartSpeed);
        host.SendCommand(kCmdRunBackward);
        g_bShowSimProgress = 1;
        host.SendCommand(kCmdPlanViewStartPos);
    }
    fw::ScopedWaitCursor wait;
    windows.UpdateDiagrams();
    windows.ShowDiagrams();
    return true;
}
