/*
 * Collects vehicle poses in a doubly linked list, drops those that repeat one already held, and
 * draws them from head to tail. Add appends, while AddWithDepth can insert by depth; both take a
 * node from a free list, link it and then record it in m_Places, a hash lookup that makes the
 * duplicate test quick. Nodes live in small blocks that are never moved, so the pointers in the
 * list and the lookup stay valid as blocks are added. Clear recycles the nodes for the next round.
 */
#include "program/windows/planview/CarDrawList.h"

#include "program/core/RefreshParams.h"
#include "program/windows/planview/CarDrawing.h"
#include "program/model/vehicle/Car.h"
#include "zeichna/render/DrawContext.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr size_t kBlockNodes = 4;
// The square of kStrip; the two must change together, or the search of neighbouring strips could
// miss a duplicate.
constexpr double kSamePlaceSquared = 1e-8; // [m²]
constexpr double kSameAngle = 0.01;        // [rad]

// Strips of x as wide as the distance that makes two places the same; places
// off any strip (not finite, far out) share one.
constexpr double kStrip = 1e-4; // [m]
// Cannot clash with a real strip, because StripOf accepts only magnitudes below 9.0e18.
constexpr int64_t kNoStrip = INT64_MIN;

int64_t StripOf(double x)
{
    const double s = std::floor(x / kStrip);
    return std::isfinite(s) && std::fabs(s) < 9.0e18 ? static_cast<int64_t>(s) : kNoStrip;
}

// Different pairs of index and strip may give the same key, which is why IsDuplicate compares the
// index again.
uint64_t PlaceKey(int index, int64_t strip)
{
    return static_cast<uint64_t>(strip) * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(index);
}

// Impact outlines use indices shifted up by kImpactOutlineIndex; this takes the shift off to find
// the vehicle. The outline and the vehicle still count as different in the duplicate test.
int VehicleOf(int index)
{
    return index < kImpactOutlineIndex ? index : index - kImpactOutlineIndex;
}

} // namespace

CarDrawList::~CarDrawList()
{
    Clear();
}

size_t CarDrawList::GetCount() const
{
    size_t n = 0;
    for (const Node* node = m_pHead; node; node = node->next) ++n;
    return n;
}

bool CarDrawList::IsDuplicate(const Tensa::Vector3d& pos, const Tensa::Vector3d& phi, int index) const
{
    const int64_t strip = StripOf(pos.x);
    // Two places closer than one strip width can fall on either side of a border: x = 0.00009 is
    // in strip 0 and x = 0.00011 in strip 1. So the strips before and after are searched too, with
    // the ends guarded against overflow.
    const int64_t first = strip == kNoStrip || strip == INT64_MIN + 1 ? strip : strip - 1;
    const int64_t last = strip == kNoStrip || strip == INT64_MAX ? strip : strip + 1;
    for (int64_t s = first;; ++s) {
        const auto [from, to] = m_Places.equal_range(PlaceKey(index, s));
        for (auto it = from; it != to; ++it) {
            const Node* node = it->second;
            if (node->index != index) continue;
            // A position that is not finite never matches, since its difference is not finite or
            // not a number.
            if ((node->pos - pos).SquaredLength() < kSamePlaceSquared && std::fabs(node->phi.x - phi.x) <= kSameAngle &&
                std::fabs(node->phi.y - phi.y) <= kSameAngle && std::fabs(node->phi.z - phi.z) <= kSameAngle)
                return true;
        }
        // Tested before the increment, so that s cannot overflow at the last strip.
        if (s == last) break;
    }
    return false;
}

void CarDrawList::Remember(const Node* node)
{
    m_Places.emplace(PlaceKey(node->index, StripOf(node->pos.x)), node);
}

