/*
 * Gives automation clients numbered access to the phases of a vehicle's driving sequence. Reads
 * and edits work on a local copy: ReadPhase checks the vehicle index and fetches the phase, and a
 * setter changes the copy and hands it back through SetSequence, so nothing reaches the vehicle
 * before that call. Where no such phase exists, getters return zero or false and setters do
 * nothing.
 */
#include "program/app/ColvexDoc.h"

#include "program/model/manoeuvres/NewSeq50.h"
#include "program/model/vehicle/BrakingLevels.h"
#include "program/model/vehicle/Car.h"

namespace {

// A copy of phase seq of vehicle car; false when either does not exist.
bool ReadPhase(int car, int seq, CNewSeq50& phase)
{
    // The index test has to come first, because g_Cars is subscripted right after it.
    return IsCarIndex(car) && g_Cars[car].GetSequence(seq, &phase) != 0;
}

// A phase has fifty numbered values; other indices reach nothing.
bool IsValueIndex(int index)
{
    return index >= 0 && index < kSeqValues;
}

} // namespace

bool CColvexDoc::GetSequenceVal(int16_t car, int16_t seq, int16_t index, int16_t* type, double* value)
{
    CNewSeq50 phase;
    if (!type || !value || !IsValueIndex(index) || !ReadPhase(car, seq, phase)) return false;
    *type = phase.type;
    *value = phase.GetLocalWerte(index);
    return true;
}

double CColvexDoc::GetSequenceVal_1(int16_t car, int16_t seq, int16_t index)
{
    int16_t type = 0;
    double value = 0.0;
    // A failed read gives 0.0 and so looks the same as a stored zero.
    return GetSequenceVal(car, seq, index, &type, &value) ? value : 0.0;
}

int16_t CColvexDoc::GetSequenceType(int16_t car, int16_t seq)
{
    CNewSeq50 phase;
    return ReadPhase(car, seq, phase) ? phase.type : int16_t(0);
}

void CColvexDoc::SetSequenceVal(int16_t car, int16_t seq, int16_t index, int16_t type, double value)
{
    CNewSeq50 phase;
    if (!IsValueIndex(index) || !ReadPhase(car, seq, phase)) return;
    // The type is written along with the value, so a caller who wants to change the value alone
    // must pass the phase's present type.
    phase.type = type;
    phase.SetLocalWerte(index, value);
    g_Cars[car].SetSequence(seq, phase);
}

int16_t CColvexDoc::GetSequenceCount(int16_t car)
{
    return IsCarIndex(car) ? static_cast<int16_t>(g_Cars[car].GetNrOfSequences()) : int16_t(0);
}

void CColvexDoc::AddSequence(int16_t car, int16_t index, int16_t seqType)
{
    if (!IsCarIndex(car)) return;
    CNewSeq50 phase;
    SetSeqDefaults(phase, seqType);
    g_Cars[car].AddSequence(index, phase);
}

void CColvexDoc::DeleteSequence(int16_t car, int16_t seq)
{
    CNewSeq50 phase;
    // The start point anchors the run: it stays.
    if (!ReadPhase(car, seq, phase) || phase.type == SeqType::StartPoint) return;
    g_Cars[car].DeleteSequence(seq);
}

double CColvexDoc::GetSeqBrakingAccIntensity(int16_t car, int16_t seq)
{
    CNewSeq50 phase;
    return ReadPhase(car, seq, phase) ? g_Cars[car].GetSeqBrakingAccIntensity(phase) : 0.0;
}

void CColvexDoc::SetSeqBrakingAccIntensity(int16_t car, int16_t seq, double acc)
{
    CNewSeq50 phase;
    if (!ReadPhase(car, seq, phase) || !IsIntensityPhase(phase)) return;
    SetPhaseAcceleration(g_Cars[car], phase, acc, true);
    g_Cars[car].SetSequence(seq, phase);
}
