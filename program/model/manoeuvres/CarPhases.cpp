/*
 * Keeps a vehicle's manoeuvre as a doubly linked list of phases that the start point divides into
 * what happens before and after it. The list is edited by position, and SetSeqDuration must follow
 * an edit so that limits, ramps and the levels carried into each phase fit again. During a run
 * UpdateSeqPtr moves m_pActSeq to the phase for the local time. The vehicle owns the nodes, so
 * freeing one also clears m_pActSeq and the dialogs' pointers to it. The marks in m_SeqLines tie
 * phase changes to data sets.
 */
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/model/manoeuvres/SeqHelper.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "platform/tensa/Units.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>
#include <numbers>

namespace {

using Tensa::kDegToRad;

bool IsDrivingPhase(int type)
{
    return type == SeqType::Braking || type == SeqType::Acceleration || type == SeqType::DriveTrain;
}

int ListIconOf(int type)
{
    switch (type) {
    case SeqType::EndOfMotion:
    case SeqType::Synchronisation:
    case SeqType::DeltaV:
    case SeqType::SpeedLimits:
    case SeqType::WheelGeometry:
    case SeqType::Event:
    case SeqType::Uncouple: return 0;
    case SeqType::StartPoint: return 2;
    case SeqType::WheelFriction:
    case SeqType::WetFriction: return 3;
    default: return 1;
    }
}

SeqList* FirstOfType(SeqList* head, int type)
{
    for (SeqList* n = head; n; n = n->next)
        if (n->seq.type == type) return n;
    return nullptr;
}

void ClearRunResults(CNewSeq50& p)
{
    p.tBegin = p.tLast = p.wayBegin = p.wayLast = 0.0;
    p.rampEndWay = p.rampEndTime = 0.0;
    p.velBegin = p.velLast = p.velRampEnd = Tensa::Vector3d();
}

// The default length of a manoeuvre: 100 m, or 300 ft in imperial units.
double DefaultLength()
{
    // The factor from metres to feet is about 3.28 in imperial units and tells them apart; the
    // result is in metres either way, 300 ft being 91.44 m.
    return g_m2Ft > 1.1 ? g_Ft2m * 100.0 * 3.0 : 100.0;
}

SeqList* SeqNodeAt(SeqList* head, int i)
{
    // Null for a negative index or one past the end, which the methods below turn into 0, null or
    // no action.
    if (i < 0) return nullptr;
    SeqList* n = head;
    for (int k = 0; n && k < i; ++k) n = n->next;
    return n;
}

// Unlinks and frees a node; no dialog keeps a pointer to it and it is no longer active.
void FreeSeqNode(SeqList*& head, SeqList*& active, SeqList* node)
{
    // Head and active pointer come in by reference so that the vehicle's own members are
    // corrected. The dialogs must let go of the phase before the node is deleted.
    g_SeqHelper.ForgetSeqDialogPhase(&node->seq);
    if (active == node) active = nullptr;
    if (node->prev)
        node->prev->next = node->next;
    else
        head = node->next;
    if (node->next) node->next->prev = node->prev;
    delete node;
}

} // namespace

// Clears the whole phase first, so one object can be reused for several types, as InitSequences
// does.
void SetSeqDefaults(CNewSeq50& p, int16_t type)
{
    p.Reset();
    p.type = type;
    switch (type) {
    case SeqType::Braking:
    case SeqType::Acceleration:
        if (type == SeqType::Braking) p.values[26] = g_dDefSchwellen;
        p.values[27] = SteerMode::None;
        // Positive, hence a distance; SetSeqDuration reads 0 or a negative value as a time.
        p.values[28] = DefaultLength();
        p.values[29] = 0.0;
        p.values[30] = -1.0;
        p.values[31] = 3.0;
        p.values[32] = 4.0;
        p.values[33] = 5.0;
        p.values[34] = 0.0;
        p.values[35] = 2.5;
        p.values[36] = 0.0;
        break;
    case SeqType::WheelFriction:
        for (int i = 0; i < kSeqWheels; ++i) p.values[i] = g_dDefMue;
        break;
    // Negative for the same reason: the default reaction is a time.
    case SeqType::Reaction: p.values[0] = -g_dDefReakt; break;
    case SeqType::SpeedLimits:
        p.values[0] = 0.0;
        p.values[1] = 500.0 * g_Vel2Mps;
        break;
    default: break;
    }
}

