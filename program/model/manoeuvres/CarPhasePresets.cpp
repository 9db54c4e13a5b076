/*
 * Builds ready-made phases around a vehicle's start point from decelerations, distances and times,
 * and reads or changes the braking phase after it. The presets turn a deceleration into wheel
 * levels in percent of 9.81 m/s², some of them corrected for the load shift between the axles, and
 * insert the phases through AddSequence. Those that replace a side of the start point delete its
 * phases first. The free functions at the end apply the same methods by vehicle index and bring an
 * open editor up to date.
 */
#include "program/core/ProgramState.h"
#include "program/model/manoeuvres/PhasePresets.h"
#include "program/model/manoeuvres/SeqHelper.h"
#include "program/model/vehicle/Car.h"
#include "platform/tensa/Units.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kG = 9.81;
using Tensa::kDegToRad;

double AtLeast(double x, double floor)
{
    return x > floor ? x : floor;
}

// The default friction is raised so that the road can deliver the deceleration
// wherever no friction polygon applies.
void RaiseDefMue(double a)
{
    // Only ever raises the global value: 12 m/s² lifts it to at least 1.223, and a gentler preset
    // afterwards leaves it there.
    g_dDefMue = std::max(g_dDefMue, std::fabs(a) / kG);
}

// A phase as the presets build it: no ramp, no steering.
CNewSeq50 PresetPhase(int16_t type)
{
    CNewSeq50 p;
    p.type = type;
    p.values[27] = SteerMode::None;
    return p;
}

void SetLevels(CNewSeq50& p, double front, double rear)
{
    // Wheels 0 and 1 count as front, all others as rear.
    for (int i = 0; i < kSeqTableWheels; ++i) p.SetFriction(i, i < 2 ? front : rear);
}

// The position at which AddSequence(pos) puts a phase in a list of n.
int InsertedAt(int pos, int n)
{
    // Must mirror AddSequence, which appends for a negative position or one beyond the end.
    return pos >= 0 && pos <= n ? pos : n;
}

SeqList* StartNode(CCar& car)
{
    for (SeqList* n = car.GetSeqs(); n; n = n->next)
        if (n->seq.type == SeqType::StartPoint) return n;
    return nullptr;
}

// The phase directly after the start point, or null.
CNewSeq50* PhaseAfterStart(CCar& car)
{
    SeqList* start = StartNode(car);
    return start && start->next ? &start->next->seq : nullptr;
}

CNewSeq50* FirstBrakingAfterStart(CCar& car)
{
    SeqList* start = StartNode(car);
    for (SeqList* n = start ? start->next : nullptr; n; n = n->next)
        if (n->seq.type == SeqType::Braking) return &n->seq;
    return nullptr;
}

} // namespace

// Dynamic-load factors of the front and rear wheels of a two-axle vehicle for
// the input a, divided by `divisor` (+9.81 or -9.81); 1 for other vehicles.
static void AxleFactors(const CCar& car, double a, double divisor, double& front, double& rear)
{
    // Half of mass · a · height / wheelbase moves from each rear wheel to each front wheel. Loads
    // of 4000 N in front and 3500 N behind, a = 4.905, a height of 0.5 m and a wheelbase of 2.5 m
    // move 750 N, so the factors are 1.1875 and 0.786. The floor of 0.001 keeps them positive and
    // the division defined.
    front = rear = 1.0;
    if (car.m_AxleData.axles != 2) return;
    const double* f = car.m_dStaticLoad;
    const double wheelbase = car.m_AxleData.axleDist[0];
    const double dF =
        wheelbase > 0.0 ? (f[0] + f[1] + f[2] + f[3]) / divisor * a * car.m_dCogHeight / wheelbase * 0.5 : 0.0;
    front = AtLeast(f[0] + dF, 0.001) / AtLeast(f[0], 0.001);
    rear = AtLeast(f[2] - dF, 0.001) / AtLeast(f[2], 0.001);
}

