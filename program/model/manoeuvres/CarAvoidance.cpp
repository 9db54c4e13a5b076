/*
 * Works out whether a vehicle could have stopped before its start point, and the deceleration with
 * which the phase after that point begins. GetAvoidance takes the results a run left in the
 * reaction and braking phases before the start point, solves for the deceleration needed, and then
 * passes two decelerations through Figures: the friction limit and the simulated one. It answers 0
 * when the start point or either phase is absent. Neither method changes the vehicle.
 */
#include "program/core/ProgramState.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"

#include <cmath>

namespace {

constexpr double kG = 9.81;

// Figures for one deceleration a > 0 with the reaction time tr, the ramp tb,
// the speed vr at the reaction point, its distance sr to the start point and
// the permissible speed vp.
struct AvoidanceFigures {
    double speed = 0, reserve = 0, stop = 0, permitted = 0;
};

AvoidanceFigures Figures(double a, double tr, double tb, double vr, double sr, double vp)
{
    AvoidanceFigures f;
    const double e = 2 * a * tr * tr + 2 * a * tr * tb + a * tb * tb + 4 * sr;
    // The stopping distance below, solved for the speed at which it just equals sr.
    if (a != 0.0 && e != 0.0) f.speed = (0.5 * std::sqrt(2 * e / a) - (tb / 2 + tr)) * a;
    if (a != 0.0 && vr != 0.0) f.reserve = -((vr * tb / 2 - a * tb * tb / 8 + vr * vr / (2 * a)) - sr) / vr;
    // The ramp counts with half of a: vr = 20, tr = 1, tb = 0.2 and a = 8 give 2 + 20 - 0.04 + 25
    // = 46.96 m.
    if (a != 0.0) f.stop = vr * tb / 2 + vr * tr - a * tb * tb / 8 + vr * vr / (2 * a);

    if (std::fabs(a) <= 0.001 || vp * tr > sr) {
        f.permitted = vp;
        return f;
    }
    const double k = vp * tr;
    const double l = vp * tb - a * tb * tb / 4;
    double a2, n, v;
    // The start point is reached either within the ramp, at a / 2, or after it, when the ramp has
    // already taken (a / 2) · tb off the speed.
    if (sr <= l + k) {
        a2 = a / 2;
        n = sr - k;
        v = vp;
    } else {
        a2 = a;
        n = sr - k - l;
        v = vp - (a / 2) * tb;
    }
    const double x2 = 2 * a2 * n;
    const double x = (v - std::sqrt(std::fabs(v * v - x2))) / a2;
    // The fabs above keeps the root real, so the second test is what detects a stop before the
    // start point and gives 0.
    f.permitted = (x >= 0 && std::sqrt(std::fabs(x2)) <= v) ? v - x * a2 : 0.0;
    return f;
}

} // namespace

int CCar::GetAvoidance(double& aReq, double& aMax, double& tMax, double& vMax, double& sStop, double& aAct,
                       double& tAct, double& vAct, double& sStopAct, double& vpAct, double& vpMax) const
{
    aReq = aMax = tMax = vMax = sStop = vpAct = vpMax = 0.0;
    const SeqList* start = m_pSeqs;
    while (start && start->seq.type != SeqType::StartPoint) start = start->next;
    if (!start) return 0;
    const CNewSeq50* reaction = nullptr;
    const CNewSeq50* braking = nullptr;
    // Walking towards the head overwrites earlier finds: of several phases of one type, the one
    // nearest the head counts.
    for (const SeqList* n = start->prev; n; n = n->prev) {
        if (n->seq.type == SeqType::Reaction) reaction = &n->seq;
        if (n->seq.type == SeqType::Braking) braking = &n->seq;
    }
    if (!reaction || !braking) return 0;

    const double mug = g_dDefMue * kG;
    const double tr = std::fabs(reaction->tLast - reaction->tBegin);
    const double sr = std::fabs(reaction->wayLast);
    const double vr = reaction->velLast.Length();
    const double tb = std::fabs(braking->values[26]);
    const double vb = braking->velBegin.Length();
    const double vp = m_dPermissibleSpeed;

    aMax = mug;
    double act = 0.0;
    if (tb >= 0.001) {
        const double d = braking->rampEndWay;
        const double ve = braking->velRampEnd.Length();
        if (std::fabs(d) > 0.001) act = std::fabs((ve * ve - vb * vb) / (2 * d));
    } else {
        const double d = reaction->wayBegin;
        const double ve = reaction->velBegin.Length();
        if (std::fabs(d) > 0.001) act = std::fabs((ve * ve - vb * vb) / (2 * d));
    }

    if (tb == 0.0) {
        // Without a ramp, vr = 20, tr = 1 and sr = 45 give d = -50 and 8 m/s².
        const double d = 2 * vr * tr - 2 * sr;
        aReq = d != 0.0 ? -vr * vr / d : 0.0;
    } else {
        const double d =
            (4 * tr * tr + 4 * tr * tb + 2 * tb * tb) * vr * vr - 8 * vr * tr * sr - 4 * vr * tb * sr + 4 * sr * sr;
        // The ramp makes the stopping distance quadratic in the deceleration; this is its positive
        // root.
        aReq = d > 0.0 ? (2 * std::sqrt(d) + 2 * vr * tb + 4 * vr * tr - 4 * sr) / (tb * tb) : 0.0;
    }

    const AvoidanceFigures withMu = Figures(mug, tr, tb, vr, sr, vp);
    tMax = withMu.reserve;
    vMax = withMu.speed;
    sStop = withMu.stop;
    vpMax = withMu.permitted;
    // If act stayed 0 for lack of distance, the speed, reserve and stop figures are 0 and the
    // permitted one is vp.
    const AvoidanceFigures simulated = Figures(act, tr, tb, vr, sr, vp);
    aAct = act;
    tAct = simulated.reserve;
    vAct = simulated.speed;
    sStopAct = simulated.stop;
    vpAct = simulated.permitted;
    return 1;
}

double CCar::CalcInitialSeqAcc() const
{
    const SeqList* start = m_pSeqs;
    while (start && start->seq.type != SeqType::StartPoint) start = start->next;
    if (!start || !start->next || start->next->seq.type != SeqType::Braking) return 0.0;
    const CNewSeq50& p = start->next->seq;
    double a = 0.0;
    // Level times load times friction, summed over the wheels: 80 % on 14715 N at friction 1 and
    // 1500 kg gives 7.848 m/s², or half of that when the phase begins with a ramp.
    for (int i = 0; i < WheelCount(); ++i) a += p.GetFriction(i) / 100.0 * m_dStaticLoad[i] * m_Sim.mu[i];
    const double m = m_dMass > 0.001 ? m_dMass : 0.001;
    return p.values[26] > 0.001 ? a / m * 0.5 : a / m;
}
