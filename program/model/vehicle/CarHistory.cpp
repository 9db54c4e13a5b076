/*
 * Keeps the motion history of a vehicle as a doubly linked chain of records and moves state
 * between the live vehicle and that chain. A simulation step calls WriteDataSet, which trims the
 * end it is working on, takes a record from the pool, fills it through DumpDataSet and links it;
 * DataSetAdded then updates the count, the bounding rectangle and the current record. The initial
 * record is the point where backward and forward runs meet, so neither run may write past it.
 * Lookups by time or way start at a hint, walk to the bracketing pair and interpolate, and
 * ReadDataSet brings a record back into the vehicle.
 */
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/collision/ImpactState.h"

#include <algorithm>
#include <cmath>

static_assert(kDataSetWheels == kMaxWheels, "a record holds every wheel of a vehicle");

namespace {

// Bounds a count taken from a record before it is used as a loop limit: a negative one becomes 0,
// one above the array size becomes kDataSetWheels.
int ValidWheels(int32_t count)
{
    return std::clamp<int32_t>(count, 0, kDataSetWheels);
}

// Walks from the start record towards the key (time or way) and interpolates
// the bracketing pair; past either end the end record is copied whole.
template <class Key>
const CDataSet* Search(const CDataSet* r, double key, Key keyOf, CDataSet& out)
{
    // A key equal to the start record's goes forward, so among several records with the same key
    // the walk ends at the last of them.
    if (key >= keyOf(*r)) {
        for (;;) {
            const CDataSet* n = r->next;
            if (!n) {
                out = *r;
                return r;
            }
            // The second test keeps the divisor above zero, so f runs from 0 up to but not
            // including 1.
            if (key < keyOf(*n) && keyOf(*n) > keyOf(*r)) {
                const double f = (key - keyOf(*r)) / (keyOf(*n) - keyOf(*r));
                CDataSet::Interpolate(out, *r, *n, f);
                // The nearer record of the pair is returned as the start of the next search.
                // Between times 2.0 and 3.0 the key 2.7 gives f = 0.7 and returns n; a tie at 0.5
                // also goes to n.
                return f >= 0.5 ? n : r;
            }
            r = n;
        }
    }
    for (;;) {
        const CDataSet* p = r->prev;
        if (!p) {
            out = *r;
            return r;
        }
        if (key > keyOf(*p) && keyOf(*r) > keyOf(*p)) {
            // Going back, f is measured from the later record to the earlier one, and both
            // differences are negative. With r at 3.0, p at 2.0 and key 2.2, f = -0.8 / -1.0 =
            // 0.8, so p is returned.
            const double f = (key - keyOf(*r)) / (keyOf(*p) - keyOf(*r));
            CDataSet::Interpolate(out, *r, *p, f);
            return f >= 0.5 ? p : r;
        }
        r = p;
    }
}

} // namespace

// The record is in no chain and is not counted in m_nSets until one of the AddDataSet methods
// links it.
CDataSet* CCar::CreateDataSet()
{
    return m_DataSetPool.Take();
}

void CCar::AddDataSetAtFront(CDataSet* set)
{
    set->prev = nullptr;
    set->next = m_pFirstSet;
    if (m_pFirstSet)
        m_pFirstSet->prev = set;
    else
        m_pLastSet = set;
    m_pFirstSet = set;
    DataSetAdded(set);
}

void CCar::AddDataSetAtEnd(CDataSet* set)
{
    set->next = nullptr;
    set->prev = m_pLastSet;
    if (m_pLastSet)
        m_pLastSet->next = set;
    else
        m_pFirstSet = set;
    m_pLastSet = set;
    DataSetAdded(set);
}

void CCar::AddDataSetBefore(CDataSet* ref, CDataSet* set)
{
    // A null reference means the front here, but the end in AddDataSetAfter. Sending the first
    // record this way too ensures that ref->prev exists in the lines below.
    if (!ref || ref == m_pFirstSet) {
        AddDataSetAtFront(set);
        return;
    }
    set->next = ref;
    set->prev = ref->prev;
    ref->prev->next = set;
    ref->prev = set;
    DataSetAdded(set);
}

void CCar::AddDataSetAfter(CDataSet* ref, CDataSet* set)
{
    if (!ref || ref == m_pLastSet) {
        AddDataSetAtEnd(set);
        return;
    }
    set->prev = ref;
    set->next = ref->next;
    ref->next->prev = set;
    ref->next = set;
    DataSetAdded(set);
}