// Replaces everything before the start point with a reaction and a braking phase. Without a start
// point nothing is deleted and the two go in at the head of the list.
void CCar::SetPreImpactSequences(double a, double s, double ramp, double tReact)
{
    a = std::fabs(a);
    RaiseDefMue(a);
    DeletePreStartSequences();
    double front, rear;
    AxleFactors(*this, a, kG, front, rear);
    CNewSeq50 braking = PresetPhase(SeqType::Braking);
    const double level = a / kG * 100.0;
    SetLevels(braking, level * front, level * rear);
    braking.values[26] = ramp;
    // The sign of a length selects its unit: positive is a distance, negative a time. The fabs
    // makes this a distance, while the reaction below gets a time.
    braking.values[28] = std::fabs(s);
    AddSequence(0, braking);
    // Inserted at the head after the braking phase, so that it runs before it.
    CNewSeq50 reaction = PresetPhase(SeqType::Reaction);
    reaction.values[0] = -tReact;
    AddSequence(0, reaction);
}

// A deceleration is passed as a negative a, and 0 gives a braking phase without any level. All
// wheels get the same level; the load shift is not considered.
void CCar::SetPostImpactSequences(double a, double s)
{
    RaiseDefMue(a);
    DeletePostStartSequences();
    CNewSeq50 p = PresetPhase(a <= 0.0 ? SeqType::Braking : SeqType::Acceleration);
    const double level = std::fabs(a) / kG * 100.0;
    SetLevels(p, level, level);
    p.values[28] = std::fabs(s);
    AddSequence(GetNrOfSequences(), p);
}

// The phases before the start point become, in driving order: acceleration over sAcc, the reaction
// time, the brake ramp and full braking over sBrake.
void CCar::SetAccStopSeqs(double, double aAcc, double aBrake, double tReact, double tRamp, double sAcc, double sBrake,
                          int coast)
{
    DeletePreStartSequences();
    RaiseDefMue(aAcc);
    RaiseDefMue(aBrake);
    const double brake = std::fabs(aBrake) / kG * 100.0;
    const double acc = std::fabs(aAcc) / kG * 100.0;
    // Each goes in at the head, so the list runs in the reverse order.
    CNewSeq50 p = PresetPhase(SeqType::Braking);
    SetLevels(p, brake, brake);
    p.values[28] = sBrake;
    AddSequence(0, p);
    p = PresetPhase(SeqType::Braking);
    // The ramp is a phase of its own here, with half the braking level for the time tRamp, instead
    // of a value in values[26].
    SetLevels(p, brake / 2.0, brake / 2.0);
    p.values[28] = -tRamp;
    AddSequence(0, p);
    p = PresetPhase(SeqType::Acceleration);
    // During the reaction time the vehicle goes on accelerating, or has no drive level if coast is
    // set.
    const double reacting = coast != 0 ? 0.0 : acc;
    SetLevels(p, reacting, reacting);
    p.values[28] = -tReact;
    AddSequence(0, p);
    p = PresetPhase(SeqType::Acceleration);
    SetLevels(p, acc, acc);
    p.values[28] = sAcc;
    AddSequence(0, p);
}

void CCar::SetAccOnlySeqs(double a, double s, double sRoll)
{
    DeletePreStartSequences();
    RaiseDefMue(a);
    // The rolling phase goes in first and so ends up directly before the start point, behind the
    // driving phase.
    if (std::fabs(sRoll) > 0.001) {
        CNewSeq50 rolling = PresetPhase(SeqType::Braking);
        rolling.values[28] = sRoll;
        AddSequence(0, rolling);
    }
    CNewSeq50 p = PresetPhase(a < 0.0 ? SeqType::Braking : SeqType::Acceleration);
    const double level = std::fabs(a) / kG * 100.0;
    SetLevels(p, level, level);
    p.values[28] = s;
    AddSequence(0, p);
}