int CCar::GetNrOfSequences() const
{
    int n = 0;
    for (const SeqList* s = m_pSeqs; s; s = s->next) ++n;
    return n;
}

int CCar::GetSequence(int i, CNewSeq50* out) const
{
    const SeqList* n = SeqNodeAt(m_pSeqs, i);
    if (!out || !n) return 0;
    *out = n->seq;
    return 1;
}

int CCar::SetSequence(int i, const CNewSeq50& seq)
{
    SeqList* n = SeqNodeAt(m_pSeqs, i);
    if (!n) return 0;
    // Overwrites the whole phase including its icon, sort key and run results, but not its links.
    // A caller therefore starts from a copy made by GetSequence.
    n->seq = seq;
    return 1;
}

// The pointer stays valid through sorting and insertion, until the phase is deleted or moved.
CNewSeq50* CCar::GetSeqPointer(int i)
{
    SeqList* n = SeqNodeAt(m_pSeqs, i);
    return n ? &n->seq : nullptr;
}

// Inserts before the phase at pos; a negative pos or one past the end appends. Answers 0 only when
// memory runs out.
int CCar::AddSequence(int pos, const CNewSeq50& seq)
{
    SeqList* node = new (std::nothrow) SeqList;
    if (!node) return 0;
    node->seq = seq;
    node->seq.listIcon = ListIconOf(seq.type);
    // The half step places the new phase between two whole-numbered keys: pos 2 gives 2.5.
    node->seq.sortKey = static_cast<float>(pos) + 0.5f;
    if (!m_pSeqs) {
        m_pSeqs = node;
        return 1;
    }
    SeqList* at = m_pSeqs;
    int k = 0;
    // Stops at the last node, so with three phases and pos 3 k ends at 2 and the phase is
    // appended.
    while (at->next && k < pos) {
        at = at->next;
        ++k;
    }
    if (pos >= 0 && k == pos) {
        node->next = at;
        node->prev = at->prev;
        if (at->prev)
            at->prev->next = node;
        else
            m_pSeqs = node;
        at->prev = node;
    } else {
        while (at->next) at = at->next;
        at->next = node;
        node->prev = at;
    }
    return 1;
}

void CCar::DeleteSequence(int i)
{
    if (SeqList* n = SeqNodeAt(m_pSeqs, i)) FreeSeqNode(m_pSeqs, m_pActSeq, n);
}

// Works on a copy, so pointers to the phase become invalid. The position counts in the list
// without it: moving phase 0 of A, B, C to 2 gives B, C, A.
void CCar::MoveSequence(int i, int pos)
{
    CNewSeq50 seq;
    if (GetSequence(i, &seq)) DeleteSequence(i);
    AddSequence(pos, seq);
}

void CCar::SetSeqSortIndex(int i, double key)
{
    if (CNewSeq50* p = GetSeqPointer(i)) p->sortKey = static_cast<float>(key);
}

void CCar::BubbleSortSeqs()
{
    // Nodes are relinked, never copied, so pointers to phases stay valid.
    bool swapped = true;
    while (swapped) {
        swapped = false;
        SeqList* a = m_pSeqs;
        while (a && a->next) {
            SeqList* b = a->next;
            // Only a strictly greater key swaps. Equal keys keep their order, and the outer loop
            // is sure to end.
            if (a->seq.sortKey > b->seq.sortKey) {
                // Both neighbours are linked from the old pointers of a and b before those are
                // overwritten below.
                a->next = b->next;
                if (b->next) b->next->prev = a;
                b->prev = a->prev;
                if (a->prev)
                    a->prev->next = b;
                else
                    m_pSeqs = b;
                b->next = a;
                a->prev = b;
                swapped = true;
            } else {
                a = b;
            }
        }
    }
}

int CCar::StartpktExists() const
{
    return FirstOfType(m_pSeqs, SeqType::StartPoint) ? 1 : 0;
}

// Puts the active phase on the start point itself; UpdateSeqPtr later moves it to the phases
// behind.
void CCar::InitActSeqPtr()
{
    m_pActSeq = FirstOfType(m_pSeqs, SeqType::StartPoint);
}

