/*
 * Implements the phase record, the names of its types and the bookkeeping of the phase dialogs.
 * The accessors are views of one array of values, so the same slot means different things for
 * different types: wheel 1's friction, the maximum speed and parameter 0 are all values[1]. The
 * dialog helper stores plain pointers to phases it does not own, so whoever frees a phase must
 * have it forgotten there first.
 */
#include "program/model/manoeuvres/NewSeq50.h"

#include "program/core/AppHelpers.h"
#include "program/model/manoeuvres/SeqHelper.h"
#include "platform/tensa/Units.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

SeqHelper g_SeqHelper;
int g_SeqDlgCar[12] = {};

// The constructor relies on this to initialise the members without a default. listIcon is left
// alone, so a reused phase keeps its icon class.
void CNewSeq50::Reset()
{
    std::fill(std::begin(values), std::end(values), 0.0);
    type = 0;
    sortKey = 0.0f;
    tBegin = tLast = wayBegin = wayLast = 0.0;
    limitWay = limitTime = rampTime = rampEndWay = rampEndTime = 0.0;
    isPreStart = rampState = hasRamp = 0;
    std::fill(std::begin(levelsAtBegin), std::end(levelsAtBegin), 0.0);
    std::fill(std::begin(steerAtBegin), std::end(steerAtBegin), 0.0);
    velBegin = velLast = velRampEnd = Tensa::Vector3d();
}

// The 18 old values keep their indices and the reset leaves 18 to 49 at 0. Moving them to the
// newer positions is a separate step, ShiftOldSeqValues.
void CNewSeq50::RSeq2NewSeq50(const SeRect& old)
{
    Reset();
    type = old.type;
    std::copy(std::begin(old.values), std::end(old.values), values);
}

double CNewSeq50::GetLocalWerte(int i) const
{
    return i >= 0 && i < kSeqValues ? values[i] : 0.0;
}

void CNewSeq50::SetLocalWerte(int i, double v)
{
    if (i >= 0 && i < kSeqValues) values[i] = v;
}

double CNewSeq50::GetSeqParameter(int i) const
{
    return i == 0 ? values[1] : 0.0;
}

void CNewSeq50::SetSeqParameter(int i, double v)
{
    if (i == 0) values[1] = v;
}

double CNewSeq50::GetFriction(int i) const
{
    return i >= 0 && i < kSeqWheels ? values[i] : 0.0;
}

void CNewSeq50::SetFriction(int i, double v)
{
    if (i >= 0 && i < kSeqWheels) values[i] = v;
}

// Not a pure getter: a value near 0, as Reset leaves it, is stored back as -1. Callers therefore
// need a phase they may modify.
int CNewSeq50::GetSteeringLaneChange()
{
    if (std::fabs(values[27]) < 0.001) values[27] = SteerMode::None;
    // A damaged value must not reach the integer conversion.
    const double mode = values[27];
    // Written as a negated range test so that NaN, for which both comparisons are false, also
    // yields None. The damaged value itself stays in the phase.
    if (!(mode > -2147483648.0 && mode < 2147483648.0)) return SteerMode::None;
    return static_cast<int>(mode);
}

// Without a phase the mode counts as None, so braking gives text 2605 and acceleration 2600. With
// a phase, asking for the name can change values[27] through GetSteeringLaneChange.
std::wstring GetSeqTypeName(int type, CNewSeq50* phase)
{
    const int mode = phase ? phase->GetSteeringLaneChange() : SteerMode::None;
    uint32_t number = 0;
    switch (type) {
    case SeqType::Braking:
        number = mode == SteerMode::Angles ? 2604 : mode == SteerMode::LaneChange ? 2606 : 2605;
        break;
    case SeqType::Acceleration:
    case SeqType::DriveTrain: number = mode < 0 ? 2600 : mode == SteerMode::Angles ? 2601 : 2602; break;
    case SeqType::EndOfMotion: number = 2647; break;
    case SeqType::DiagramZero: number = 2640; break;
    case SeqType::Synchronisation: number = 2642; break;
    case SeqType::DeltaV: number = 2644; break;
    case SeqType::StartPoint: number = 2645; break;
    case SeqType::WheelFriction: number = 2613; break;
    case 21: number = 2619; break;
    case 22: number = 2618; break;
    case 23: number = 2643; break;
    case SeqType::Reaction: number = 2614; break;
    case SeqType::WetFriction: number = 2612; break;
    case 26: number = 2609; break;
    case 27: number = 2646; break;
    case SeqType::SpeedLimits: number = 2641; break;
    case SeqType::WheelGeometry: number = 40492; break;
    case SeqType::Event: number = 1064; break;
    case SeqType::Uncouple: number = 1067; break;
    default: return {};
    }
    return LoadAppString(number);
}

void SeqHelper::InitSeqHelper()
{
    std::fill(std::begin(phase), std::end(phase), nullptr);
}

// p is only compared, never dereferenced. The pointers must be null before the window layer is
// called, because it closes the dialogs that have no phase left.
void SeqHelper::ForgetSeqDialogPhase(const CNewSeq50* p)
{
    for (CNewSeq50*& q : phase)
        if (q == p) q = nullptr;
    if (geometryPhase == p) geometryPhase = nullptr;
    if (windows) windows->CloseOrphanedDialogs();
}

void CloseSeqDialogs()
{
    if (g_SeqHelper.windows) g_SeqHelper.windows->CloseAll();
}

// The values hold degrees, and index 33 belongs to neither side. Axle 1, for example, takes
// values[31] for wheel 2 and values[35] for wheel 3. Five axles fill wheels 0 to 9; the other
// thirty entries of out are set to 0.
void PhaseSteerAngles(const CNewSeq50& p, double out[kSeqTableWheels])
{
    static constexpr int kLeft[5] = {30, 31, 32, 37, 38};
    static constexpr int kRight[5] = {34, 35, 36, 39, 40};
    std::fill(out, out + kSeqTableWheels, 0.0);
    for (int a = 0; a < 5; ++a) {
        out[2 * a] = p.values[kLeft[a]] * Tensa::kDegToRad;
        out[2 * a + 1] = p.values[kRight[a]] * Tensa::kDegToRad;
    }
}