// Inserts the balanced phase of AddPreImpactSeq and AddPreImpactSeqT_A; the
// position it really took (a position beyond the list appends).
static int InsertPreImpactPhase(CCar& car, double length, double a, int pos)
{
    const double c = std::fabs(a);
    RaiseDefMue(a);
    double front, rear;
    // The negative divisor makes a braking a, which is negative here, load the front wheels and an
    // accelerating one the rear wheels.
    AxleFactors(car, a, -kG, front, rear);
    CNewSeq50 p = PresetPhase(a < 0.0 ? SeqType::Braking : SeqType::Acceleration);
    SetLevels(p, c / kG * 100.0 * front, c / kG * 100.0 * rear);
    p.values[28] = length;
    // Taken before the insertion, which changes the number of phases.
    const int at = InsertedAt(pos, car.GetNrOfSequences());
    car.AddSequence(pos, p);
    return at;
}

// On a two-axle vehicle with a centre-of-gravity height the first levels are replaced by ones that
// follow the braking-force distribution, corrected until the mean deceleration is within 0.001 of
// the wanted one or 100 passes are done. The list holds the levels of the last pass in either
// case.
void CCar::AddPreImpactSeq(double s, double a, int pos)
{
    const int at = InsertPreImpactPhase(*this, s, a, pos);
    if (!(m_dCogHeight > 0.0) || m_AxleData.axles != 2) return;
    CNewSeq50 p;
    if (!GetSequence(at, &p)) return;
    const double c = std::fabs(a);
    const double f0 = m_dStaticLoad[0], f2 = m_dStaticLoad[2];
    double l = c;
    for (int pass = 0; pass < 100; ++pass) {
        const double z = std::clamp(std::fabs(l) / kG, 0.0, 1.0);
        const double r = m_BrakeDist.GetValRear(z);
        // Braking force over the wheel's own load. With z = 0.5, r = 0.15 and loads of 4000 N and
        // 3500 N this is 0.656 in front and 0.321 behind, together again half the weight. No wheel
        // goes beyond 200 %.
        const double front = std::clamp((z - r) * (f0 + f2) / AtLeast(f0, 0.1), 0.0, 2.0);
        const double rear = std::clamp((f0 + f2) * r / AtLeast(f2, 0.1), 0.0, 2.0);
        p.SetFriction(0, front * 100.0);
        p.SetFriction(1, front * 100.0);
        p.SetFriction(2, rear * 100.0);
        p.SetFriction(3, rear * 100.0);
        SetSequence(at, p);
        const double d = std::fabs(GetSeqBrakingAccIntensity(p)) - c;
        // Shifts the input by the error: if 5 was wanted and 4.8 came out, the next pass starts
        // from 5.2.
        l -= d;
        if (std::fabs(d) <= 0.001) break;
    }
}

// As AddPreImpactSeq, but the phase lasts for a time, hence the minus sign, and keeps the levels
// from the static load shift without iteration.
void CCar::AddPreImpactSeqT_A(double t, double a, int pos)
{
    InsertPreImpactPhase(*this, -t, a, pos);
}

void CCar::AddPreImpactDeltaV(double dv, int pos)
{
    CNewSeq50 p = PresetPhase(SeqType::DeltaV);
    p.values[0] = dv;
    AddSequence(pos, p);
}

// Changes only the levels of the first braking phase after the start point; its length and ramp
// stay, and the default friction is not raised. Here a positive a loads the front wheels.
void CCar::SetBrakingAcc(double a)
{
    double front, rear;
    AxleFactors(*this, a, kG, front, rear);
    CNewSeq50* p = FirstBrakingAfterStart(*this);
    if (!p) return;
    const double level = std::fabs(a) / kG * 100.0;
    SetLevels(*p, level * front, level * rear);
}