void CCar::UpdateSeqPtr()
{
    m_pActSeq = nullptr;
    SeqList* start = FirstOfType(m_pSeqs, SeqType::StartPoint);
    if (!start) return;
    const double t = m_dLocalTime;
    m_pActSeq = start->next;
    // Takes the latest phase that has begun and stops at one still running, where a tLast of 0
    // means it has no end yet. With phases from 0 to 2 s and from 2 s on, a time of 2.5 passes the
    // first and stays on the second.
    for (SeqList* p = start->next; p; p = p->next) {
        if (t > p->seq.tBegin) {
            m_pActSeq = p;
            if (p->seq.tLast == 0.0 || p->seq.tLast > t) break;
        }
    }
}

// Counts only when the list opens with a reaction and a start point follows; otherwise 0.
double CCar::GetReactTime() const
{
    if (!m_pSeqs || m_pSeqs->seq.type != SeqType::Reaction) return 0.0;
    if (!FirstOfType(m_pSeqs->next, SeqType::StartPoint)) return 0.0;
    return m_pSeqs->seq.tLast;
}

// Prepares all phases for a run: limits, ramp marks, the side of the start point, and the levels
// and steering each phase takes over. Results of an earlier run are cleared unless the matching
// keep flag is set.
void CCar::SetSeqDuration(int freeMarks)
{
    if (freeMarks) FreeSeqLines(false);
    if (!m_pSeqs) return;
    // Cleared in a pass of its own, because the next loop writes ahead into later phases.
    for (SeqList* n = m_pSeqs; n; n = n->next) {
        std::fill(std::begin(n->seq.levelsAtBegin), std::end(n->seq.levelsAtBegin), 0.0);
        std::fill(std::begin(n->seq.steerAtBegin), std::end(n->seq.steerAtBegin), 0.0);
    }
    bool passedStart = false;
    for (SeqList* n = m_pSeqs; n; n = n->next) {
        CNewSeq50& p = n->seq;
        p.limitWay = p.limitTime = p.rampTime = 0.0;
        // isPreStart still carries the mark from the previous call here; it is renewed at the end
        // of the loop body.
        const bool keep = p.isPreStart == 1 ? g_bKeepBackwardResults != 0 : g_bKeepForwardResults != 0;
        if (!keep) ClearRunResults(p);
        if (p.type == SeqType::Braking || p.type == SeqType::Acceleration) p.rampTime = std::fabs(p.values[26]);
        if (IsDrivingPhase(p.type)) {
            const bool levels = p.type != SeqType::DriveTrain;
            const double sign = p.type == SeqType::Braking ? -1.0 : 1.0;
            const bool steers = p.GetSteeringLaneChange() == SteerMode::Angles;
            double angles[kSeqTableWheels];
            if (steers) PhaseSteerAngles(p, angles);
            // Every later phase gets these values and the next driving phase overwrites them, so
            // each one begins with those of the nearest driving phase before it. Braking at 80 %
            // is passed on as -0.8. A drive-train phase passes on no levels, so older ones remain.
            for (SeqList* q = n->next; q; q = q->next) {
                if (levels)
                    for (int i = 0; i < kSeqTableWheels; ++i) q->seq.levelsAtBegin[i] = sign * p.GetFriction(i) / 100.0;
                if (steers) std::copy(std::begin(angles), std::end(angles), q->seq.steerAtBegin);
            }
            // A value of 10 limits the phase to 10 m, -1.5 to 1.5 s.
            if (p.values[28] > 0.0)
                p.limitWay = p.values[28];
            else
                p.limitTime = std::fabs(p.values[28]);
        }
        if (p.type == SeqType::StartPoint) {
            // By now steerAtBegin holds the angles left by the phases before the start point, with
            // which the simulation sets out.
            if (m_nType != 6) std::copy(std::begin(p.steerAtBegin), std::end(p.steerAtBegin), m_Sim.steer);
            passedStart = true;
        }
        if (p.type == SeqType::Reaction) {
            if (p.values[0] > 0.0)
                p.limitWay = p.values[0];
            else
                p.limitTime = std::fabs(p.values[0]);
        }
        p.hasRamp = std::fabs(p.rampTime) > 0.001 ? 1 : 0;
        p.rampState = 0;
        p.isPreStart = passedStart ? 0 : 1;
    }
}