// Bookkeeping shared by the insert methods, called once the links are set. The added record
// becomes the current one, and the first record after InitDataSets also becomes the initial record
// and the animation cursor.
void CCar::DataSetAdded(CDataSet* set)
{
    const float x = static_cast<float>(set->pos.x);
    const float y = static_cast<float>(set->pos.y);
    // The rectangle's members: minimum x, maximum y, maximum x, minimum y.
    if (m_nSets == 0) {
        // The first record replaces the rectangle instead of widening it, so the point left by
        // InitDataSets does not count. Records at (2, 5) and (4, 1) then give left 2, right 4, top
        // 5, bottom 1.
        m_SimRect.left = m_SimRect.right = x;
        m_SimRect.top = m_SimRect.bottom = y;
    } else {
        m_SimRect.left = std::min(m_SimRect.left, x);
        m_SimRect.right = std::max(m_SimRect.right, x);
        m_SimRect.top = std::max(m_SimRect.top, y);
        m_SimRect.bottom = std::min(m_SimRect.bottom, y);
    }
    m_pCurrentSet = set;
    ++m_nSets;
    HistoryChanged();
    if (!m_pInitialSet) m_pInitialSet = m_pAnimCursor = set;
}

// Unlinks the record and hands it back to the pool. The initial, current and cursor pointers are
// not adjusted here, so a caller removing a record they point at has to move them, as WriteDataSet
// does for the cursor.
void CCar::RemoveDataSet(CDataSet* set)
{
    if (!set) return;
    ForgetSeqLinesAt(set);
    --m_nSets;
    HistoryChanged();
    if (set->prev)
        set->prev->next = set->next;
    else
        m_pFirstSet = set->next;
    if (set->next)
        set->next->prev = set->prev;
    else
        m_pLastSet = set->prev;
    set->next = set->prev = nullptr;
    m_DataSetPool.Give(set);
}

// Returns the whole chain to the pool in one call. The initial, current and cursor pointers keep
// their old values, which is why InitDataSets has to follow before they are used again.
void CCar::RemoveAllDataSets()
{
    FreeSeqLines(true);
    HistoryChanged();
    if (m_nSets != 0) {
        m_DataSetPool.GiveChain(m_pFirstSet, m_pLastSet);
        m_pFirstSet = m_pLastSet = nullptr;
        m_nSets = 0;
    }
}

void CCar::FreeAllDataSets()
{
    RemoveAllDataSets();
    InitDataSets();
    m_SetByIndex.clear();
    m_IndexBySet.clear();
    // Saved positions and both index maps refer to records by pointer, so they are emptied along
    // with the chain.
    for (SavedPos& saved : m_SavedPos) saved.set = nullptr;
}

void CCar::InitDataSets()
{
    m_pInitialSet = m_pCurrentSet = m_pAnimCursor = nullptr;
    // -1 stands for no record: GetDataSetFromIndex answers it with null and ConvertOld2New does
    // not start on it.
    m_nStoredInitialIndex = m_nStoredCurrentIndex = m_nStoredOldStart = -1;
    const Tensa::Vector3d& p = m_DynParams.GetPos();
    m_SimRect.left = m_SimRect.right = static_cast<float>(p.x);
    m_SimRect.top = m_SimRect.bottom = static_cast<float>(p.y);
}

void CCar::SetInitialPos(CDataSet* set)
{
    m_pInitialSet = m_pAnimCursor = set;
}

void CCar::SetCurrentPos(CDataSet* set)
{
    m_pCurrentSet = set;
    if (!m_pInitialSet) m_pInitialSet = m_pAnimCursor = set;
}

// Copies the live state into the record but leaves its links and stored index alone, so a record
// already in the chain can be overwritten. Wheel slots from the wheel count on keep what they
// held.
void CCar::DumpDataSet(CDataSet& set) const
{
    // Also rewrites a stored set in place.
    HistoryChanged();
    set.phaseBoundary = g_bPhaseBoundary ? 1 : 0;
    set.carFlag = m_bDataSetFlag;
    set.wheels = WheelCount();
    set.forceMode = m_Sim.forceFlags;
    set.stateValue = m_Sim.value16;
    set.pos = m_DynParams.GetPos();
    set.vel = m_DynParams.GetVel();
    set.phi = m_DynParams.GetPhi();
    set.avel = m_DynParams.GetAVel();
    for (int i = 0; i < set.wheels; ++i) {
        set.level[i] = m_Sim.level[i];
        set.steer[i] = m_Sim.steer[i];
        set.mu[i] = m_Sim.mu[i];
        set.wheelState[i] = m_WheelState[i];
        set.wheelOffset[i] = m_Sim.wheelOffset[i];
    }
    set.time = m_dLocalTime;
    set.way = m_dLocalWay;
    set.dissEnergy = m_dDissEnergy;
    set.acc = m_DynParams.GetAcc();
    set.aacc = m_DynParams.GetAAcc();
    set.hitchForceTrailer = m_Sim.hitchForceTrailer;
    set.hitchForceTowing = m_Sim.hitchForceTowing;
    set.hitchMomentTrailer = m_Sim.hitchMomentTrailer;
    set.hitchMomentTowing = m_Sim.hitchMomentTowing;
    set.ees = m_dEES;
}