void CCar::SetBrakingValue(int i, double v)
{
    if (CNewSeq50* p = FirstBrakingAfterStart(*this)) p->SetLocalWerte(i, v);
}

// Looks only at the phase directly after the start point, whereas SetBrakingValue goes on to the
// first braking phase wherever it stands.
double CCar::GetBrakingValue(int i)
{
    const CNewSeq50* p = PhaseAfterStart(*this);
    return p && p->type == SeqType::Braking ? p->GetFriction(i) : 0.0;
}

// Acts only when a braking phase directly follows the start point. The phase is switched to
// steering by angles first, as GetSteeringAngle answers 0 in any other mode.
void CCar::SetSteeringAngle(int i, double deg)
{
    CNewSeq50* p = PhaseAfterStart(*this);
    if (!p || p->type != SeqType::Braking) return;
    p->SetSterringLaneChange(SteerMode::Angles);
    p->SetLocalWerte(30 + i, deg);
    p->SetLocalWerte(34 + i, deg);
    // The phase holds degrees, but UpdateLenkungAcker works on radians, in place, so the pair is
    // converted both ways.
    double angles[2] = {p->values[30] * kDegToRad, p->values[34] * kDegToRad};
    UpdateLenkungAcker(angles);
    p->values[30] = angles[0] / kDegToRad;
    p->values[34] = angles[1] / kDegToRad;
}

double CCar::GetSteeringAngle(int i)
{
    CNewSeq50* p = PhaseAfterStart(*this);
    if (!p || p->type != SeqType::Braking || p->GetSteeringLaneChange() != SteerMode::Angles) return 0.0;
    return p->GetLocalWerte(30 + i);
}

namespace {

// Applies a preset to a vehicle in use and refreshes the open editor.
template <class Preset>
void ApplyPreset(int car, Preset preset)
{
    // An index without a vehicle is ignored, and the editor then stays open.
    if (!IsCarIndex(car)) return;
    preset(g_Cars[car]);
    // The preset may have freed or added phases, so the open dialogs are closed and the vehicle's
    // column is rebuilt from the new list.
    if (g_SeqHelper.pSequenzDlg) {
        CloseSeqDialogs();
        if (g_SeqHelper.windows) g_SeqHelper.windows->UpdateCarColumn(car);
    }
}

} // namespace

// The entry points from here on take a vehicle index and otherwise follow the sign rules of the
// method they call.
void SetCarPreImpactSequences(int car, double a, double s, double ramp, double tReact)
{
    ApplyPreset(car, [&](CCar& c) { c.SetPreImpactSequences(a, s, ramp, tReact); });
}

void SetCarPostImpactSequences(int car, double a, double s)
{
    ApplyPreset(car, [&](CCar& c) { c.SetPostImpactSequences(a, s); });
}

void SetCarAccStopSeqs(int car, double x0, double aAcc, double aBrake, double tReact, double tRamp, double sAcc,
                       double sBrake, int coast)
{
    ApplyPreset(car, [&](CCar& c) { c.SetAccStopSeqs(x0, aAcc, aBrake, tReact, tRamp, sAcc, sBrake, coast); });
}

void SetCarAccOnlySeqs(int car, double a, double s, double sRoll)
{
    ApplyPreset(car, [&](CCar& c) { c.SetAccOnlySeqs(a, s, sRoll); });
}

void AddCarPreImpactSeq(int car, double s, double a, int pos)
{
    ApplyPreset(car, [&](CCar& c) { c.AddPreImpactSeq(s, a, pos); });
}

void AddCarPreImpactSeqT_A(int car, double t, double a, int pos)
{
    ApplyPreset(car, [&](CCar& c) { c.AddPreImpactSeqT_A(t, a, pos); });
}

void AddCarPreImpactDeltaV(int car, double dv, int pos)
{
    ApplyPreset(car, [&](CCar& c) { c.AddPreImpactDeltaV(dv, pos); });
}