void CCar::FreeAllSeqs()
{
    for (SeqList* n = m_pSeqs; n;) {
        // Read before the node is deleted.
        SeqList* next = n->next;
        if (g_SeqHelper.geometryPhase == &n->seq) g_SeqHelper.geometryPhase = nullptr;
        delete n;
        n = next;
    }
    m_pSeqs = nullptr;
    m_pActSeq = nullptr;
    m_SeqLines.Clear();
    g_SeqHelper.InitSeqHelper();
}

// Without a start point nothing is deleted, since there is no telling which side a phase is on.
// The start point itself stays.
void CCar::DeletePreStartSequences()
{
    SeqList* start = FirstOfType(m_pSeqs, SeqType::StartPoint);
    if (!start) return;
    while (m_pSeqs != start) FreeSeqNode(m_pSeqs, m_pActSeq, m_pSeqs);
}

void CCar::DeletePostStartSequences()
{
    SeqList* start = FirstOfType(m_pSeqs, SeqType::StartPoint);
    if (!start) return;
    while (start->next) FreeSeqNode(m_pSeqs, m_pActSeq, start->next);
}

// Replaces all phases. Modes 1 and 2 build reaction, braking, start point and braking, except for
// vehicle types 2 and 3, which get only the start point as in the other modes.
void CCar::InitSequences(int mode)
{
    FreeAllSeqs();
    CNewSeq50 p;
    if (mode == 1 || mode == 2) {
        const bool obstacle = m_nType == 2 || m_nType == 3;
        if (!obstacle) {
            SetSeqDefaults(p, SeqType::Reaction);
            // Positions this far past the end simply append, so the calls run in list order.
            AddSequence(1000, p);
            SetSeqDefaults(p, SeqType::Braking);
            p.values[28] = 10.0;
            AddSequence(1005, p);
        }
        SetSeqDefaults(p, SeqType::StartPoint);
        AddSequence(1010, p);
        if (!obstacle) {
            SetSeqDefaults(p, SeqType::Braking);
            // The phase after the start point acts at once, without the default ramp.
            p.values[26] = 0.0;
            const double level = (mode == 2 || m_nType == 8) ? 200.0 : 0.0;
            for (int i = 0; i < kSeqTableWheels; ++i) p.SetFriction(i, level);
            AddSequence(1015, p);
        }
    } else {
        SetSeqDefaults(p, SeqType::StartPoint);
        AddSequence(1000, p);
    }
    // Both have to follow the last insertion, as they work on the finished list.
    InitActSeqPtr();
    SetSeqDuration(1);
}

void CCar::InitAllValues()
{
    m_dMinSpeed = 0.0;
    m_dMaxSpeed = 500.0;
    m_nFrictionMode = 2;
    m_Sim.value16 = 0;
    for (auto& table : m_Sim.tyreTables) std::fill(std::begin(table), std::end(table), -99999.0);
    // The third group of wheel tables starts with the default friction, the others with 0.
    for (int k = 0; k < 3; ++k)
        for (auto& wheel : m_Sim.wheelTables[k])
            std::fill(std::begin(wheel), std::end(wheel), k == 2 ? g_dDefMue : 0.0);
}

// Sets the friction valid at phase i: that of the last wheel friction phase up to and including i,
// or the default when there is none. With such phases at 1 and 4, i = 3 uses the one at 1.
void CCar::UpdateSeqMue(int i)
{
    std::fill(std::begin(m_Sim.mu), std::end(m_Sim.mu), g_dDefMue);
    const CNewSeq50* friction = nullptr;
    int k = 0;
    for (const SeqList* n = m_pSeqs; n && k <= i; n = n->next, ++k)
        if (n->seq.type == SeqType::WheelFriction) friction = &n->seq;
    if (friction)
        for (int j = 0; j < kMaxWheels; ++j) m_Sim.mu[j] = friction->GetFriction(j);
}

void CCar::UpdateAccelRealSeqs()
{
    for (SeqList* n = m_pSeqs; n; n = n->next)
        if (n->seq.type == SeqType::DriveTrain) n->seq.values[3] = 1500.0;
}