// Puts the recorded state back into the vehicle without changing the current record, so it also
// serves interpolated buffers that are in no chain. The force mode is stored by DumpDataSet but
// not restored.
void CCar::ReadDataSet(const CDataSet& set)
{
    g_bPhaseBoundary = set.phaseBoundary != 0 ? 1 : 0;
    m_bDataSetFlag = static_cast<uint8_t>(set.carFlag & 0xff);
    m_nWheels = static_cast<uint8_t>(set.wheels & 0xff);
    m_DynParams.SetPos(set.pos);
    m_DynParams.SetPhiExactly(set.phi);
    m_DynParams.SetVel(set.vel);
    m_DynParams.SetAVel(set.avel);
    m_DynParams.SetAcc(set.acc);
    m_DynParams.SetAAcc(set.aacc);
    const int wheels = ValidWheels(set.wheels);
    for (int i = 0; i < wheels; ++i) {
        m_Sim.level[i] = set.level[i];
        m_Sim.steer[i] = set.steer[i];
        m_Sim.mu[i] = set.mu[i];
        m_WheelState[i] = set.wheelState[i];
        m_Sim.wheelOffset[i] = set.wheelOffset[i];
    }
    m_dLocalTime = set.time;
    m_dLocalWay = set.way;
    m_dDissEnergy = set.dissEnergy;
    m_Sim.value16 = set.stateValue;
    m_Sim.hitchForceTrailer = set.hitchForceTrailer;
    m_Sim.hitchForceTowing = set.hitchForceTowing;
    m_Sim.hitchMomentTrailer = set.hitchMomentTrailer;
    m_Sim.hitchMomentTowing = set.hitchMomentTowing;
    m_dEES = set.ees;
}

void CCar::ReadDataSet(const CDataSet* set)
{
    if (!set) return;
    ReadDataSet(*set);
    SetCurrentPos(const_cast<CDataSet*>(set));
}

// A negative dir adds at the front, a positive one at the end, and 0 or an empty chain starts a
// new history. Records beyond the local time are dropped first: a forward write at 0.15 onto 0,
// 0.1, 0.2, 0.3 removes 0.3 and 0.2 and then appends 0.15.
void CCar::WriteDataSet(int dir, bool replace)
{
    if (dir != 0 && m_nSets != 0) {
        CDataSet* end = nullptr;
        if (dir < 0) {
            // A backward run writes nothing later than the initial record. This also keeps the
            // loop below from ever removing that record.
            if (m_pInitialSet && m_dLocalTime > m_pInitialSet->time) return;
            // Left over from an earlier, longer backward run.
            while (m_pFirstSet && m_pFirstSet->time < m_dLocalTime) {
                CDataSet* gone = m_pFirstSet;
                if (m_pAnimCursor == gone) m_pAnimCursor = m_pInitialSet;
                RemoveDataSet(gone);
            }
            end = m_pFirstSet;
        } else {
            if (m_pInitialSet && m_dLocalTime < m_pInitialSet->time) return;
            while (m_pLastSet && m_pLastSet->time > m_dLocalTime) {
                CDataSet* gone = m_pLastSet;
                if (m_pAnimCursor == gone) m_pAnimCursor = m_pInitialSet;
                RemoveDataSet(gone);
            }
            end = m_pLastSet;
        }
        // With replace set, a record at exactly this time is overwritten; otherwise a second one
        // with the same time is linked beside it.
        if (end && end->time == m_dLocalTime && replace) {
            DumpDataSet(*end);
            SetCurrentPos(end);
            return;
        }
    } else {
        // While either result is to be kept, the history is neither cleared nor restarted, and no
        // record is written.
        if (g_bKeepForwardResults || g_bKeepBackwardResults) return;
        FreeAllDataSets();
        g_LastRurovNo = g_CurRurovNo = 0;
        g_LastCalcRurovNo = -1;
        g_bPhaseBoundary = 1;
        // The clocks are zeroed before DumpDataSet copies them, so the new history starts at time
        // 0 and way 0.
        m_dLocalTime = m_dLocalWay = 0.0;
        m_dTimeOffset = m_dWayOffset = 0.0;
        InitSeqLines();
        g_dSyncTimeShift = g_dSyncOffset = 0.0;
        InitAllValues();
    }
    CDataSet* set = CreateDataSet();
    DumpDataSet(*set);
    if (dir < 0)
        AddDataSetAtFront(set);
    else
        AddDataSetAtEnd(set);
}