CarDrawList::Node* CarDrawList::Take(const Tensa::Vector3d& pos, const Tensa::Vector3d& phi, const Tensa::Vector3d& dir,
                                     const double* steer, int index, double time, const CarWheelState* wheelStates,
                                     const Tensa::Vector3d* wheelPoints)
{
    // When no node is free, a block of four is chained together and becomes the free list.
    if (!m_pFree) {
        m_Blocks.push_back(std::make_unique<Node[]>(kBlockNodes));
        Node* block = m_Blocks.back().get();
        for (size_t k = 0; k < kBlockNodes; ++k) block[k].next = k + 1 < kBlockNodes ? &block[k + 1] : nullptr;
        m_pFree = block;
    }
    Node* node = m_pFree;
    // The link must be read before the node is reset, or the rest of the free list would be lost.
    m_pFree = node->next;
    *node = Node();
    node->index = index;
    node->time = time;
    node->pos = pos;
    node->phi = phi;
    node->dir = dir;
    // Only the pointer is kept, so the caller's wheel states must live until the list has been
    // drawn; steering angles and wheel points are copied.
    node->wheelStates = wheelStates;
    const int v = VehicleOf(index);
    // Limits the copies to what a node can hold; the caller's arrays need at least this many
    // entries.
    const int wheels = v >= 0 && v < kCarTableSize ? std::min<int>(g_Cars[v].m_nWheels, kCarPoseWheels) : 0;
    if (steer) std::copy(steer, steer + wheels, node->steer);
    if (wheelPoints) std::copy(wheelPoints, wheelPoints + wheels, node->wheelPoints);
    return node;
}

// Inserting before null appends at the tail.
void CarDrawList::InsertBefore(Node* node, Node* before)
{
    node->next = before;
    node->prev = before ? before->prev : m_pTail;
    (node->prev ? node->prev->next : m_pHead) = node;
    (before ? before->prev : m_pTail) = node;
}

// Returns 0 only for a duplicate. An index out of range or a hidden inactive vehicle gives 1,
// although nothing is added.
int CarDrawList::Add(const Tensa::Vector3d& pos, const Tensa::Vector3d& phi, const Tensa::Vector3d& dir,
                     const double* steer, uint16_t kind, int index, double time, uint16_t status,
                     const CarWheelState* wheelStates, const Tensa::Vector3d* wheelPoints, int secondary)
{
    const int v = VehicleOf(index);
    if (v < 0 || v >= kCarTableSize) return 1;
    const bool showInactive = !g_pRefreshParams || g_pRefreshParams->m_bShowInactiveCars;
    if (!showInactive && !g_Cars[v].IsActive()) return 1;
    if (IsDuplicate(pos, phi, index)) return 0;
    Node* node = Take(pos, phi, dir, steer, index, time, wheelStates, wheelPoints);
    node->secondary = secondary;
    node->status = status;
    node->kind = kind;
    InsertBefore(node, nullptr);
    Remember(node);
    return 1;
}

// Unlike Add, it does not look at whether the vehicle is active, and it leaves kind, status and
// secondary at the node's defaults.
int CarDrawList::AddWithDepth(Zeichna::DrawContext& dc, const Tensa::Vector3d& pos, const Tensa::Vector3d& phi,
                              const Tensa::Vector3d& dir, const double* steer, int index, double time,
                              const CarWheelState* wheelStates, const Tensa::Vector3d* wheelPoints, bool sorted)
{
    const int v = VehicleOf(index);
    if (v < 0 || v >= kCarTableSize) return 1;
    if (IsDuplicate(pos, phi, index)) return 0;
    Node* node = Take(pos, phi, dir, steer, index, time, wheelStates, wheelPoints);
    Tensa::Vector3f mapped;
    dc.MapPointWithDepth(pos, mapped);
    node->depth = mapped.z;
    Node* before = nullptr;
    if (sorted)
        for (before = m_pHead; before && before->depth <= node->depth; before = before->next) {}
    InsertBefore(node, before);
    Remember(node);
    return 1;
}

void CarDrawList::DrawAll(Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer) const
{
    for (const Node* n = m_pHead; n; n = n->next)
        DrawCarAtPosition(dc, writer, n->pos, n->phi, n->dir, n->steer, n->kind, n->index, n->time, n->status,
                          n->wheelStates, n->wheelPoints, n->secondary);
}

// Puts every node back on the free list and keeps the blocks for reuse. The lookup must be emptied
// as well, since its pointers would otherwise lead to recycled nodes.
void CarDrawList::Clear()
{
    while (m_pHead) {
        Node* node = m_pHead;
        m_pHead = node->next;
        node->next = m_pFree;
        m_pFree = node;
    }
    m_pTail = nullptr;
    m_Places.clear();
}