// Passes the angles of every driving phase that steers by angles through UpdateLenkungAcker again,
// converting to radians and back.
void CCar::UpdateSteeringSeqs()
{
    for (SeqList* n = m_pSeqs; n; n = n->next) {
        CNewSeq50& p = n->seq;
        if (!IsDrivingPhase(p.type) || p.GetSteeringLaneChange() != SteerMode::Angles) continue;
        double angles[2] = {p.values[30] * kDegToRad, p.values[34] * kDegToRad};
        UpdateLenkungAcker(angles);
        p.values[30] = angles[0] / kDegToRad;
        p.values[34] = angles[1] / kDegToRad;
    }
}

// Borrows the simulation's wheel levels: they are saved, replaced by those of the phase for
// CalcMeanAcc and put back. The result is negative for braking, positive for acceleration and 0
// for other types.
double CCar::GetSeqBrakingAccIntensity(const CNewSeq50& seq)
{
    if (seq.type != SeqType::Braking && seq.type != SeqType::Acceleration) return 0.0;
    const bool braking = seq.type == SeqType::Braking;
    double saved[kMaxWheels];
    std::copy(std::begin(m_Sim.level), std::end(m_Sim.level), saved);
    for (int k = 0; k < kMaxWheels; ++k) {
        const double level = k < kSeqWheels ? std::fabs(seq.values[k]) / 100.0 : 0.0;
        m_Sim.level[k] = braking ? -level : level;
    }
    const double a = CalcMeanAcc();
    std::copy(std::begin(saved), std::end(saved), m_Sim.level);
    return braking ? -std::fabs(a) : std::fabs(a);
}

void CCar::StoreSeqLine(int type)
{
    StoreSeqLine(type, m_pCurrentSet);
}

void CCar::StoreSeqLine(int type, CDataSet* set)
{
    m_SeqLines.PushBack(SeqLine{type, set});
}

// Drops the marks that the next run sets anew. With only the backward results kept these are the
// ones at times above 0, with only the forward results those below 0. Marks at time 0 or without a
// data set stay.
void CCar::FreeSeqLines(bool all)
{
    const bool keepFw = g_bKeepForwardResults != 0;
    const bool keepBk = g_bKeepBackwardResults != 0;
    if (all || (!keepFw && !keepBk)) {
        m_SeqLines.Clear();
        return;
    }
    if (keepFw && keepBk) return;
    size_t kept = 0;
    for (size_t k = 0; k < m_SeqLines.Size(); ++k) {
        const SeqLine line = m_SeqLines[k];
        const bool recomputed = line.set && (keepBk ? line.set->time > 0.0 : line.set->time < 0.0);
        // Compacts in place; kept never overtakes k, so no unread mark is overwritten.
        if (!recomputed) m_SeqLines[kept++] = line;
    }
    m_SeqLines.Resize(kept);
}

// Has to run before a data set is freed, as the marks hold plain pointers to it.
void CCar::ForgetSeqLinesAt(const CDataSet* set)
{
    size_t kept = 0;
    for (size_t k = 0; k < m_SeqLines.Size(); ++k)
        if (m_SeqLines[k].set != set) m_SeqLines[kept++] = m_SeqLines[k];
    m_SeqLines.Resize(kept);
}

void CCar::InitSeqLines()
{
    m_nOldSeqLines = 0;
}

// Null outside the list. The pointer is good only until the marks change.
const SeqLine* CCar::GetSeqLine(int i) const
{
    if (i < 0 || static_cast<size_t>(i) >= m_SeqLines.Size()) return nullptr;
    return &m_SeqLines[static_cast<size_t>(i)];
}

void CCar::ConvertOldSeqs2New()
{
    // The stored count is limited to the size of the array before it is used as a loop bound.
    const int count = std::clamp<int>(m_nOldSeqLines, 0, static_cast<int>(std::size(m_OldSeqLines)));
    CDataSet buffer;
    for (int k = 0; k < count; ++k) {
        const CDataSet* found = m_pFirstSet;
        // Old marks are whole numbers in hundredths, so 1250 looks up the way 12.5. One without a
        // matching data set is dropped.
        if (found && GetCarDataForWay(m_OldSeqLines[k] / 100.0, &found, buffer) && found)
            StoreSeqLine(0, const_cast<CDataSet*>(found));
    }
    // Emptied afterwards, so that a second call adds no duplicates.
    std::fill(std::begin(m_OldSeqLines), std::end(m_OldSeqLines), 0);
    m_nOldSeqLines = 0;
}