// The offset turns t into the vehicle's local time: t = 5 with an offset of 2 looks up 3. The hint
// gives the start and receives the nearer record, so successive close times need few steps.
// Without a start record the result is false and out is unchanged.
bool CCar::GetCarDataForTime(double t, const CDataSet** hint, CDataSet& out) const
{
    const CDataSet* start = hint ? *hint : m_pInitialSet;
    if (!start) return false;
    const CDataSet* found = Search(
        start, t - m_dTimeOffset, [](const CDataSet& s) { return s.time; }, out);
    if (hint) *hint = found;
    return true;
}

// Carries the animation cursor from call to call as the hint.
bool CCar::GetCarDataForTime(double t, CDataSet& out)
{
    const CDataSet* cursor = m_pAnimCursor;
    const bool ok = GetCarDataForTime(t, &cursor, out);
    m_pAnimCursor = const_cast<CDataSet*>(cursor);
    return ok;
}

// Works as the search by time does, but compares s with the recorded way directly, without an
// offset.
bool CCar::GetCarDataForWay(double s, const CDataSet** hint, CDataSet& out) const
{
    const CDataSet* start = hint ? *hint : m_pInitialSet;
    if (!start) return false;
    const CDataSet* found = Search(
        start, s, [](const CDataSet& d) { return d.way; }, out);
    if (hint) *hint = found;
    return true;
}

bool CCar::GetCarDataForWay(double s, CDataSet& out)
{
    const CDataSet* cursor = m_pAnimCursor;
    const bool ok = GetCarDataForWay(s, &cursor, out);
    m_pAnimCursor = const_cast<CDataSet*>(cursor);
    return ok;
}

// Unlike the GetCarData methods this changes the vehicle: it takes on the interpolated state, and
// the nearer record becomes the current one. When nothing is found, the vehicle stays as it was.
bool CCar::ReadCarDataForTime(double t, CDataSet& buffer, const CDataSet* hint)
{
    const CDataSet* at = hint ? hint : m_pCurrentSet;
    if (!GetCarDataForTime(t, &at, buffer)) return false;
    ReadDataSet(buffer);
    SetCurrentPos(const_cast<CDataSet*>(at));
    ModelToUser();
    return true;
}

bool CCar::ReadCarDataForTime(double t, const CDataSet* hint)
{
    CDataSet buffer;
    return ReadCarDataForTime(t, buffer, hint);
}

// Compares each record without interpolating between them; at equal distance the earlier one in
// the chain wins. With an empty chain speed and time are not written.
void CCar::GetClosestCarPosition(const Tensa::Vector3d& p, Tensa::Vector3d& pos, Tensa::Vector3d& angles, double* speed,
                                 double* time) const
{
    const CDataSet* best = nullptr;
    double bestDist = 1e30;
    for (const CDataSet* s = m_pFirstSet; s; s = s->next) {
        const double d = (p - s->pos).Length();
        if (d < bestDist) {
            bestDist = d;
            best = s;
        }
    }
    if (!best) {
        pos = angles = Tensa::Vector3d();
        return;
    }
    pos = best->pos;
    angles = best->phi;
    if (speed) *speed = best->vel.Length();
    if (time) *time = best->time;
}

// p is taken by value, so one variable may be passed as both p and pos although pos is reset
// before p is used.
void CCar::GetClosestWheelPosition(int wheel, Tensa::Vector3d p, Tensa::Vector3d& pos, double* time,
                                   double* utilisation, double* slip) const
{
    pos = Tensa::Vector3d();
    if (wheel < 0 || wheel >= kMaxWheels) return;
    const CDataSet* best = nullptr;
    double bestDist = 1e30;
    for (const CDataSet* s = m_pFirstSet; s; s = s->next) {
        // The wheel lies below the local origin by the cog height, and positive travel lowers it
        // further. Height is dropped only after the transform, because on a tilted body it also
        // shifts x and y.
        const Tensa::Vector3d local(m_dWheelX[wheel] + s->wheelOffset[wheel].x,
                                    m_dWheelY[wheel] + s->wheelOffset[wheel].y,
                                    -m_dCogHeight - s->wheelState[wheel].travel);
        Tensa::Vector3d world = s->GetLocalToWorld().Transform(local);
        world.z = 0.0;
        const double d = (p - world).Length();
        if (d < bestDist) {
            bestDist = d;
            best = s;
            pos = world;
        }
    }
    if (!best) return;
    const CarWheelState& w = best->wheelState[wheel];
    if (time) *time = best->time;
    // Horizontal force over vertical force, with the divisor held at 0.1 or more for a lifted
    // wheel. fx = 3000, fy = 4000 and fz = 5000 give 5000 / 5000 = 1.
    if (utilisation) *utilisation = std::sqrt(w.fx * w.fx + w.fy * w.fy) / (w.fz > 0.1 ? w.fz : 0.1);
    if (slip) *slip = w.slip;
}
