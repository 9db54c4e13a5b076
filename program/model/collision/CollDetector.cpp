/*
 * Decides when overlapping vehicle outlines become a contact and queues such pairs for the caller.
 * Detect clips the pairs of outlines at each step and keeps in m_Pairs the last area and the time
 * at which it began to grow; when the growth has lasted long enough, AddPair appends a copy of the
 * entry to the pending list, and PopContact takes contacts from its front. List nodes come from a
 * free list and return to it, while m_NodeStore owns their memory. The two free functions at the
 * end work without the detector's state.
 */
#include "program/model/collision/CollDetector.h"

#include "program/core/ProgramState.h"
#include "program/model/vehicle/Car.h"

#include <algorithm>
#include <cmath>
#include <new>

CCollDetector g_CollDetector;

namespace {

// Bit 1: the multi-element train model; bit 8: it detects no impacts of trailers.
constexpr int32_t kMabaModel = 0x1;
constexpr int32_t kMabaNoTrailerImpacts = 0x8;

int TrainRoot(int index)
{
    int at = index;
    // The step limit ends the walk even if the towing links form a ring.
    for (int step = 0; step < kMaxCars; ++step) {
        const CCar* up = LinkedCar(&g_Cars[at], g_Cars[at].m_nTowingVehicle);
        if (!up) break;
        at = static_cast<int>(up - g_Cars);
    }
    return at;
}

// Start value for the box search. An outline without points keeps minX at 1e30 and maxX at -1e30,
// so the box test rejects it against any other outline.
constexpr float kFar = 1e30f;
constexpr float kBoxMargin = 1e-3f; // [m]

// Absolute shoelace area in single precision.
float OverlapArea(const PointVector2f& polygon)
{
    const size_t n = polygon.Size();
    if (n < 3) return 0.0f;
    float sum = 0.0f;
    for (size_t k = 0; k < n; ++k) {
        const Tensa::Vector2f& a = polygon[k];
        const Tensa::Vector2f& b = polygon[(k + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    // The sign of the sum depends on the direction in which the corners run, hence the absolute
    // value. A unit square sums to 2 or -2 and gives 1.
    return std::fabs(sum) * 0.5f;
}

int CarCount()
{
    return std::clamp<int>(g_nCars, 0, kMaxCars);
}

} // namespace

CCollDetector::CCollDetector() = default;

CCollDetector::~CCollDetector()
{
    Reset();
}

void CCollDetector::Reset()
{
    for (auto& row : m_Pairs) {
        for (CollisionPair& pair : row) {
            pair.contactTime = kFree;
            pair.overlapArea = 0.0f;
        }
    }
    while (m_pHead) {
        // The head must move on before the release, because ReleaseNode overwrites next with the
        // free-list link.
        CollisionPair* node = m_pHead;
        m_pHead = node->next;
        ReleaseNode(node);
    }
    m_pTail = nullptr;
}

CollisionPair* CCollDetector::NewNode()
{
    // A reused node still holds its old values, so AddPair has to set every field.
    if (CollisionPair* node = m_pFreeNodes) {
        m_pFreeNodes = node->next;
        return node;
    }
    try {
        m_NodeStore.push_back(std::make_unique<CollisionPair>());
    } catch (const std::bad_alloc&) {
        // Running out of memory becomes a null node, which AddPair reports as 0.
        return nullptr;
    }
    return m_NodeStore.back().get();
}

void CCollDetector::ReleaseNode(CollisionPair* node)
{
    node->next = m_pFreeNodes;
    m_pFreeNodes = node;
}

CollisionPair* CCollDetector::GetPair(int a, int b)
{
    if (a < 0 || b < 0 || a >= kTableSize || b >= kTableSize) return nullptr;
    // [a][b] and [b][a] are separate entries; Detect uses just those with the lower index first.
    return &m_Pairs[a][b];
}

const CollisionPair* CCollDetector::GetPair(int a, int b) const
{
    return const_cast<CCollDetector*>(this)->GetPair(a, b);
}

void CCollDetector::FreePair(int a, int b)
{
    if (CollisionPair* pair = GetPair(a, b)) {
        pair->contactTime = kFree;
        pair->overlapArea = 0.0f;
    }
}

int CCollDetector::PendingCount() const
{
    int n = 0;
    for (const CollisionPair* node = m_pHead; node; node = node->next) ++n;
    return n;
}

int CCollDetector::AddPair(int a, int b)
{
    const CollisionPair* entry = GetPair(a, b);
    if (!entry || a == b) return 0;
    // Both mode bits must be set and both vehicles must be trailers: mode 0x9 drops such a pair,
    // while 0x1 or 0x8 alone queues it.
    if ((g_nMabaMode & kMabaModel) && (g_nMabaMode & kMabaNoTrailerImpacts) && g_Cars[a].IsTrailer() &&
        g_Cars[b].IsTrailer())
        return 0;
    CollisionPair* node = NewNode();
    if (!node) return 0;
    // The node is a snapshot; later changes to the table entry do not reach it.
    node->overlapArea = entry->overlapArea;
    node->contactTime = entry->contactTime;
    node->car1 = a;
    node->car2 = b;
    node->next = nullptr;
    if (m_pTail)
        m_pTail->next = node;
    else
        m_pHead = node;
    m_pTail = node;
    return 1;
}

void CCollDetector::RemovePair(int a, int b)
{
    CollisionPair* prev = nullptr;
    CollisionPair* node = m_pHead;
    while (node) {
        CollisionPair* next = node->next;
        if (node->car1 == a && node->car2 == b) {
            if (prev)
                prev->next = next;
            else
                m_pHead = next;
            // Removing the last node moves the tail back to its predecessor, or to null when the
            // list becomes empty.
            if (m_pTail == node) m_pTail = prev;
            ReleaseNode(node);
        } else {
            prev = node;
        }
        node = next;
    }
}

int CCollDetector::PopContact(CollisionPair* out)
{
    if (!out || !m_pHead) return 0;
    CollisionPair* node = m_pHead;
    *out = *node;
    m_pHead = node->next;
    // Without this, the next AddPair would link its node behind one that is already on the free
    // list.
    if (!m_pHead) m_pTail = nullptr;
    ReleaseNode(node);
    return 1;
}

int CCollDetector::Detect(int& car1, int& car2, PointVector2f& overlap, double time, int queryOnly)
{
    car1 = car2 = 0;
    overlap.Clear();
    if (!g_bCollisionDetection) return 0;

    const double dt = g_dCurTimeStep;
    // 1 cm² per step at the nominal step of 5 ms, proportional to the step.
    const float threshold = static_cast<float>(dt) * 1.0e-4f / 0.005f;
    const int n = CarCount();
    for (int i = 0; i < n; ++i) {
        g_Cars[i].MyCalcCarBody(m_Outlines[i]);
        Box& box = m_Boxes[i];
        box = {kFar, kFar, -kFar, -kFar};
        for (const Tensa::Vector2f& p : m_Outlines[i]) {
            box.minX = std::min(box.minX, p.x);
            box.minY = std::min(box.minY, p.y);
            box.maxX = std::max(box.maxX, p.x);
            box.maxY = std::max(box.maxY, p.y);
        }
    }

    bool overlapFound = false;
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            CollisionPair& pair = m_Pairs[i][j];
            // Outlines whose boxes lie clearly apart cannot overlap; the
            // margin leaves every near contact to the clipping.
            const Box& a = m_Boxes[i];
            const Box& b = m_Boxes[j];
            if (a.maxX + kBoxMargin < b.minX || b.maxX + kBoxMargin < a.minX || a.maxY + kBoxMargin < b.minY ||
                b.maxY + kBoxMargin < a.minY)
                overlap.Clear();
            else
                ClipPolygonConvex(m_Outlines[i], m_Outlines[j], overlap);
            // Vehicles of one train normally touch at the coupling, so they count only when
            // g_bRurovDetectTrailer is set; a switched-off vehicle never counts.
            const bool eligible = !overlap.Empty() && (g_bRurovDetectTrailer || !IsSameVehicleTrain(i, j)) &&
                                  g_Cars[i].GetSimStatus() != CCar::SwitchedOff &&
                                  g_Cars[j].GetSimStatus() != CCar::SwitchedOff;
            if (!eligible) {
                // The pair starts from scratch: its next overlap is compared with an area of 0.
                pair.contactTime = kFree;
                pair.overlapArea = 0.0f;
                continue;
            }
            car1 = i;
            car2 = j;
            const float area = OverlapArea(overlap);
            // Growth must exceed the threshold, not just zero. At a step of 5 ms an area going
            // from 0.0100 to 0.0102 m² counts as growing, one going to 0.01005 m² does not.
            const bool growing = area > threshold + pair.overlapArea;
            // A query leaves the contact time alone, but the area is still stored below and the
            // next step measures growth from it.
            if (queryOnly) {
                overlapFound = true;
            } else if (growing) {
                if (pair.contactTime >= kFreeLimit) pair.contactTime = time;
                // g_dPenetrationDepth is compared as a time here. With 0.03 s, a step of 0.005 s
                // and growth first seen at 1.000 s, the pair is reported at about 1.035 s.
                if (time - pair.contactTime >= g_dPenetrationDepth + dt) {
                    // Freed before it is queued, so an overlap that goes on growing starts a new
                    // interval and can be reported again.
                    pair.contactTime = kFree;
                    AddPair(i, j);
                }
            } else {
                // One step without enough growth ends the interval; the time must then build up
                // anew.
                pair.contactTime = kFree;
            }
            pair.overlapArea = area;
        }
    }
    // Contacts left from earlier steps also give 1, until the list has been emptied.
    return (m_pHead || (queryOnly && overlapFound)) ? 1 : 0;
}

int IsSameVehicleTrain(int a, int b)
{
    if (!IsCarIndex(a) || !IsCarIndex(b)) return a == b ? 1 : 0;
    return TrainRoot(a) == TrainRoot(b) ? 1 : 0;
}

int FindOverlappingPair(int& car1, int& car2)
{
    const int n = CarCount();
    if (n < 2) {
        car1 = car2 = 0;
        return 0;
    }
    PointVector2f outlines[kMaxCars];
    for (int i = 0; i < n; ++i) g_Cars[i].MyCalcCarBody(outlines[i]);
    PointVector2f overlap;
    int last1 = 0, last2 = 0;
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            ClipPolygonConvex(outlines[i], outlines[j], overlap);
            if (overlap.Empty()) continue;
            // The arguments are also the pair asked about, so the scan collects its findings in
            // last1 and last2 and writes them back only when that pair was not met.
            if ((i == car1 && j == car2) || (j == car1 && i == car2)) return 1;
            last1 = i;
            last2 = j;
        }
    }
    car1 = last1;
    car2 = last2;
    return 0;
}
